// The X11 clipboard (the CLIPBOARD selection), read as a requestor on a connection of its own: TARGETS first, then
// the best target on offer, with the INCR protocol for data too large for one property. Every wait is bounded,
// so an owner that stops answering costs at most a few seconds of this thread and nothing of the window's, and so
// is the whole read: an owner that answers every wait in time but sends slowly, or without end, is given up too.
#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clipboard/contents.h"
#include "platform/clipboard/formats.h"
#include "platform/files/temporary_file.h"

// After the program's own headers: Xlib's macros (None, Status, Bool...) must not reach them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zanfer::platform {
namespace {

using Clock = std::chrono::steady_clock;

// How long an owner may take to answer a request, and to put the next piece of an INCR transfer.
constexpr auto ANSWER_TIMEOUT = std::chrono::seconds(2);
constexpr auto PIECE_TIMEOUT = std::chrono::seconds(5);
// The most a list of targets or of copied files may take: far beyond any real one.
constexpr std::uint64_t LIST_CAP = 64ULL * 1024ULL * 1024ULL;

// Every atom the reader uses: the selection, the property answers are put in, and the targets it knows.
constexpr auto ATOM_NAMES =
    std::to_array<const char*>({"CLIPBOARD", "TARGETS", "INCR", "ZANFER_CLIPBOARD", "text/uri-list",
                                "x-special/gnome-copied-files", "image/png", "image/jpeg", "image/bmp", "image/x-bmp",
                                "image/x-MS-bmp", "UTF8_STRING", "text/plain;charset=utf-8", "text/plain"});

enum class Outcome { data, refused, too_large, timed_out, too_slow, unwritten };

struct Reply {
    explicit Reply(Outcome how, int item_format = 8) : outcome(how), format(item_format) {}

    Outcome outcome;
    int format;
    std::string bytes;       // format 32 items as 32-bit values, format 16 items as 16-bit values
    std::uint64_t size = 0;  // bytes taken, also those handed to an ImageFile
};

// An image's pieces, written to its temporary file as they arrive: a large image never sits in memory whole, and
// the writing goes on while the owner puts the next piece.
class ImageFile {
  public:
    explicit ImageFile(std::string name) : name_(std::move(name)) {}

    bool add(std::string_view piece) {
        if (piece.empty()) {
            return true;
        }
        if (!file_) {
            file_ = TemporaryFile::create(name_, error_);
            if (!file_) {
                return false;
            }
        }
        return file_->append(piece, error_);
    }

    // The file with everything added; nothing when nothing was (or the file could not be closed: see error()).
    std::shared_ptr<const TemporaryFile> finish() {
        if (file_ && !file_->finish(error_)) {
            file_.reset();
        }
        return std::move(file_);
    }

    const std::string& error() const { return error_; }

  private:
    std::string name_;
    std::unique_ptr<TemporaryFile> file_;
    std::string error_;
};

// A connection to the display with an unmapped window of its own that answers are delivered to.
class Requestor {
  public:
    static std::unique_ptr<Requestor> open(const ReadBounds& bounds) {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            return nullptr;
        }
        return std::unique_ptr<Requestor>(new Requestor(display, bounds));
    }

    Requestor(const Requestor&) = delete;
    Requestor& operator=(const Requestor&) = delete;
    Requestor(Requestor&&) = delete;
    Requestor& operator=(Requestor&&) = delete;
    ~Requestor() {
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }

    // An atom of ATOM_NAMES, all of which were asked for at once.
    Atom atom(std::string_view name) const {
        const auto found = atoms_.find(name);
        return found != atoms_.end() ? found->second : None;
    }

    bool owned(Atom selection) const { return XGetSelectionOwner(display_, selection) != None; }

    // Asks the owner of `selection` for `target` and reads what it answers, at most `cap` bytes: kept in the reply,
    // or handed to `image` as it arrives.
    Reply convert(Atom selection, Atom target, std::uint64_t cap, ImageFile* image = nullptr) {
        if (Clock::now() >= read_bound()) {
            return Reply(Outcome::too_slow);
        }
        XDeleteProperty(display_, window_, property_);
        XConvertSelection(display_, selection, target, property_, window_, CurrentTime);
        XEvent event{};
        const bool answered = wait_for(
            [&](const XEvent& e) {
                return e.type == SelectionNotify && e.xselection.requestor == window_ &&
                       e.xselection.selection == selection;
            },
            ANSWER_TIMEOUT, event);
        if (!answered) {
            return Reply(ran_out());
        }
        if (event.xselection.property == None) {
            return Reply(Outcome::refused);
        }
        Atom type = None;
        Reply reply = take_property(cap, &type);
        if (reply.outcome != Outcome::data) {
            return reply;
        }
        if (type == incr_) {
            std::uint64_t announced = 0;
            if (reply.bytes.size() >= 4) {
                std::uint32_t value = 0;
                std::memcpy(&value, reply.bytes.data(), sizeof value);
                announced = value;
            }
            return take_incremental(announced, cap, image);
        }
        if (image != nullptr) {
            if (!image->add(reply.bytes)) {
                return Reply(Outcome::unwritten);
            }
            reply.bytes.clear();
        }
        return reply;
    }

