#include "platform/process/window_claim.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zanfer::platform {
namespace {

// One claim per display: its screens are one, and a name from the environment cannot leave the claim's folder.
TEST(WindowClaim, IsNamedForTheDisplay) {
    const struct {
        const char* x_display;
        const char* wayland_display;
        std::optional<std::string> name;
    } cases[] = {
        {":0", "", "window-%3A0"},
        {":0.0", "", "window-%3A0"},
        {":0.1", "wayland-0", "window-%3A0"},
        {"localhost:10.0", "", "window-localhost%3A10"},
        {"host.example:1", "", "window-host.example%3A1"},
        {"/tmp/launch-x/org.xquartz:0", "", "window-%2Ftmp%2Flaunch-x%2Forg.xquartz%3A0"},
        {"", "wayland-0", "window-wayland-wayland-0"},
        {"", "../wayland 1", "window-wayland-..%2Fwayland%201"},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(window_claim_name(c.x_display, c.wayland_display), c.name) << c.x_display << c.wayland_display;
    }
}

// A request that comes before the window can take it is kept for it, and passed on once.
TEST(WindowClaim, ARequestBeforeTheWindowIsPassedOnWhenItIsThere) {
    RaiseRequests requests;
    int raised = 0;
    requests.request();
    requests.request();
    requests.set_handler([&raised] { ++raised; });
    EXPECT_EQ(raised, 1);
    requests.request();
    EXPECT_EQ(raised, 2);
}

}  // namespace
}  // namespace zanfer::platform
