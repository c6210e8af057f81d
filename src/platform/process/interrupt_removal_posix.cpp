// The notes are fixed buffers, filled before a note counts; the handler reads them through lock-free atomics and
// calls only unlink, rmdir, signal and raise, all of them async-signal-safe.
#include "platform/process/interrupt_removal.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <string>

namespace zanfer::platform {
namespace {

enum RemovalNoteState : int { note_unused, note_being_written, note_in_force };

struct RemovalNote {
    std::atomic<int> state{note_unused};
    std::array<char, PATH_MAX> file{};
    std::array<char, PATH_MAX> folder{};
};

// A console run holds one pasted image at a time; the others leave room.
constexpr std::size_t REMOVAL_NOTE_COUNT = 4;
std::array<RemovalNote, REMOVAL_NOTE_COUNT> removal_notes;
std::atomic<bool> removal_armed{false};

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only read lock-free atomics");

constexpr std::array<int, 3> INTERRUPT_SIGNALS = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_noted_and_end(int signal) {
    for (const RemovalNote& note : removal_notes) {
        if (note.state.load(std::memory_order_acquire) == note_in_force) {
            ::unlink(note.file.data());
            ::rmdir(note.folder.data());
        }
    }
    // Ended as the signal would have ended the program without this handler, so that its parent sees which one
    // did: raised again, it stays blocked until the handler returns and then takes its default course.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool copy_path(const std::filesystem::path& path, std::array<char, PATH_MAX>& to) {
    const std::string& text = path.native();
    if (text.size() >= to.size()) {
        return false;
    }
    std::memcpy(to.data(), text.c_str(), text.size() + 1);
    return true;
}

void let_go(int& note) {
    if (note >= 0) {
        removal_notes[static_cast<std::size_t>(note)].state.store(note_unused, std::memory_order_release);
        note = -1;
    }
}

}  // namespace

void remove_noted_files_on_interrupt() {
    removal_armed.store(true);
    for (const int signal : INTERRUPT_SIGNALS) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) {
            continue;
        }
        action = {};
        action.sa_handler = remove_noted_and_end;
        // One at a time: a second signal waits until the first has removed what it could.
        sigemptyset(&action.sa_mask);
        for (const int other : INTERRUPT_SIGNALS) {
            sigaddset(&action.sa_mask, other);
        }
        ::sigaction(signal, &action, nullptr);
    }
}

InterruptRemoval::InterruptRemoval(const std::filesystem::path& file, const std::filesystem::path& folder) {
    if (!removal_armed.load()) {
        return;
    }
    for (std::size_t at = 0; at < removal_notes.size(); ++at) {
        RemovalNote& note = removal_notes[at];
        int expected = note_unused;
        if (!note.state.compare_exchange_strong(expected, note_being_written)) {
            continue;
        }
        if (!copy_path(file, note.file) || !copy_path(folder, note.folder)) {
            note.state.store(note_unused);
            return;
        }
        note.state.store(note_in_force, std::memory_order_release);
        note_ = static_cast<int>(at);
        return;
    }
}

InterruptRemoval& InterruptRemoval::operator=(InterruptRemoval&& other) noexcept {
    if (this != &other) {
        let_go(note_);
        note_ = other.note_;
        other.note_ = -1;
    }
    return *this;
}

InterruptRemoval::~InterruptRemoval() { let_go(note_); }

}  // namespace zanfer::platform
