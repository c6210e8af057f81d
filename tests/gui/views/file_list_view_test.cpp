// The file list tab driven headless through whole window frames against the loopback service: the load
// control, the quota line, the table's rows (one height, whatever the texts hold) and the three row actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/state/state_text.h"
#include "gui/support/app_harness.h"
#include "gui/support/state_setup.h"
#include "gui/views/view_text.h"
#include "imgui_internal.h"

namespace zanfer::test_support {
namespace {

// Puts the file list tab through whole frames: a test gives the table its files, drives a control,
// then reads both the items drawn and the app's state. Files come in by two roads, from the
// loopback service through a real load, or written straight into the state when a test needs ten
// thousand of them or no request at all. Clicks go by label, with the row number after "##" or an
// index among equal labels to pick a row. After a resize, a scroll or a large fill, two frames run
// before positions are read, since ImGui lays out partly from what the frame before measured.
StoredFile stored(std::string name, std::string comment = {}, std::vector<std::string> allowlist = {}) {
    StoredFile file;
    file.filename = std::move(name);
    file.size = 1536;
    file.comment = std::move(comment);
    file.ip_allowlist = std::move(allowlist);
    return file;
}

// Starts with two files at the service and the file tab chosen, but nothing loaded: a test presses
// the load control, calls load_files(), or fills the state itself.
class FileListView : public ::testing::Test {
  protected:
    void SetUp() override {
        ids_.push_back(harness_.service().add_file(TEST_KEY, stored("first.txt", "最初")));
        ids_.push_back(
            harness_.service().add_file(TEST_KEY, stored("second.bin", "", {"203.0.113.1", "192.168.1.0/24"})));
        auto& app = harness_.app();
        gui::set_up(app).tab = gui::Tab::Files;
    }

    // Counts list loads alone. A GET of another path, such as the quota, adds nothing, so a test
    // can compare the count before and after a press.
    std::size_t list_requests() {
        std::size_t n = 0;
        for (const auto& request : harness_.requests("GET")) {
            n += request.path() == "/myfiles" ? 1U : 0U;
        }
        return n;
    }

