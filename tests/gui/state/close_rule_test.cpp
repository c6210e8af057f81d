// When a close of the window asks first: while any row is sending or waiting, or a drop's rows are still to come.
#include "gui/state/close_rule.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace zanfer::gui {
namespace {

// Checks uploads_under_way over a table of row states: row makes a fresh entry, lets the case's
// function set its fields, and the answer is compared with the case's flag.
SharedUploadEntry row(void (*shape)(UploadEntry&)) {
    auto entry = std::make_shared<UploadEntry>("a.bin");
    shape(*entry);
    return entry;
}

TEST(CloseRule, AsksOnlyWhileAnUploadIsUnderWay) {
    const struct {
        const char* what;
        // A lambda without captures converts to this plain pointer; the one that changes nothing
        // leaves the entry as a waiting row.
        void (*shape)(UploadEntry&);
        bool under_way;
    } cases[] = {
        {"waiting for a slot", [](UploadEntry&) {}, true},
        {"sending", [](UploadEntry& e) { e.progress = 0.12; }, true},
        {"sent whole, the answer to come", [](UploadEntry& e) { e.progress = 1.0; }, true},
        {"finished", [](UploadEntry& e) { e.url = "https://x/f/1"; }, false},
        {"failed", [](UploadEntry& e) { e.error = "Upload failed: 500"; }, false},
        {"refused for its size", [](UploadEntry& e) { e.error = "ファイルが大きすぎます（最大1MB）"; }, false},
        {"cancelled", [](UploadEntry& e) { e.cancelled = true; }, false},
        {"sending, its cancel taken and not yet reported",
         [](UploadEntry& e) {
             e.progress = 0.5;
             e.cancel = std::make_shared<api::UploadCancel>();
             // The request alone takes the row out of the count, though cancelled is still unset.
             e.cancel->request();
         },
         false},
        {"sending, its body sealed beyond a cancel",
         [](UploadEntry& e) {
             e.progress = 0.99;
             e.cancel = std::make_shared<api::UploadCancel>();
             e.cancel->seal();
         },
         true},
    };
    // Finished rows stand on both sides, so looking at just the first or last row would miss one
    // under way.
    const auto done = row([](UploadEntry& e) { e.url = "https://x/f/0"; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(uploads_under_way({done, row(c.shape), done}, 0), c.under_way);
    }
    EXPECT_FALSE(uploads_under_way({}, 0)) << "no rows at all";
    // The second argument counts rows still to come, so 3 outweighs the finished row.
    EXPECT_TRUE(uploads_under_way({done}, 3)) << "a long drop's rows still to be made";
}

}  // namespace
}  // namespace zanfer::gui
