// The screenshot tests' pattern window under Wine: a borderless window of WIDTH x HEIGHT at (X, Y) titled
// "zanfer-test-pattern", painted as tools/test_pattern paints it (red (x * 7 + y * 3) % 256, green (x ^ y) % 256,
// blue (x * y / 5) % 256). Prints "ready" once it has been painted and runs until its standard input closes.
//
//   capture_pattern WIDTH HEIGHT X Y
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// main fills these three before it creates the window, since procedure reads them as soon as a
// paint message arrives.
int width = 0;
int height = 0;
// Row by row from the top, one 0x00RRGGBB value per pixel.
std::vector<std::uint32_t> pixels;

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
        // BeginPaint also marks the window as painted; without it Windows would keep sending
        // WM_PAINT.
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height means the first row in memory is the top one; a positive one would
        // turn the picture upside down.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                          static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Runs on its own thread, because fread blocks and the window's thread has to go on handling
// messages.
DWORD WINAPI wait_for_input_end(void* window) {
    char buffer[64];
    while (std::fread(buffer, 1, sizeof(buffer), stdin) > 0) {
    }
    // Posted rather than destroying the window here, as only the thread that created a window may
    // destroy it.
    PostMessageW(static_cast<HWND>(window), WM_CLOSE, 0, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: capture_pattern WIDTH HEIGHT X Y\n");
        return 1;
    }
    width = std::atoi(argv[1]);
    height = std::atoi(argv[2]);
    const int x = std::atoi(argv[3]);
    const int y = std::atoi(argv[4]);
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const auto red = static_cast<std::uint32_t>((column * 7 + row * 3) % 256);
            const auto green = static_cast<std::uint32_t>((column ^ row) % 256);
            const auto blue = static_cast<std::uint32_t>((column * row / 5) % 256);
            // With a width of 10, column 3 of row 2 gives red 27, green 1 and blue 1, so element
            // 23 becomes 0x001B0101.
            pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column)] =
                red << 16 | green << 8 | blue;
        }
    }
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"ZanferTestPattern";
    RegisterClassW(&window_class);
    // A popup has no frame, so the client area is the full width by height; topmost keeps ordinary
    // windows from covering it.
    HWND window = CreateWindowExW(WS_EX_TOPMOST, L"ZanferTestPattern", L"zanfer-test-pattern", WS_POPUP | WS_VISIBLE, x,
                                  y, width, height, nullptr, nullptr, window_class.hInstance, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "capture_pattern: no window\n");
        return 1;
    }
    // Calls procedure directly for the pending paint instead of waiting for the loop below, and
    // GdiFlush then pushes out batched drawing, so "ready" follows the painting.
    UpdateWindow(window);
    GdiFlush();
    std::printf("ready\n");
    // Output to a pipe is buffered, and the reader would otherwise wait for the line.
    std::fflush(stdout);
    // Closing the handle does not stop the thread.
    CloseHandle(CreateThread(nullptr, 0, wait_for_input_end, window, 0, nullptr));
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Caught before dispatch: DefWindowProcW would destroy the window but post no WM_QUIT, and
        // the loop would go on waiting.
        if (message.message == WM_CLOSE) {
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
