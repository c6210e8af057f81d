// The files another program's clipboard names, in the three forms file managers write: whatever the owner sends,
// every file is a whole absolute path without a NUL, and written back as a file URI it reads as the same file.
// The input is the clipboard's text; it is read as each form, and as a single URI.
#include "fuzz/fuzz_check.h"
#include "platform/clipboard/formats.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Paths = std::vector<std::filesystem::path>;

std::string utf8_of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// "file://" and the path with every byte but the unreserved ones and "/" escaped.
std::string file_uri_of(std::string_view path) {
    constexpr std::string_view DIGITS = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            uri += '%';
            uri += DIGITS[byte >> 4U];
            uri += DIGITS[byte & 0xFU];
        }
    }
    return uri;
}

void check_file(const std::filesystem::path& file, std::string_view text) {
    const std::string path = utf8_of(file);
    FUZZ_CHECK(file.native().find(std::filesystem::path::value_type{}) == std::filesystem::path::string_type::npos,
               text);
    FUZZ_CHECK(path.starts_with('/'), path);
    FUZZ_CHECK(zanfer::platform::local_file_of_uri(file_uri_of(path)) == file, path);
}

void check_files(const Paths& files, std::string_view text) {
    for (const auto& file : files) {
        check_file(file, text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zanfer::platform;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto file = local_file_of_uri(text)) {
        check_file(*file, text);
        FUZZ_CHECK(text.find_first_of("?#") == std::string_view::npos, text);
    }
    const Paths listed = files_of_uri_list(text);
    check_files(listed, text);
    check_files(files_of_gnome_copied_files(text), text);
    check_files(files_of_nautilus_text(text), text);

    // After their first lines the other two forms are a URI list.
    const std::string copied = "copy\n" + std::string(text);
    FUZZ_CHECK(files_of_gnome_copied_files(copied) == listed, text);
    FUZZ_CHECK(files_of_nautilus_text("x-special/nautilus-clipboard\n" + copied) == listed, text);
    FUZZ_CHECK(files_of_nautilus_text("x-special/nautilus-clipboard\r\ncut\r\n" + std::string(text)) == listed, text);
    return 0;
}
