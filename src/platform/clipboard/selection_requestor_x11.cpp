#include <poll.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/clipboard/selection_requestor_x11.h"

// After the program's own headers: Xlib's macros (None, Status, Bool...) must not reach them.
#include <X11/Xatom.h>

namespace zanfer::platform::selection {
namespace {

// How long an owner may take to answer a request, and to put the next piece of an INCR transfer.
constexpr auto ANSWER_TIMEOUT = std::chrono::seconds(2);
constexpr auto PIECE_TIMEOUT = std::chrono::seconds(5);

// Every atom the reader uses: the selection, the property answers are put in, and the targets it knows.
constexpr auto ATOM_NAMES =
    std::to_array<const char*>({"CLIPBOARD", "TARGETS", "INCR", "ZANFER_CLIPBOARD", "text/uri-list",
                                "x-special/gnome-copied-files", "image/png", "image/jpeg", "image/bmp", "image/x-bmp",
                                "image/x-MS-bmp", "UTF8_STRING", "text/plain;charset=utf-8", "text/plain"});

void append_items(std::string& bytes, int format, const unsigned char* data, unsigned long count) {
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

}  // namespace

bool ImageFile::add(std::string_view piece) {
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

std::shared_ptr<const TemporaryFile> ImageFile::finish() {
    if (file_ && !file_->finish(error_)) {
        file_.reset();
    }
    return std::move(file_);
}

// The INCR transfer under way, for the minimum rate: from its first piece on, its own bytes are what count.
class Requestor::IncrementalTransfer {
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

std::unique_ptr<Requestor> Requestor::open(const ReadBounds& bounds) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<Requestor>(new Requestor(display, bounds));
}

Requestor::Requestor(Display* display, const ReadBounds& bounds)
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

Requestor::~Requestor() {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

Atom Requestor::atom(std::string_view name) const {
    const auto found = atoms_.find(name);
    return found != atoms_.end() ? found->second : None;
}

bool Requestor::owned(Atom selection) const { return XGetSelectionOwner(display_, selection) != None; }

Reply Requestor::convert(Atom selection, Atom target, std::uint64_t cap, ImageFile* image) {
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

// Reads the property and deletes it (which, for the INCR marker, starts the transfer).
Reply Requestor::take_property(std::uint64_t cap, Atom* type) {
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // In 32-bit units: room for one unit more than the cap, so that a larger property is seen to be one.
    const auto units = static_cast<long>(std::min<std::uint64_t>(cap / 4 + 1, 0x3FFFFFFF));
    if (XGetWindowProperty(display_, window_, property_, 0, units, True, AnyPropertyType, type, &format, &count, &after,
                           &data) != Success) {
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
Reply Requestor::take_incremental(std::uint64_t announced, std::uint64_t cap, ImageFile* image) {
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

// When the read must be over: at the whole read's deadline, or, during an INCR transfer, where that transfer's
// average falls below the minimum rate (never within its first seconds; every byte taken moves it on). The rate
// is a transfer's alone: the short answers before it (the targets, a file list) are bounded by their own waits,
// and a machine so busy that those take seconds is no owner that dribbles.
Clock::time_point Requestor::read_bound() const {
    const Clock::time_point deadline = started_ + bounds_.deadline;
    if (bounds_.minimum_rate == 0 || !incremental_started_) {
        return deadline;
    }
    const auto paid_for = std::chrono::milliseconds(incremental_taken_ * 1000 / bounds_.minimum_rate);
    return std::min(deadline, *incremental_started_ + std::max<std::chrono::milliseconds>(bounds_.grace, paid_for));
}

// Why a wait ended without its event: the owner's time for this one answer, or the whole read's.
Outcome Requestor::ran_out() const { return Clock::now() >= read_bound() ? Outcome::too_slow : Outcome::timed_out; }

// Handles the connection's events until one is `wanted` (false when `timeout`, or the read's bound, passes
// first). The others are of no use to a requestor and are dropped.
bool Requestor::wait_for(const std::function<bool(const XEvent&)>& wanted, Clock::duration timeout, XEvent& event) {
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
}  // namespace zanfer::platform::selection
