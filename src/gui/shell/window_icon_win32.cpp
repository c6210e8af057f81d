#include "gui/shell/window_icon_win32.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <tuple>

#include "gui/shell/window_icon.h"

namespace zanfer::gui {
namespace {

// A device-independent bitmap of the icon's pixels (top-down BGRA with alpha) and its mask, made into an icon.
HICON create_icon(const WindowIcon& icon) {
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.rgba.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4) {
        return nullptr;
    }
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = icon.width;
    header.bV5Height = -icon.height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header),  // NOLINT(*-reinterpret-cast)
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour == nullptr || bits == nullptr) {
        return nullptr;
    }
    auto* out = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
        out[i] = icon.rgba[i + 2];
        out[i + 1] = icon.rgba[i + 1];
        out[i + 2] = icon.rgba[i];
        out[i + 3] = icon.rgba[i + 3];
    }
    // The alpha channel decides where the system reads it; the all-clear mask shows the colours everywhere else.
    const std::vector<std::uint8_t> clear_mask(
        static_cast<std::size_t>((icon.width + 15) / 16 * 2) * static_cast<std::size_t>(icon.height), 0);
    HBITMAP mask = CreateBitmap(icon.width, icon.height, 1, 1, clear_mask.data());
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON handle = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
    DeleteObject(colour);
    if (mask != nullptr) {
        DeleteObject(mask);
    }
    return handle;
}

}  // namespace

std::vector<HICON> set_window_icons(HWND window, const WindowIcon& icon) {
    std::vector<HICON> icons;
    // The title bar and the task switcher each want their own size; the system scales from ours otherwise.
    for (const auto& [which, metric_x, metric_y] :
         {std::tuple{ICON_BIG, SM_CXICON, SM_CYICON}, std::tuple{ICON_SMALL, SM_CXSMICON, SM_CYSMICON}}) {
        const int side = std::max(GetSystemMetrics(metric_x), GetSystemMetrics(metric_y));
        const WindowIcon sized = side > 0 ? resized_icon(icon, side) : icon;
        if (HICON handle = create_icon(sized)) {
            icons.push_back(handle);
            SendMessageW(window, WM_SETICON, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(handle));
        }
    }
    return icons;
}

}  // namespace zanfer::gui
