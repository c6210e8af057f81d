// One paste as the window makes it: the clipboard read (TARGETS, then the image, through INCR when it is large)
// and the image written to its private temporary file, which goes again when the program ends. bench/paste times
// it against `xclip -o`. Prints the bytes of the image; exits 1 when the clipboard held no image.
#include <cstdio>

#include "platform/clipboard_contents.h"

int main() {
    const zanfer::platform::Paste paste = zanfer::platform::paste_from_clipboard(zanfer::platform::DEFAULT_PASTE_CAP);
    if (!paste.image_file) {
        std::fprintf(stderr, "paste_read: no image on the clipboard\n");
        return 1;
    }
    std::error_code error;
    std::printf("%ju\n", static_cast<std::uintmax_t>(std::filesystem::file_size(paste.image_file->path(), error)));
    return 0;
}
