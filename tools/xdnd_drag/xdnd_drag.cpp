// zanfer-xdnd-drag: plays the source side of an X11 drag and drop (XDND), so the window tests can drag files over
// the program's window without a file manager or a pointer. It can also close a window the way a window manager's
// close button does.
//
//   zanfer-xdnd-drag drag WINDOW FILE...
//       Enters WINDOW, offering the files as text/uri-list, and reports "hovering accepted=0|1" once the window
//       answered. Then reads commands from standard input: "drop" (the window takes the files; reports
//       "finished accepted=0|1") or "leave" (the drag is cancelled; reports "left"). Exits 0 after either.
//   zanfer-xdnd-drag close WINDOW
//       Sends WM_DELETE_WINDOW, as a window manager does when its close button is clicked.
//   zanfer-xdnd-drag clipboard
//       Prints the text on the clipboard (the CLIPBOARD selection as UTF-8), as a paste would get it.
//
// WINDOW is a window id in any base strtoul reads (xdotool prints decimal). Failures end with status 1 and a
// reason on standard error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Speaks to another program's window through X client messages and selections, over one display
// connection per run. A drag announces itself, waits for the window's verdict, then drops or
// leaves as standard input says; while it waits, it also hands out the file list when asked. Both
// the drag and the clipboard read wait in the same way: drain Xlib's queue, then poll the socket
// until a fixed deadline. Failures exit on the spot.
constexpr long XDND_VERSION = 5;
constexpr auto ANSWER_TIMEOUT = std::chrono::seconds(5);

[[noreturn]] void fail(const std::string& reason) {
    std::cerr << "zanfer-xdnd-drag: " << reason << "\n";
    std::exit(1);
}

struct Atoms {
    explicit Atoms(Display* display)
        : aware(XInternAtom(display, "XdndAware", False)),
          enter(XInternAtom(display, "XdndEnter", False)),
          position(XInternAtom(display, "XdndPosition", False)),
          status(XInternAtom(display, "XdndStatus", False)),
          leave(XInternAtom(display, "XdndLeave", False)),
          drop(XInternAtom(display, "XdndDrop", False)),
          finished(XInternAtom(display, "XdndFinished", False)),
          selection(XInternAtom(display, "XdndSelection", False)),
          action_copy(XInternAtom(display, "XdndActionCopy", False)),
          uri_list(XInternAtom(display, "text/uri-list", False)),
          protocols(XInternAtom(display, "WM_PROTOCOLS", False)),
          delete_window(XInternAtom(display, "WM_DELETE_WINDOW", False)) {}

    // Interned atoms are numbers that hold for the whole X server, so the target window's program
    // sees the same values for these names.
    Atom aware, enter, position, status, leave, drop, finished, selection, action_copy, uri_list;
    Atom protocols, delete_window;
};

// "file://" URIs, one per line, each line ended by CR LF as RFC 2483 asks.
std::string uri_list(const std::vector<std::filesystem::path>& files) {
    static const char* const HEX = "0123456789ABCDEF";
    std::string out;
    for (const auto& file : files) {
        out += "file://";
        for (const char c : std::filesystem::absolute(file).string()) {
            const auto byte = static_cast<unsigned char>(c);
            if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
                out += c;
            } else {
                out += '%';
                out += HEX[byte >> 4];
                out += HEX[byte & 0x0F];
            }
        }
        out += "\r\n";
    }
    return out;
}

// One drag from start to end: enter() comes first, then either drop() or leave(). The display is
// borrowed and must stay open for as long as this object is used.
class DragSource {
  public:
    DragSource(Display* display, Window target, std::vector<std::filesystem::path> files)
        : display_(display), atoms_(display), target_(target), files_(std::move(files)) {
        // This window is never mapped. It exists to name the source in the messages and to own the
        // selection that carries the data.
        source_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    }

