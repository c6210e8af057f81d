// What the QR code window's controls do.
#include "gui/state/uploader_app.h"

#include <string>

#include "api/api_client.h"
#include "api/failure_cause.h"
#include "gui/state/state_text.h"

namespace zanfer::gui {

void UploaderApp::open_qr(const std::string& url) { qr = QrDialog{url, qr_matrix(url)}; }

void UploaderApp::open_file_qr(const std::string& file_id) {
    if (auto url = file_url(settings.domain, file_id)) {
        open_qr(*url);
    } else {
        show_failure(std::string(api::INVALID_FILE_ID_MESSAGE), api::FailureCause::None);
    }
}

void UploaderApp::copy_qr_url() {
    if (qr) {
        copied_text = qr->url;
        status = "URLをコピーしました";
    }
}

void UploaderApp::close_qr() { qr.reset(); }

}  // namespace zanfer::gui
