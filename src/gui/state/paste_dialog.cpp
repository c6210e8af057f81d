// What the question about files named by the clipboard's text does.
#include "gui/state/uploader_app.h"

#include <utility>
#include <vector>

namespace zanfer::gui {

void UploaderApp::confirm_paste() {
    if (!state_.paste_confirm) {
        return;
    }
    const std::vector<std::filesystem::path> chosen = std::move(state_.paste_confirm->files);
    state_.paste_confirm.reset();
    state_.tab = Tab::Upload;
    start_uploads(chosen);
}

void UploaderApp::cancel_paste() { state_.paste_confirm.reset(); }

}  // namespace zanfer::gui
