// The X11 clipboard reader against real owners on a virtual display of its own (Xvfb): xclip, which nobody here
// wrote, and zanfer-clipboard-owner, which offers several targets, INCR in pieces, and owners that misbehave.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/clipboard/contents.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

// After everything else: Xlib's macros must not reach the headers above.
#include <X11/Xlib.h>

namespace zanfer::platform {
namespace {

using Clock = std::chrono::steady_clock;
// An upper bound, not a delay: the waits that use it return as soon as their line or owner
// appears.
constexpr auto START_TIMEOUT = std::chrono::seconds(20);

// A child process with its standard output on a pipe and, when asked, its standard input too.
class Child {
  public:
    // `descriptor_three`, when not -1, becomes the child's descriptor 3.
    Child(const std::vector<std::string>& command, bool with_input, int descriptor_three = -1) {
        int output[2] = {-1, -1};
        int input[2] = {-1, -1};
        // Close-on-exec keeps these ends out of children started later. A stray copy of an input
        // pipe's write end would keep an owner from seeing its input end. If a pipe cannot be
        // made, pid_ stays -1 and started() is false.
        if (::pipe2(output, O_CLOEXEC) != 0 || (with_input && ::pipe2(input, O_CLOEXEC) != 0)) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The file actions run in the child in the order they are added. A descriptor made by dup2
        // stays open across exec, although the pipe end it was copied from does not.
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        if (with_input) {
            posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        } else {
            // A child without an input pipe sees end of file at once and cannot read from the
            // test's own terminal.
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        }
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (descriptor_three >= 0) {
            posix_spawn_file_actions_adddup2(&actions, descriptor_three, 3);
        }
        std::vector<char*> argv;
        for (const auto& word : command) {
            // posix_spawnp takes pointers to non-const char but does not change the words. They
            // point into `command`, which outlives the call.
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        // The program is looked up in PATH, which is how "Xvfb" and "xclip" are found. After a
        // failure the pid is not to be relied on, so it is set back to -1 and end() neither waits
        // for nor signals it.
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        // Only the read end is kept. With the parent's write end closed, read() reports the end of
        // the output once the child is gone, and line() need not run into its timeout.
        output_ = output[0];
        if (with_input) {
            ::close(input[0]);
            // Held open for as long as the child should serve; closing it is how end() asks an
            // owner to finish.
            input_ = input[1];
        }
    }
    // A copy would close the same descriptors and wait for the same process a second time.
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { end(); }

    bool started() const { return pid_ > 0; }

    // The next line of its output, without the line end; nothing when none came in time or the output ended.
    std::optional<std::string> line(std::chrono::milliseconds timeout = START_TIMEOUT) {
        // The deadline is fixed once, so output that trickles in without a line end cannot stretch
        // the wait.
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            // The buffer is searched before polling, because one read may have brought several
            // lines and the pipe may then stay silent.
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string text = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return text;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd readable{output_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            char chunk[256];
            const ssize_t got = ::read(output_, chunk, sizeof chunk);
            // 0 is the end of the output and below 0 an error. Text without a line end stays in
            // buffer_ and is not returned as a line.
            if (got <= 0) {
                return std::nullopt;
            }
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
    }

    // Closes its input (an owner then ends), then makes sure it has ended.
    void end() {
        // The input must be closed before the wait below, since an owner serves until it sees its
        // input end.
        if (input_ >= 0) {
            ::close(input_);
            input_ = -1;
        }
        if (pid_ > 0) {
            const auto deadline = Clock::now() + std::chrono::seconds(5);
            int status = 0;
            // With WNOHANG, 0 means the child still runs; its pid or an error ends the loop.
            while (::waitpid(pid_, &status, WNOHANG) == 0) {
                // A child that ignores the request is killed after five seconds and then waited
                // for, so that no process is left behind.
                if (Clock::now() > deadline) {
                    ::kill(pid_, SIGKILL);
                    ::waitpid(pid_, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // Resetting the pid, like the descriptors, lets end() run again without effect. The
            // destructor calls it after a test has already done so.
            pid_ = -1;
        }
        if (output_ >= 0) {
            ::close(output_);
            output_ = -1;
        }
    }

    // For children that have no input pipe to close, Xvfb and xclip. With end() alone they would
    // run on until its five seconds were over and be killed.
    void terminate() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
        }
        end();
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    // Bytes read beyond the last line handed out, kept for the next call of line().
    std::string buffer_;
};

// A fixed seed gives the same bytes on every run, so a failure can be repeated, and a piece lost
// or swapped on the way shows in the comparison.
std::string random_bytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes) {
        byte = static_cast<char>(generator() & 0xFFU);
    }
    return bytes;
}

// A 2 × 1 BMP file: a red and a blue pixel.
std::string two_pixel_bmp() {
    std::string file("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0", 14);
    std::string header(40, '\0');
    // The header's numbers are little-endian and small, so setting the lowest byte of each is
    // enough; the other bytes stay zero.
    header[0] = 40;
    header[4] = 2;   // width
    header[8] = 1;   // height
    header[12] = 1;  // planes
    // Bits a pixel, so a pixel takes three bytes.
    header[14] = 24;
    // Pixels are stored blue, green, red: 00 00 FF is red and FF 00 00 is blue. A row is padded to
    // a multiple of four bytes, here from 6 to 8. The length is given because the zeros would
    // otherwise end the literal.
    return file + header + std::string("\x00\x00\xFF\xFF\x00\x00\0\0", 8);
}

// One Xvfb serves the whole suite, while each test gets its own folders and environment. As the
// clipboard is shared through that server, a test must let go of it before the next one starts.
class ClipboardX11 : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Through this pipe Xvfb reports the display number it chose. Letting it choose avoids a
        // clash with displays already in use.
        int ends[2] = {-1, -1};
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        // -noreset: the server would otherwise reset, refusing connections for a moment, whenever its last client
        // leaves, which every case's owner does.
        display_server_ = new Child(
            {"Xvfb", "-displayfd", "3", "-screen", "0", "320x200x24", "-nolisten", "tcp", "-noreset"}, false, ends[1]);
        ::close(ends[1]);
        // The parent's write end is closed by now, so if Xvfb dies the loop below sees the end of
        // the pipe and does not wait out its 20 seconds.
        std::string number;
        char c = 0;
        pollfd readable{ends[0], POLLIN, 0};
        // Reads byte by byte up to the line end, so the digits "99" would become the display name
        // ":99". If nothing arrives, the number stays empty and the assertion below fails.
        while (::poll(&readable, 1, 20000) > 0 && ::read(ends[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(ends[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display_name_ = ":" + number;
    }

    static void TearDownTestSuite() {
        // Null when the suite's setup failed before the server was started.
        if (display_server_ != nullptr) {
            display_server_->terminate();
            delete display_server_;
            display_server_ = nullptr;
        }
    }

    void SetUp() override {
        // The reader finds its display and its temporary folder through the environment. Pointing
        // both at the test's own keeps it away from the clipboard of whoever runs the tests, and
        // lets temporary_entries() count only what the test left.
        display_.emplace("DISPLAY", display_name_);
        temporary_.emplace("TMPDIR", temporary_dir_.path().string());
    }

    // The clipboard read as a paste at 2026-02-03 04:05:06 reads it.
    static ClipboardContents read(std::uint64_t cap, const ReadBounds& bounds = {}) {
        std::tm time{};
        time.tm_year = 2026 - 1900;
        // tm_mon counts from 0, so 1 is February, while tm_mday counts from 1.
        time.tm_mon = 1;
        time.tm_mday = 3;
        time.tm_hour = 4;
        time.tm_min = 5;
        time.tm_sec = 6;
        return read_clipboard_contents(cap, time, bounds);
    }

    // The image's bytes, from its file when it was written as it was read.
    static std::string image_bytes(const ClipboardContents& contents) {
        // The file comes first when there is one, otherwise the bytes held in memory. Without an
        // image the result is empty, which is also what a row over the cap expects.
        if (contents.image_file) {
            std::ifstream in(contents.image_file->path(), std::ios::binary);
            return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        }
        return contents.image ? contents.image->bytes : std::string();
    }

    // What is left in the folder for temporary files.
    std::size_t temporary_entries() const {
        // Counts the folder's direct entries, from its first to the end iterator, which is a
        // default-constructed one.
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(temporary_dir_.path()),
                                                      std::filesystem::directory_iterator()));
    }

    // Waits until someone owns the clipboard, or no one does.
    static bool wait_for_owner(bool owned) {
        // Opens a connection by the stored name, not by DISPLAY, so it also works in a test that
        // has changed that variable.
        Display* display = XOpenDisplay(display_name_.c_str());
        if (display == nullptr) {
            ADD_FAILURE() << "cannot open " << display_name_;
            return false;
        }
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        const auto deadline = Clock::now() + START_TIMEOUT;
        bool done = false;
        // `done` is true once "someone owns it" equals what was asked for. The state is asked for
        // before the deadline is looked at, so it is checked at least once.
        while (!(done = (XGetSelectionOwner(display, clipboard) != None) == owned) && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        XCloseDisplay(display);
        return done;
    }

    // zanfer-clipboard-owner with these arguments, once it owns the clipboard.
    std::unique_ptr<Child> owner(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), ZANFER_CLIPBOARD_OWNER);
        // The input pipe keeps this owner serving until end() closes it or the Child is destroyed.
        auto child = std::make_unique<Child>(arguments, true);
        EXPECT_TRUE(child->started());
        // Waiting for this line keeps the reader from asking before the clipboard has an owner,
        // which would look like an empty clipboard.
        EXPECT_EQ(child->line(), "ready");
        return child;
    }

    // xclip offering `file` as `target`, once it owns the clipboard.
    std::unique_ptr<Child> xclip(const std::string& target, const std::filesystem::path& file) {
        // -quiet keeps xclip in the foreground. Otherwise it would fork, and terminate() would
        // signal a process that had already ended while the real owner kept the clipboard.
        auto child = std::make_unique<Child>(
            std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-t", target, "-i", file.string()},
            false);
        EXPECT_TRUE(child->started());
        // xclip gives no "ready" line, so the server is asked whether the clipboard has an owner.
        EXPECT_TRUE(wait_for_owner(true)) << "xclip did not take the clipboard";
        return child;
    }

    void TearDown() override {
        // Runs after the test body's own Child objects are destroyed. The server outlives the
        // test, so an owner left here would answer the next test's read.
        EXPECT_TRUE(wait_for_owner(false)) << "an owner of this test still holds the clipboard";
    }

    TempDir dir_;
    TempDir temporary_dir_;
    // Optional so that SetUp can fill them in, once the display's name is known. Declared after
    // the folders, they are destroyed before them.
    std::optional<ScopedEnv> display_;
    std::optional<ScopedEnv> temporary_;
    static inline Child* display_server_ = nullptr;
    static inline std::string display_name_;
};

// Goes through u8string so that the bytes are taken as UTF-8 and not in the platform's narrow
// encoding.
std::vector<std::filesystem::path> utf8_paths(const std::vector<std::string>& texts) {
    std::vector<std::filesystem::path> paths;
    for (const auto& text : texts) {
        paths.emplace_back(std::u8string(text.begin(), text.end()));
    }
    return paths;
}

constexpr std::uint64_t CAP = DEFAULT_PASTE_CAP;

TEST_F(ClipboardX11, XclipsUriListWithASpaceAndAJapaneseName) {
    const auto list = dir_.write("list",
                                 "file:///home/u/a%20b.txt\r\nfile:///home/u/%E6%97%A5%E6%9C%AC%E8%AA%9E"
                                 "%20%E3%83%A1%E3%83%A2.txt\r\n");
    auto owner = xclip("text/uri-list", list);
    // The member must be qualified: the variable being declared is already in scope in its own
    // initializer and hides it.
    const ClipboardContents read = ClipboardX11::read(CAP);
    // Percent escapes are decoded, "%20" to a space and "%E6%97%A5" to "日", and the line end after
    // the last entry adds no empty path.
    EXPECT_EQ(read.files, utf8_paths({"/home/u/a b.txt", "/home/u/日本語 メモ.txt"}));
    EXPECT_FALSE(read.image);
    owner->terminate();
}

TEST_F(ClipboardX11, XclipsThreeMebibytePng) {
    // Only the signature is that of a PNG and the rest is noise, so the bytes can match only if
    // the reader passes them on without decoding them.
    const std::string png = "\x89PNG\r\n\x1a\n" + random_bytes(3 * 1024 * 1024, 1);
    auto owner = xclip("image/png", dir_.write("shot.png", png));
    const ClipboardContents read = ClipboardX11::read(CAP);
    ASSERT_TRUE(read.image);
    EXPECT_EQ(read.image->type, ImageType::png);
    ASSERT_TRUE(read.image_file) << "written as it was read";
    EXPECT_EQ(read.image_file->path().filename(), "clipboard-20260203-040506.png");
    const std::string bytes = image_bytes(read);
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not megabytes of
    // binary data.
    EXPECT_TRUE(bytes == png) << "read " << bytes.size() << " bytes of " << png.size();
    owner->terminate();
}

// The other owner's rows: what it offers, and what the reader makes of it.
struct OwnerCase {
    const char* what;
    std::vector<std::string> arguments;  // file arguments name files of the case's folder by "@name"
    std::vector<std::string> files;      // UTF-8
    std::optional<ImageType> image;
    const char* image_file = nullptr;  // the expected bytes, from the folder; none: decoded and compared below
    // An image over the cap still reports its type, so such rows set `image` as well, but expect
    // neither bytes nor a file.
    bool too_large = false;
    std::uint64_t cap = CAP;
    // A read that finds no files reports file_manager too, so only the plain-text row has to name
    // another source.
    FileSource from = FileSource::file_manager;
};

TEST_F(ClipboardX11, OwnersOfEveryKind) {
    const std::string png = "\x89PNG\r\n\x1a\n" + random_bytes(3 * 1024 * 1024, 2);
    dir_.write("shot.png", png);
    dir_.write("photo.jpg", "\xFF\xD8\xFF\xE0" + random_bytes(5000, 3));
    dir_.write("two.bmp", two_pixel_bmp());
    const auto none = std::optional<ImageType>();
    const OwnerCase cases[] = {
        {"gnome-copied-files, cut",
         {"x-special/gnome-copied-files:=cut\nfile:///tmp/%E5%86%99%E7%9C%9F.png"},
         {"/tmp/写真.png"},
         none,
         nullptr,
         false,
         CAP},
        {"the plain-text form",
         {"UTF8_STRING:=x-special/nautilus-clipboard\ncopy\nfile:///tmp/a%20b\nfile:///tmp/c\n"},
         {"/tmp/a b", "/tmp/c"},
         none,
         nullptr,
         false,
         CAP,
         FileSource::text},
        {"uri-list before gnome-copied-files and an image",
         {"image/png=@shot.png", "x-special/gnome-copied-files:=copy\nfile:///g", "text/uri-list:=file:///u\r\n"},
         {"/u"},
         none,
         nullptr,
         false,
         CAP},
        {"an image when the uri-list holds no local file",
         {"text/uri-list:=https://x/y\r\n", "image/png=@shot.png"},
         {},
         ImageType::png,
         "shot.png",
         false,
         CAP},
        {"a 3 MiB PNG in pieces of 64 KiB",
         {"--chunk", "65536", "image/png=@shot.png"},
         {},
         ImageType::png,
         "shot.png",
         false,
         CAP},
        {"PNG before JPEG",
         {"image/jpeg=@photo.jpg", "image/png=@shot.png"},
         {},
         ImageType::png,
         "shot.png",
         false,
         CAP},
        {"a JPEG as it is", {"image/jpeg=@photo.jpg", "TEXT:=x"}, {}, ImageType::jpeg, "photo.jpg", false, CAP},
        {"a BMP made into PNG", {"image/bmp=@two.bmp"}, {}, ImageType::png, nullptr, false, CAP},
        {"text only", {"UTF8_STRING:=hello", "text/plain:=hello"}, {}, none, nullptr, false, CAP},
        {"an image over the cap, in one piece", {"image/jpeg=@photo.jpg"}, {}, ImageType::jpeg, nullptr, true, 4096},
        {"an image over the cap, announced by INCR",
         {"image/png=@shot.png"},
         {},
         ImageType::png,
         nullptr,
         true,
         1024 * 1024},
        {"an image over the cap, INCR announcing less",
         {"--chunk", "65536", "--announce", "1000", "image/png=@shot.png"},
         {},
         ImageType::png,
         nullptr,
         true,
         1024 * 1024},
        {"an owner that never answers", {"--silent", "image/png=@shot.png"}, {}, none, nullptr, false, CAP},
        {"an INCR transfer that stops after two pieces",
         {"--stall-after", "2", "image/png=@shot.png"},
         {},
         none,
         nullptr,
         false,
         CAP},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> arguments;
        for (const auto& argument : row.arguments) {
            // "image/png=@shot.png" becomes "image/png=" and the file's full path: the "=" is kept
            // and the "@" dropped. Arguments that give their content after ":=" pass unchanged.
            const auto at = argument.find("=@");
            arguments.push_back(at == std::string::npos
                                    ? argument
                                    : argument.substr(0, at + 1) + (dir_ / argument.substr(at + 2)).string());
        }
        auto serving = owner(arguments);
        const ClipboardContents read = ClipboardX11::read(row.cap);
        EXPECT_EQ(read.files, utf8_paths(row.files));
        EXPECT_EQ(read.files_from, row.from);
        // Also holds for the silent and the stalled owner: one that stops answering counts as
        // offering nothing, not as too slow.
        EXPECT_FALSE(read.too_slow);
        EXPECT_EQ(read.image_too_large, row.too_large);
        EXPECT_EQ(read.image.has_value(), row.image.has_value());
        // A mismatch has already been reported above; this only keeps an absent value from being
        // read.
        if (read.image && row.image) {
            EXPECT_EQ(read.image->type, *row.image);
            const std::string bytes = image_bytes(read);
            if (row.too_large) {
                EXPECT_TRUE(bytes.empty());
                EXPECT_FALSE(read.image_file);
            } else if (row.image_file != nullptr) {
                EXPECT_TRUE(read.image_file) << "written as it was read";
                EXPECT_TRUE(bytes == dir_.read(row.image_file)) << bytes.size() << " bytes";
            } else {
                int width = 0;
                int height = 0;
                int channels = 0;
                // A converted image is compared by its pixels, as its encoded bytes are the
                // encoder's choice. Three channels are asked for, so two pixels are six bytes: FF
                // 00 00 for red, 00 00 FF for blue.
                stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                        static_cast<int>(bytes.size()), &width, &height, &channels, 3);
                ASSERT_NE(pixels, nullptr);
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(pixels), 6), std::string("\xFF\0\0\0\0\xFF", 6));
                stbi_image_free(pixels);
            }
        }
        // The owner must be gone before the next row starts its own, or a late release could be
        // mistaken for the new owner's state.
        serving->end();
        EXPECT_TRUE(wait_for_owner(false));
        // What was written of an image goes with it, also when it turned out too large on the way.
        EXPECT_EQ(temporary_entries(), read.image_file ? 1U : 0U);
    }
}

// Owners that answer every wait in time yet would keep the read going: one that dribbles, one that never ends.
// Each read is given up as too slow, and what was written of the image is gone with it.
TEST_F(ClipboardX11, AReadThatTakesTooLongIsGivenUp) {
    // In pieces of 16 bytes this file takes 196609 of them, about nine days at 4 s each and eleven
    // hours at 0.2 s, so these reads end only because the reader gives up.
    dir_.write("shot.png", "\x89PNG\r\n\x1a\n" + random_bytes(3 * 1024 * 1024, 4));
    const ReadBounds short_bounds{std::chrono::seconds(3), std::chrono::seconds(1), 1024};
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        ReadBounds bounds;
    } cases[] = {
        // 16 bytes every 4 s: every wait is shorter than the 5 s an owner gets for a piece.
        {"16 bytes every 4 s, as read by the program", {"--chunk", "16", "--piece-every", "4000"}, ReadBounds{}},
        {"16 bytes every 0.2 s", {"--chunk", "16", "--piece-every", "200"}, short_bounds},
        // Some 3 MiB a second, far above the rate, for ever.
        {"64 KiB every 20 ms without end", {"--chunk", "65536", "--piece-every", "20", "--endless"}, short_bounds},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        auto arguments = row.arguments;
        arguments.push_back("image/png=" + (dir_ / "shot.png").string());
        auto serving = owner(arguments);
        const ClipboardContents read = ClipboardX11::read(CAP, row.bounds);
        // Unlike an owner that falls silent, one that keeps sending is reported as too slow, and
        // nothing of the partial image is handed out.
        EXPECT_TRUE(read.too_slow);
        EXPECT_FALSE(read.image);
        EXPECT_FALSE(read.image_file);
        EXPECT_TRUE(read.files.empty());
        EXPECT_EQ(temporary_entries(), 0U) << "what was written of the image is gone";
        serving->end();
        EXPECT_TRUE(wait_for_owner(false));
    }
}

