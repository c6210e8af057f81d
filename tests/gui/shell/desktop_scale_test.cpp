// How the desktop's settings become the window's scale: which source wins, what each accepts, and the bounds.
#include "gui/shell/desktop_scale.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace zanfer::gui {
namespace {

// What `xrdb -query` shows on a desktop set to 200 %, among other resources.
constexpr std::string_view RESOURCES_200 =
    "Xcursor.size:\t48\nXcursor.theme:\tAdwaita\nXft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n";

// One row of the table below: what states the rule being checked and serves as the failure text,
// inputs holds only the sources that speak in that row, and scale is the expected result.
struct ScaleCase {
    const char* what;
    DesktopScaleInputs inputs;
    float scale;
};

// Makes googletest print a failing row by its rule. The generated test names carry only an index,
// because these texts contain blanks and punctuation that test names may not have.
std::ostream& operator<<(std::ostream& out, const ScaleCase& c) { return out << c.what; }

class DesktopScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(DesktopScale, Is) {
    const ScaleCase& c = GetParam();
    EXPECT_FLOAT_EQ(desktop_scale(c.inputs), c.scale);
}

// Sets GDK_SCALE and, when given, a resource text to compete with it; the other sources keep their
// defaults. A row shows which source won by giving the two different scales, as GDK_SCALE 1
// against Xft.dpi 192.
DesktopScaleInputs with_gdk(std::string_view gdk, std::optional<std::string_view> resources = std::nullopt) {
    DesktopScaleInputs inputs;
    inputs.gdk_scale = gdk;
    inputs.resources = resources;
    return inputs;
}

// The same for QT_SCALE_FACTOR, which unlike GDK_SCALE may be a fraction: 1.5 is accepted here and
// ignored there.
DesktopScaleInputs with_qt(std::string_view qt, std::optional<std::string_view> resources = std::nullopt) {
    DesktopScaleInputs inputs;
    inputs.qt_scale_factor = qt;
    inputs.resources = resources;
    return inputs;
}

// A screen dpi beside the resources reveals whether the fallback was taken: with Xft.dpi 96 and a
// screen of 200 the answer stays 1, while an unreadable Xft.dpi lets the screen's 192 give 2.
DesktopScaleInputs with_resources(std::string_view resources, std::optional<float> screen_dpi = std::nullopt) {
    DesktopScaleInputs inputs;
    inputs.resources = resources;
    inputs.screen_dpi = screen_dpi;
    return inputs;
}

DesktopScaleInputs with_screen(float dpi) {
    DesktopScaleInputs inputs;
    inputs.screen_dpi = dpi;
    return inputs;
}

// A dpi becomes a scale by division by 96, so 144 gives 1.5. An unusable value passes the question
// on to the next source: "2x" falls back to Xft.dpi. The result is held between 1 and 4, so 960 /
// 96 = 10 becomes 4. Only the screen's own dpi is shown being stepped: 200 / 96 is about 2.08 and
// gives 2, and 119 stays at 1 although 1.24 is nearer to 1.25.
INSTANTIATE_TEST_SUITE_P(
    Sources, DesktopScale,
    ::testing::Values(
        ScaleCase{"nothing said: 1", {}, 1.0F},
        ScaleCase{"Xft.dpi 192 among other resources: 2", with_resources(RESOURCES_200), 2.0F},
        ScaleCase{"Xft.dpi 144: 1.5", with_resources("Xft.dpi:\t144\n"), 1.5F},
        ScaleCase{"Xft.dpi 120 without a final line feed: 1.25", with_resources("Xft.dpi: 120"), 1.25F},
        ScaleCase{"Xft.dpi written with decimals: 2", with_resources("Xft.dpi:\t192.0\n"), 2.0F},
        ScaleCase{"Xft.dpi 96: 1, the screen's size not asked", with_resources("Xft.dpi:\t96\n", 200.0F), 1.0F},
        ScaleCase{"the last Xft.dpi line wins", with_resources("Xft.dpi:\t96\nXft.dpi:\t192\n"), 2.0F},
        ScaleCase{"a resource that only ends in Xft.dpi is another one", with_resources("Foo.Xft.dpi:\t192\n"), 1.0F},
        ScaleCase{"an Xft.dpi that is no number: the screen's", with_resources("Xft.dpi:\tlarge\n", 192.0F), 2.0F},
        ScaleCase{"an Xft.dpi of 0: the screen's", with_resources("Xft.dpi:\t0\n", 144.0F), 1.5F},
        ScaleCase{"resources without Xft.dpi: the screen's", with_resources("Xft.antialias:\t1\n", 192.0F), 2.0F},
        ScaleCase{"GDK_SCALE 2 over Xft.dpi 96", with_gdk("2", "Xft.dpi:\t96\n"), 2.0F},
        ScaleCase{"GDK_SCALE 1 over Xft.dpi 192", with_gdk("1", RESOURCES_200), 1.0F},
        ScaleCase{"GDK_SCALE that is not whole: Xft.dpi", with_gdk("1.5", RESOURCES_200), 2.0F},
        ScaleCase{"GDK_SCALE empty: Xft.dpi", with_gdk("", RESOURCES_200), 2.0F},
        ScaleCase{"QT_SCALE_FACTOR 1.5 over Xft.dpi 192", with_qt("1.5", RESOURCES_200), 1.5F},
        ScaleCase{"QT_SCALE_FACTOR with blanks around it", with_qt(" 2 "), 2.0F},
        ScaleCase{"QT_SCALE_FACTOR with a unit: Xft.dpi", with_qt("2x", RESOURCES_200), 2.0F},
        ScaleCase{"QT_SCALE_FACTOR negative: 1", with_qt("-2"), 1.0F},
        ScaleCase{"the screen at 96 dpi: 1", with_screen(96.0F), 1.0F},
        ScaleCase{"the screen at 119 dpi stays at 1", with_screen(119.0F), 1.0F},
        ScaleCase{"the screen at 120 dpi: 1.25", with_screen(120.0F), 1.25F},
        ScaleCase{"the screen at 200 dpi, in quarter steps: 2", with_screen(200.0F), 2.0F},
        ScaleCase{"the screen at 72 dpi: never below 1", with_screen(72.0F), 1.0F},
        ScaleCase{"Xft.dpi 72: never below 1", with_resources("Xft.dpi:\t72\n"), 1.0F},
        ScaleCase{"Xft.dpi 960: at most 4", with_resources("Xft.dpi:\t960\n"), 4.0F},
        ScaleCase{"GDK_SCALE 9: at most 4", with_gdk("9"), 4.0F}),
    [](const ::testing::TestParamInfo<ScaleCase>& param) { return "case" + std::to_string(param.index); });

// Checks the parser alone, which returns the raw dpi without dividing or bounding it. Blanks
// around the name and the value are allowed; a missing, empty or nan value gives nullopt, so that
// the caller can move on to another source.
TEST(XftDpi, IsReadFromTheResourceText) {
    EXPECT_EQ(xft_dpi(RESOURCES_200), std::optional<float>(192.0F));
    EXPECT_EQ(xft_dpi("  Xft.dpi :  110  \n"), std::optional<float>(110.0F));
    EXPECT_EQ(xft_dpi(""), std::nullopt);
    EXPECT_EQ(xft_dpi("Xft.dpi:\n"), std::nullopt);
    EXPECT_EQ(xft_dpi("Xft.dpi:\tnan\n"), std::nullopt);
}

}  // namespace
}  // namespace zanfer::gui
