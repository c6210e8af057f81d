// The file table's orders: names as a file manager sorts them, and each column either way, with equal keys left in
// the service's order.
#include "gui/state/file_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zanfer::gui {
namespace {

// Checks the file table's ordering at two levels: compare_names on pairs of names, and file_order
// on a short listing sorted by each column. file_order returns positions in the list it was given,
// so the expected values are indexes and not names. sign reduces a comparison to -1, 0 or 1,
// because only its direction matters here.
int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

TEST(FileOrder, NamesCompareAsAFileManagerOrdersThem) {
    const struct {
        const char* a;
        const char* b;
        // The sign expected for a against b; 0 means equal for sorting, not the same text, as with
        // 007 and 7.
        int order;
    } cases[] = {
        {"file2.txt", "file10.txt", -1},
        {"file10.txt", "file9.txt", 1},
        {"file007.txt", "file7.txt", 0},
        {"Report.pdf", "report.pdf", 0},
        {"apple", "Banana", -1},
        {"a", "ab", -1},
        {"", "a", -1},
        {"12345678901234567890123", "9", 1},  // longer than any integer type
        {"写真_2.jpg", "写真_10.jpg", -1},
        {"b.txt", "あ.txt", -1},  // by code point past ASCII
        {"議事録", "設計書", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(compare_names(c.a, c.b)), c.order) << c.a << " / " << c.b;
        // The swapped pair must give the opposite sign, as a sort needs from its comparison; 0
        // stays 0.
        EXPECT_EQ(sign(compare_names(c.b, c.a)), -c.order) << c.b << " / " << c.a;
    }
}

api::ZanferFile listed_file(const char* name, std::uint64_t size, std::int64_t days, bool expired,
                            std::int64_t downloads) {
    api::ZanferFile file;
    file.id = name;
    file.filename = name;
    file.size = size;
    file.remaining_days = days;
    file.expired = expired;
    file.download_count = downloads;
    return file;
}

TEST(FileOrder, EachColumnOrdersEitherWayKeepingTheServicesOrderForEqualKeys) {
    // As the service lists them.
    const std::vector<api::ZanferFile> files = {
        listed_file("b10", 300, 5, false, 2),  //
        listed_file("a", 100, 0, true, 7),     //
        listed_file("B2", 300, 1, false, 0),   //
        listed_file("c", 50, 5, false, 7),
    };
    const struct {
        const char* what;
        FileSort sort;
        // Positions in files: {1, 2, 0, 3} for names reads a, B2, b10, c. Descending is not
        // ascending reversed: the two sizes of 300, at 0 and 2, stay in that order both ways, so
        // the largest first is {0, 2, 1, 3} and not {2, 0, 1, 3}.
        std::vector<std::size_t> order;
    } cases[] = {
        {"the service's order", {}, {0, 1, 2, 3}},
        {"the service's order, whatever the direction", {FileColumn::None, true}, {0, 1, 2, 3}},
        {"names", {FileColumn::Name, false}, {1, 2, 0, 3}},
        {"names backwards", {FileColumn::Name, true}, {3, 0, 2, 1}},
        {"sizes, equal ones as listed", {FileColumn::Size, false}, {3, 1, 0, 2}},
        {"the largest first, equal ones as listed", {FileColumn::Size, true}, {0, 2, 1, 3}},
        {"the files gone first, then the fewest days left", {FileColumn::Date, false}, {1, 2, 0, 3}},
        {"the most days left first", {FileColumn::Date, true}, {0, 3, 2, 1}},
        {"downloads", {FileColumn::Downloads, false}, {2, 0, 1, 3}},
        {"the most downloaded first", {FileColumn::Downloads, true}, {1, 3, 0, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(file_order(files, c.sort), c.order) << c.what;
    }
    EXPECT_TRUE(file_order({}, {FileColumn::Name, false}).empty());
}

}  // namespace
}  // namespace zanfer::gui
