// The Windows clipboard, opened without an owner window for reading: files (CF_HDROP), then an image as the
// registered "PNG" format, then as a device-independent bitmap, made into PNG once the clipboard is closed again.
#include <windows.h>
// windows.h first: these build on its types.
#include <shellapi.h>

#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clipboard/contents.h"
#include "platform/clipboard/formats.h"
#include "platform/clipboard/open_clipboard_win32.h"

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

// What was taken from the clipboard while it was open: files or a PNG as they are, or a bitmap's bytes, made into
// PNG only once the clipboard is closed again, so that no other program waits for the conversion.
struct Taken {
    ClipboardContents contents;
    std::optional<std::string> bitmap;
    UINT bitmap_format = 0;
    DWORD sequence = 0;  // the clipboard's version they were taken from
};

// The bytes of the first of `formats` there, read while the clipboard is open.
void take_bitmap(std::initializer_list<UINT> formats, Taken& taken) {
    for (const UINT format : formats) {
        if (IsClipboardFormatAvailable(format) == 0) {
            continue;
        }
        bool too_large = false;
        if (auto bytes = format_bytes(format, MAX_BITMAP_BYTES, too_large)) {
            taken.bitmap = std::move(bytes);
            taken.bitmap_format = format;
            return;
        }
        if (too_large) {
            taken.contents = found_unwritten_image(ImageType::png, "Bitmap too large to convert");
            return;
        }
    }
}

Taken take_from_clipboard(std::uint64_t max_image_bytes) {
    Taken taken;
    const OpenClipboardScope clipboard;
    if (!clipboard.open()) {
        return taken;
    }
    taken.sequence = GetClipboardSequenceNumber();
    if (IsClipboardFormatAvailable(CF_HDROP) != 0) {
        if (auto files = dropped_files(); !files.empty()) {
            taken.contents = found_files(std::move(files));
            return taken;
        }
    }
    bool too_large = false;
    const UINT png_format = RegisterClipboardFormatW(L"PNG");
    if (png_format != 0 && IsClipboardFormatAvailable(png_format) != 0) {
        if (auto png = format_bytes(png_format, max_image_bytes, too_large); png && !png->empty()) {
            taken.contents = found_image(ImageType::png, std::move(*png));
            return taken;
        }
        if (too_large) {
            taken.contents = found_too_large_image(ImageType::png);
            return taken;
        }
    }
    take_bitmap({static_cast<UINT>(CF_DIBV5), static_cast<UINT>(CF_DIB)}, taken);
    return taken;
}

// CF_DIB after a CF_DIBV5 that could not be read, while the clipboard still holds what it held then.
Taken take_plain_bitmap(DWORD sequence) {
    Taken taken;
    const OpenClipboardScope clipboard;
    if (clipboard.open() && GetClipboardSequenceNumber() == sequence) {
        take_bitmap({static_cast<UINT>(CF_DIB)}, taken);
    }
    return taken;
}

// The bitmap as PNG, or why not; nothing when it cannot be read.
std::optional<ClipboardContents> bitmap_contents(const std::string& dib, std::uint64_t max_image_bytes) {
    std::string refusal;
    auto png = dib_to_png(dib, &refusal);
    if (!refusal.empty()) {
        return found_unwritten_image(ImageType::png, std::move(refusal));
    }
    if (!png) {
        return std::nullopt;
    }
    if (png->size() > max_image_bytes) {
        return found_too_large_image(ImageType::png);
    }
    return found_image(ImageType::png, std::move(*png));
}

}  // namespace

// The clipboard's image is in memory already: it is written once it has been read (prepare_paste).
// The clipboard's image is in memory already: it is written once it has been read (prepare_paste). Its formats are
// the system's own, so no plain text naming files is ever read, and there are no pieces to pace.
ClipboardContents read_clipboard_contents(std::uint64_t max_image_bytes, const std::tm& /*now*/,
                                          const ReadBounds& /*bounds*/) {
    Taken taken = take_from_clipboard(max_image_bytes);
    if (taken.bitmap && taken.bitmap_format == CF_DIBV5) {
        if (auto contents = bitmap_contents(*taken.bitmap, max_image_bytes)) {
            return std::move(*contents);
        }
        const DWORD sequence = taken.sequence;
        taken = {};  // the unreadable bitmap goes before the next is read
        taken = take_plain_bitmap(sequence);
    }
    if (taken.bitmap) {
        return bitmap_contents(*taken.bitmap, max_image_bytes).value_or(ClipboardContents{});
    }
    return std::move(taken.contents);
}

std::tm local_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    return local;
}

}  // namespace zanfer::platform
