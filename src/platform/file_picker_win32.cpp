// The Windows open-file dialog. Placeholder: no dialog is shown yet, as if the user had cancelled.
#include "platform/file_picker.h"

namespace zanfer::platform {

std::vector<std::filesystem::path> pick_files() { return {}; }

}  // namespace zanfer::platform
