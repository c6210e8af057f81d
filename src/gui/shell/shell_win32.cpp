// The Windows window shell: a Win32 window drawn through Direct3D 11, with ImGui's Win32 and DX11 backends.
// The loop sleeps in the message wait until input, a repaint request (a posted message, from any thread) or an
// animation frame is due; files come in through an OLE drop target, which also tells while a drag is over the
// window.
//
// Implemented features:
//  [X] Platform: window title, icons (the title bar's and the task switcher's sizes) and sizes in points, fitted
//      to the primary monitor's work area (window_fit.h) and centred on it at that monitor's scale; the minimum
//      size held at every scale, within the work area of the monitor the window is on.
//  [X] Platform: a close (WM_CLOSE: the close button, Alt+F4, the task bar's) asked of the frame, the loop ending
//      when the app says.
//  [X] Platform: the file picker owned by the window, so that it stays above it.
//  [X] Platform: per-monitor scale: on WM_DPICHANGED the new scale and the rectangle Windows suggests for it.
//  [X] Platform: a message wait that sleeps until input, a repaint request or an animation frame is due, with no
//      timer at rest.
//  [X] Platform: repaint requests from any thread: a posted message, one queued however many come, none after the
//      window is gone.
//  [X] Platform: files dropped through an OLE drop target, which also tells while a drag is over the window.
//  [X] Platform: text put on the clipboard (platform/text_clipboard.h, tried again while another program holds
//      it); text fields paste through ImGui's own Win32 clipboard functions.
//  [X] Platform: the input method off while a secret is typed; its composition window follows the text cursor
//      (ImGui's default IME functions, cmake/imgui.cmake).
//  [X] Platform: frames drawn while Windows holds the loop to size or move the window.
//  [X] Platform: a mouse button or key pressed and released in one batch is seen down for a frame (IMGUI_186).
//  [X] Platform: brought forward when a later start asks: restored and put in the foreground, which the later
//      start allowed.
//  [X] Platform: the window hidden while a screenshot is taken, without DWM's fade-out, and shown again in front.
//  [X] Renderer: Direct3D 11 (d3d11_renderer_win32.h): the driver's device or WARP, a lost device made anew, the
//      font atlas uploaded again between frames.
// Missing features:
//  [ ] Platform: gamepads (IMGUI_IMPL_WIN32_DISABLE_GAMEPAD: the backend would load XInput by bare name).
//  [ ] Platform: the window opens on the primary monitor, wherever the last run's was.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/shell/d3d11_renderer_win32.h"
#include "gui/shell/frame_pacer.h"
#include "gui/shell/shell.h"
#include "gui/shell/waker.h"
#include "gui/shell/window_frame_win32.h"
#include "gui/shell/window_icon_win32.h"
#include "gui/shell/window_messages_win32.h"
#include "imgui.h"
#include "imgui_impl_win32.h"
#include "platform/clipboard/window_text_win32.h"
#include "platform/desktop/file_drop_target.h"
#include "platform/text/utf16.h"

// After the program's own headers: windows.h defines plenty of macros.
#include "gui/shell/windows_header_win32.h"
// windows.h first: these build on its types.
#include <imm.h>
#include <ole2.h>

// ImGui's Win32 backend leaves this declaration to its user, so that its header needs no windows.h.
extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

namespace zanfer::gui {
namespace {

// A repaint request from another thread.
constexpr UINT WM_REPAINT_REQUEST = WM_APP + 1;
constexpr const wchar_t* WINDOW_CLASS = L"ZanferUploaderWindow";

std::string windows_error(const char* step) {
    return std::string(step) + " failed (error " + std::to_string(GetLastError()) + ")";
}

int scaled(float points, float scale) { return static_cast<int>(std::lround(points * scale)); }

class Win32Shell final : public Shell {
  public:
    Win32Shell() = default;
    Win32Shell(const Win32Shell&) = delete;
    Win32Shell& operator=(const Win32Shell&) = delete;

    ~Win32Shell() override {
        waker_->close();
        if (window_ != nullptr) {
            // Messages of the teardown go straight to Windows' defaults, not to a shell half taken apart.
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        }
        drop_target_.reset();  // before the window it is registered for
        renderer_.reset();
        if (imgui_win32_) {
            ImGui_ImplWin32_Shutdown();
        }
        if (ImGui::GetCurrentContext() != nullptr) {
            ImGui::DestroyContext();
        }
        if (window_ != nullptr) {
            DestroyWindow(window_);
        }
        for (HICON icon : icons_) {
            DestroyIcon(icon);
        }
        if (class_registered_) {
            UnregisterClassW(WINDOW_CLASS, GetModuleHandleW(nullptr));
        }
        if (ole_) {
            OleUninitialize();
        }
    }

