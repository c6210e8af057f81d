// The Windows window's drawing: a Direct3D 11 device with the window's swap chain, and ImGui's DX11 renderer on it.
// A hardware device where the machine has one, else WARP, Windows' own software device, so that the window opens
// on machines without a graphics driver (virtual machines, remote sessions).
//
// Implemented features:
//  [X] Renderer: the graphics driver's device at feature level 10.0 or above, else WARP;
//      ZANFER_GRAPHICS_DEVICE=software takes WARP at once.
//  [X] Renderer: a swap chain of two buffers following the client area's size, presented at the display's refresh.
//  [X] Renderer: a lost device (a driver update or reset, the adapter removed) reported, for the shell to make a
//      new renderer.
//  [X] Renderer: the font atlas uploaded again between frames (cmake/patches/imgui, IMGUI_186).
// Missing features:
//  [ ] Renderer: full screen: Alt+Enter is DXGI's and is turned off, the window stays a window.
//  [ ] Renderer: the shaders are compiled at start by d3dcompiler_47.dll, not built in.
#pragma once

#include <memory>
#include <string>

#include "gui/shell/windows_header_win32.h"

struct ImDrawData;

namespace zanfer::gui {

class D3D11Renderer {
  public:
    // The device and the swap chain of `window`. Nothing when neither kind of device can be made, with the
    // reason in `error`. ImGui's context must exist; its renderer backend is started too.
    static std::unique_ptr<D3D11Renderer> create(HWND window, std::string& error);

    D3D11Renderer(const D3D11Renderer&) = delete;
    D3D11Renderer& operator=(const D3D11Renderer&) = delete;
    ~D3D11Renderer();

    // Before ImGui::NewFrame.
    void new_frame();
    // Clears the window's client area to `background`, draws `draw_data` and presents it, following the client
    // area's size. Presenting waits for the display's refresh.
    void draw(ImDrawData* draw_data, const float (&background)[4]);
    // Uploads the font atlas again after it was rebuilt between frames.
    void reload_fonts_texture();

    // Whether the device was lost (a driver update or reset, the adapter removed): the window then needs a new
    // renderer.
    bool lost() const { return lost_; }

  private:
    struct Device;
    explicit D3D11Renderer(std::unique_ptr<Device> device);
    void fit_to_window();

    std::unique_ptr<Device> device_;
    bool lost_ = false;
};

}  // namespace zanfer::gui
