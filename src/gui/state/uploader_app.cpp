// The state's making, the jobs' events applied to it, and the controls that belong to no single view.
#include "gui/state/uploader_app.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/format_size.h"

namespace zanfer::gui {
namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// GCC deduces the handlers from the braces alone; clang 14 does not yet (aggregate deduction, P1816).
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

UploaderApp::UploaderApp(RuntimeHandle runtime, EventSender tx, EventReceiver rx, Settings settings,
                         RepaintHandle repaint, SettingsFileWriter save_settings_file,
                         UploadClientMaker make_upload_client)
    : runtime_(std::move(runtime)),
      tx_(std::move(tx)),
      rx_(std::move(rx)),
      repaint_(std::move(repaint)),
      save_settings_file_(save_settings_file ? std::move(save_settings_file)
                                             : [](const Settings& s) { return s.save(); }),
      upload_queue_(runtime_, tx_, repaint_, MAX_PARALLEL_UPLOADS, std::move(make_upload_client)) {
    state_.settings = std::move(settings);
    drafts_.settings = SettingsDraft{state_.settings.domain, state_.settings.api_key};
}

std::optional<std::string> UploaderApp::take_copied_text() { return std::exchange(state_.copied_text, {}); }

std::size_t UploaderApp::drain_events() {
    std::size_t applied = 0;
    while (auto event = rx_.try_receive()) {
        apply(std::move(*event));
        ++applied;
    }
    return applied;
}

// An answer about the service or the account (the upload limit, the list, the quota) is applied only when its job
// started under the settings in force. What reports on the user's own action (an upload's row, the clipboard,
// a save or delete message, the form that saved) is shown whenever it arrives; only what it would change in the
// account's view is left to the current settings.
void UploaderApp::apply(TaskEvent event) {
    const bool current = is_current(origin_of(event));
    std::visit(
        Overloaded{
            [this, current](UploadDone& done) {
                batch_.ended(*done.entry);
                {
                    const std::lock_guard lock(done.entry->mutex);
                    done.entry->progress = 1.0;
                    done.entry->url = done.url;
                    // A finished row is never sent again: a pasted image's file goes with its upload.
                    if (done.entry->order && done.entry->order->temporary) {
                        auto kept = *done.entry->order;
                        kept.temporary.reset();
                        done.entry->order = std::make_shared<const UploadOrder>(std::move(kept));
                    }
                }
                state_.copied_text = done.url;
                last_done_url_ = done.url;
                show_status("完了 — URLをクリップボードにコピーしました: " + done.url);
                if (current && !state_.settings.api_key.empty()) {
                    reload_account_view();
                }
            },
            [this](UploadFailed& failed) {
                batch_.ended(*failed.entry);
                const std::lock_guard lock(failed.entry->mutex);
                failed.entry->error = std::move(failed.message);
                failed.entry->cause = failed.cause;
                failed.entry->over_limit = false;
            },
            [this](UploadCancelled& cancelled) {
                batch_.ended(*cancelled.entry);
                const std::lock_guard lock(cancelled.entry->mutex);
                cancelled.entry->cancelled = true;
            },
            [this, current](FileListLoaded& loaded) {
                if (!current) {
                    return;
                }
                state_.files = std::move(loaded.files);
                order_files();
                state_.quota = std::move(loaded.quota);
                state_.loading = false;
                if (state_.status.source == StatusSource::FileList) {
                    clear_status();
                }
            },
            [this, current](FileListFailed& failed) {
                if (!current) {
                    return;
                }
                state_.loading = false;
                // A reload that an action set off, failing while the upload tab is in view, leaves the action's
                // line: the tab loads the list again when it is selected, its list being empty, and says then.
                if (state_.status.source == StatusSource::FileList || state_.tab == Tab::Files) {
                    show_failure(failed.message, failed.cause, StatusSource::FileList);
                }
            },
            [this, current](FileDeleted& deleted) {
                if (current) {
                    std::erase_if(state_.files, [&](const api::ZanferFile& file) { return file.id == deleted.id; });
                    order_files();
                }
                show_status("削除しました");
            },
            [this, current](FileUpdated&) {
                end_edit();
                show_status("保存しました");
                if (current) {
                    reload_account_view();
                }
            },
            [this](ActionFailed& failed) {
                // A failed save makes its own form usable again, so the user can correct it and retry. A
                // failed delete, or the save of a form since closed or replaced, leaves the open form as it
                // is: its own save may still be running.
                if (state_.edit && failed.origin.edit_form != 0 && failed.origin.edit_form == state_.edit->form) {
                    state_.edit->saving = false;
                    state_.edit->failure_cause = failed.cause;
                }
                show_failure(failed.message, failed.cause);
            },
            [this, current](UploadLimitLoaded& limit) {
                if (current && limit.file_max_mb != 0) {
                    // A limit beyond what 64 bits of bytes can hold means no practical limit.
                    state_.upload_limit = limit.file_max_mb > UINT64_MAX / MIB ? UINT64_MAX : limit.file_max_mb * MIB;
                }
            },
            [this](ClipboardTaken& taken) { take_paste(taken); },
            [this](FilesPicked& picked) { take_picked(picked); },
            [this](ConnectionChecked& checked) { take_connection_checked(checked); },
            [this](ScreenshotTaken& taken) { take_capture(taken); },
        },
        event);
}

void UploaderApp::show_failure(const std::string& message, api::FailureCause cause, StatusSource source) {
    state_.status = StatusLine{"エラー: " + message, cause, source};
}

void UploaderApp::show_tab(Tab tab) {
    state_.tab = tab;
    if (tab == Tab::Upload && state_.status.source == StatusSource::FileList) {
        clear_status();
    }
}

void UploaderApp::select_upload_tab() { show_tab(Tab::Upload); }

void UploaderApp::select_files_tab() {
    show_tab(Tab::Files);
    if (state_.files.empty() && !state_.loading) {
        refresh_files();
    }
}

void UploaderApp::take_dropped_files(std::vector<std::filesystem::path> paths) {
    if (paths.empty()) {
        return;
    }
    show_tab(Tab::Upload);
    start_uploads(std::move(paths));
}

void UploaderApp::toggle_api_key_shown() {
    if (!state_.settings.api_key.empty()) {
        state_.show_api_key = !state_.show_api_key;
    }
}

void UploaderApp::copy_api_key() {
    // A guest has no key: an empty copy would only wipe what the clipboard held.
    if (state_.settings.api_key.empty()) {
        return;
    }
    state_.copied_text = state_.settings.api_key;
    show_status("APIキーをコピーしました");
}

void UploaderApp::copy_upload_url(const std::string& url) { state_.copied_text = url; }

void UploaderApp::open_link(const std::string& url) {
    if (!link_opener_(url)) {
        show_status("ブラウザを開けませんでした");
    }
}

void UploaderApp::clipboard_refused(const std::string& text) {
    // The key is never shown; anything else copied is a URL, shown so that it can still be copied by hand.
    if (!state_.settings.api_key.empty() && text == state_.settings.api_key) {
        show_status("APIキーをコピーできませんでした");
        return;
    }
    const bool after_upload = text == last_done_url_;
    // Several URLs at once stay on the status line's one line, a blank apart.
    std::string shown = text;
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    show_status(std::string(after_upload ? "完了 — " : "") + "クリップボードにコピーできませんでした: " + shown);
}

}  // namespace zanfer::gui