    bool open(const WindowOptions& options, std::string& error) {
        // The drop target needs OLE on this thread, which also makes it a single-threaded COM apartment, as the
        // open-file dialog wants.
        if (FAILED(OleInitialize(nullptr))) {
            error = "OleInitialize failed";
            return false;
        }
        ole_ = true;
        if (!create_window(options, error)) {
            return false;
        }
        if (options.icon) {
            icons_ = set_window_icons(window_, options.icon());
        }

        IMGUI_CHECKVERSION();
        ImGui::CreateContext(options.font_atlas ? options.font_atlas() : nullptr);
        // The program keeps no state besides its settings file: no imgui.ini.
        ImGui::GetIO().IniFilename = nullptr;
        imgui_win32_ = ImGui_ImplWin32_Init(window_);
        if (!imgui_win32_) {
            error = "the Win32 backend of ImGui did not start";
            return false;
        }
        renderer_ = D3D11Renderer::create(window_, error);
        if (!renderer_) {
            return false;
        }

        if (options.accept_dropped_files) {
            // Without a drop target the window still works; files then come only through the picker.
            drop_target_ = platform::FileDropTarget::register_window(window_);
        }
        waker_->open([window = window_] { return PostMessageW(window, WM_REPAINT_REQUEST, 0, 0) != 0; });
        ShowWindow(window_, SW_SHOWNORMAL);
        UpdateWindow(window_);
        return true;
    }

    bool begin_frame(FrameInput& input) override {
        if (closed_) {
            return false;
        }
        for (;;) {
            const DWORD timeout = deferred_release_ ? 0 : wait_timeout();
            if (timeout != 0) {
                MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            }
            pump_messages();
            if (closed_) {
                return false;
            }
            const bool dropped = drop_target_ != nullptr && drop_target_->take_changed();
            if (std::exchange(changed_, false) || dropped) {
                pacer_.changed();
            }
            if (pacer_.frame_due(GetTickCount64())) {
                break;
            }
        }
        start_frame(input);
        return true;
    }

    void draw_while_held(std::function<void(FrameInput&)> frame) override { held_frame_ = std::move(frame); }

    void end_loop() override { closed_ = true; }

    void end_frame(bool animate) override {
        ImGui::Render();
        const ImVec4 background = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
        renderer_->draw(ImGui::GetDrawData(), {background.x, background.y, background.z, 1.0F});
        if (renderer_->lost()) {
            // The driver was updated or reset: the next frame draws through a new device, fonts uploaded anew.
            renderer_.reset();
            std::string error;
            renderer_ = D3D11Renderer::create(window_, error);
            if (!renderer_) {
                closed_ = true;
            }
            changed_ = true;
        }
        pacer_.frame_drawn(animate, GetTickCount64());
        in_frame_ = false;
    }

    bool put_on_clipboard(const std::string& text) override { return platform::put_text_on_clipboard(window_, text); }

    void hide_window() override { hide_at_once(window_); }

    void show_window() override { show_in_front(window_); }

    void allow_input_method(bool allowed) override {
        if (allowed == input_method_allowed_) {
            return;
        }
        // Without an input context the window gets the keys themselves (half-width), as a password box does;
        // IACE_DEFAULT gives it back the system's context with the user's conversion mode.
        if (ImmAssociateContextEx(window_, nullptr, allowed ? IACE_DEFAULT : 0) != FALSE) {
            input_method_allowed_ = allowed;
        }
    }

    void reload_fonts_texture() override {
        // No renderer once a lost device could not be made anew: the loop is ending.
        if (renderer_) {
            renderer_->reload_fonts_texture();
        }
    }

    float display_scale() const override { return scale_; }

    platform::DialogOwner dialog_owner() const override { return {window_}; }

    RepaintHandle repaint_handle() override {
        return RepaintHandle([waker = waker_] { waker->wake(); });
    }

    // The later start that asked let this process take the foreground (AllowSetForegroundWindow), which Windows
    // grants only to the program the user started last.
    void raise() override {
        if (IsIconic(window_) != FALSE) {
            ShowWindow(window_, SW_RESTORE);
        }
        SetForegroundWindow(window_);
    }

