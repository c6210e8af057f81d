#include "platform/clipboard_contents.h"

#include <utility>

namespace zanfer::platform {

ClipboardContents found_files(std::vector<std::filesystem::path> files) {
    ClipboardContents contents;
    contents.files = std::move(files);
    return contents;
}

ClipboardContents found_image(ImageType type, std::string bytes) {
    ClipboardContents contents;
    contents.image = ClipboardImage{type, std::move(bytes)};
    return contents;
}

ClipboardContents found_too_large_image(ImageType type) {
    ClipboardContents contents = found_image(type, {});
    contents.image_too_large = true;
    return contents;
}

Paste prepare_paste(ClipboardContents contents, const std::tm& now) {
    Paste paste;
    if (!contents.files.empty()) {
        paste.files = std::move(contents.files);
        return paste;
    }
    if (!contents.image) {
        return paste;
    }
    const std::string name = clipboard_image_name(now, contents.image->type);
    if (contents.image_too_large) {
        paste.unwritten_image = name;
        paste.image_too_large = true;
        return paste;
    }
    std::string error;
    std::shared_ptr<const TemporaryFile> file = TemporaryFile::write(name, contents.image->bytes, error);
    if (!file) {
        paste.unwritten_image = name;
        paste.image_error = std::move(error);
        return paste;
    }
    paste.files.push_back(file->path());
    paste.image_file = std::move(file);
    return paste;
}

Paste paste_from_clipboard(std::uint64_t max_image_bytes) {
    ClipboardContents contents = read_clipboard_contents(max_image_bytes);
    return prepare_paste(std::move(contents), local_time_now());
}

}  // namespace zanfer::platform
