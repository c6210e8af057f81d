#pragma once
// A requestor of an X11 selection on a connection of its own: asks the selection's owner for a target and reads
// its answer, whole or by the INCR protocol, every wait bounded and the whole read too. Private to the clipboard's
// X11 reader.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/clipboard/contents.h"
#include "platform/files/temporary_file.h"

// After the program's own headers: Xlib's macros (None, Status, Bool...) must not reach them.
#include <X11/Xlib.h>

namespace zanfer::platform::selection {

using Clock = std::chrono::steady_clock;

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

    bool add(std::string_view piece);
    // The file with everything added; nothing when nothing was (or the file could not be closed: see error()).
    std::shared_ptr<const TemporaryFile> finish();
    const std::string& error() const { return error_; }

  private:
    std::string name_;
    std::unique_ptr<TemporaryFile> file_;
    std::string error_;
};

// A connection to the display with an unmapped window of its own that answers are delivered to.
class Requestor {
  public:
    static std::unique_ptr<Requestor> open(const ReadBounds& bounds);

    Requestor(const Requestor&) = delete;
    Requestor& operator=(const Requestor&) = delete;
    Requestor(Requestor&&) = delete;
    Requestor& operator=(Requestor&&) = delete;
    ~Requestor();

    // An atom of the names the reader knows (the selection, TARGETS and every target it reads), all asked for at
    // once.
    Atom atom(std::string_view name) const;

    bool owned(Atom selection) const;

    // Asks the owner of `selection` for `target` and reads what it answers, at most `cap` bytes: kept in the reply,
    // or handed to `image` as it arrives.
    Reply convert(Atom selection, Atom target, std::uint64_t cap, ImageFile* image = nullptr);

  private:
    class IncrementalTransfer;

    Requestor(Display* display, const ReadBounds& bounds);

    Reply take_property(std::uint64_t cap, Atom* type);
    Reply take_incremental(std::uint64_t announced, std::uint64_t cap, ImageFile* image);
    Clock::time_point read_bound() const;
    Outcome ran_out() const;
    bool wait_for(const std::function<bool(const XEvent&)>& wanted, Clock::duration timeout, XEvent& event);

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

}  // namespace zanfer::platform::selection
