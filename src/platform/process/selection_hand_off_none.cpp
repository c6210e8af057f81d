/*
 * Offers no gathering: the caller's files come back unforwarded, and the pipe name is empty.
 */
#include "platform/process/selection_hand_off.h"

namespace zanfer::platform {

GatheredSelection gather_selection(const std::vector<std::filesystem::path>& own_files) { return {false, own_files}; }

std::string selection_pipe_name() { return {}; }

}  // namespace zanfer::platform
