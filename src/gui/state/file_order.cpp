#include "gui/state/file_order.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace zanfer::gui {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

unsigned char folded(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// The run of digits from `at`, without its leading zeros; `at` moves past the run.
std::string_view number_at(std::string_view text, std::size_t& at) {
    while (at < text.size() && text[at] == '0') {
        ++at;
    }
    const std::size_t start = at;
    while (at < text.size() && is_digit(text[at])) {
        ++at;
    }
    return text.substr(start, at - start);
}

// Negative when `a` goes first on the column, ascending.
int compare_on(FileColumn column, const api::ZanferFile& a, const api::ZanferFile& b) {
    const auto order = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column) {
        case FileColumn::Name:
            return compare_names(a.filename, b.filename);
        case FileColumn::Size:
            return order(a.size, b.size);
        case FileColumn::Date:
            // The files gone already first, then by the days they have left; within a day, by when they go
            // (the service writes the times in one form, which orders as text).
            return order(std::tuple(!a.expired, a.remaining_days, std::string_view(a.expires_at)),
                         std::tuple(!b.expired, b.remaining_days, std::string_view(b.expires_at)));
        case FileColumn::Downloads:
            return order(a.download_count, b.download_count);
        case FileColumn::None:
            break;
    }
    return 0;
}

}  // namespace

int compare_names(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            const std::string_view x = number_at(a, i);
            const std::string_view y = number_at(b, j);
            if (x.size() != y.size()) {
                return x.size() < y.size() ? -1 : 1;
            }
            if (const int digits = x.compare(y); digits != 0) {
                return digits;
            }
            continue;
        }
        const unsigned char x = folded(a[i]);
        const unsigned char y = folded(b[j]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
        ++i;
        ++j;
    }
    const std::size_t left_a = a.size() - i;
    const std::size_t left_b = b.size() - j;
    return left_a == left_b ? 0 : (left_a < left_b ? -1 : 1);
}

std::vector<std::size_t> file_order(const std::vector<api::ZanferFile>& files, FileSort sort) {
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (sort.column == FileColumn::None) {
        return order;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        const int side = compare_on(sort.column, files[x], files[y]);
        return sort.descending ? side > 0 : side < 0;
    });
    return order;
}

}  // namespace zanfer::gui
