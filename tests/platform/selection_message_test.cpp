// The messages the runs of one Explorer selection hand their files over in, and the gathering run's bounds and
// timing, with the clock in the test's hand.
#include "platform/process/selection_message.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zanfer::platform {
namespace {

using Clock = SelectionGathering::Clock;
using std::chrono::seconds;

std::string u32(std::uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>((value >> static_cast<unsigned>(shift)) & 0xFFU));
    }
    return bytes;
}

// Names as Windows may hold them: Japanese, a character outside the BMP (a surrogate pair), a lone surrogate that
// no UTF-8 could carry, and the longest path there is.
TEST(SelectionMessage, PathsArriveUnitForUnitAsTheyWereSent) {
    const std::vector<PathUnits> paths = {
        u"C:\\Users\\花子\\写真 2024.jpg",
        u"C:\\memo \U0001F4CE.txt",
        PathUnits(u"C:\\odd-") + char16_t{0xD800} + u".bin",
        PathUnits(MAX_PATH_UNITS, u'a'),
    };
    const auto message = encode_selection(paths);
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->starts_with("ZUS1" + u32(4) + u32(static_cast<std::uint32_t>(paths[0].size()))));
    EXPECT_EQ(decode_selection(*message), paths);
}

TEST(SelectionMessage, WhatIsNotAMessageOfOursWithinTheBoundsIsRefused) {
    const std::string one = "ZUS1" + u32(1) + u32(1) + std::string("a\0", 2);
    ASSERT_TRUE(decode_selection(one).has_value());
    const struct {
        const char* name;
        std::string message;
    } cases[] = {
        {"nothing", ""},
        {"another magic", "ZUS2" + one.substr(4)},
        {"no paths", "ZUS1" + u32(0)},
        {"more paths than bytes", "ZUS1" + u32(4000) + u32(1) + std::string("a\0", 2)},
        {"more paths than a gathering takes",
         "ZUS1" + u32(MAX_GATHERED_FILES + 1) + std::string(6 * (MAX_GATHERED_FILES + 1), 'x')},
        {"an empty path", "ZUS1" + u32(1) + u32(0)},
        {"a path past the longest", "ZUS1" + u32(1) + u32(MAX_PATH_UNITS + 1) + std::string(65536, 'a')},
        {"a path cut short", one.substr(0, one.size() - 1)},
        {"a byte after the last path", one + "x"},
        {"a NUL inside a path", "ZUS1" + u32(1) + u32(2) + std::string("a\0\0\0", 4)},
        {"past the largest message",
         "ZUS1" + u32(1) + u32(1) + std::string("a\0", 2) + std::string(MAX_MESSAGE_BYTES, 'x')},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(decode_selection(c.message).has_value()) << c.name;
    }
    // A run does not send what the gathering would refuse: it uploads such files itself.
    EXPECT_FALSE(encode_selection({}).has_value());
    EXPECT_FALSE(encode_selection({u""}).has_value());
    EXPECT_FALSE(encode_selection({PathUnits(MAX_PATH_UNITS + 1, u'a')}).has_value());
    EXPECT_FALSE(encode_selection({PathUnits(u"a\0b", 3)}).has_value());
    EXPECT_FALSE(encode_selection(std::vector<PathUnits>(17, PathUnits(MAX_PATH_UNITS, u'a'))).has_value());
}

// Explorer starts 200 runs one after the other: each one's file joins the first's in arrival order, and the
// gathering waits SELECTION_SETTLE after the last.
TEST(SelectionGathering, ArrivalsJoinInOrderUntilTheSelectionSettles) {
    const Clock::time_point start{};
    SelectionGathering gathering({u"C:\\a\\file-000.txt"}, start);
    EXPECT_EQ(gathering.deadline(), start + SELECTION_SETTLE);
    for (int i = 1; i < 200; ++i) {
        std::string name = std::to_string(1000 + i).substr(1);
        auto offer =
            gathering.examine(*encode_selection({u"C:\\a\\file-" + PathUnits(name.begin(), name.end()) + u".txt"}));
        ASSERT_EQ(offer.reply, HandOffReply::taken) << i;
        // Only what is accepted joins: an answer that never reached its run leaves its files with it.
        ASSERT_EQ(gathering.paths().size(), static_cast<std::size_t>(i));
        gathering.accept(std::move(offer.paths), start + std::chrono::milliseconds(50 * i));
    }
    ASSERT_EQ(gathering.paths().size(), 200U);
    EXPECT_EQ(gathering.paths()[1], u"C:\\a\\file-001.txt");
    EXPECT_EQ(gathering.paths()[199], u"C:\\a\\file-199.txt");
    EXPECT_EQ(gathering.deadline(), start + std::chrono::milliseconds(50 * 199) + SELECTION_SETTLE);
    EXPECT_EQ(gathering.examine("not ours").reply, HandOffReply::refused);
}

TEST(SelectionGathering, ArrivalsThatTrickleOnStopAtTheLongestGathering) {
    const Clock::time_point start{};
    SelectionGathering gathering({u"C:\\first"}, start);
    for (int i = 1; i <= 40; ++i) {
        auto offer = gathering.examine(*encode_selection({u"C:\\next"}));
        gathering.accept(std::move(offer.paths), start + seconds(2 * i));
    }
    EXPECT_EQ(gathering.deadline(), start + SELECTION_LONGEST_GATHERING);
}

// A gathering holds so many files, and so many units of their paths; the run that would pass either is told it is
// full, and the gathering stops listening at once: that run gathers the next.
TEST(SelectionGathering, ARunPastTheBoundsIsToldItIsFullAndTheGatheringEnds) {
    const Clock::time_point start{};
    {
        SelectionGathering gathering(std::vector<PathUnits>(MAX_GATHERED_FILES - 1, u"C:\\f"), start);
        const auto two = *encode_selection({u"C:\\g", u"C:\\h"});
        EXPECT_EQ(gathering.examine(two).reply, HandOffReply::full);
        EXPECT_EQ(gathering.deadline(), start);
        EXPECT_EQ(gathering.examine(*encode_selection({u"C:\\g"})).reply, HandOffReply::full);
        EXPECT_EQ(gathering.paths().size(), MAX_GATHERED_FILES - 1);
    }
    SelectionGathering gathering({u"C:\\f"}, start);
    const auto long_paths = *encode_selection(std::vector<PathUnits>(15, PathUnits(MAX_PATH_UNITS, u'p')));
    std::size_t units = 1;
    for (;;) {
        auto offer = gathering.examine(long_paths);
        if (offer.reply != HandOffReply::taken) {
            EXPECT_EQ(offer.reply, HandOffReply::full);
            break;
        }
        units += 15 * MAX_PATH_UNITS;
        gathering.accept(std::move(offer.paths), start + seconds(1));
    }
    EXPECT_LE(units, MAX_GATHERED_UNITS);
    EXPECT_GT(units + 15 * MAX_PATH_UNITS, MAX_GATHERED_UNITS);
    EXPECT_EQ(gathering.deadline(), start);
}

}  // namespace
}  // namespace zanfer::platform
