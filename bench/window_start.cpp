// window_start: starts the window program and measures, from outside, the time until its window is on the screen
// with a first frame drawn in it. Leaves the program running, so the caller can go on measuring it.
//
//   window_start [--colour RRGGBB] TITLE PROGRAM [ARG]...
//
// A frame is drawn when the window shows several colours (text and frames), or, with --colour, when the whole
// window is that one colour (a window cleared and presented, nothing else). Prints "first_frame_ms=N" and "pid=PID" on
// success; exits 1 with a reason if no drawn window with that title appears within ten seconds. Needs DISPLAY; the
// program inherits the environment.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr auto TIMEOUT = std::chrono::seconds(10);
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(1);
// A window that was mapped but never drawn is one colour; a frame has text and frames in several.
constexpr std::size_t DRAWN_COLOURS = 8;

Window find_window(Display* display, Window parent, const std::string& title) {
    Window root = 0;
    Window parent_of = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &parent_of, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            if (title == name) {
                found = children[i];
            }
            XFree(name);
        }
        if (found == 0) {
            found = find_window(display, children[i], title);  // under a window manager's frame
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// The colour a cleared frame has, as 0xRRGGBB; none for a frame with text in it.
std::optional<unsigned long> cleared_colour;

bool drawn(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) {
        return false;
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned int>(attributes.width),
                              static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    if (cleared_colour) {
        bool all = true;
        for (int y = 0; y < attributes.height && all; y += 4) {
            for (int x = 0; x < attributes.width && all; x += 4) {
                all = (XGetPixel(image, x, y) & 0xffffffUL) == *cleared_colour;
            }
        }
        XDestroyImage(image);
        return all;
    }
    std::set<unsigned long> colours;
    for (int y = 0; y < attributes.height && colours.size() < DRAWN_COLOURS; y += 4) {
        for (int x = 0; x < attributes.width && colours.size() < DRAWN_COLOURS; x += 4) {
            colours.insert(XGetPixel(image, x, y));
        }
    }
    XDestroyImage(image);
    return colours.size() >= DRAWN_COLOURS;
}

// Xlib reports a window that vanished between the lookup and the capture as an error; polling simply goes on.
int ignore_errors(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--colour") {
        cleared_colour = std::stoul(argv[2], nullptr, 16);
        first = 3;
    }
    if (argc - first < 2) {
        std::fputs("usage: window_start [--colour RRGGBB] TITLE PROGRAM [ARG]...\n", stderr);
        return 2;
    }
    const std::string title = argv[first];
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("window_start: cannot open the display\n", stderr);
        return 1;
    }
    XSetErrorHandler(ignore_errors);

    const auto started = std::chrono::steady_clock::now();
    // The program's output goes nowhere: it would hold the caller's pipe open for as long as the program runs.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[first + 1], &actions, nullptr, argv + first + 1, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "window_start: cannot start %s: %s\n", argv[first + 1], std::strerror(spawned));
        return 1;
    }
    while (std::chrono::steady_clock::now() - started < TIMEOUT) {
        const Window window = find_window(display, DefaultRootWindow(display), title);
        if (window != 0 && drawn(display, window)) {
            const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
            std::printf("first_frame_ms=%.1f\npid=%d\n", elapsed.count(), static_cast<int>(pid));
            return 0;
        }
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    std::fprintf(stderr, "window_start: no drawn window titled \"%s\" after %lld s\n", title.c_str(),
                 static_cast<long long>(TIMEOUT.count()));
    return 1;
}