  private:
    void start_frame(FrameInput& input) {
        pacer_.frame_started();
        in_frame_ = true;
        renderer_->new_frame();
        ImGui_ImplWin32_NewFrame();
        ImGui::NewFrame();
        if (drop_target_ != nullptr) {
            input.dropped_files = drop_target_->take_dropped();
            input.files_hovered = drop_target_->hovered() != 0;
        } else {
            input = {};
        }
        input.close_requested = std::exchange(close_requested_, false);
    }

    // While Windows runs its own loop to size or move the window, the shell's loop waits inside it: frames are
    // drawn from here, on the timer it ticks with and as the size changes, so that progress goes on and the
    // uncovered area is painted. Never inside a frame or inside a frame drawn from here.
    void draw_held_frame() {
        if (!held_frame_ || in_frame_ || in_held_frame_ || closed_) {
            return;
        }
        in_held_frame_ = true;
        FrameInput input;
        start_frame(input);
        held_frame_(input);
        in_held_frame_ = false;
    }

    // Handles the waiting messages. IMGUI_186: ImGui reads the mouse buttons' and the keys' state once per frame, so
    // a press and its release in one batch (a touchpad's tap) would never be seen, nor a modifier released right
    // after the key it went with (a shortcut typed by a program): such a release waits for the next frame.
    void pump_messages() {
        std::array<bool, MOUSE_BUTTONS> pressed{};
        bool key_pressed = false;
        if (deferred_release_) {
            dispatch(*std::exchange(deferred_release_, std::nullopt));
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
            if (const auto button = mouse_button(message, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP, WM_XBUTTONUP);
                button && pressed.at(*button)) {
                deferred_release_ = message;
                changed_ = true;
                return;
            }
            if ((message.message == WM_KEYUP || message.message == WM_SYSKEYUP) && key_pressed) {
                deferred_release_ = message;
                changed_ = true;
                return;
            }
            if (const auto button =
                    mouse_button(message, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_XBUTTONDOWN)) {
                pressed.at(*button) = true;
            }
            key_pressed = key_pressed || message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
            dispatch(message);
        }
    }

    void dispatch(const MSG& message) {
        if (message.message == WM_QUIT) {
            closed_ = true;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_NCCREATE) {
            const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);  // NOLINT(*-reinterpret-cast)
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        }
        auto* shell = reinterpret_cast<Win32Shell*>(GetWindowLongPtrW(window, GWLP_USERDATA));  // NOLINT
        if (shell != nullptr) {
            if (const std::optional<LRESULT> result = shell->handle(window, message, wparam, lparam)) {
                return *result;
            }
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    // One message for the window. A result when the shell answered it; otherwise Windows' default applies.
    std::optional<LRESULT> handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (imgui_win32_ && ImGui_ImplWin32_WndProcHandler(window, message, wparam, lparam) != 0) {
            return 1;
        }
        switch (message) {
            case WM_REPAINT_REQUEST:
                waker_->taken();
                changed_ = true;
                return 0;
            case WM_CLOSE:
                // Asked of the frame; once the app says the window closes, the loop ends and the window goes with
                // the shell.
                close_requested_ = true;
                changed_ = true;
                return 0;
            case WM_ERASEBKGND:
                return 1;  // every frame paints the whole client area
            case WM_PAINT:
                ValidateRect(window, nullptr);
                changed_ = true;
                if (sizing_or_moving_) {
                    draw_held_frame();
                }
                return 0;
            case WM_ENTERSIZEMOVE:
                sizing_or_moving_ = true;
                SetTimer(window, HELD_FRAME_TIMER, HELD_FRAME_INTERVAL_MS, nullptr);
                return 0;
            case WM_EXITSIZEMOVE:
                sizing_or_moving_ = false;
                KillTimer(window, HELD_FRAME_TIMER);
                changed_ = true;
                return 0;
            case WM_TIMER:
                if (wparam != HELD_FRAME_TIMER) {
                    return std::nullopt;
                }
                draw_held_frame();
                return 0;
            case WM_SIZE:
                changed_ = true;
                if (sizing_or_moving_) {
                    draw_held_frame();
                }
                return std::nullopt;
            case WM_DPICHANGED: {
                // The window moved to a monitor of another scale, or that monitor's scale changed: sizes follow
                // (the app bakes the fonts and grows the style between frames), and the window takes the
                // rectangle Windows suggests for the new scale.
                scale_ = static_cast<float>(HIWORD(wparam)) / static_cast<float>(USER_DEFAULT_SCREEN_DPI);
                const auto* suggested = reinterpret_cast<const RECT*>(lparam);  // NOLINT(*-reinterpret-cast)
                fit_minimum(MonitorFromRect(suggested, MONITOR_DEFAULTTONEAREST));
                SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                             suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
                changed_ = true;
                return 0;
            }
            case WM_GETMINMAXINFO: {
                auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);  // NOLINT(*-reinterpret-cast)
                const SIZE minimum = outer_size(WINDOW_STYLE, min_client_width_, min_client_height_);
                limits->ptMinTrackSize.x = minimum.cx;
                limits->ptMinTrackSize.y = minimum.cy;
                return 0;
            }
            default:
                if (changes_window(message)) {
                    changed_ = true;
                }
                return std::nullopt;
        }
    }

