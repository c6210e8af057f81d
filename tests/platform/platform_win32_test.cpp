// The Windows services the console face relies on: the system's error texts, file access by wide names, and the
// clipboard through the system directory's clip.exe only; and the clipboard's bitmaps read by the window.
#include <windows.h>
// windows.h first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include "platform/clipboard/contents.h"
#include "platform/clipboard/text_out.h"
#include "platform/console/terminal.h"
#include "platform/files/executable_path.h"
#include "platform/files/file_reader.h"
#include "platform/files/mapped_file.h"
#include "platform/os_error.h"
#include "support/temp_dir.h"

namespace zanfer::platform {
namespace {

namespace fs = std::filesystem;

// The Japanese name テスト.txt, as UTF-16 so that no narrow conversion is involved.
const fs::path JAPANESE_NAME(L"\u30C6\u30B9\u30C8.txt");

TEST(OsErrorWin32, SystemTextWithTheCodeAndNoLineEnd) {
    for (const int code : {2, 5, 3}) {
        const std::string text = describe_os_error(code);
        SCOPED_TRACE(text);
        EXPECT_TRUE(text.ends_with(" (os error " + std::to_string(code) + ")"));
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
        EXPECT_FALSE(os_error_text(code).empty());
        EXPECT_NE(os_error_text(code).back(), ' ');
    }
    EXPECT_EQ(describe_os_error(999999), "Unknown error 999999 (os error 999999)");
}

TEST(FileAccessWin32, ReadsAndMapsFilesByTheirUnicodeNames) {
    const TempDir dir;
    const fs::path file = dir / JAPANESE_NAME;
    { std::ofstream(file, std::ios::binary) << "abc\ndef"; }

    auto opened = FileReader::open(file);
    ASSERT_TRUE(std::holds_alternative<FileReader>(opened));
    std::string buffer(16, '\0');
    const auto count = std::get<FileReader>(opened).read(buffer);
    ASSERT_TRUE(std::holds_alternative<std::size_t>(count));
    EXPECT_EQ(buffer.substr(0, std::get<std::size_t>(count)), "abc\ndef");

    const auto mapped = MappedFile::open(file);
    ASSERT_TRUE(mapped.has_value());
    EXPECT_EQ(std::string(mapped->bytes().begin(), mapped->bytes().end()), "abc\ndef");
}

TEST(FileAccessWin32, FailuresCarryTheSystemsCodes) {
    const TempDir dir;
    { std::ofstream(dir / "empty"); }
    struct Case {
        const char* what;
        fs::path path;
        int code;
    };
    const Case cases[] = {
        {"missing file", dir / "missing.txt", 2},     // ERROR_FILE_NOT_FOUND
        {"missing folder", dir / "no" / "f.txt", 3},  // ERROR_PATH_NOT_FOUND
        {"folder", dir.path(), 5},                    // ERROR_ACCESS_DENIED, as Windows answers for folders
        {"device", "NUL", NOT_A_REGULAR_FILE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto opened = FileReader::open(c.path);
        ASSERT_TRUE(std::holds_alternative<int>(opened));
        EXPECT_EQ(std::get<int>(opened), c.code);
        EXPECT_FALSE(MappedFile::open(c.path).has_value());
    }
    EXPECT_FALSE(MappedFile::open(dir / "empty").has_value());
}

TEST(ExecutablePathWin32, NamesThisProgram) {
    const auto path = executable_path();
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(path->is_absolute());
    EXPECT_EQ(path->filename(), "platform_tests.exe");
}

TEST(ConsoleWin32, PipeIsNoTerminal) {
    // ctest reads the program's output through a pipe.
    EXPECT_FALSE(stdout_is_terminal());
}

// Sets an environment variable for the life of the object (the stand-in reads its orders from there).
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) { ::_putenv_s(name_, value.c_str()); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() { ::_putenv_s(name_, ""); }

  private:
    const char* name_;
};

// The stand-in is put into the system directory once per Wine prefix; copies of it beside the test program and
// in the working folder must never be the one that runs.
// The stand-in is built beside this test program.
fs::path recorder() { return executable_path().value_or(fs::path()).parent_path() / "clip_recorder.exe"; }

fs::path install_stand_in(const fs::path& system_directory) {
    const fs::path installed = system_directory / "clip.exe";
    if (!fs::exists(installed) || fs::file_size(installed) != fs::file_size(recorder())) {
        const fs::path incoming = system_directory / "clip.exe.new";
        fs::copy_file(recorder(), incoming, fs::copy_options::overwrite_existing);
        fs::rename(incoming, installed);
    }
    return installed;
}

TEST(ClipboardWin32, RunsOnlyTheSystemsClipWithTheTextOnItsInput) {
    const char* root = std::getenv("SystemRoot");
    ASSERT_NE(root, nullptr);
    const fs::path installed = install_stand_in(fs::path(root) / "system32");
    const TempDir dir;
    fs::copy_file(recorder(), dir / "clip.exe");
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    const fs::path record = dir / "record";
    const ScopedVariable recording("ZANFER_CLIP_RECORD", record.string());

    struct Case {
        const char* status;
        std::string text;
        bool copied;
    };
    const Case cases[] = {
        {"0", "https://up.example/f/ab12", true},
        {"1", "https://up.example/f/cd34", false},
        {"0", std::string(4 << 20, 'u'), true},  // far more than a pipe holds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const ScopedVariable status("ZANFER_CLIP_STATUS", c.status);
        fs::remove(record);
        EXPECT_EQ(copy_to_clipboard(c.text), c.copied);
        const std::string recorded = dir.read("record");
        const auto line_end = recorded.find('\n');
        ASSERT_NE(line_end, std::string::npos);
        EXPECT_TRUE(fs::equivalent(recorded.substr(0, line_end), installed));
        EXPECT_EQ(recorded.substr(line_end + 1), c.text);
    }
    fs::current_path(previous);
}

// Puts `bytes` on the clipboard as `format`, owned by a message window of this test.
bool put_on_clipboard(UINT format, const std::string& bytes) {
    static const HWND owner =
        CreateWindowExW(0, L"STATIC", L"platform_tests", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (OpenClipboard(owner) == 0) {
        return false;
    }
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    bool put = false;
    if (memory != nullptr) {
        std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
        GlobalUnlock(memory);
        put = SetClipboardData(format, memory) != nullptr;
    }
    CloseClipboard();
    return put;
}

TEST(ClipboardContentsWin32, ABitmapOfTooManyPixelsSaysWhy) {
    // A BITMAPINFOHEADER claiming 16384 × 16384 at 1 bit a pixel, and two colours: refused by its header.
    std::string header(40, '\0');
    header[0] = 40;
    header[5] = 0x40;
    header[9] = 0x40;
    header[12] = 1;
    header[14] = 1;
    ASSERT_TRUE(put_on_clipboard(CF_DIB, header + std::string("\0\0\0\0\xFF\xFF\xFF\0", 8)));
    const ClipboardContents read = read_clipboard_contents(DEFAULT_PASTE_CAP, std::tm{});
    ASSERT_TRUE(read.image);
    EXPECT_FALSE(read.image_too_large);
    EXPECT_EQ(read.image_error, "Bitmap of 16384 x 16384 pixels is too large to convert");
    // Closed again as soon as it was read.
    ASSERT_NE(OpenClipboard(nullptr), 0);
    EmptyClipboard();
    CloseClipboard();
}

}  // namespace
}  // namespace zanfer::platform
