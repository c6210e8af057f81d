/*
 * Builds the results a clipboard reader returns and turns one into a paste whose files are on
 * disk. Each builder starts from empty contents and sets only what marks its case. prepare_paste
 * then tests those marks in order: files, a failed image, an image already written, and last an
 * image still in memory.
 */
#include "platform/clipboard/contents.h"

#include <utility>

namespace zanfer::platform {

ClipboardContents found_files(std::vector<std::filesystem::path> files) {
    ClipboardContents contents;
    contents.files = std::move(files);
    return contents;
}

ClipboardContents found_text_files(std::vector<std::filesystem::path> files) {
    ClipboardContents contents = found_files(std::move(files));
    contents.files_from = FileSource::text;
    return contents;
}

ClipboardContents found_image(ImageType type, std::string bytes) {
    ClipboardContents contents;
    contents.image = ClipboardImage{type, std::move(bytes)};
    return contents;
}

ClipboardContents found_image_file(ImageType type, std::shared_ptr<const TemporaryFile> file) {
    // The image is set even without bytes: prepare_paste stops early without one, and names the
    // file by its type.
    ClipboardContents contents = found_image(type, {});
    contents.image_file = std::move(file);
    return contents;
}

ClipboardContents found_too_large_image(ImageType type) {
    ClipboardContents contents = found_image(type, {});
    contents.image_too_large = true;
    return contents;
}

ClipboardContents found_unwritten_image(ImageType type, std::string error) {
    ClipboardContents contents = found_image(type, {});
    contents.image_error = std::move(error);
    return contents;
}

ClipboardContents found_too_slow() {
    ClipboardContents contents;
    contents.too_slow = true;
    return contents;
}

Paste prepare_paste(ClipboardContents contents, const std::tm& now) {
    Paste paste;
    paste.too_slow = contents.too_slow;
    if (!contents.files.empty()) {
        paste.files = std::move(contents.files);
        paste.files_from = contents.files_from;
        return paste;
    }
    if (!contents.image) {
        return paste;
    }
    const std::string name = clipboard_image_name(now, contents.image->type);
    // Tested before any writing: these images carry no bytes, so going on would upload an empty
    // file.
    if (contents.image_too_large || !contents.image_error.empty()) {
        paste.unwritten_image = name;
        paste.image_too_large = contents.image_too_large;
        paste.image_error = std::move(contents.image_error);
        return paste;
    }
    std::shared_ptr<const TemporaryFile> file = std::move(contents.image_file);
    if (!file) {
        std::string error;
        file = TemporaryFile::write(name, contents.image->bytes, error);
        if (!file) {
            paste.unwritten_image = name;
            paste.image_error = std::move(error);
            return paste;
        }
    }
    // The path is taken before the move, which leaves `file` null.
    paste.files.push_back(file->path());
    paste.image_file = std::move(file);
    return paste;
}

Paste paste_from_clipboard(std::uint64_t max_image_bytes) {
    // One time serves both calls, so a read begun at 12:00:59 and ended at 12:01:03 is named
    // 120059 throughout.
    const std::tm now = local_time_now();
    return prepare_paste(read_clipboard_contents(max_image_bytes, now), now);
}

}  // namespace zanfer::platform