    bool create_window(const WindowOptions& options, std::string& error) {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof(window_class);
        window_class.lpfnWndProc = &Win32Shell::window_procedure;
        window_class.hInstance = instance;
        window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW, whatever UNICODE says
        window_class.lpszClassName = WINDOW_CLASS;
        if (RegisterClassExW(&window_class) == 0) {
            error = windows_error("RegisterClassExW");
            return false;
        }
        class_registered_ = true;

        // The window opens on the primary monitor, so its scale decides the first sizes; on a monitor of another
        // scale, WM_DPICHANGED sets them anew.
        const HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        scale_ = ImGui_ImplWin32_GetDpiScaleForMonitor(monitor);
        if (!(scale_ > 0)) {
            scale_ = 1.0F;
        }
        min_width_points_ = options.min_width;
        min_height_points_ = options.min_height;
        min_client_width_ = scaled(min_width_points_, scale_);
        min_client_height_ = scaled(min_height_points_, scale_);
        const FirstPlacement place =
            first_placement(monitor, WINDOW_STYLE, scaled(options.initial_width, scale_),
                            scaled(options.initial_height, scale_), min_client_width_, min_client_height_);
        min_client_width_ = place.min_client_width;
        min_client_height_ = place.min_client_height;
        const SIZE size = outer_size(WINDOW_STYLE, place.client_width, place.client_height);
        window_ = CreateWindowExW(0, WINDOW_CLASS, platform::utf8_to_utf16(options.title).c_str(), WINDOW_STYLE,
                                  place.x, place.y, size.cx, size.cy, nullptr, nullptr, instance, this);
        if (window_ == nullptr) {
            error = windows_error("CreateWindowExW");
            return false;
        }
        return true;
    }

    // The minimum client size at the scale in force, within the work area of `monitor`.
    void fit_minimum(HMONITOR monitor) {
        const SIZE minimum = fitted_minimum(monitor, WINDOW_STYLE, scaled(min_width_points_, scale_),
                                            scaled(min_height_points_, scale_));
        min_client_width_ = minimum.cx;
        min_client_height_ = minimum.cy;
    }

    // Milliseconds to wait for a message, as Windows takes them: INFINITE at rest, until a message comes.
    DWORD wait_timeout() const {
        const auto wait = pacer_.wait_ms(GetTickCount64());
        return wait ? static_cast<DWORD>(*wait) : INFINITE;
    }

    static constexpr DWORD WINDOW_STYLE = WS_OVERLAPPEDWINDOW;
    static constexpr UINT_PTR HELD_FRAME_TIMER = 1;
    static constexpr UINT HELD_FRAME_INTERVAL_MS = 16;
    static constexpr std::size_t MOUSE_BUTTONS = 5;

    bool ole_ = false;
    bool class_registered_ = false;
    HWND window_ = nullptr;
    std::vector<HICON> icons_;
    bool imgui_win32_ = false;
    std::unique_ptr<D3D11Renderer> renderer_;
    std::unique_ptr<platform::FileDropTarget> drop_target_;
    std::shared_ptr<Waker> waker_ = std::make_shared<Waker>();
    float scale_ = 1.0F;
    float min_width_points_ = 0;
    float min_height_points_ = 0;
    int min_client_width_ = 0;
    int min_client_height_ = 0;

    bool closed_ = false;
    bool close_requested_ = false;  // since the last frame began
    bool in_frame_ = false;
    bool in_held_frame_ = false;
    bool sizing_or_moving_ = false;
    std::function<void(FrameInput&)> held_frame_;
    bool input_method_allowed_ = true;
    bool changed_ = false;
    std::optional<MSG> deferred_release_;
    FramePacer pacer_;
};

}  // namespace

std::unique_ptr<Shell> create_shell(const WindowOptions& options, std::string& error) {
    auto shell = std::make_unique<Win32Shell>();
    if (!shell->open(options, error)) {
        return nullptr;
    }
    return shell;
}

}  // namespace zanfer::gui
