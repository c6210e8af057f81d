// Temporary files removed when the user ends the program from outside: Ctrl+C, SIGTERM and the hang-up of a
// closing terminal (POSIX); Ctrl+C, Ctrl+Break, closing the console window, logging off and shutting down
// (Windows). What to remove is noted beforehand, so all the handler does is remove known paths: it allocates
// nothing and takes no lock, as a signal handler must not.
#pragma once

#include <filesystem>

namespace zanfer::platform {

// From now on those ends first remove every file (and its folder) noted by an InterruptRemoval, then end the
// program as they would have without (a signal ends it by that signal). A signal the program was started with
// ignored stays ignored. The console face asks for it; the window ends through its own close.
void remove_noted_files_on_interrupt();

// Notes a file and the folder it was made in for removal at such an end, for as long as it lives. Nothing is noted
// before remove_noted_files_on_interrupt was called, nor for a path too long for the note, nor beyond a few at a
// time. A move hands the note over.
class InterruptRemoval {
  public:
    InterruptRemoval() = default;
    InterruptRemoval(const std::filesystem::path& file, const std::filesystem::path& folder);
    InterruptRemoval(const InterruptRemoval&) = delete;
    InterruptRemoval& operator=(const InterruptRemoval&) = delete;
    InterruptRemoval(InterruptRemoval&& other) noexcept : note_(other.note_) { other.note_ = -1; }
    InterruptRemoval& operator=(InterruptRemoval&& other) noexcept;
    ~InterruptRemoval();

    bool noted() const { return note_ >= 0; }

  private:
    int note_ = -1;
};

}  // namespace zanfer::platform
