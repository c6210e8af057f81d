// Time and peak memory of decoding one file-list answer, as the window and the console receive it after
// GET /myfiles: FILES records, each comment padded so that the answer reaches MIB mebibytes (0: no padding; the
// answer's own limit is 64 MiB). The comments mix Japanese, escapes and ASCII, as the service writes them. Prints
// the figures; judges nothing.
// Usage: file_list_decode [FILES] [MIB] [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "api/json/records.h"
#include "process_status.h"

namespace {

// One record as the service writes it, the comment at least `comment_bytes` long.
void append_record(std::string& out, std::size_t index, std::size_t comment_bytes) {
    const std::string number = std::to_string(index);
    out += R"({"id":"f)" + number + R"(","filename":"写真_)" + number + R"(_holiday-album.jpg","size":)" +
           std::to_string(1000 + index * 7919) +
           R"(,"uploaded_at":"2026-12-01T10:00:00Z","expires_at":"2026-12-08T10:00:00Z","remaining_days":)" +
           std::to_string(index % 8) + R"(,"expired":)" + (index % 8 == 0 ? "true" : "false") +
           R"(,"download_count":)" + std::to_string(index % 100) + R"(,"comment":")";
    constexpr std::string_view PIECE = R"(会議の資料です \"第2版\"\n see https:\/\/example.com\/a?b=c )";
    std::string comment = "コメント " + number;
    while (comment.size() < comment_bytes) {
        comment += PIECE;
    }
    out += comment;
    out += R"(","has_password":)";
    out += index % 5 == 0 ? "true" : "false";
    out += R"(,"ip_allowlist":[)";
    out += index % 4 == 0 ? R"("10.0.0.1","192.168.1.0/24")" : "";
    out += "]}";
}

std::string file_list_answer(std::size_t files, std::size_t total_bytes) {
    std::string plain;
    append_record(plain, 0, 0);
    const std::size_t per_record = total_bytes / std::max<std::size_t>(files, 1);
    const std::size_t comment_bytes = per_record > plain.size() ? per_record - plain.size() : 0;
    std::string answer = "[";
    answer.reserve(total_bytes + files * 64 + 2);
    for (std::size_t i = 0; i < files; ++i) {
        if (i != 0) {
            answer += ',';
        }
        append_record(answer, i, comment_bytes);
    }
    answer += "]";
    return answer;
}

// Resets the kernel's peak-resident figure to the resident size now, so the next peak is the decoder's own.
bool reset_peak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t files = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10'000;
    const std::size_t mib = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    const std::string answer = file_list_answer(files, mib * 1024 * 1024);

    // Memory first, in a process that has decoded nothing yet.
    const bool peak_reset = reset_peak();
    const long resident_before = zanfer::bench::process_status_kib("VmRSS");
    std::size_t decoded = 0;
    {
        const auto list = zanfer::api::decode_file_list(answer);
        decoded = list ? list->size() : 0;
    }
    const long peak = zanfer::bench::process_status_kib("VmHWM");

    std::vector<double> seconds;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const auto list = zanfer::api::decode_file_list(answer);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds.push_back(took.count());
        if (!list || list->size() != files) {
            std::fprintf(stderr, "file_list_decode: the answer did not decode\n");
            return 1;
        }
    }
    std::sort(seconds.begin(), seconds.end());
    const double answer_mib = static_cast<double>(answer.size()) / (1024.0 * 1024.0);
    std::printf("answer: %zu files, %.1f MiB; decoded %zu\n", files, answer_mib, decoded);
    std::printf("decode_file_list: best %.1f ms, median %.1f ms (%d rounds), %.0f MiB/s\n", seconds.front() * 1e3,
                seconds[seconds.size() / 2] * 1e3, rounds, answer_mib / seconds.front());
    if (peak_reset) {
        std::printf("peak resident while decoding, above the answer held: %.1f MiB\n",
                    static_cast<double>(peak - resident_before) / 1024.0);
    } else {
        std::printf("peak resident while decoding: %.1f MiB (the peak could not be reset)\n",
                    static_cast<double>(peak) / 1024.0);
    }
    return 0;
}
