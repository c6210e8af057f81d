// What the QR code window's controls do.
#include "gui/state/state_text.h"
#include "gui/state/uploader_app.h"

namespace zanfer::gui {

// The dialog opens even when the address is too long for a QR code: qr_matrix then returns
// nothing, but the URL can still be copied.
void UploaderApp::open_qr(const std::string& url) { qr = QrDialog{url, qr_matrix(url)}; }

void UploaderApp::open_file_qr(const std::string& file_id) { open_qr(file_url(settings.domain, file_id)); }

void UploaderApp::copy_qr_url() {
    if (qr) {
        copied_text = qr->url;
        status = "URLをコピーしました";
    }
}

void UploaderApp::close_qr() { qr.reset(); }

}  // namespace zanfer::gui
