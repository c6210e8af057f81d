#include "gui/gui_run.h"

#include <atomic>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "core/domain.h"
#include "core/version.h"
#include "gui/display_scale.h"
#include "gui/fonts/fonts.h"
#include "gui/frame.h"
#include "gui/shell/shell.h"
#include "gui/shell/window_icon.h"
#include "gui/state/event_channel.h"
#include "gui/state/task_event.h"
#include "gui/state/uploader_app.h"
#include "gui/views/keyboard.h"
#include "gui/views/password_field.h"
#include "gui/views/widgets.h"
#include "imgui.h"
#include "platform/desktop/error_message.h"
#include "platform/desktop/file_picker.h"

namespace zanfer::gui {
namespace {

WindowOptions window_options() {
    WindowOptions options;
    options.app_name = "Zanfer Uploader";
    options.title = std::string("Zanfer Uploader  ver").append(PROGRAM_VERSION);
    options.initial_width = 1100;
    options.initial_height = 640;
    options.min_width = 900;
    options.min_height = 480;
    options.accept_dropped_files = true;
    return options;
}

// The app creator: the event channel, the state, and the one job that runs at start; at a first start without a
// service (no settings file in a build without one built in, or a file that names none and so leaves the
// placeholder in effect), the settings window instead.
std::unique_ptr<UploaderApp> create_app(RuntimeHandle runtime, Settings settings, RepaintHandle repaint,
                                        platform::DialogOwner picker_owner) {
    auto [tx, rx] = make_channel<TaskEvent>();
    auto app = std::make_unique<UploaderApp>(std::move(runtime), std::move(tx), std::move(rx), std::move(settings),
                                             std::move(repaint));
    app->use_file_picker([picker_owner] { return platform::pick_files(picker_owner); });
    if (domain_needed() || names_placeholder(app->state().settings.domain)) {
        app->ask_for_domain();
    } else {
        app->fetch_upload_limit();
    }
    return app;
}

// Puts the app's copied text on the clipboard; true when the clipboard refused it and the app was told.
bool put_copied_text(Shell& shell, UploaderApp& app) {
    const auto copied = app.take_copied_text();
    if (!copied || shell.put_on_clipboard(*copied)) {
        return false;
    }
    app.clipboard_refused(*copied);
    return true;
}

// The window leaves the screen before a screenshot is taken, and comes back with its answer.
void follow_screenshot(Shell& shell, UploaderApp& app, bool& hidden) {
    if (app.wants_window_hidden() == hidden) {
        return;
    }
    hidden = !hidden;
    if (hidden) {
        shell.hide_window();
        app.window_hidden();
    } else {
        shell.show_window();
        // The first frame it shows is drawn at once, not at the next input.
        shell.repaint_handle().request_repaint();
    }
}

}  // namespace

int run(RuntimeHandle runtime, Settings settings, const std::shared_ptr<platform::RaiseRequests>& raise_requests) {
    // The fonts are baked on a thread of their own while the window and its graphics context open: the two are
    // the slowest steps of the start. (Should no thread start, the baking runs when the shell asks for it.) The
    // first frame shows only the window's own texts; the common Japanese characters, which file names and
    // messages need, are rasterized on another thread once it is on the screen, while the window takes input.
    std::future<std::unique_ptr<ImFontAtlas>> baking =
        std::async(std::launch::async | std::launch::deferred, [] { return build_font_atlas(CommonJapanese::Later); });
    std::unique_ptr<ImFontAtlas> atlas;  // shared by the shell's ImGui context, so it outlives the shell
    // The icon's PNG is decoded beside them too; the window takes it once it exists.
    std::future<WindowIcon> decoding = std::async(std::launch::async | std::launch::deferred, [] {
        WindowIcon icon;
        if (std::string error; !load_window_icon(icon, error)) {
            std::fprintf(stderr, "icon load: %s\n", error.c_str());
        }
        return icon;
    });

    WindowOptions options = window_options();
    options.icon = [&] { return decoding.get(); };
    options.font_atlas = [&] {
        atlas = baking.get();
        return atlas.get();
    };
    std::string error;
    const auto shell = create_shell(options, error);
    if (!shell) {
        // Started by a double click, the user has no terminal to read this in.
        platform::show_error_message("zanfer-uploader", options.title, "the window could not be opened: " + error);
        return 1;
    }
    use_font_set();
    use_keyboard_navigation(ImGui::GetIO());
    // Sizes are logical points: on a display with a scale, text, ImGui's spacings and the views' own sizes grow
    // with the window. The fonts were baked at 1 before the scale was known; they are baked again before the
    // first frame uploads them.
    float applied_scale = shell->display_scale();
    if (applied_scale != 1.0F) {
        apply_display_scale(applied_scale);
        grow_fonts_if_needed();
    }
    const auto app =
        create_app(std::move(runtime), std::move(settings), shell->repaint_handle(), shell->dialog_owner());

    const RepaintHandle repaint = shell->repaint_handle();
    // A later start's request comes on the claim's thread; the window comes forward between two frames. Shared:
    // the claim's thread may still be told after the window has gone.
    const auto raise_requested = std::make_shared<std::atomic<bool>>(false);
    if (raise_requests) {
        raise_requests->set_handler([raise_requested, repaint] {
            raise_requested->store(true);
            repaint.request_repaint();
        });
    }
    bool first_frame = true;
    bool hidden = false;
    // Everything after the frame has started: from the loop below, and from the shell while the system holds the
    // loop (Windows, while the window's edge is dragged).
    const auto run_frame = [&](FrameInput& input) {
        if (raise_requested->exchange(false)) {
            shell->raise();
        }
        // The jobs' events first: a finished upload's URL is on the clipboard (or known not to be) before the
        // status line that reports it is drawn.
        app->drain_events();
        put_copied_text(*shell, *app);
        draw_frame(*app, input);
        shell->allow_input_method(!take_secret_field_focus());
        shell->end_frame(take_animation_request());
        // A close with nothing under way, or its question answered "終了する".
        if (app->state().closing) {
            shell->end_loop();
        }
        follow_screenshot(*shell, *app, hidden);
        if (std::exchange(first_frame, false)) {
            add_common_japanese([repaint] { repaint.request_repaint(); });
        }
        // What this frame's clicks copied; a refusal shows in the next frame's status line.
        if (put_copied_text(*shell, *app)) {
            repaint.request_repaint();
        }
        // The window moved to a monitor of another scale: the next frame is drawn at the new one.
        if (const float scale = shell->display_scale(); scale != applied_scale) {
            applied_scale = scale;
            apply_display_scale(scale);
            repaint.request_repaint();
        }
        // Characters first seen in this frame join the atlas now; the frame just shown drew them as the fallback
        // glyph, so one more is drawn at once instead of at the next input.
        if (grow_fonts_if_needed()) {
            shell->reload_fonts_texture();
            repaint.request_repaint();
        }
        // The texture is on the graphics side now (uploaded by the first frame or just above).
        release_build_memory();
    };
    shell->draw_while_held(run_frame);
    FrameInput input;
    while (shell->begin_frame(input)) {
        run_frame(input);
    }
    return 0;
}

}  // namespace zanfer::gui