  private:
    Requestor(Display* display, const ReadBounds& bounds)
        : display_(display),
          window_(XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)),
          bounds_(bounds),
          started_(Clock::now()) {
        // One round trip for every name, rather than one each.
        std::vector<char*> names;
        names.reserve(ATOM_NAMES.size());
        for (const char* name : ATOM_NAMES) {
            names.push_back(const_cast<char*>(name));  // NOLINT(cppcoreguidelines-pro-type-const-cast): Xlib's type
        }
        std::vector<Atom> atoms(names.size(), None);
        XInternAtoms(display_, names.data(), static_cast<int>(names.size()), False, atoms.data());
        for (std::size_t i = 0; i < names.size(); ++i) {
            atoms_.emplace(ATOM_NAMES[i], atoms[i]);  // NOLINT(cppcoreguidelines-pro-bounds-constant-array-index)
        }
        property_ = atom("ZANFER_CLIPBOARD");
        incr_ = atom("INCR");
        // The pieces of an INCR transfer are announced by property changes on the window.
        XSelectInput(display_, window_, PropertyChangeMask);
    }

    // Reads the property and deletes it (which, for the INCR marker, starts the transfer).
    Reply take_property(std::uint64_t cap, Atom* type) {
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // In 32-bit units: room for one unit more than the cap, so that a larger property is seen to be one.
        const auto units = static_cast<long>(std::min<std::uint64_t>(cap / 4 + 1, 0x3FFFFFFF));
        if (XGetWindowProperty(display_, window_, property_, 0, units, True, AnyPropertyType, type, &format, &count,
                               &after, &data) != Success) {
            return Reply(Outcome::refused);
        }
        Reply reply(Outcome::data, format == 0 ? 8 : format);
        if (data != nullptr) {
            append_items(reply.bytes, format, data, count);
            XFree(data);
        }
        reply.size = reply.bytes.size();
        if (after != 0 || reply.bytes.size() > cap) {
            XDeleteProperty(display_, window_, property_);
            return Reply(Outcome::too_large);
        }
        return reply;
    }

    // The rest of an INCR transfer: a piece each time the owner sets the property, until an empty one. An image's
    // pieces go to its file once the announced size (a lower bound) is within the cap.
    Reply take_incremental(std::uint64_t announced, std::uint64_t cap, ImageFile* image) {
        if (announced > cap) {
            return Reply(Outcome::too_large);
        }
        Reply whole(Outcome::data);
        if (image == nullptr) {
            whole.bytes.reserve(static_cast<std::size_t>(announced));
        }
        const IncrementalTransfer transfer(*this);
        for (;;) {
            // An owner that puts its pieces at once is never kept waiting for: the read's bound is checked here too.
            if (Clock::now() >= read_bound()) {
                return Reply(Outcome::too_slow);
            }
            XEvent event{};
            const bool piece = wait_for(
                [&](const XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.window == window_ && e.xproperty.atom == property_ &&
                           e.xproperty.state == PropertyNewValue;
                },
                PIECE_TIMEOUT, event);
            if (!piece) {
                return Reply(ran_out());
            }
            Atom type = None;
            Reply next = take_property(cap - whole.size, &type);
            if (next.outcome != Outcome::data) {
                return next;
            }
            if (next.bytes.empty()) {
                return whole;
            }
            whole.format = next.format;
            whole.size += next.bytes.size();
            incremental_taken_ += next.bytes.size();
            if (image == nullptr) {
                whole.bytes += next.bytes;
            } else if (!image->add(next.bytes)) {
                return Reply(Outcome::unwritten);
            }
        }
    }

    static void append_items(std::string& bytes, int format, const unsigned char* data, unsigned long count) {
        if (format == 32) {
            // Xlib hands 32-bit items over as longs.
            const auto* items = reinterpret_cast<const unsigned long*>(data);  // NOLINT(*-reinterpret-cast)
            for (unsigned long i = 0; i < count; ++i) {
                const auto value = static_cast<std::uint32_t>(items[i]);            // NOLINT(*-pointer-arithmetic)
                bytes.append(reinterpret_cast<const char*>(&value), sizeof value);  // NOLINT(*-reinterpret-cast)
            }
        } else if (format == 16) {
            const auto* items = reinterpret_cast<const unsigned short*>(data);  // NOLINT(*-reinterpret-cast)
            for (unsigned long i = 0; i < count; ++i) {
                const auto value = static_cast<std::uint16_t>(items[i]);            // NOLINT(*-pointer-arithmetic)
                bytes.append(reinterpret_cast<const char*>(&value), sizeof value);  // NOLINT(*-reinterpret-cast)
            }
        } else {
            bytes.append(reinterpret_cast<const char*>(data), count);  // NOLINT(*-reinterpret-cast)
        }
    }

    // The INCR transfer under way, for the minimum rate: from its first piece on, its own bytes are what count.
    class IncrementalTransfer {
      public:
        explicit IncrementalTransfer(Requestor& requestor) : requestor_(requestor) {
            requestor_.incremental_started_ = Clock::now();
            requestor_.incremental_taken_ = 0;
        }
        IncrementalTransfer(const IncrementalTransfer&) = delete;
        IncrementalTransfer& operator=(const IncrementalTransfer&) = delete;
        IncrementalTransfer(IncrementalTransfer&&) = delete;
        IncrementalTransfer& operator=(IncrementalTransfer&&) = delete;
        ~IncrementalTransfer() { requestor_.incremental_started_.reset(); }

      private:
        Requestor& requestor_;
    };

    // When the read must be over: at the whole read's deadline, or, during an INCR transfer, where that transfer's
    // average falls below the minimum rate (never within its first seconds; every byte taken moves it on). The rate
    // is a transfer's alone: the short answers before it (the targets, a file list) are bounded by their own waits,
    // and a machine so busy that those take seconds is no owner that dribbles.
    Clock::time_point read_bound() const {
        const Clock::time_point deadline = started_ + bounds_.deadline;
        if (bounds_.minimum_rate == 0 || !incremental_started_) {
            return deadline;
        }
        const auto paid_for = std::chrono::milliseconds(incremental_taken_ * 1000 / bounds_.minimum_rate);
        return std::min(deadline, *incremental_started_ + std::max<std::chrono::milliseconds>(bounds_.grace, paid_for));
    }

    // Why a wait ended without its event: the owner's time for this one answer, or the whole read's.
    Outcome ran_out() const { return Clock::now() >= read_bound() ? Outcome::too_slow : Outcome::timed_out; }

    // Handles the connection's events until one is `wanted` (false when `timeout`, or the read's bound, passes
    // first). The others are of no use to a requestor and are dropped.
    bool wait_for(const std::function<bool(const XEvent&)>& wanted, Clock::duration timeout, XEvent& event) {
        const Clock::time_point deadline = std::min(Clock::now() + timeout, read_bound());
        for (;;) {
            while (XPending(display_) > 0) {
                XNextEvent(display_, &event);
                if (wanted(event)) {
                    return true;
                }
            }
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&connection, 1, static_cast<int>(left.count()));
        }
    }

    Display* display_;
    Window window_;
    std::map<std::string_view, Atom> atoms_;
    Atom property_ = None;
    Atom incr_ = None;
    ReadBounds bounds_;
    Clock::time_point started_;
    std::optional<Clock::time_point> incremental_started_;  // while an INCR transfer runs
    std::uint64_t incremental_taken_ = 0;                   // its bytes so far
};

