// What the runs of one Explorer selection say to each other (see selection_hand_off.h), apart from the pipe: the
// message a run hands its files over in, the gathering run's bounds on what it takes, and when it stops listening,
// as a function of the times files arrived.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zanfer::platform {

// A path as Windows spells it, in UTF-16 code units, carried as it came: no conversion can change a name.
using PathUnits = std::u16string;

// The longest path Windows has.
inline constexpr std::size_t MAX_PATH_UNITS = 32767;
// One run's message: a command line holds at most 32767 characters, and its paths made absolute stay far below.
inline constexpr std::size_t MAX_MESSAGE_BYTES = std::size_t{1} << 20U;
// What one gathering takes in all; the runs past it gather the next.
inline constexpr std::size_t MAX_GATHERED_FILES = 10000;
inline constexpr std::size_t MAX_GATHERED_UNITS = std::size_t{8} << 20U;

// Explorer starts the runs of a selection one after the other, each within moments of the last even on a loaded
// machine (or under Wine, where a start takes about a second): the gathering waits this long after the last
// arrival, and never longer than SELECTION_LONGEST_GATHERING in all, however the arrivals trickle in.
inline constexpr std::chrono::milliseconds SELECTION_SETTLE{2500};
inline constexpr std::chrono::seconds SELECTION_LONGEST_GATHERING{60};

// "ZUS1", the number of paths, then each path's length in units and its units, all little-endian. Nothing when
// the paths are past the bounds above (or one is empty or holds a NUL): the run then uploads them itself.
std::optional<std::string> encode_selection(const std::vector<PathUnits>& paths);
// The paths of a message, or nothing when it is not one of ours within the bounds, to the last byte.
std::optional<std::vector<PathUnits>> decode_selection(std::string_view message);

// The gathering run's one-byte answer.
enum class HandOffReply : char {
    taken = 'T',    // the files are the gathering's: the run that sent them ends
    full = 'F',     // no room left: the run gathers anew, or hands its files to the run that does
    refused = 'R',  // not a message of ours: the run uploads its files itself
};

class SelectionGathering {
  public:
    using Clock = std::chrono::steady_clock;

    SelectionGathering(std::vector<PathUnits> own, Clock::time_point started);

    // What the gathering answers `message`, and the paths it would take with it; they join only through accept(),
    // once the answer has reached the run that sent them (a run that never heard it sends them again elsewhere).
    struct Offer {
        HandOffReply reply = HandOffReply::refused;
        std::vector<PathUnits> paths;
    };
    Offer examine(std::string_view message);
    void accept(std::vector<PathUnits> paths, Clock::time_point arrived);

    // When to stop listening: SELECTION_SETTLE after the last arrival, SELECTION_LONGEST_GATHERING after the start
    // at the latest, and at once once a run had to be told it is full.
    Clock::time_point deadline() const;

    const std::vector<PathUnits>& paths() const { return paths_; }

  private:
    std::vector<PathUnits> paths_;
    std::size_t units_ = 0;
    Clock::time_point started_;
    Clock::time_point last_arrival_;
    bool full_ = false;
};

}  // namespace zanfer::platform