TEST_F(ClipboardX11, AnImageThatCannotBeWrittenSaysWhy) {
    // Replaces the TMPDIR that SetUp chose with a folder that was not created, so the reader
    // cannot make its file there.
    const ScopedEnv nowhere("TMPDIR", (dir_ / "missing").string());
    auto serving = owner({"image/png:=\x89PNG and the rest"});
    const ClipboardContents read = ClipboardX11::read(CAP);
    // The image is still reported, so a caller can tell a failed write from an empty clipboard and
    // show the reason.
    ASSERT_TRUE(read.image);
    EXPECT_FALSE(read.image_file);
    EXPECT_NE(read.image_error.find("No such file or directory"), std::string::npos) << read.image_error;
}

TEST_F(ClipboardX11, ABitmapOfTooManyPixelsSaysWhy) {
    // A header claiming 16384 × 16384 at 1 bit a pixel: refused by its header, before its pixels are looked for.
    std::string bomb = two_pixel_bmp().substr(0, 14 + 40);
    // Width is at offset 18 and height at 22, both little-endian: 00 40 00 00 is 0x4000, 16384.
    // Together they claim 268435456 pixels in a file of 54 bytes that holds only its headers.
    bomb.replace(14 + 4, 8, std::string("\0\x40\0\0\0\x40\0\0", 8));  // width and height 16384
    bomb[14 + 14] = 1;
    auto owner = xclip("image/bmp", dir_.write("bomb.bmp", bomb));
    const ClipboardContents read = ClipboardX11::read(CAP);
    ASSERT_TRUE(read.image);
    // The type is the one the bitmap would have been converted to, not the one offered.
    EXPECT_EQ(read.image->type, ImageType::png);
    EXPECT_FALSE(read.image_file);
    // This flag is about the cap on bytes, which 54 bytes do not reach; the pixel limit is told
    // through image_error alone.
    EXPECT_FALSE(read.image_too_large);
    EXPECT_EQ(read.image_error, "Bitmap of 16384 x 16384 pixels is too large to convert");
    owner->terminate();
}

TEST_F(ClipboardX11, NoOwnerIsNothing) {
    const ClipboardContents read = ClipboardX11::read(CAP);
    EXPECT_TRUE(read.files.empty());
    EXPECT_FALSE(read.image);
}

TEST_F(ClipboardX11, NoDisplayIsNothing) {
    // Hides the display SetUp set, for this test only. The server still runs, so the empty result
    // comes from the missing variable.
    const ScopedEnv no_display("DISPLAY", std::nullopt);
    const ClipboardContents read = ClipboardX11::read(CAP);
    EXPECT_TRUE(read.files.empty());
    EXPECT_FALSE(read.image);
}

}  // namespace
}  // namespace zanfer::platform
