// What comes in from the system clipboard to be uploaded: files copied in a file manager, or an image (a
// screenshot). Reading it may take as long as the clipboard's owner takes to answer, so it runs off the window's
// thread; on X11 it talks to the X server on a connection of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clipboard/formats.h"
#include "platform/files/temporary_file.h"

namespace zanfer::platform {

struct ClipboardImage {
    ImageType type = ImageType::png;
    std::string bytes;  // the image file's bytes, PNG or JPEG
};

// Where copied files were named. A file manager's own targets are set by a file manager; plain text is any
// program's, and a web page's copy handler can make it name "file:///home/USER/.ssh/id_rsa", so files named there
// leave the machine only once the user has said yes.
enum class FileSource { file_manager, text };

struct ClipboardContents {
    std::vector<std::filesystem::path> files;  // copied files, in the order the owner lists them
    FileSource files_from = FileSource::file_manager;
    // Only when there are no files. Its bytes are empty when it was written as it was read (image_file), was too
    // large, or could not be written.
    std::optional<ClipboardImage> image;
    std::shared_ptr<const TemporaryFile> image_file;  // the image, written piece by piece as it came
    bool image_too_large = false;                     // larger than the cap: nothing of it was kept
    std::string image_error;  // writing it failed: the system's message; or a bitmap too large to convert, and why
    // The owner sent too little within the read's time (ReadBounds): nothing of what it sent was kept.
    bool too_slow = false;
};

// How long a whole read may take, and how fast its owner must send a large (INCR) transfer once the transfer's
// first seconds are over. An owner on this machine sends hundreds of MiB a second, one across a slow remote X link
// still some hundreds of KiB: a transfer averaging below 64 KiB a second after 5 s is an owner that dribbles (16 bytes
// every few seconds keeps every single wait short) or has hung, and is given up then rather than at the deadline. The
// deadline ends an owner that sends fast without end long before the image cap fills the disk.
struct ReadBounds {
    std::chrono::milliseconds deadline{30000};
    std::chrono::milliseconds grace{5000};
    std::uint64_t minimum_rate = 64ULL * 1024ULL;  // bytes a second, on average since the transfer began
};

// What was found, one kind each.
ClipboardContents found_files(std::vector<std::filesystem::path> files);
ClipboardContents found_text_files(std::vector<std::filesystem::path> files);
ClipboardContents found_image(ImageType type, std::string bytes);
ClipboardContents found_image_file(ImageType type, std::shared_ptr<const TemporaryFile> file);
ClipboardContents found_too_large_image(ImageType type);
ClipboardContents found_unwritten_image(ImageType type, std::string error);
ClipboardContents found_too_slow();

// Reads the clipboard: copied files first, otherwise an image. X11: text/uri-list, x-special/gnome-copied-files,
// then image/png, image/jpeg, image/bmp (made into PNG), then the plain-text form of copied files (FileSource::text);
// on X11 an owner gets 2 s for each answer and 5 s between two pieces of a large (INCR) transfer, the whole read
// ends at `bounds`' deadline or once the owner sends below its minimum rate (too_slow), and an owner in this very
// process (the window, after it copied a URL) is answered by that process's own event loop meanwhile. Windows:
// CF_HDROP, then the registered "PNG" format, then CF_DIBV5 and CF_DIB (made into PNG once the clipboard is closed
// again); no text is read there. An image of more than `max_image_bytes` is given up as soon as that is known; a
// bitmap of more pixels than MAX_BITMAP_PIXELS is not decoded, and `image_error` says so. Empty when the clipboard
// holds nothing of this (text only, nothing at all, no display, an owner that does not answer). A large image on X11 is
// written to its temporary file, named by `now` as below, piece by piece as it comes; one that turns out larger than
// the cap only then (its owner announced less), or whose read ends too slow, is removed again.
ClipboardContents read_clipboard_contents(std::uint64_t max_image_bytes, const std::tm& now,
                                          const ReadBounds& bounds = {});

// The local time now: a pasted image is named by it.
std::tm local_time_now();

// A paste made ready for upload.
struct Paste {
    // What to upload, in order: the copied files, or the one file the image was written to.
    std::vector<std::filesystem::path> files;
    FileSource files_from = FileSource::file_manager;
    // The image's file among them, removed with its folder when the last holder lets go (after its upload).
    std::shared_ptr<const TemporaryFile> image_file;
    // An image that was there but was not written: the name it would have had, and why not (too large, or the
    // system's message about the write).
    std::optional<std::string> unwritten_image;
    bool image_too_large = false;
    std::string image_error;
    bool too_slow = false;  // the read was given up: see ClipboardContents::too_slow

    // Nothing found, and no failure to tell of.
    bool empty() const { return files.empty() && !unwritten_image && !too_slow; }
};

// What was read made ready: an image written as below, named by `now`.
Paste prepare_paste(ClipboardContents contents, const std::tm& now);

// Reads the clipboard and writes an image to a private temporary file named clipboard-YYYYMMDD-HHMMSS.png (.jpg
// for a JPEG), local time, ready to be uploaded under that name.
Paste paste_from_clipboard(std::uint64_t max_image_bytes);

// The cap on a pasted image where the account's upload limit is not known: 1 GiB.
inline constexpr std::uint64_t DEFAULT_PASTE_CAP = 1024ULL * 1024ULL * 1024ULL;

}  // namespace zanfer::platform
