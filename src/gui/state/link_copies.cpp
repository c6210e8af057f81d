// What the link menus' copies do.
#include "gui/state/link_text.h"
#include "gui/state/state_text.h"
#include "gui/state/uploader_app.h"

namespace zanfer::gui {

void UploaderApp::copy_upload_link(LinkFormat format, const std::string& url, const std::string& name) {
    copied_text = link_text(format, url, name);
}

void UploaderApp::copy_file_link(LinkFormat format, const std::string& file_id, const std::string& name) {
    copied_text = link_text(format, file_url(settings.domain, file_id), name);
    status = "URLをコピーしました";
}

}  // namespace zanfer::gui
