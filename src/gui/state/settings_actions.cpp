// What the settings window does: its fields filled from the settings in force, tried against the service, the
// settings saved from them, the Send-to menu, and the domain a first start asks for.
#include "gui/state/uploader_app.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/domain.h"
#include "core/unicode_text.h"
#include "gui/state/state_text.h"
#include "platform/desktop/send_to.h"

namespace zanfer::gui {

void UploaderApp::fetch_upload_limit() { spawn_upload_limit_job(runtime_, state_.settings, tx_, job_origin()); }

void UploaderApp::open_settings() {
    // The placeholder is no domain to start from.
    drafts_.settings.domain = state_.domain_needed ? std::string() : state_.settings.domain;
    drafts_.settings.api_key = state_.settings.api_key;
    state_.send_to_shortcut.reset();
    if (platform::send_to_offered()) {
        state_.send_to_shortcut = platform::send_to_shortcut_present();
    }
    state_.settings_message.clear();
    // What a check found in an earlier opening is not about these fields; its answer, still to come, is dropped.
    const std::uint64_t checks = state_.connection_check.number;
    state_.connection_check = ConnectionCheck{};
    state_.connection_check.number = checks + 1;
    state_.show_settings = true;
}

void UploaderApp::ask_for_domain() {
    state_.domain_needed = true;
    open_settings();
    show_status(DOMAIN_NEEDED_MESSAGE);
}

bool UploaderApp::require_domain() {
    if (state_.domain_needed) {
        show_status(DOMAIN_NEEDED_MESSAGE);
        return false;
    }
    return true;
}

std::optional<Settings> UploaderApp::typed_settings() {
    auto domain = domain_for_settings(drafts_.settings.domain);
    if (!domain) {
        state_.settings_message = INVALID_DOMAIN_MESSAGE;
        drafts_.settings.domain_refused = true;
        // The status line says what just happened, not an earlier save's "設定を保存しました".
        show_failure(state_.settings_message, api::FailureCause::None);
        return std::nullopt;
    }
    return Settings{std::move(*domain), std::string(trim_white_space(drafts_.settings.api_key))};
}

void UploaderApp::check_connection() {
    ConnectionCheck& check = state_.connection_check;
    if (check.running) {
        return;
    }
    const std::optional<Settings> typed = typed_settings();
    if (!typed) {
        return;
    }
    state_.settings_message.clear();
    const std::uint64_t number = check.number + 1;
    check = ConnectionCheck{};
    check.number = number;
    check.tried_domain = drafts_.settings.domain;
    check.tried_api_key = drafts_.settings.api_key;
    check.running = true;
    spawn_connection_check_job(runtime_, *typed, tx_, repaint_, number);
}

void UploaderApp::take_connection_checked(ConnectionChecked& checked) {
    ConnectionCheck& check = state_.connection_check;
    if (checked.check != check.number) {
        return;
    }
    check.running = false;
    check.answered = true;
    check.account = std::move(checked.account);
    check.failure = std::move(checked.failure);
}

void UploaderApp::save_settings() {
    std::optional<Settings> typed = typed_settings();
    if (!typed) {
        return;
    }
    Settings saved = std::move(*typed);
    // Settings that could not be stored are not put in force either: the window stays open with what was typed.
    if (const auto error = save_settings_file_(saved)) {
        state_.settings_message = std::string(SAVE_FAILED_PREFIX) + *error;
        show_failure(state_.settings_message, api::FailureCause::None);
        return;
    }
    state_.domain_needed = false;
    if (saved != state_.settings) {
        // What jobs started before now report of the service or the account is not this service's or account's.
        // A list load on its way is one of them, so it no longer blocks the next.
        ++state_.settings_generation;
        state_.loading = false;
        // The old account's quota and files go at once, and the new one's are loaded in their place when they
        // were in view or loaded; otherwise the files tab loads them when it is selected, the list being empty.
        const bool account_shown = state_.tab == Tab::Files || state_.quota || !state_.files.empty();
        state_.files.clear();
        order_files();
        state_.quota.reset();
        state_.settings = std::move(saved);
        // An upload that no slot has taken yet has sent nothing: it goes where the user now points, as a retry
        // does, with the new domain and key together. One already sending keeps the pair it started with (its
        // body is part way to that service). Failing the waiting ones instead would leave a long drop to be
        // retried row by row.
        upload_queue_.repoint(state_.settings, job_origin());
        if (account_shown) {
            load_files(false);
        }
    }
    state_.settings_message.clear();
    state_.show_settings = false;
    show_status("設定を保存しました");
    state_.upload_limit.reset();
    fetch_upload_limit();
}

void UploaderApp::cancel_settings() { state_.show_settings = false; }

void UploaderApp::set_send_to(bool on) {
    if (const auto failure = platform::set_send_to_shortcut(on)) {
        show_failure(*failure, api::FailureCause::None);
    }
    state_.send_to_shortcut = platform::send_to_shortcut_present();
}

}  // namespace zanfer::gui
