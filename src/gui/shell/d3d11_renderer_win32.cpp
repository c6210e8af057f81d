#include "gui/shell/d3d11_renderer_win32.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "imgui.h"
#include "imgui_impl_dx11.h"

// windows.h comes with the header above; these build on its types.
#include <d3d11.h>
#include <dxgi.h>
#include <wrl/client.h>

namespace zanfer::gui {

using Microsoft::WRL::ComPtr;

struct D3D11Renderer::Device {
    HWND window = nullptr;
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    ComPtr<IDXGISwapChain> swap_chain;
    ComPtr<ID3D11RenderTargetView> target;
    UINT width = 0;
    UINT height = 0;
};

namespace {

std::string hresult_text(HRESULT result) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "0x%08lX", static_cast<unsigned long>(result));
    return text.data();
}

// The client area's size, at least one pixel each way (a minimised window has none).
std::pair<UINT, UINT> client_size(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {static_cast<UINT>(std::max(1L, client.right - client.left)),
            static_cast<UINT>(std::max(1L, client.bottom - client.top))};
}

// The kinds of device to try, in order: the graphics driver's, then WARP. ZANFER_GRAPHICS_DEVICE=software
// skips the driver, for a machine whose driver draws the window wrong.
std::vector<D3D_DRIVER_TYPE> device_kinds() {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): nothing in the program sets variables
    const char* wanted = std::getenv("ZANFER_GRAPHICS_DEVICE");
    if (wanted != nullptr && std::string_view(wanted) == "software") {
        return {D3D_DRIVER_TYPE_WARP};
    }
    return {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP};
}

// A view of the swap chain's back buffer to draw into. Nothing when the device cannot make one.
ComPtr<ID3D11RenderTargetView> back_buffer_target(ID3D11Device& device, IDXGISwapChain& swap_chain) {
    ComPtr<ID3D11Texture2D> back_buffer;
    ComPtr<ID3D11RenderTargetView> target;
    if (FAILED(swap_chain.GetBuffer(0, IID_PPV_ARGS(&back_buffer))) ||
        FAILED(device.CreateRenderTargetView(back_buffer.Get(), nullptr, &target))) {
        return nullptr;
    }
    return target;
}

}  // namespace

std::unique_ptr<D3D11Renderer> D3D11Renderer::create(HWND window, std::string& error) {
    auto made = std::make_unique<Device>();
    made->window = window;
    std::tie(made->width, made->height) = client_size(window);

    DXGI_SWAP_CHAIN_DESC chain{};
    chain.BufferCount = 2;
    chain.BufferDesc.Width = made->width;
    chain.BufferDesc.Height = made->height;
    chain.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    chain.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    chain.OutputWindow = window;
    chain.SampleDesc.Count = 1;
    chain.Windowed = TRUE;
    chain.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    // The renderer's shaders are of model 4.0, so feature level 10.0 at least: hardware with only 9.x is passed
    // over for WARP, which has them all.
    constexpr std::array levels = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
    HRESULT result = E_FAIL;
    for (const D3D_DRIVER_TYPE kind : device_kinds()) {
        result = D3D11CreateDeviceAndSwapChain(nullptr, kind, nullptr, 0, levels.data(),
                                               static_cast<UINT>(levels.size()), D3D11_SDK_VERSION, &chain,
                                               &made->swap_chain, &made->device, nullptr, &made->context);
        if (SUCCEEDED(result)) {
            break;
        }
    }
    if (FAILED(result)) {
        error =
            "no Direct3D 11 device could be made, neither the graphics driver's nor Windows' software one "
            "(error " +
            hresult_text(result) + ")";
        return nullptr;
    }
    made->target = back_buffer_target(*made->device.Get(), *made->swap_chain.Get());
    if (!made->target) {
        error = "the window's Direct3D 11 drawing surface could not be made";
        return nullptr;
    }
    // Full screen on Alt+Enter is DXGI's, not the window's: it stays a window.
    ComPtr<IDXGIFactory> factory;
    if (SUCCEEDED(made->swap_chain->GetParent(IID_PPV_ARGS(&factory)))) {
        factory->MakeWindowAssociation(window, DXGI_MWA_NO_ALT_ENTER);
    }
    if (!ImGui_ImplDX11_Init(made->device.Get(), made->context.Get())) {
        error = "the Direct3D 11 renderer of ImGui did not start";
        return nullptr;
    }
    return std::unique_ptr<D3D11Renderer>(new D3D11Renderer(std::move(made)));
}

D3D11Renderer::D3D11Renderer(std::unique_ptr<Device> device) : device_(std::move(device)) {}

D3D11Renderer::~D3D11Renderer() { ImGui_ImplDX11_Shutdown(); }

void D3D11Renderer::new_frame() { ImGui_ImplDX11_NewFrame(); }

void D3D11Renderer::fit_to_window() {
    const auto [width, height] = client_size(device_->window);
    if (width == device_->width && height == device_->height) {
        return;
    }
    device_->target.Reset();
    const HRESULT result = device_->swap_chain->ResizeBuffers(0, width, height, DXGI_FORMAT_UNKNOWN, 0);
    if (SUCCEEDED(result)) {
        device_->width = width;
        device_->height = height;
    }
    device_->target = back_buffer_target(*device_->device.Get(), *device_->swap_chain.Get());
}

void D3D11Renderer::draw(ImDrawData* draw_data, const float (&background)[4]) {
    if (lost_) {
        return;
    }
    fit_to_window();
    if (device_->target) {
        ID3D11RenderTargetView* target = device_->target.Get();
        device_->context->OMSetRenderTargets(1, &target, nullptr);
        device_->context->ClearRenderTargetView(target, background);
        ImGui_ImplDX11_RenderDrawData(draw_data);
    }
    const HRESULT presented = device_->swap_chain->Present(1, 0);
    lost_ = presented == DXGI_ERROR_DEVICE_REMOVED || presented == DXGI_ERROR_DEVICE_RESET;
}

// IMGUI_186: the backend uploads the atlas once by itself; a rebuilt one goes up through the project's patch
// (cmake/patches/imgui). Before the first frame the create does nothing: that frame uploads it.
void D3D11Renderer::reload_fonts_texture() {
    ImGui_ImplDX11_DestroyFontsTexture();
    ImGui_ImplDX11_CreateFontsTexture();
}

}  // namespace zanfer::gui
