// CPU time of one window frame while the file list shows 10,000 files (a third of them with Hebrew names, a third
// with Arabic ones), headless (no renderer: ImGui builds the draw lists, nothing is drawn). Prints the figures;
// judges nothing.
// Usage: file_table_frame [FILES] [FRAMES]
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "core/runtime.h"
#include "core/settings.h"
#include "gui/frame.h"
#include "gui/state/event_channel.h"
#include "gui/state/jobs.h"
#include "gui/state/uploader_app.h"
#include "imgui.h"

namespace {

using zanfer::gui::UploaderApp;

// Appended piece by piece: GCC 12 at -O2 warns wrongly (-Wrestrict) about "literal" + std::string.
std::string numbered(std::string_view prefix, std::size_t n, std::string_view suffix = {}) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof(digits), n).ptr;
    std::string text;
    text.append(prefix);
    text.append(digits, static_cast<std::size_t>(end - digits));
    text.append(suffix);
    return text;
}

std::vector<zanfer::api::ZanferFile> sample_files(std::size_t count) {
    std::vector<zanfer::api::ZanferFile> files(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto& file = files[i];
        file.id = numbered("f", 1'000'000 + i);
        // A third of the names and some comments are Hebrew or Arabic: they are put into visual order before
        // they are drawn, once per text.
        if (i % 3 == 1) {
            file.filename = numbered("\u05EA\u05DE\u05D5\u05E0\u05D4_", i, ".jpg");
        } else if (i % 3 == 2) {
            file.filename = numbered("\u0635\u0648\u0631\u0629_", i, ".jpg");
        } else {
            file.filename = numbered("写真_", i, "_holiday-album.jpg");
        }
        file.size = 1000 + i * 7919;
        file.uploaded_at = "2026-12-01T10:00:00Z";
        file.expires_at = "2026-12-08T10:00:00Z";
        file.remaining_days = static_cast<std::int64_t>(i % 8);
        file.expired = i % 8 == 0;
        file.download_count = static_cast<std::int64_t>(i % 100);
        if (i % 3 != 0) {
            // Some comments hold line breaks, which the table shows on one line.
            file.comment = numbered(i % 4 == 1 ? "\u05D4\u05E2\u05E8\u05D4 " : "コメント ", i,
                                    i % 7 == 1 ? "\n二行目\n三行目" : "");
        }
        file.has_password = i % 2 == 0;
        if (i % 5 == 0) {
            file.ip_allowlist = {"203.0.113.1", "192.168.1.0/24"};
        }
    }
    return files;
}

double cpu_ms() { return static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC; }

struct Figures {
    double mean = 0;
    double median = 0;
    double p95 = 0;
    double worst = 0;
};

Figures summarize(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    Figures f;
    for (const double s : samples) {
        f.mean += s;
    }
    f.mean /= static_cast<double>(samples.size());
    f.median = samples[samples.size() / 2];
    f.p95 = samples[samples.size() * 95 / 100];
    f.worst = samples.back();
    return f;
}

// `scroll` turns the mouse wheel over the table in every frame, so rows keep entering and leaving the view.
std::vector<double> run_frames(UploaderApp& app, int frames, bool scroll) {
    ImGuiIO& io = ImGui::GetIO();
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        io.MousePos = ImVec2(400.0F, 400.0F);
        io.MouseWheel = scroll ? -3.0F : 0.0F;
        const double start = cpu_ms();
        ImGui::NewFrame();
        zanfer::gui::draw_frame(app, zanfer::gui::FrameInput{});
        ImGui::Render();
        samples.push_back(cpu_ms() - start);
        app.take_copied_text();
    }
    return samples;
}

void print(const char* what, const Figures& f) {
    std::printf("%-34s mean %.3f ms, median %.3f ms, p95 %.3f ms, worst %.3f ms   (goal: <= 4 ms)\n", what, f.mean,
                f.median, f.p95, f.worst);
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t file_count = argc > 1 ? std::stoul(argv[1]) : 10'000;
    const int frames = argc > 2 ? std::stoi(argv[2]) : 600;

    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1100.0F, 640.0F);
    io.DeltaTime = 1.0F / 60.0F;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);

    zanfer::Runtime runtime;
    auto [tx, rx] = zanfer::gui::make_channel<zanfer::gui::TaskEvent>();
    UploaderApp app(runtime.handle(), std::move(tx), std::move(rx), zanfer::Settings{"files.example.com", "zf_key"},
                    zanfer::gui::RepaintHandle{},
                    [](const zanfer::Settings&) -> std::optional<std::string> { return std::nullopt; });
    // As a loaded list arrives; the tab then shows it without loading it again.
    app.apply(zanfer::gui::FileListLoaded{sample_files(file_count),
                                          zanfer::api::QuotaInfo{"tester", 512ULL * 1024 * 1024, 1024, 100}});
    app.select_files_tab();

    run_frames(app, 10, false);  // windows settle, the clipper learns the row height
    std::printf("file table: %zu files, %d frames each, 1100 x 640, CPU time per frame\n", file_count, frames);
    print("still table:", summarize(run_frames(app, frames, false)));
    print("scrolling through the table:", summarize(run_frames(app, frames, true)));
    // A click on a header sorts once; the frames after it draw the order made then.
    const double sort_start = cpu_ms();
    app.sort_files(zanfer::gui::FileSort{zanfer::gui::FileColumn::Name, false});
    std::printf("%-34s %.3f ms\n", "one sort of the list by name:", cpu_ms() - sort_start);
    print("scrolling, sorted by name:", summarize(run_frames(app, frames, true)));

    ImGui::DestroyContext();
    return 0;
}
