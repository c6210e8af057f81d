// Stand-in until the upload view lands.
#include "gui/text_styles.h"
#include "gui/views/views.h"

namespace zanfer::gui {

void show_upload_view(UploaderApp& /*app*/, bool /*files_hovered*/) { label("⬆ アップロード"); }

}  // namespace zanfer::gui
