// The font set's costs: load_fonts() at start (reading the Japanese font and baking the atlas) and one atlas
// rebuild for a file name holding characters the atlas lacks. Headless: the atlas is baked without a renderer,
// as the window does before its first frame. Prints figures; judges nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "gui/fonts/fonts.h"
#include "gui/fonts/text_styles.h"
#include "imgui.h"
#include "platform/text/utf.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wall time and the CPU time of all the process's threads (the first bake runs on several): the machine may be
// shared, and CPU time does not count the waits.
struct Timing {
    double wall_ms = 0;
    double cpu_ms = 0;
};

class Stopwatch {
  public:
    Stopwatch() : wall_(Clock::now()), cpu_(std::clock()) {}
    Timing elapsed() const {
        return {std::chrono::duration<double, std::milli>(Clock::now() - wall_).count(),
                1000.0 * static_cast<double>(std::clock() - cpu_) / CLOCKS_PER_SEC};
    }

  private:
    Clock::time_point wall_;
    std::clock_t cpu_;
};

void draw(const std::string& text) {
    ImGui::NewFrame();
    ImGui::Begin("bench");
    zanfer::gui::label(text);
    ImGui::End();
    ImGui::Render();
}

// A file name with three kanji that the body font has not baked yet.
std::string file_name_with_new_kanji(char32_t& next) {
    const ImFont* body = zanfer::gui::loaded_font(zanfer::gui::TextStyle::Body);
    std::string name = "議事録_";
    for (int found = 0; found < 3 && next < 0x9FFF; ++next) {
        if (body->FindGlyphNoFallback(static_cast<ImWchar>(next)) == nullptr) {
            zanfer::platform::append_utf8(name, next);
            ++found;
        }
    }
    return name + ".txt";
}

int glyph_count() {
    int count = 0;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) {
        count += font->Glyphs.Size;
    }
    return count;
}

}  // namespace

int main() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1100.0F, 640.0F);
    io.DeltaTime = 1.0F / 60.0F;

    Stopwatch watch;
    zanfer::gui::load_fonts();
    const Timing first_load = watch.elapsed();
    const bool japanese = zanfer::gui::japanese_font_loaded();

    watch = Stopwatch();
    io.Fonts->Build();
    const Timing bake = watch.elapsed();
    const int start_glyphs = glyph_count();

    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    watch = Stopwatch();
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    const Timing to_rgba = watch.elapsed();

    watch = Stopwatch();
    zanfer::gui::load_fonts();
    const Timing second_load = watch.elapsed();

    // Rebuilds for new file names, each with kanji the atlas lacks.
    std::vector<Timing> rebuilds;
    char32_t next = 0x4E00;
    for (int i = 0; i < 9; ++i) {
        draw(file_name_with_new_kanji(next));
        watch = Stopwatch();
        if (zanfer::gui::grow_fonts_if_needed()) {
            rebuilds.push_back(watch.elapsed());
        }
    }
    std::sort(rebuilds.begin(), rebuilds.end(), [](Timing a, Timing b) { return a.cpu_ms < b.cpu_ms; });

    // A script no Japanese font has: the system's font matching and a new font file come first.
    draw("تقرير_2024.pdf");
    watch = Stopwatch();
    const bool arabic = zanfer::gui::grow_fonts_if_needed();
    const Timing with_system_font = watch.elapsed();

    // Nothing new: the check every frame pays.
    draw("議事録_2024.txt");
    const auto idle_start = Clock::now();
    const bool grew_again = zanfer::gui::grow_fonts_if_needed();
    const double idle_check = std::chrono::duration<double, std::micro>(Clock::now() - idle_start).count();

    const auto print = [](const char* what, Timing timing, const char* note = "") {
        std::printf("%-52s %7.1f ms CPU, %7.1f ms wall%s\n", what, timing.cpu_ms, timing.wall_ms, note);
    };
    std::printf("Japanese font loaded: %s; %d glyphs at start, texture %d x %d\n",
                japanese ? "yes" : "no (default font only)", start_glyphs, width, height);
    print("load_fonts() at start (map font file, bake atlas)", first_load, "   (goal: start to first frame <= 150 ms)");
    print("atlas rebuild with every glyph kept", bake);
    print("RGBA conversion for the texture upload (the shell)", to_rgba);
    print("load_fonts() again (file mapped, glyphs baked anew)", second_load);
    if (!rebuilds.empty()) {
        const Timing median = rebuilds[rebuilds.size() / 2];
        std::printf("%-52s %7.1f ms CPU, %7.1f ms wall   (median of %zu; CPU min %.1f, max %.1f)\n",
                    "atlas rebuild for a new file name", median.cpu_ms, median.wall_ms, rebuilds.size(),
                    rebuilds.front().cpu_ms, rebuilds.back().cpu_ms);
    }
    print("rebuild with a new system font (an Arabic name)", with_system_font, arabic ? "" : "   (no font found)");
    std::printf("%-52s %7.2f us%s\n", "grow check with nothing missing", idle_check,
                grew_again ? " (unexpectedly rebuilt)" : "");
    ImGui::DestroyContext();
    return 0;
}
