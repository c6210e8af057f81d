// What the link menus' copies do.
#include <string>

#include "gui/state/link_text.h"
#include "gui/state/state_text.h"
#include "gui/state/uploader_app.h"

namespace zanfer::gui {

void UploaderApp::copy_upload_link(LinkFormat format, const std::string& url, const std::string& name) {
    // The finished URL comes from the caller, so nothing can fail here, and the status line is
    // left alone.
    state_.copied_text = link_text(format, url, name);
}

void UploaderApp::copy_file_link(LinkFormat format, const std::string& file_id, const std::string& name) {
    const auto url = file_url(state_.settings.domain, file_id);
    // An id that gives no URL ends here with a failure shown, and copied_text keeps what it held.
    if (!url) {
        show_failure(std::string(api::INVALID_FILE_ID_MESSAGE), api::FailureCause::None);
        return;
    }
    state_.copied_text = link_text(format, *url, name);
    show_status("URLをコピーしました");
}

}  // namespace zanfer::gui
