// The confirmed hand-off of a console run to a terminal window on free desktops. The run that opens the terminal
// listens on a socket in a folder only its user can enter; the run in the terminal claims the files there before
// it uploads anything. Every way the wait can end closes the socket first, so a claim is granted once or never:
// exactly one of the two runs uploads. A run that takes the files back from a terminal that did not claim them in
// time leaves the folder, empty, as its mark, so that a run in the terminal that comes late can tell it from a
// mark in its environment that names no hand-off at all (stale, or set by hand), where it must upload itself.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/net/local_socket.h"

namespace zanfer::console {

enum class HandOffOutcome {
    claimed,          // the run in the terminal took the files
    terminal_failed,  // the terminal ended with a failure (a status other than 0, a signal) before any claim
    unclaimed,        // no claim within the patience given
};

class HandOffListener {
  public:
    // A listening socket in a new private folder; nothing when none can be made.
    static std::optional<HandOffListener> open();

    HandOffListener(const HandOffListener&) = delete;
    HandOffListener& operator=(const HandOffListener&) = delete;
    HandOffListener(HandOffListener&& other) noexcept;
    HandOffListener& operator=(HandOffListener&&) = delete;
    // Removes socket and folder when wait() has not done so: no terminal was started to claim anything.
    ~HandOffListener();

    // What the run in the terminal is given to claim the files at.
    const std::string& address() const { return address_; }

    // Waits for the claim while `terminal` runs. A terminal that ends with status 0 may have handed the command to
    // a server of its own (gnome-terminal, xfce4-terminal), so then the claim is still awaited until `patience` has
    // passed since the call. Closes the socket before it returns; when the patience ran out, the folder stays,
    // empty, as the mark of the files taken back, for the run the terminal may still start.
    HandOffOutcome wait(pid_t terminal, std::chrono::milliseconds patience);

    // True once wait() has seen the terminal end (and reaped it).
    bool terminal_ended() const { return terminal_ended_; }

  private:
    HandOffListener(platform::LocalSocket socket, std::string folder, std::string address);
    bool grant_pending_claim();
    // Refuses every claim from now on; `mark_taken_back` leaves the empty folder for a late claimant to find.
    void close(bool mark_taken_back);

    platform::LocalSocket socket_;
    std::string folder_;
    std::string address_;
    bool terminal_ended_ = false;
};

enum class ClaimOutcome {
    granted,      // the run that opened the terminal hands the files over: this run uploads them
    taken_back,   // that run took them back (and uploads them, or did): this run must upload nothing
    no_hand_off,  // `address` names no hand-off of this user's: a stale or forged mark; this run is on its own
};

// The run in the terminal claims the files at `address`, waiting at most `patience` for the answer (the other run
// answers within its own patience). The mark of a run that took the files back is removed as it is read.
ClaimOutcome claim_hand_off(const std::string& address, std::chrono::milliseconds patience);

}  // namespace zanfer::console
