// The whole window drawn at scale 1 and at scale 2, as gui::run sets a display's scale: every widget's box at 2
// is its box at 1, twice as large, on both tabs with every dialog open, every kind of upload row and the batch
// line shown; the sizes chosen in points come out at their size in points times the scale; and the texts the rows
// and the line above them show are drawn at both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime.h"
#include "gui/fonts/points.h"
#include "gui/frame.h"
#include "gui/state/event_channel.h"
#include "gui/state/uploader_app.h"
#include "gui/support/fake_uploads.h"
#include "gui/support/state_setup.h"
#include "gui/support/ui_driver.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "support/temp_dir.h"

namespace zanfer::gui {
namespace {

// Tall enough for every row of `fill` without a scroll bar, whose size does not follow the scale exactly.
constexpr float WIDTH = 1100.0F;
constexpr float HEIGHT = 760.0F;

SharedUploadEntry entry(const char* name, double progress, const char* url = nullptr, const char* error = nullptr,
                        api::FailureCause cause = api::FailureCause::None, bool cancelled = false,
                        bool over_limit = false) {
    auto row = std::make_shared<UploadEntry>(name);
    row->progress = progress;
    if (url != nullptr) {
        row->url = url;
    }
    if (error != nullptr) {
        row->error = error;
        row->cause = cause;
    }
    row->cancelled = cancelled;
    row->over_limit = over_limit;
    // As dropped, so that a failed or cancelled row offers "再試行".
    row->order = std::make_shared<const UploadOrder>(UploadOrder{name, "", "", nullptr});
    return row;
}

api::ZanferFile file(const char* id, const char* name, std::uint64_t size, bool expired, bool password,
                     std::vector<std::string> allowlist) {
    api::ZanferFile f;
    f.id = id;
    f.filename = name;
    f.size = size;
    f.remaining_days = 3;
    f.expired = expired;
    f.download_count = 12;
    f.comment = "会議資料";
    f.has_password = password;
    f.ip_allowlist = std::move(allowlist);
    return f;
}

// Every part of the window shown at once: rows in each state (a failure with its cause line among them, and two
// uploading through `uploads`, held after their first piece, so that the batch line shows), the status line (on the
// files tab with a cause line), the quota line and a table, and the three dialogs.
void fill(UploaderApp& app, Tab tab, test_support::FakeUploads& uploads, const TempDir& dir) {
    set_up(app).tab = tab;
    if (tab == Tab::Files) {
        app.apply(FileListFailed{"error decoding response body", api::FailureCause::ApiKeyRejected});
    } else {
        set_up(app).status = {"2件のURLをコピーしました"};
    }
    app.drafts().upload_comment = "メモ";
    app.drafts().download_password = "secret";
    for (const char* name : {"動画.mov", "写真.jpg"}) {
        uploads.hold(name, test_support::Hold::body);
        app.start_uploads({dir.write(name, std::string(200'000, 'v'))});
    }
    ASSERT_TRUE(uploads.wait_until([](const test_support::FakeUploads& f) { return f.held() == 2; }));
    set_up(app).uploads.insert(
        app.state().uploads.end(),
        {entry("中断.zip", 0.2, nullptr, nullptr, api::FailureCause::None, true),
         entry("報告書.pdf", 1.0, "https://files.example/f/abc"),
         entry("議事録.txt", 1.0, "https://files.example/f/def"),
         entry("大きい.iso", 0.0, nullptr, "ファイルが大きすぎます（最大100MB）", api::FailureCause::None, false, true),
         entry("不明.bin", 0.0, nullptr, "500 Internal Server Error"),
         entry("資料", 0.0, nullptr, "Is a directory (os error 21)", api::FailureCause::Folder)});
    set_up(app).quota = api::QuotaInfo{"tester", 12U << 20U, 1024, 100};
    set_up(app).files = {file("a1", "写真.jpg", 2'000'000, false, true, {"10.0.0.1", "10.0.0.2"}),
                         file("b2", "old.txt", 512, true, false, {})};
    set_up(app).show_settings = true;
    app.drafts().settings.domain = "files.example";
    app.drafts().settings.api_key = "zf_key";
    set_up(app).edit = EditState{"a1", false};
    app.drafts().edit = EditDraft{"会議資料", "", "10.0.0.1\n10.0.0.2"};
    set_up(app).edit->failure_cause = api::FailureCause::CannotConnect;
    set_up(app).delete_confirm = DeleteConfirm{"b2", "old.txt"};
}

// Whether ImGui drew the item for its own implicit "Debug" window (its title bar and collapse button), which
// stands at a fixed place in pixels and holds nothing of the program's.
bool of_debug_window(const test_support::DrawnItem& item) {
    const ImGuiWindow* window = ImGui::FindWindowByName("Debug##Default");
    return window != nullptr &&
           (item.id == ImHashStr("#MOVE", 0, window->ID) || item.id == ImHashStr("#COLLAPSE", 0, window->ID));
}

// The items (widgets and texts) of the settled frame of one tab at one scale. The scale reaches the style and the
// views as gui::run gives it; the fonts, which the window bakes at the scale, are ImGui's default font drawn at
// the scale here.
std::vector<test_support::DrawnItem> items_at(float scale, Tab tab) {
    test_support::UiDriver driver;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(WIDTH * scale, HEIGHT * scale);
    io.FontGlobalScale = scale;
    scale_style(ImGui::GetStyle(), scale);
    set_points_scale(scale);

    test_support::FakeUploads uploads;
    const TempDir dir;
    Runtime runtime;
    auto [tx, rx] = make_channel<TaskEvent>();
    UploaderApp app(
        runtime.handle(), std::move(tx), std::move(rx), Settings{"files.example", "zf_scaled_key"}, RepaintHandle{},
        [](const Settings&) { return std::nullopt; }, uploads.maker());
    fill(app, tab, uploads, dir);
    // The dialogs size themselves to their content over their first frames.
    driver.frames(4, [&] { draw_frame(app, FrameInput{}); });
    set_points_scale(1.0F);
    std::vector<test_support::DrawnItem> items;
    std::copy_if(driver.items().begin(), driver.items().end(), std::back_inserter(items),
                 [](const test_support::DrawnItem& item) { return !of_debug_window(item); });
    uploads.release();
    runtime.handle().wait_idle();
    return items;
}

const test_support::DrawnItem* find(const std::vector<test_support::DrawnItem>& items, const std::string& label) {
    for (const auto& item : items) {
        if (item.has_info && item.label == label) {
            return &item;
        }
    }
    return nullptr;
}

float width(const test_support::DrawnItem& item) { return item.max.x - item.min.x; }

}  // namespace

void PrintTo(Tab tab, std::ostream* out) { *out << (tab == Tab::Upload ? "the upload tab" : "the file list"); }

namespace {

class ScaledFrame : public ::testing::TestWithParam<Tab> {};

TEST_P(ScaledFrame, EveryWidgetAtScale2IsItsBoxAtScale1TwiceAsLarge) {
    const std::vector<test_support::DrawnItem> one = items_at(1.0F, GetParam());
    const std::vector<test_support::DrawnItem> two = items_at(2.0F, GetParam());
    ASSERT_GT(one.size(), 20U);
    ASSERT_EQ(one.size(), two.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i) + " " + one[i].label);
        ASSERT_EQ(one[i].id, two[i].id);
        EXPECT_NEAR(two[i].min.x, one[i].min.x * 2.0F, 1.0F);
        EXPECT_NEAR(two[i].min.y, one[i].min.y * 2.0F, 1.0F);
        EXPECT_NEAR(two[i].max.x, one[i].max.x * 2.0F, 1.0F);
        EXPECT_NEAR(two[i].max.y, one[i].max.y * 2.0F, 1.0F);
    }
}

INSTANTIATE_TEST_SUITE_P(Tabs, ScaledFrame, ::testing::Values(Tab::Upload, Tab::Files),
                         [](const ::testing::TestParamInfo<Tab>& tab) {
                             return std::string(tab.param == Tab::Upload ? "UploadTab" : "FilesTab");
                         });

// The upload rows' actions, the buttons above them, the batch line, a cancelled row's words and the status after
// copying every URL: drawn at both scales (and so compared, box for box, by the test above).
TEST(ScaledFrameUploadRows, ShowTheirTextsAtEveryScale) {
    for (const float scale : {1.0F, 2.0F}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const std::vector<test_support::DrawnItem> items = items_at(scale, Tab::Upload);
        // Rows are numbered from the oldest: the two uploading, the cancelled one and the failure a retry can mend
        // (not the file over the limit, ##2, nor the folder, ##0).
        for (const char* text :
             {"キャンセル##7", "キャンセル##6", "再試行##5", "再試行##1", "すべてのURLをコピー", "完了した行を消去",
              "キャンセルしました", "アップロード中 0 / 2 件", "2件のURLをコピーしました"}) {
            EXPECT_NE(find(items, text), nullptr) << text;
        }
        for (const char* text : {"再試行##2", "再試行##0"}) {
            EXPECT_EQ(find(items, text), nullptr) << text;
        }
    }
}

// The fields' widths are points: the same number of points at both scales.
TEST(ScaledFrameFields, AreAsManyPointsWideAtEveryScale) {
    for (const float scale : {1.0F, 2.0F}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const std::vector<test_support::DrawnItem> items = items_at(scale, Tab::Upload);
        for (const auto& [label, points_wide] :
             {std::pair{"##upload_comment", 260.0F}, std::pair{"##domain", 240.0F}, std::pair{"##api_key", 240.0F},
              std::pair{"##comment", 260.0F}, std::pair{"##ip_allowlist", 260.0F}}) {
            const test_support::DrawnItem* item = find(items, label);
            ASSERT_NE(item, nullptr) << label;
            EXPECT_FLOAT_EQ(width(*item), points_wide * scale) << label;
        }
    }
}

}  // namespace
}  // namespace zanfer::gui
