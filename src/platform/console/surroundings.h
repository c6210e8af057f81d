// What surrounds a run on a POSIX system, for the console face's choice of where it shows itself: where its standard
// output goes, whether it has a controlling terminal, and whether a desktop session is there to open a window on.
#pragma once

namespace zanfer::platform {

enum class OutputKind {
    terminal,
    pipe,
    file,
    socket,     // a service's log (the journal): kept, but nobody reads it as it is written
    unwatched,  // no standard output, the null device
};

// Where standard output goes.
OutputKind stdout_kind();

// True when the process has a controlling terminal, whatever its standard streams were redirected to.
bool has_controlling_terminal();

// True when DISPLAY or WAYLAND_DISPLAY is set.
bool desktop_session();

}  // namespace zanfer::platform