std::vector<Atom> atoms_of(const Reply& reply) {
    std::vector<Atom> atoms;
    if (reply.format != 32) {
        return atoms;
    }
    for (std::size_t at = 0; at + 4 <= reply.bytes.size(); at += 4) {
        std::uint32_t value = 0;
        std::memcpy(&value, reply.bytes.data() + at, sizeof value);
        atoms.push_back(value);
    }
    return atoms;
}

struct FileTarget {
    const char* name;
    std::vector<std::filesystem::path> (*files_of)(std::string_view);
};

struct ImageTarget {
    const char* name;
    ImageType type;
    bool bitmap;  // made into PNG
};

bool is_offered(const std::vector<Atom>& offered, Atom target) {
    return std::find(offered.begin(), offered.end(), target) != offered.end();
}

// Each kind of content is looked for in turn: the read's answer once one is found, or nothing to go on to the next.
using OfferedContents = std::optional<ClipboardContents>;

OfferedContents offered_files(Requestor& requestor, Atom clipboard, const std::vector<Atom>& offered) {
    const auto file_targets = std::to_array<FileTarget>(
        {{"text/uri-list", &files_of_uri_list}, {"x-special/gnome-copied-files", &files_of_gnome_copied_files}});
    for (const auto& [name, files_of] : file_targets) {
        const Atom target = requestor.atom(name);
        if (!is_offered(offered, target)) {
            continue;
        }
        const Reply reply = requestor.convert(clipboard, target, LIST_CAP);
        if (reply.outcome == Outcome::too_slow) {
            return found_too_slow();
        }
        if (reply.outcome == Outcome::timed_out) {
            return ClipboardContents{};
        }
        if (reply.outcome == Outcome::data) {
            if (auto files = files_of(reply.bytes); !files.empty()) {
                return found_files(std::move(files));
            }
        }
    }
    return std::nullopt;
}

