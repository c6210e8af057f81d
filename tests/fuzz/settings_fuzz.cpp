// The settings file from any bytes: what is read, saved and read again is the same settings, and saving that
// gives the same text.
#include "core/settings.h"
#include "fuzz/fuzz_check.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const zanfer::Settings settings = zanfer::Settings::parse(text);
    FUZZ_CHECK(!settings.domain.empty(), text);
    const std::string saved = settings.serialize();
    const zanfer::Settings reread = zanfer::Settings::parse(saved);
    FUZZ_CHECK(reread == settings, saved);
    FUZZ_CHECK(reread.serialize() == saved, saved);
    return 0;
}
