// What the QR code window's controls do.
#include "gui/state/uploader_app.h"

#include <string>

#include "api/api_client.h"
#include "api/failure_cause.h"
#include "gui/state/state_text.h"

namespace zanfer::gui {

// A URL too long for any QR code still opens the dialog, with the URL but no matrix.
void UploaderApp::open_qr(const std::string& url) { state_.qr = QrDialog{url, qr_matrix(url)}; }

void UploaderApp::open_file_qr(const std::string& file_id) {
    if (auto url = file_url(state_.settings.domain, file_id)) {
        open_qr(*url);
    } else {
        show_failure(std::string(api::INVALID_FILE_ID_MESSAGE), api::FailureCause::None);
    }
}

void UploaderApp::copy_qr_url() {
    // With no dialog open there is no URL to copy, so neither copied_text nor the status line
    // changes.
    if (state_.qr) {
        state_.copied_text = state_.qr->url;
        show_status("URLをコピーしました");
    }
}

void UploaderApp::close_qr() { state_.qr.reset(); }

}  // namespace zanfer::gui