OfferedContents offered_image(Requestor& requestor, Atom clipboard, const std::vector<Atom>& offered,
                              std::uint64_t max_image_bytes, const std::tm& now) {
    const auto image_targets = std::to_array<ImageTarget>({{"image/png", ImageType::png, false},
                                                           {"image/jpeg", ImageType::jpeg, false},
                                                           {"image/bmp", ImageType::png, true},
                                                           {"image/x-bmp", ImageType::png, true},
                                                           {"image/x-MS-bmp", ImageType::png, true}});
    for (const auto& [name, type, bitmap] : image_targets) {
        const Atom target = requestor.atom(name);
        if (!is_offered(offered, target)) {
            continue;
        }
        // A bitmap is made into PNG whole; the others go to their file as they come.
        ImageFile file(clipboard_image_name(now, type));
        Reply reply = requestor.convert(clipboard, target, max_image_bytes, bitmap ? nullptr : &file);
        // What was written of it goes with `file`.
        if (reply.outcome == Outcome::too_slow) {
            return found_too_slow();
        }
        if (reply.outcome == Outcome::timed_out) {
            return ClipboardContents{};
        }
        if (reply.outcome == Outcome::too_large) {
            return found_too_large_image(type);
        }
        if (reply.outcome == Outcome::unwritten) {
            return found_unwritten_image(type, file.error());
        }
        if (reply.outcome != Outcome::data || reply.size == 0) {
            continue;
        }
        if (!bitmap) {
            if (auto written = file.finish()) {
                return found_image_file(type, std::move(written));
            }
            return found_unwritten_image(type, file.error());
        }
        std::string refusal;
        if (auto png = bmp_to_png(reply.bytes, &refusal)) {
            if (png->size() > max_image_bytes) {
                return found_too_large_image(ImageType::png);
            }
            return found_image(ImageType::png, std::move(*png));
        }
        if (!refusal.empty()) {
            return found_unwritten_image(ImageType::png, std::move(refusal));
        }
    }
    return std::nullopt;
}

// Last, the plain-text form of copied files, which any program can write: the files it names are only offered to
// the user (FileSource::text). Any other text is not for uploading.
ClipboardContents offered_text_files(Requestor& requestor, Atom clipboard, const std::vector<Atom>& offered) {
    for (const char* name : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"}) {
        const Atom target = requestor.atom(name);
        if (!is_offered(offered, target)) {
            continue;
        }
        const Reply reply = requestor.convert(clipboard, target, LIST_CAP);
        if (reply.outcome == Outcome::data) {
            auto files = files_of_nautilus_text(reply.bytes);
            return files.empty() ? ClipboardContents{} : found_text_files(std::move(files));
        }
        if (reply.outcome == Outcome::too_slow) {
            return found_too_slow();
        }
        if (reply.outcome == Outcome::timed_out) {
            return {};
        }
    }
    return {};
}

}  // namespace

ClipboardContents read_clipboard_contents(std::uint64_t max_image_bytes, const std::tm& now, const ReadBounds& bounds) {
    const auto requestor = Requestor::open(bounds);
    if (!requestor) {
        return {};
    }
    const Atom clipboard = requestor->atom("CLIPBOARD");
    if (!requestor->owned(clipboard)) {
        return {};
    }
    const Reply targets = requestor->convert(clipboard, requestor->atom("TARGETS"), LIST_CAP);
    if (targets.outcome == Outcome::too_slow) {
        return found_too_slow();
    }
    if (targets.outcome != Outcome::data) {
        return {};
    }
    const std::vector<Atom> offered = atoms_of(targets);
    // Files before an image: a file manager that also offers a copied picture's pixels has the file itself, with its
    // name, to give.
    if (auto files = offered_files(*requestor, clipboard, offered)) {
        return std::move(*files);
    }
    if (auto image = offered_image(*requestor, clipboard, offered, max_image_bytes, now)) {
        return std::move(*image);
    }
    return offered_text_files(*requestor, clipboard, offered);
}

std::tm local_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace zanfer::platform
