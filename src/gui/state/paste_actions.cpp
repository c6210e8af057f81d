// What the question about files named by the clipboard's text does.
#include "gui/state/uploader_app.h"

#include <utility>
#include <vector>

namespace zanfer::gui {

void UploaderApp::confirm_paste() {
    if (!paste_confirm) {
        return;
    }
    const std::vector<std::filesystem::path> chosen = std::move(paste_confirm->files);
    paste_confirm.reset();
    tab = Tab::Upload;
    start_uploads(chosen);
}

void UploaderApp::cancel_paste() { paste_confirm.reset(); }

}  // namespace zanfer::gui
