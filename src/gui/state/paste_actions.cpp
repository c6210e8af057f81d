// What a paste does: the clipboard read by a job, then its files or image uploaded, or first asked about when only
// its plain text names them.
#include "gui/state/uploader_app.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/state/state_text.h"
#include "platform/clipboard/contents.h"

namespace zanfer::gui {

void UploaderApp::paste_clipboard() {
    // A second Ctrl+V or click shows that the first is still at work rather than doing nothing to be seen.
    show_status(READING_CLIPBOARD_MESSAGE);
    if (state_.reading_clipboard) {
        return;
    }
    state_.reading_clipboard = true;
    // An image is held to the account's limit, known or not, before anything of it is written.
    spawn_clipboard_job(runtime_, tx_, repaint_, clipboard_reader_,
                        state_.upload_limit.value_or(platform::DEFAULT_PASTE_CAP));
}

void UploaderApp::take_paste(ClipboardTaken& taken) {
    state_.reading_clipboard = false;
    // The note goes with the read; anything written since (an upload that ended meanwhile) stays.
    if (state_.status.text == READING_CLIPBOARD_MESSAGE) {
        clear_status();
    }
    platform::Paste& paste = taken.paste;
    if (paste.too_slow) {
        show_failure(std::string(CLIPBOARD_TOO_SLOW_MESSAGE), api::FailureCause::None);
        return;
    }
    if (paste.empty()) {
        show_status("クリップボードにファイルも画像もありません");
        return;
    }
    if (!paste.files.empty() && paste.files_from == platform::FileSource::text) {
        state_.paste_confirm = PasteConfirm{std::move(paste.files)};
        return;
    }
    show_tab(Tab::Upload);
    start_uploads(std::move(paste.files), std::move(paste.image_file));
    if (paste.unwritten_image) {
        // Refused as a dropped file of its size would be; or the system's reason it could not be written.
        auto reason = paste.image_too_large ? size_limit_message(taken.image_cap) : std::move(paste.image_error);
        state_.uploads.push_front(std::make_shared<UploadEntry>(std::move(*paste.unwritten_image), std::move(reason)));
    }
}

void UploaderApp::confirm_paste() {
    if (!state_.paste_confirm) {
        return;
    }
    const std::vector<std::filesystem::path> chosen = std::move(state_.paste_confirm->files);
    state_.paste_confirm.reset();
    show_tab(Tab::Upload);
    start_uploads(chosen);
}

void UploaderApp::cancel_paste() { state_.paste_confirm.reset(); }

}  // namespace zanfer::gui
