// One paste as the window makes it: the clipboard read (TARGETS, then the image, through INCR when it is large)
// and the image written to its private temporary file, which goes again when the program ends. bench/paste times
// it against `xclip -o`. Prints the bytes of the image; exits 1 when the clipboard held no image.
//
// With --bitmap FILE, the conversion alone of a BMP file (or a packed DIB, as the Windows clipboard holds it) into
// PNG, as a pasted bitmap gets it: bench/bitmap prints its time and peak memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/clipboard/contents.h"
#include "platform/clipboard/formats.h"

namespace {

double peak_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

int convert_file(const char* name) {
    // Read into a block of its size: the peak before the conversion is then the input itself.
    std::error_code error;
    std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(name, error)), '\0');
    std::ifstream in(name, std::ios::binary);
    if (error || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        std::fprintf(stderr, "paste_read: cannot read %s\n", name);
        return 1;
    }
    const double before = peak_mib();
    const auto start = std::chrono::steady_clock::now();
    std::string refusal;
    const auto png = bytes.starts_with("BM") ? zanfer::platform::bmp_to_png(bytes, &refusal)
                                             : zanfer::platform::dib_to_png(bytes, &refusal);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("input_mib=%.1f\nseconds=%.3f\npeak_before_mib=%.1f\npeak_mib=%.1f\n",
                static_cast<double>(bytes.size()) / (1024.0 * 1024.0), took.count(), before, peak_mib());
    if (png) {
        std::printf("png_bytes=%zu\n", png->size());
    } else {
        std::printf("refused=%s\n", refusal.empty() ? "unreadable" : refusal.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--bitmap") {
        return convert_file(argv[2]);
    }
    const zanfer::platform::Paste paste = zanfer::platform::paste_from_clipboard(zanfer::platform::DEFAULT_PASTE_CAP);
    if (!paste.image_file) {
        std::fprintf(stderr, "paste_read: no image on the clipboard\n");
        return 1;
    }
    std::error_code error;
    std::printf("%ju\n", static_cast<std::uintmax_t>(std::filesystem::file_size(paste.image_file->path(), error)));
    return 0;
}