    // Settles the version, offers the data, then reports the pointer at the window's centre and
    // waits for its verdict. The pointer itself does not move.
    void enter() {
        version_ = std::min(XDND_VERSION, aware_version());
        // Ownership is taken before the window hears of the drag, because it may ask for the data
        // while the drag is still hovering.
        XSetSelectionOwner(display_, atoms_.selection, source_, CurrentTime);
        // The version sits in the top byte: 5 << 24 is 0x05000000. Bit 0 stays clear, which says
        // that the offered types fit in the three slots that follow; here one is used and the
        // others are 0.
        send(atoms_.enter, {static_cast<long>(source_), version_ << 24, static_cast<long>(atoms_.uri_list), 0, 0});
        int x = 0;
        int y = 0;
        window_centre(x, y);
        // The position packs root coordinates into one value, x in the high 16 bits and y in the
        // low 16: x 640 and y 400 give 0x02800190.
        send(atoms_.position, {static_cast<long>(source_), 0, (static_cast<long>(x) << 16) | y, CurrentTime,
                               static_cast<long>(atoms_.action_copy)});
        const XClientMessageEvent answer = wait_for_message(atoms_.status);
        // Bit 0 of the second value is the window's yes or no. std::endl flushes, so a test
        // reading through a pipe sees the line before it has to send its command.
        std::cout << "hovering accepted=" << (answer.data.l[1] & 1) << std::endl;
    }

    void leave() {
        send(atoms_.leave, {static_cast<long>(source_), 0, 0, 0, 0});
        // No answer follows a leave, so the sync makes sure the server has processed the message
        // before the program reports it and closes the display.
        XSync(display_, False);
        std::cout << "left" << std::endl;
    }

    void drop() {
        send(atoms_.drop, {static_cast<long>(source_), 0, CurrentTime, 0, 0});
        // The window asks for the data through the selection, then says it has finished.
        const XClientMessageEvent answer = wait_for_message(atoms_.finished);
        std::cout << "finished accepted=" << (answer.data.l[1] & 1) << std::endl;
    }

  private:
    // Reads the protocol version the window advertises; enter() then uses the lower of that and
    // our own. A window without the property ends the program here, before any message is sent.
    long aware_version() const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, target_, atoms_.aware, 0, 1, False, XA_ATOM, &type, &format, &count,
                               &remaining, &data) != Success ||
            data == nullptr || count == 0) {
            if (data != nullptr) XFree(data);
            fail("the window does not accept drops (no XdndAware)");
        }
        // Xlib hands back 32-bit property items as an array of C longs, even where a long has 64
        // bits, so the value is read through Atom, which has that width, and not through a 32-bit
        // type.
        const long version = static_cast<long>(*reinterpret_cast<Atom*>(data));
        XFree(data);
        return version;
    }

    // The drag position is given in root window coordinates, so the middle of the target is
    // translated from its own coordinates.
    void window_centre(int& x, int& y) const {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, target_, &attributes);
        Window child = None;
        XTranslateCoordinates(display_, target_, DefaultRootWindow(display_), attributes.width / 2,
                              attributes.height / 2, &x, &y, &child);
    }

    // Sends one client message to the target. The event has room for five longs, so `data` must
    // not hold more; slots not given stay 0.
    void send(Atom type, std::initializer_list<long> data) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display_;
        event.xclient.window = target_;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        int i = 0;
        for (const long value : data) event.xclient.data.l[i++] = value;
        // With an empty event mask the server delivers the event to the client that created the
        // window, whatever events that client has selected.
        XSendEvent(display_, target_, False, NoEventMask, &event);
        XFlush(display_);
    }

    // Serves selection requests while waiting for the window's message of `type`.
    XClientMessageEvent wait_for_message(Atom type) {
        const auto deadline = std::chrono::steady_clock::now() + ANSWER_TIMEOUT;
        for (;;) {
            // Xlib may already have read events off the socket into its queue, where poll cannot
            // see them. The queue is therefore emptied before each poll; otherwise an answer
            // already received could wait there until the deadline.
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == ClientMessage && event.xclient.message_type == type) {
                    return event.xclient;
                }
                if (event.type == SelectionRequest) {
                    answer_selection_request(event.xselectionrequest);
                }
            }
            // The time left is worked out anew on each round, so unrelated events or an
            // interrupted poll do not extend the total wait of five seconds.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                fail("no answer from the window");
            }
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left.count()));
        }
    }

    // Stores the file list in a property on the requestor's window, then notifies it. The property
    // is written first, because the requestor reads it as soon as the notice arrives. Requests for
    // another selection or type are still answered, as a refusal, so the requestor is not left
    // waiting.
    void answer_selection_request(const XSelectionRequestEvent& request) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = display_;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;  // refused unless it is the one type offered
        if (request.selection == atoms_.selection && request.target == atoms_.uri_list) {
            const std::string data = uri_list(files_);
            // Old clients may leave the property empty; the convention then is to use the target
            // atom as the property's name.
            const Atom property = request.property != None ? request.property : request.target;
            XChangeProperty(display_, request.requestor, property, atoms_.uri_list, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
            reply.xselection.property = property;
        }
        XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
        XFlush(display_);
    }

    Display* display_;
    Atoms atoms_;
    Window target_;
    Window source_ = None;
    long version_ = XDND_VERSION;
    std::vector<std::filesystem::path> files_;
};

