// POST /upload/raw: the body is the file, streamed to disk as it arrives.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "test_service/endpoints.h"

namespace zanfer::test_support {
namespace {

// Checks a request's key and declared size before touching the disk, then writes the body under a
// fresh id while counting its bytes. The entry is added to the service's data only after the file
// is closed, brought to its full length and found good. Each failure after the file is opened
// removes it and answers with an error, so no entry points to a partial file.
constexpr std::uint64_t MIB = 1024 * 1024;
constexpr std::int64_t KEEP_DAYS = 7;

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string utc_time(std::time_t when) {
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::string too_large_detail(std::uint64_t limit_mb) {
    return "File too large (max " + std::to_string(limit_mb) + " MB)";
}

// Compares block by block and stops at the first difference: 150000 bytes are checked as 65536,
// 65536 and 18928. An empty view counts as all zeros.
bool all_zeros(std::string_view bytes) {
    static const std::array<char, 65536> zeros{};
    for (std::size_t at = 0; at < bytes.size(); at += zeros.size()) {
        const std::size_t n = std::min(zeros.size(), bytes.size() - at);
        if (std::memcmp(bytes.data() + at, zeros.data(), n) != 0) return false;
    }
    return true;
}

}  // namespace

// Malformed escapes are kept as they stand: "%41" gives "A", while "%4" and "%zz" come out
// unchanged. A "+" stays a plus.
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void handle_upload(HandlerContext& ctx, const httplib::Request& req, httplib::Response& res, BodyReader reader) {
    const auto drain = [&] { read_body(req, reader, [](std::string_view) { return true; }); };
    const std::string key = api_key_of(req);
    std::uint64_t limit_mb = ctx.data.upload_limit_mb();
    // Only a request that carries the header has its account looked up, and that account's limit
    // then replaces the general one.
    if (req.has_header("X-API-Key")) {
        auto account = ctx.data.account(key);
        if (!account) {
            drain();
            answer_detail(res, 401, "Invalid API key");
            return;
        }
        limit_mb = account->file_max_mb;
    }
    const std::uint64_t limit = limit_mb * MIB;  // 0: unlimited
    // A missing header reads as 0 and passes this check, so the count kept while reading has to
    // enforce the limit as well.
    const std::uint64_t declared = req.get_header_value<std::uint64_t>("Content-Length");
    if (limit != 0 && declared > limit) {
        drain();
        answer_detail(res, 413, too_large_detail(limit_mb));
        return;
    }

    StoredFile file;
    file.id = ctx.data.next_id();
    const std::filesystem::path path = ctx.storage / file.id;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    bool too_large = false;
    const bool whole = read_body(req, reader, [&](std::string_view piece) {
        // Skipped zeros count too, as this total later sets the file's length. With a limit of 1
        // MB, 1048576 bytes pass and one more is refused.
        file.size += piece.size();
        if (limit != 0 && file.size > limit) too_large = true;
        // Past the limit the rest is only drained, so the client gets its answer. Zeros are skipped over: a test's
        // sparse file of gigabytes takes no room here either.
        if (too_large) return true;
        if (all_zeros(piece)) {
            out.seekp(static_cast<std::streamoff>(piece.size()), std::ios::cur);
        } else {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }
        return true;
    });
    // Closing flushes the last buffered bytes, and a failure there shows in the stream's state, so
    // this must come before that state is tested and the file resized.
    out.close();
    if (whole && !too_large && out) {
        // A file that ends in zeros skipped over gets its length.
        std::error_code sized;
        std::filesystem::resize_file(path, file.size, sized);
        // Puts a failed resize into the stream's state, so the check below handles it like a
        // failed write.
        if (sized) out.setstate(std::ios::failbit);
    }
    if (!whole || too_large || !out) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        if (!whole) {
            answer_detail(res, 400, "Incomplete upload");
        } else if (too_large) {
            answer_detail(res, 413, too_large_detail(limit_mb));
        } else {
            answer_detail(res, 500, "Cannot store the file");
        }
        return;
    }

    const std::time_t now = std::time(nullptr);
    file.owner_key = key;
    file.filename = percent_decode(req.get_header_value("X-Filename"));
    file.comment = percent_decode(req.get_header_value("X-Comment"));
    file.download_password = req.get_header_value("X-Download-Password");
    file.uploaded_at = utc_time(now);
    // Seven days are 604800 seconds, added to the same instant that uploaded_at shows.
    file.expires_at = utc_time(now + KEEP_DAYS * 24 * 3600);
    file.remaining_days = KEEP_DAYS;
    const std::string id = ctx.data.add_file(std::move(file));
    answer_json(res, 200, {{"url", "https://" + ctx.domain + "/f/" + id}});
}

}  // namespace zanfer::test_support
