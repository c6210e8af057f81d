// zanfer-test-pattern: a window that shows a known pattern, for the screenshot tests to capture and compare.
//
//   zanfer-test-pattern WIDTH HEIGHT X Y
//       Opens a window of WIDTH x HEIGHT pixels, asking to be placed at (X, Y), and paints the pixel at (x, y) of
//       its area with red (x * 7 + y * 3) % 256, green (x ^ y) % 256 and blue (x * y / 5) % 256: every pixel
//       differs from its neighbours, so a capture off by one pixel or scaled shows. Prints "ready WINDOW" (its id,
//       decimal) once it has been painted and the server has handled the painting, then paints again at every
//       expose until its standard input closes.
//
// Failures end with status 1 and a reason on standard error.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::uint32_t pattern(unsigned x, unsigned y) {
    const unsigned red = (x * 7 + y * 3) % 256;
    const unsigned green = (x ^ y) % 256;
    const unsigned blue = (x * y / 5) % 256;
    return red << 16 | green << 8 | blue;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: zanfer-test-pattern WIDTH HEIGHT X Y\n");
        return 1;
    }
    const auto width = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
    const auto height = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    const int x = static_cast<int>(std::strtol(argv[3], nullptr, 10));
    const int y = static_cast<int>(std::strtol(argv[4], nullptr, 10));
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || width == 0 || height == 0) {
        std::fprintf(stderr, "zanfer-test-pattern: no display, or an empty window\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    if (DefaultDepth(display, screen) != 24 || visual->red_mask != 0xFF0000 || visual->blue_mask != 0xFF) {
        std::fprintf(stderr, "zanfer-test-pattern: the display is not 24-bit TrueColor\n");
        return 1;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (unsigned row = 0; row < height; ++row) {
        for (unsigned column = 0; column < width; ++column) {
            pixels[static_cast<std::size_t>(row) * width + column] = pattern(column, row);
        }
    }
    XImage* image =
        XCreateImage(display, visual, 24, ZPixmap, 0, reinterpret_cast<char*>(pixels.data()), width, height, 32, 0);
    image->byte_order = LSBFirst;

    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, width, height, 0, 0, 0);
    // The position is the user's: the window manager keeps it.
    XSizeHints hints{};
    hints.flags = USPosition | USSize | PMinSize | PMaxSize;
    hints.x = x;
    hints.y = y;
    hints.width = hints.min_width = hints.max_width = static_cast<int>(width);
    hints.height = hints.min_height = hints.max_height = static_cast<int>(height);
    XSetWMNormalHints(display, window, &hints);
    XStoreName(display, window, "zanfer-test-pattern");
    XSelectInput(display, window, ExposureMask | StructureNotifyMask);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XMapWindow(display, window);

    bool announced = false;
    pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == Expose && event.xexpose.count == 0) {
                XPutImage(display, window, gc, image, 0, 0, 0, 0, width, height);
                XSync(display, False);
                if (!announced) {
                    std::printf("ready %lu\n", window);
                    std::fflush(stdout);
                    announced = true;
                }
            }
        }
        if (poll(waits, 2, -1) < 0) {
            return 1;
        }
        if ((waits[1].revents & (POLLIN | POLLHUP)) != 0) {
            char byte = 0;
            if (read(STDIN_FILENO, &byte, 1) <= 0) {
                break;
            }
        }
    }
    image->data = nullptr;
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