// Asks the clipboard's owner for its text and prints it; fails when no one owns the clipboard.
void print_clipboard(Display* display) {
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "ZANFER_PASTE", False);
    if (XGetSelectionOwner(display, clipboard) == None) fail("nothing is on the clipboard");
    // The owner delivers the text as a property on a window of ours, so even a plain paste needs
    // one. It goes away when the display is closed.
    const Window requestor = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(display, clipboard, utf8, property, requestor, CurrentTime);
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + ANSWER_TIMEOUT;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            // Events other than the reply to this window's request are dropped.
            if (event.type != SelectionNotify || event.xselection.requestor != requestor) continue;
            if (event.xselection.property == None) fail("the clipboard's owner has no text");
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long remaining = 0;
            unsigned char* data = nullptr;
            // The length is counted in 32-bit units, so 1 << 20 asks for up to 4 MiB. True deletes
            // the property once it has been read to its end.
            if (XGetWindowProperty(display, requestor, property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                                   &count, &remaining, &data) != Success) {
                fail("the clipboard's text could not be read");
            }
            // The explicit count keeps any zero bytes inside the text; a newline is added after
            // it.
            std::cout << std::string(reinterpret_cast<const char*>(data), count) << std::endl;
            XFree(data);
            return;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) fail("no answer from the clipboard's owner");
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
}

void close_window(Display* display, Window window) {
    const Atoms atoms(display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.message_type = atoms.protocols;
    event.xclient.format = 32;
    // WM_PROTOCOLS is the message type and the first value names the protocol meant, so the window
    // is asked to close and its program decides what to do.
    event.xclient.data.l[0] = static_cast<long>(atoms.delete_window);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    // A round trip before the connection closes: the server has then handled the request. A request only flushed
    // when the client disconnects is now and then dropped, and a test would take that for a close the window lost.
    XSync(display, False);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string usage = "usage: zanfer-xdnd-drag drag WINDOW FILE... | close WINDOW | clipboard";
    if (argc == 2 && std::string(argv[1]) == "clipboard") {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) fail("cannot open the display");
        print_clipboard(display);
        XCloseDisplay(display);
        return 0;
    }
    if (argc < 3) fail(usage);
    const std::string command = argv[1];
    char* end = nullptr;
    // Base 0 takes the base from the prefix, so 31457287 and 0x1e00007 name the same window. The
    // check after it refuses text without digits and trailing characters, as in "12x".
    const Window window = std::strtoul(argv[2], &end, 0);
    if (end == argv[2] || *end != '\0') fail("bad window id: " + std::string(argv[2]));

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) fail("cannot open the display");

    if (command == "close" && argc == 3) {
        close_window(display, window);
    } else if (command == "drag" && argc > 3) {
        DragSource source(display, window, std::vector<std::filesystem::path>(argv + 3, argv + argc));
        source.enter();
        std::string line;
        // Other lines are skipped. If the input ends without a command, the drag is cancelled as
        // if "leave" had been read, so the window is not left with a drag hovering over it.
        while (std::getline(std::cin, line) && line != "drop" && line != "leave") {
        }
        if (line == "drop") {
            source.drop();
        } else {
            source.leave();
        }
    } else {
        fail(usage);
    }
    XCloseDisplay(display);
    return 0;
}
