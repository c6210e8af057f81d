// What a run does at its start about earlier runs that were ended before they could tidy up.
#pragma once

namespace zanfer {

// Removes what they left: their temporary folders (a pasted image) and the temporary files of their settings saves
// beside the settings file, and beside the file it leads to when it is a link (see platform/files/leftovers.h). Silent.
void remove_earlier_runs_leftovers();

}  // namespace zanfer