    AppHarness harness_;
    // Ids the service gave, in the order the files were added; the tests rely on ids_[n] being the
    // file in row n of an unsorted list.
    std::vector<std::string> ids_;
};

TEST_F(FileListView, LoadButtonFillsQuotaLineAndTable) {
    auto& app = harness_.app();
    auto& driver = harness_.driver();
    harness_.frame();
    EXPECT_TRUE(driver.seen("🔄 読み込む"));
    // The control has two labels: this one takes over once a quota is known, which is why both are
    // checked before and after the load.
    EXPECT_FALSE(driver.seen("🔄 更新"));
    EXPECT_EQ(driver.count("URLコピー"), 0U);

    ASSERT_TRUE(driver.click("🔄 読み込む", harness_.body()));
    // The click has run its frames by the time it returns, so the load is already marked as
    // running here, before any answer is taken in.
    EXPECT_TRUE(app.state().loading);
    ASSERT_TRUE(harness_.frames_until([&] { return !app.state().loading; }));
    harness_.frame();

    ASSERT_TRUE(app.state().quota.has_value());
    EXPECT_EQ(app.state().quota->username, "tester");
    EXPECT_FALSE(driver.seen("🔄 読み込む"));
    EXPECT_TRUE(driver.seen("🔄 更新"));
    ASSERT_EQ(app.state().files.size(), 2U);
    EXPECT_EQ(app.state().files[0].id, ids_[0]);
    // One row per file, each with its own three buttons.
    EXPECT_EQ(driver.count("URLコピー"), 2U);
    EXPECT_EQ(driver.count("編集"), 2U);
    EXPECT_EQ(driver.count("削除"), 2U);
    // Equal button texts are told apart by the row number after "##", counted from 0, so this is
    // the second file's button.
    EXPECT_TRUE(driver.seen("URLコピー##1"));
    // A load that succeeds leaves the status line empty.
    EXPECT_EQ(app.state().status.text, "");
}

TEST_F(FileListView, RowActionsCopyEditAndAskForTheirOwnRow) {
    auto& app = harness_.app();
    auto& driver = harness_.driver();
    ASSERT_TRUE(harness_.load_files());
    harness_.frame();

    // The last argument picks among the matches from 0, so 1 is second.bin's button. Using the
    // second row catches an action tied to the first one.
    ASSERT_TRUE(driver.click("URLコピー", harness_.body(), 1));
    EXPECT_EQ(app.state().copied_text, "https://" + harness_.domain() + "/f/" + ids_[1]);
    EXPECT_EQ(app.state().status.text, "URLをコピーしました");

    ASSERT_TRUE(driver.click("編集", harness_.body(), 1));
    ASSERT_TRUE(app.state().edit.has_value());
    EXPECT_EQ(app.state().edit->file_id, ids_[1]);
    // The allow-list's two entries become one text, a line each, with no line break after the
    // last.
    EXPECT_EQ(app.drafts().edit.ip_text, "203.0.113.1\n192.168.1.0/24");
    EXPECT_EQ(app.drafts().edit.password, "");
    EXPECT_FALSE(app.state().edit->saving);

    // Pressed while the other row's edit is still open: the new row must replace both the file id
    // and the drafts, not keep the texts of second.bin.
    ASSERT_TRUE(driver.click("編集", harness_.body(), 0));
    ASSERT_TRUE(app.state().edit.has_value());
    EXPECT_EQ(app.state().edit->file_id, ids_[0]);
    EXPECT_EQ(app.drafts().edit.comment, "最初");

    ASSERT_TRUE(driver.click("削除", harness_.body(), 1));
    ASSERT_TRUE(app.state().delete_confirm.has_value());
    EXPECT_EQ(app.state().delete_confirm->file_id, ids_[1]);
    EXPECT_EQ(app.state().delete_confirm->filename, "second.bin");
    // Asking only opens the question; nothing goes to the service.
    EXPECT_TRUE(harness_.requests("DELETE").empty());
    EXPECT_EQ(app.state().files.size(), 2U);
}

TEST_F(FileListView, CopiedUrlKeepsTheDomainAsTyped) {
    auto& app = harness_.app();
    auto& driver = harness_.driver();
    ASSERT_TRUE(harness_.load_files());
    // Changed after the load, because the list has to come from the loopback service first; from
    // here on the domain only goes into the copied text.
    gui::set_up(app).settings.domain = "files.example.com/";
    harness_.frame();
    ASSERT_TRUE(driver.click("URLコピー", harness_.body()));
    EXPECT_EQ(app.state().copied_text, "https://files.example.com//f/" + ids_[0]);
}

TEST_F(FileListView, RefreshEmptiesTheTableAndStartsNoSecondLoad) {
    auto& app = harness_.app();
    auto& driver = harness_.driver();
    ASSERT_TRUE(harness_.load_files());
    harness_.frame();
    const auto before = list_requests();

    // The answer is held back, so the reload stays under way for as long as the test needs to look
    // at it and press again.
    ScriptedAnswer held = answer(200, "[]");
    held.behaviour = AnswerBehaviour::stall;
    harness_.service().script("GET", "/myfiles", held);
    ASSERT_TRUE(driver.click("🔄 更新", harness_.body()));
    // A refresh drops the old rows at once, before the answer; the first load, with no quota yet,
    // keeps them instead.
    EXPECT_TRUE(app.state().files.empty());
    EXPECT_TRUE(app.state().loading);
    harness_.frame();
    EXPECT_EQ(driver.count("URLコピー"), 0U);
    // The quota line stays while the reload runs, so the button is still there to press again.
    ASSERT_TRUE(harness_.service().wait_for_stalled(1, std::chrono::seconds(10)));
    // The first request is known to have reached the service by now, so the count below includes
    // it and a second one would show as before + 2.
    ASSERT_TRUE(driver.click("🔄 更新", harness_.body()));
    EXPECT_EQ(list_requests(), before + 1);

    harness_.service().release_stalled();
    ASSERT_TRUE(harness_.frames_until([&] { return !app.state().loading; }));
    // The scripted answer was an empty list, so the service's own two files do not come back.
    EXPECT_TRUE(app.state().files.empty());
    // Counted again after the load ends, to catch a second load that was merely put off until the
    // first was done.
    EXPECT_EQ(list_requests(), before + 1);
}

TEST_F(FileListView, LoadKeepsTheTableWhileItRuns) {
    auto& app = harness_.app();
    auto& driver = harness_.driver();
    api::ZanferFile kept;
    kept.id = "kept";
    kept.filename = "kept.txt";
    // Files without a quota: the table has a row while the control still reads as a first load.
    gui::set_up(app).files = {kept};
    harness_.frame();
    ASSERT_TRUE(driver.click("🔄 読み込む", harness_.body()));
    EXPECT_TRUE(app.state().loading);
    EXPECT_EQ(app.state().files.size(), 1U);
    harness_.frame();
    EXPECT_EQ(driver.count("URLコピー"), 1U);
    EXPECT_FALSE(driver.seen("🔄 読み込む"));  // the spinner replaces it
    ASSERT_TRUE(harness_.frames_until([&] { return !app.state().loading; }));
    // The answer takes the place of the old list; were it added to it, the size would be 3.
    EXPECT_EQ(app.state().files.size(), 2U);
}

TEST_F(FileListView, TenThousandFilesLayOutOnlyTheRowsInView) {
    auto& app = harness_.app();
    auto& driver = harness_.driver();
    gui::set_up(app).files.resize(10'000);
    for (std::size_t i = 0; i < app.state().files.size(); ++i) {
        gui::set_up(app).files[i].id = "id" + std::to_string(i);
        gui::set_up(app).files[i].filename = "file" + std::to_string(i) + ".txt";
    }
    gui::set_up(app).quota = api::QuotaInfo{"tester", 0, 0, 0};  // no space at all: the bar must still get a valid fill
    harness_.frame();
    harness_.frame();
    // One edit button per row laid out, so this is the number of rows drawn. Bounds are used
    // because the exact number depends on the height of the window.
    const auto rows = driver.count("編集");
    EXPECT_GT(rows, 5U);
    EXPECT_LT(rows, 100U);
    ASSERT_TRUE(driver.click("URLコピー", harness_.body()));
    EXPECT_EQ(app.state().copied_text, gui::file_url(app.state().settings.domain, "id0"));
}

// The scroll area that holds the table.
ImGuiWindow* table_scroll_area() {
    // ImGui keeps a window in this list after it stops being drawn, so the pointer found can be
    // used across later frames. The result is null when the table has not been drawn in this
    // context.
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        // ImGui builds a child window's name from its parent's name, the label and an id, so the
        // label is looked for inside the name.
        if (std::string_view(window->Name).find("##file_table_scroll") != std::string_view::npos) {
            return window;
        }
    }
    return nullptr;
}

// The row buttons "編集##<row>" drawn in the last frame, by row.
std::map<int, DrawnItem> edit_buttons(const UiDriver& driver) {
    std::map<int, DrawnItem> rows;
    for (const auto& item : driver.items()) {
        if (item.has_info && item.label.rfind("編集##", 0) == 0) {
            // Skips the prefix by its length in bytes and reads the rest as the row: "編集##12"
            // gives 12. The map then orders rows by number, whatever order they were drawn in.
            rows[std::stoi(item.label.substr(std::string_view("編集##").size()))] = item;
        }
    }
    return rows;
}

// Rows drawn one after the other, each as high as the one before.
void expect_rows_of_one_height(const std::map<int, DrawnItem>& rows, const char* where) {
    // Also guards the reads of the first two entries below. A failed ASSERT leaves this function
    // alone, and the calling test goes on.
    ASSERT_GT(rows.size(), 5U) << where;
    // The first two rows set the step that the others are held to.
    const float step = std::next(rows.begin())->second.min.y - rows.begin()->second.min.y;
    EXPECT_GT(step, 0.0F) << where;
    for (auto row = std::next(rows.begin()); row != rows.end(); ++row) {
        const auto& before = std::prev(row)->second;
        // Row numbers must follow without a gap; a row left out would otherwise look like one of
        // double height.
        EXPECT_EQ(row->first, std::prev(row)->first + 1) << where;
        EXPECT_NEAR(row->second.min.y - before.min.y, step, 0.01F) << where << ": row " << row->first;
    }
}

TEST_F(FileListView, LineBreaksInNamesAndCommentsKeepEveryRowOneHeight) {
    auto& app = harness_.app();
    auto& driver = harness_.driver();
    gui::set_up(app).files.resize(10'000);
    for (std::size_t i = 0; i < app.state().files.size(); ++i) {
        auto& file = gui::set_up(app).files[i];
        file.id = "id" + std::to_string(i);
        // Rows 0, 11, 22 and so on get a line break in the name, the rows with i % 7 of 0 or 3 a
        // comment of three lines. Row 3 has just the comment, row 11 just the name, row 0 both;
        // row 9999 has both too, as 9999 % 7 is 3.
        file.filename = i % 11 == 0 ? "報告\r\n" + std::to_string(i) + ".txt" : "file" + std::to_string(i) + ".txt";
        if (i % 7 == 0 || i % 7 == 3) {
            file.comment = "一行目\n二行目\n三行目";
        }
    }
    gui::set_up(app).quota = api::QuotaInfo{"tester", 0, 1024, 100};
    harness_.frame();
    harness_.frame();
    expect_rows_of_one_height(edit_buttons(driver), "top");
    EXPECT_TRUE(driver.seen("編集##0"));

    // Scrolled to the end, the clipper lays out the last rows, and the last one ends where the area does.
    ImGuiWindow* area = table_scroll_area();
    ASSERT_NE(area, nullptr);
    // The new position takes effect when the area is next begun, so frames must run before the
    // rows are read.
    ImGui::SetScrollY(area, area->ScrollMax.y);
    harness_.frame();
    harness_.frame();
    const auto rows = edit_buttons(driver);
    expect_rows_of_one_height(rows, "bottom");
    // The helper's own check cannot stop this test, so emptiness is ruled out here before the last
    // entry is read.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.rbegin()->first, 9'999);
    const float step = std::next(rows.begin())->second.min.y - rows.begin()->second.min.y;
    // The button's top plus one step is where the next row's button would start. That lies near
    // the row's lower edge, not exactly on it, so the comparison allows one step.
    const float last_row_bottom = rows.rbegin()->second.min.y + step;
    EXPECT_NEAR(last_row_bottom, area->InnerRect.Max.y, step) << "the scroll range fits the rows";
    // Still at the end after the last rows were laid out: the range did not grow or shrink once
    // they were measured.
    EXPECT_NEAR(area->ScrollMax.y, area->Scroll.y, 0.5F);

    // A name with a line break shows its whole text in a tooltip: the first column of row 9999 (9999 = 11 × 909).
    const auto& last = rows.rbegin()->second;
    // Just inside the area's left edge, at the height of the last row's button, which puts the
    // mouse on that row's name.
    driver.move_mouse(ImVec2(area->InnerRect.Min.x + 12.0F, (last.min.y + last.max.y) / 2.0F));
    harness_.frame();
    // ImGui names its first tooltip window this way. The window stays findable after it closes, so
    // Active tells whether it is showing.
    const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
    ASSERT_NE(tooltip, nullptr);
    EXPECT_TRUE(tooltip->Active);
    // Away from the table the tooltip goes.
    driver.move_mouse(ImVec2(1.0F, 1.0F));
    harness_.frame();
    EXPECT_FALSE(tooltip->Active);
}

// A name of 184 bytes (Japanese, three bytes a character) is cut to its column with "…", whole in a tooltip, and
// every row keeps its actions in view: at the window's first width and at its least.
TEST_F(FileListView, ALongNameLeavesEveryActionInView) {
    std::string long_name;
    // Each round adds 7 characters, 21 bytes, so nine rounds give 189. The cut at 180 falls after
    // 60 whole characters and splits none, and ".pdf" makes 184.
    while (long_name.size() < 180) {
        long_name += "長いファイル名";
    }
    long_name = long_name.substr(0, 180) + ".pdf";
    ASSERT_EQ(long_name.size(), 184U);
    // Added after the fixture's two files, so it is row 2. Its comment is long as well but begins
    // differently, which keeps it apart from the name in the search below.
    harness_.service().add_file(TEST_KEY, stored(long_name, "コメント" + long_name));
    auto& app = harness_.app();
    auto& driver = harness_.driver();
    ASSERT_TRUE(harness_.load_files());
    ASSERT_EQ(app.state().files.size(), 3U);
    for (const float width : {1100.0F, 900.0F}) {
        SCOPED_TRACE(width);
        ImGui::GetIO().DisplaySize = ImVec2(width, 640.0F);
        harness_.frame();
        harness_.frame();
        for (const char* action : {"URLコピー##2", "QR##2", "編集##2", "削除##2"}) {
            const auto button = driver.find(action);
            ASSERT_TRUE(button) << action;
            // The right edge of the button has to lie within the window, not merely its left one.
            EXPECT_LE(button->max.x, width) << action;
        }
        EXPECT_FALSE(driver.seen(long_name));
        std::optional<DrawnItem> cut;
        for (const auto& item : driver.items()) {
            // Finds the shortened name by its beginning and the cut mark at its end; the shortened
            // comment begins with other characters and does not match.
            if (item.has_info && item.label.size() > 3 && item.label.starts_with("長い") &&
                item.label.ends_with(gui::CUT_MARK)) {
                cut = item;
            }
        }
        ASSERT_TRUE(cut) << "the name cut with …";
        driver.move_mouse(ImVec2(cut->min.x + 4.0F, (cut->min.y + cut->max.y) / 2.0F));
        harness_.frame();
        harness_.frame();
        EXPECT_TRUE(driver.seen(long_name)) << "the whole name in the tooltip";
        // Takes the tooltip away before the next width, where the whole name must again not be
        // seen until the mouse is on it.
        driver.move_mouse(ImVec2(1.0F, 1.0F));
    }
}

// The header's titles stay at the top while the rows scroll under them; a click on one sorts by its column (size:
// largest first, then smallest, then the service's order again), and the table shows that order.
TEST_F(FileListView, TheHeaderStaysAndSortsByItsColumns) {
    auto& app = harness_.app();
    auto& driver = harness_.driver();
    for (int i = 0; i < 60; ++i) {
        StoredFile file = stored("file" + std::to_string(i) + ".txt");
        // 37 and 60 share no factor, so the 60 sizes are all different, 0 to 59000, and out of
        // order: file1 has 37000, file2 14000. The largest is file47's, as 47 * 37 = 1739 leaves
        // 59.
        file.size = static_cast<std::uint64_t>((i * 37) % 60) * 1000U;
        harness_.service().add_file(TEST_KEY, file);
    }
    ASSERT_TRUE(harness_.load_files());
    harness_.frame();
    const auto title = driver.find("ファイル名");
    ASSERT_TRUE(title);
    ImGuiWindow* area = table_scroll_area();
    ASSERT_NE(area, nullptr);
    ImGui::SetScrollY(area, area->ScrollMax.y);
    harness_.frame();
    harness_.frame();
    ASSERT_GT(area->Scroll.y, 0.0F);
    const auto scrolled = driver.find("ファイル名");
    ASSERT_TRUE(scrolled);
    EXPECT_EQ(scrolled->min.y, title->min.y);
    EXPECT_FALSE(driver.seen("編集##0")) << "the first rows went under it";

    // file_rows holds positions in files, in the order the table shows them, so sizes are read
    // through it and not from files directly.
    const auto sizes = [&] {
        std::vector<std::uint64_t> shown;
        for (const std::size_t at : app.state().file_rows) {
            shown.push_back(app.state().files[at].size);
        }
        return shown;
    };
    // Taken before any title is clicked, to compare with what the third click brings back.
    std::vector<std::string> service_order;
    for (const auto& file : app.state().files) {
        service_order.push_back(file.id);
    }
    ASSERT_TRUE(driver.click("サイズ", harness_.body()));
    EXPECT_EQ(app.state().file_sort, (gui::FileSort{gui::FileColumn::Size, true}));
    const auto largest_first = sizes();
    // Sorted when read backwards means largest first; equal neighbours pass, which matters for the
    // fixture's two files of 1536 bytes.
    EXPECT_TRUE(std::is_sorted(largest_first.rbegin(), largest_first.rend()));
    // The area is still scrolled to its end, and rows out of view are not laid out, so row 0's
    // button has to be brought back before the click.
    ImGui::SetScrollY(area, 0.0F);
    harness_.frame();
    harness_.frame();
    // The first row shown is a largest file.
    ASSERT_TRUE(driver.click("URLコピー##0", harness_.body()));
    const auto largest = std::max_element(app.state().files.begin(), app.state().files.end(),
                                          [](const auto& a, const auto& b) { return a.size < b.size; });
    EXPECT_EQ(app.state().copied_text, gui::file_url(app.state().settings.domain, largest->id));

    ASSERT_TRUE(driver.click("サイズ", harness_.body()));
    EXPECT_EQ(app.state().file_sort, (gui::FileSort{gui::FileColumn::Size, false}));
    const auto smallest_first = sizes();
    EXPECT_TRUE(std::is_sorted(smallest_first.begin(), smallest_first.end()));
    ASSERT_TRUE(driver.click("サイズ", harness_.body()));
    // The third click on the same title returns the sort to its default value, which stands for
    // the service's order.
    EXPECT_EQ(app.state().file_sort, gui::FileSort{});
    std::vector<std::string> shown_ids;
    for (const std::size_t at : app.state().file_rows) {
        shown_ids.push_back(app.state().files[at].id);
    }
    EXPECT_EQ(shown_ids, service_order);

    // The order holds for the lists loaded after it.
    ASSERT_TRUE(driver.click("ファイル名", harness_.body()));
    ASSERT_TRUE(driver.click("🔄 更新", harness_.body()));
    ASSERT_TRUE(harness_.frames_until([&] { return !app.state().loading; }));
    ASSERT_EQ(app.state().file_rows.size(), app.state().files.size());
    // "file0.txt" comes before the other numbered names and before "first.txt", since "l" sorts
    // before "r"; "second.bin" comes last.
    EXPECT_EQ(app.state().files[app.state().file_rows.front()].filename, "file0.txt");
    EXPECT_EQ(app.state().files[app.state().file_rows.back()].filename, "second.bin");
}

// In guest mode the tab says how to see a list, and asks the service for none.
TEST(GuestFileList, SaysAKeyShowsTheListAndAsksForNone) {
    // Builds its own app instead of using the fixture, because guest mode means settings with a
    // domain and an empty key.
    TestService service;
    trust_services({&service});
    Runtime runtime;
    UiDriver driver;
    auto [tx, rx] = gui::make_channel<gui::TaskEvent>();
    gui::UploaderApp app(runtime.handle(), std::move(tx), std::move(rx), Settings{service.domain(), ""},
                         gui::RepaintHandle{}, [](const Settings&) { return std::nullopt; });
    const UiDriver::Body body = [&] { gui::draw_frame(app, gui::FrameInput{}); };
    driver.frame(body);
    ASSERT_TRUE(driver.click("📄 ファイル一覧", body));
    driver.frames(3, body);
    EXPECT_TRUE(driver.seen("APIキーを設定するとファイル一覧を表示できます"));
    EXPECT_FALSE(driver.seen("🔄 読み込む"));
    EXPECT_EQ(app.state().status.text, "");
    // Background work must be finished before the requests are read; one still on its way would be
    // missed and the test would pass wrongly.
    runtime.handle().wait_idle();
    for (const auto& request : service.requests()) {
        EXPECT_NE(request.path(), "/myfiles");
        EXPECT_NE(request.path(), "/quota");
    }
}

}  // namespace
}  // namespace zanfer::test_support
