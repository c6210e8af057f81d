// What the file list's controls and its two dialogs (edit, delete) do.
#include "gui/state/uploader_app.h"

#include <string>
#include <utility>
#include <vector>

#include "gui/state/state_text.h"

namespace zanfer::gui {

void UploaderApp::refresh_files() { load_files(true); }

void UploaderApp::load_files(bool announce) {
    // A guest has no list of files: the tab says how to have one, and nothing asks the service.
    if (state_.loading || state_.settings.api_key.empty() || !require_domain()) {
        return;
    }
    state_.loading = true;
    if (announce) {
        show_status("読み込み中...", StatusSource::FileList);
    }
    spawn_file_list_job(runtime_, state_.settings, tx_, repaint_, job_origin());
}

void UploaderApp::reload_account_view() {
    state_.files.clear();
    order_files();
    state_.quota.reset();
    load_files(false);
}

void UploaderApp::sort_files(FileSort sort) {
    // ImGui reports the header's order again after a while away (its memory of the table compacted): no new sort.
    if (sort == state_.file_sort) {
        return;
    }
    state_.file_sort = sort;
    order_files();
}

void UploaderApp::order_files() { state_.file_rows = file_order(state_.files, state_.file_sort); }

void UploaderApp::reload_files() { refresh_files(); }

void UploaderApp::empty_and_refresh() {
    state_.files.clear();
    order_files();
    refresh_files();
}

void UploaderApp::copy_file_url(const std::string& file_id) {
    auto url = file_url(state_.settings.domain, file_id);
    if (!url) {
        show_failure(std::string(api::INVALID_FILE_ID_MESSAGE), api::FailureCause::None);
        return;
    }
    state_.copied_text = std::move(*url);
    show_status("URLをコピーしました");
}

void UploaderApp::open_edit(const api::ZanferFile& file) {
    state_.edit = EditState{file.id, false, ++last_edit_form_};
    drafts_.edit = EditDraft{file.comment, {}, join_ip_allowlist(file.ip_allowlist)};
}

void UploaderApp::ask_delete(const api::ZanferFile& file) {
    state_.delete_confirm = DeleteConfirm{file.id, file.filename};
}

void UploaderApp::save_edit() {
    if (!state_.edit || state_.edit->saving) {
        return;
    }
    const auto ip_allowlist = parse_ip_allowlist(drafts_.edit.ip_text);
    state_.edit->saving = true;
    state_.edit->failure_cause = api::FailureCause::None;
    start_update_job(state_.edit->file_id, drafts_.edit.comment, drafts_.edit.password, ip_allowlist,
                     state_.edit->form);
}

void UploaderApp::close_edit() { end_edit(); }

void UploaderApp::end_edit() {
    state_.edit.reset();
    // The typed password goes with the form.
    drafts_.edit = EditDraft{};
}

void UploaderApp::confirm_delete() {
    if (state_.delete_confirm) {
        start_delete_job(state_.delete_confirm->file_id);
    }
    state_.delete_confirm.reset();
}

void UploaderApp::dismiss_delete() { state_.delete_confirm.reset(); }

void UploaderApp::start_delete_job(const std::string& file_id) {
    spawn_delete_job(runtime_, state_.settings, tx_, repaint_, file_id, job_origin());
}

void UploaderApp::start_update_job(const std::string& file_id, const std::string& comment, const std::string& password,
                                   const std::vector<std::string>& ip_allowlist, std::uint64_t edit_form) {
    spawn_update_job(runtime_, state_.settings, tx_, repaint_, file_id, comment, password, ip_allowlist,
                     job_origin(edit_form));
}

}  // namespace zanfer::gui
