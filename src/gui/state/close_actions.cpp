// What a close of the window does: at once when nothing would be cut short, else after the question.
#include "gui/state/close_rule.h"
#include "gui/state/uploader_app.h"

namespace zanfer::gui {

void UploaderApp::request_close() {
    if (state_.close_question) {
        return;
    }
    if (uploads_under_way(state_.uploads, pending_paths_.size())) {
        state_.close_question = true;
        return;
    }
    state_.closing = true;
}

void UploaderApp::confirm_close() {
    state_.close_question = false;
    state_.closing = true;
}

void UploaderApp::cancel_close() { state_.close_question = false; }

}  // namespace zanfer::gui
