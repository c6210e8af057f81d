// The Windows clipboard, opened without an owner window for reading: files (CF_HDROP), then an image as the
// registered "PNG" format, then as a device-independent bitmap, made into PNG.
#include <windows.h>
// windows.h first: these build on its types.
#include <shellapi.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clipboard_contents.h"
#include "platform/clipboard_formats.h"
#include "platform/open_clipboard_win32.h"

namespace zanfer::platform {
namespace {

class OpenClipboardScope {
  public:
    OpenClipboardScope() : open_(open_clipboard(nullptr)) {}
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    OpenClipboardScope(OpenClipboardScope&&) = delete;
    OpenClipboardScope& operator=(OpenClipboardScope&&) = delete;
    ~OpenClipboardScope() {
        if (open_) {
            CloseClipboard();
        }
    }

    bool open() const { return open_; }

  private:
    bool open_ = false;
};

std::vector<std::filesystem::path> dropped_files() {
    std::vector<std::filesystem::path> files;
    auto* drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    if (drop == nullptr) {
        return files;
    }
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0) {
            continue;
        }
        std::wstring name(length + 1, L'\0');
        name.resize(DragQueryFileW(drop, i, name.data(), length + 1));
        files.emplace_back(name);
    }
    return files;
}

// The bytes of a format on the clipboard; nothing when it is not there or cannot be read. `too_large` is set, and
// nothing read, when it holds more than `cap` bytes.
std::optional<std::string> format_bytes(UINT format, std::uint64_t cap, bool& too_large) {
    HANDLE data = GetClipboardData(format);
    if (data == nullptr) {
        return std::nullopt;
    }
    const SIZE_T size = GlobalSize(data);
    if (size > cap) {
        too_large = true;
        return std::nullopt;
    }
    const void* bytes = GlobalLock(data);
    if (bytes == nullptr) {
        return std::nullopt;
    }
    std::string copy(static_cast<const char*>(bytes), size);
    GlobalUnlock(data);
    return copy;
}

// A bitmap made into PNG is far smaller than its pixels; only the PNG is held to the cap.
constexpr std::uint64_t BITMAP_CAP = 4ULL * 1024ULL * 1024ULL * 1024ULL;

}  // namespace

// The clipboard's image is in memory already: it is written once it has been read (prepare_paste). Its formats are
// the system's own, so no plain text naming files is ever read, and there are no pieces to pace.
ClipboardContents read_clipboard_contents(std::uint64_t max_image_bytes, const std::tm& /*now*/,
                                          const ReadBounds& /*bounds*/) {
    const OpenClipboardScope clipboard;
    if (!clipboard.open()) {
        return {};
    }
    if (IsClipboardFormatAvailable(CF_HDROP) != 0) {
        if (auto files = dropped_files(); !files.empty()) {
            return found_files(std::move(files));
        }
    }
    bool too_large = false;
    const UINT png_format = RegisterClipboardFormatW(L"PNG");
    if (png_format != 0 && IsClipboardFormatAvailable(png_format) != 0) {
        if (auto png = format_bytes(png_format, max_image_bytes, too_large); png && !png->empty()) {
            return found_image(ImageType::png, std::move(*png));
        }
        if (too_large) {
            return found_too_large_image(ImageType::png);
        }
    }
    for (const UINT format : {static_cast<UINT>(CF_DIBV5), static_cast<UINT>(CF_DIB)}) {
        if (IsClipboardFormatAvailable(format) == 0) {
            continue;
        }
        bool bitmap_too_large = false;
        const auto dib = format_bytes(format, BITMAP_CAP, bitmap_too_large);
        if (!dib) {
            continue;
        }
        if (auto png = dib_to_png(*dib)) {
            if (png->size() > max_image_bytes) {
                return found_too_large_image(ImageType::png);
            }
            return found_image(ImageType::png, std::move(*png));
        }
    }
    return {};
}

std::tm local_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    return local;
}

}  // namespace zanfer::platform
