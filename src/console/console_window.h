// Where a console run shows itself when it was started with no terminal to write to: a console window of its own
// on Windows (console_window_win32.cpp); on a free desktop a terminal window that runs the program again, or, where
// none can be had (or the run in it never comes), a desktop notification of the summary (console_window_xdg.cpp,
// with the hand-off of terminal_hand_off.h). The plan and the terminals to try are this file's and
// console_window.cpp's, apart from the system so that every case can be tested.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/surroundings.h"

namespace zanfer::console {

// What the run does about its output, decided once at its start.
enum class ConsoleWindow {
    as_is,        // standard output as it stands: a terminal, a pipe, a file, or no desktop to open a window on
    own,          // the run shows in a window of its own: it ends with the prompt and waits for a key
    handed_over,  // a terminal window ran the same files in a new run of the program: nothing is left to do here
    unseen,       // standard output as it stands, but nobody watches it: the summary goes to a notification too
    taken_back,   // this run was opened for files that the run which opened it uploads itself: it does nothing
    unclaimed,    // as as_is, though the run was marked as one a terminal window was opened for: the mark named no
                  // run handing files over (stale, or set by hand), so this run uploads them itself
};

// Decides and does what it takes. Windows opens a console when standard output is none. POSIX, started from the
// desktop with no terminal (files dropped on the launcher), runs the executable again with `files` in a terminal
// window (see terminal_commands) and, once the run there has confirmed that it takes the files, returns when the
// terminal has ended. When the terminal fails, or the run in it does not confirm within HAND_OFF_PATIENCE, this
// run takes the files back and uploads them unseen; the one in the terminal then does nothing. A run marked as the
// one in such a window whose mark names no hand-off decides as an unmarked run would. Without `may_hand_off` (a
// screenshot's run, whose picture is this process's temporary file and must not wait for a terminal to open on the
// screen) the run goes unseen where it would have opened a terminal window.
ConsoleWindow open_console_window(const std::vector<std::filesystem::path>& files, bool may_hand_off = true);

// How long a terminal window has to start the run in it: a desktop's terminal, started cold, takes a few seconds.
inline constexpr int HAND_OFF_PATIENCE_SECONDS = 10;

// The free desktops' decision, made from what surrounds the run.
struct RunSurroundings {
    bool in_own_window = false;  // this run is the one a terminal window was opened for
    bool controlling_terminal = false;
    bool desktop = false;  // DISPLAY or WAYLAND_DISPLAY is set
    platform::OutputKind output = platform::OutputKind::unwatched;
};
enum class ConsolePlan { as_is, own_window, open_terminal_window, notify };
ConsolePlan plan_console(const RunSurroundings& surroundings);

// The argument vectors that run `command` in a new terminal window, in the order they are tried: the desktop's
// chosen terminal (xdg-terminal-exec), then the terminal of the desktop named by `desktop` (XDG_CURRENT_DESKTOP:
// GNOME's Console and Terminal, KDE's Konsole, Xfce's, MATE's), then Debian's x-terminal-emulator, then the others.
std::vector<std::vector<std::string>> terminal_commands(const std::vector<std::string>& command,
                                                        std::string_view desktop);

// Marks the environment of the run that a terminal window was opened for; its value is where that run claims the
// files from the run that opened the window.
inline constexpr std::string_view OWN_WINDOW_VARIABLE = "ZANFER_UPLOADER_OWN_TERMINAL";

}  // namespace zanfer::console
