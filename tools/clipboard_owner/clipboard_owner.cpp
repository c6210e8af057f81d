// zanfer-clipboard-owner: owns the X11 CLIPBOARD selection and serves it as a file manager or a screenshot tool
// does, so the paste tests and bench/paste can offer files and images of any size, and owners that misbehave.
//
//   zanfer-clipboard-owner [--chunk BYTES] [--announce BYTES] [--silent] [--stall-after PIECES]
//                          [--piece-every MILLISECONDS] [--endless] TARGET=FILE | TARGET:=TEXT ...
//
// Each TARGET (an atom name such as text/uri-list or image/png) is offered with the bytes of FILE, or with TEXT
// itself (the plain-text form of copied files, say: UTF8_STRING:=x-special/nautilus-clipboard, copy, file:///…, a
// line each). TARGETS lists them all. Data larger than --chunk (default 262144) goes through INCR, in pieces of that
// size; --announce gives INCR's size, a lower bound by the protocol, as that instead of the true one. --silent owns the
// selection and never answers; --stall-after N stops an INCR transfer after N pieces and never sends the rest;
// --piece-every puts each piece only that long after the requestor took the one before (a slow owner that still
// answers every wait in time); --endless starts an INCR transfer's data again from its start whenever it has sent it
// all, and so never ends. Prints
// "ready" once it owns the selection, "served TARGET BYTES" after each answer (for INCR, once its last piece was
// taken). Runs until another program takes the selection, or its standard input closes; exits 0 then. Failures end with
// status 1 and a reason on standard error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& reason) {
    std::cerr << "zanfer-clipboard-owner: " << reason << "\n";
    std::exit(1);
}

// A requestor that went away mid-transfer leaves errors about its window behind: they end only that transfer.
int ignore_errors(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

struct Offer {
    Atom target = None;
    std::string name;
    std::string bytes;
};

using Clock = std::chrono::steady_clock;

struct Transfer {
    const Offer* offer = nullptr;
    std::size_t sent = 0;
    std::size_t pieces = 0;
    bool finished = false;  // the closing empty piece was put
    bool asked = false;     // the requestor took the last piece; the next one is due at `due`
    Clock::time_point due{};
};

struct Options {
    std::size_t chunk = 262144;
    bool silent = false;
    std::size_t stall_after = 0;  // 0: never
    long announce = -1;           // -1: the true size
    long piece_every = 0;         // milliseconds
    bool endless = false;
    std::vector<std::pair<std::string, std::string>> offers;
};

std::string read_file(const std::string& path) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) fail("cannot read " + path);
    std::string bytes;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
    std::fclose(in);
    return bytes;
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--chunk" && i + 1 < argc) {
            options.chunk = std::strtoul(argv[++i], nullptr, 10);
        } else if (arg == "--announce" && i + 1 < argc) {
            options.announce = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--silent") {
            options.silent = true;
        } else if (arg == "--stall-after" && i + 1 < argc) {
            options.stall_after = std::strtoul(argv[++i], nullptr, 10);
        } else if (arg == "--piece-every" && i + 1 < argc) {
            options.piece_every = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--endless") {
            options.endless = true;
        } else if (const auto text = arg.find(":="); text != std::string::npos) {
            options.offers.emplace_back(arg.substr(0, text), arg.substr(text + 2));
        } else if (const auto file = arg.find('='); file != std::string::npos) {
            options.offers.emplace_back(arg.substr(0, file), read_file(arg.substr(file + 1)));
        } else {
            fail(
                "usage: zanfer-clipboard-owner [--chunk BYTES] [--announce BYTES] [--silent] [--stall-after PIECES] "
                "[--piece-every MILLISECONDS] [--endless] TARGET=FILE|TARGET:=TEXT...");
        }
    }
    if (options.chunk == 0) fail("--chunk must be at least 1");
    return options;
}

class Owner {
  public:
    Owner(Display* display, Options options) : display_(display), options_(std::move(options)) {
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        targets_ = XInternAtom(display_, "TARGETS", False);
        incr_ = XInternAtom(display_, "INCR", False);
        for (auto& [name, bytes] : options_.offers) {
            offers_.push_back(Offer{XInternAtom(display_, name.c_str(), False), name, std::move(bytes)});
        }
    }

    void own() {
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        if (XGetSelectionOwner(display_, clipboard_) != window_) fail("could not own the clipboard");
        std::cout << "ready" << std::endl;
    }

    // Until the selection is taken over or standard input closes.
    void serve() {
        bool input_open = true;
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == SelectionClear && event.xselectionclear.selection == clipboard_) return;
                if (event.type == SelectionRequest && !options_.silent) answer(event.xselectionrequest);
                if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete)
                    piece_taken(event.xproperty);
            }
            put_due_pieces();
            // Putting a large piece can make Xlib read the requestor's events into its queue while it waits to
            // write; poll would then sleep on a connection with nothing more to read.
            if (XEventsQueued(display_, QueuedAlready) > 0) continue;
            pollfd watched[2] = {{ConnectionNumber(display_), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            poll(watched, input_open ? 2 : 1, next_due());
            if (input_open && (watched[1].revents & (POLLIN | POLLHUP)) != 0) {
                char buffer[256];
                if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return;
            }
        }
    }

  private:
    void answer(const XSelectionRequestEvent& request) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = display_;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        const Atom property = request.property != None ? request.property : request.target;
        if (request.target == targets_) {
            std::vector<Atom> atoms{targets_};
            for (const auto& offer : offers_) atoms.push_back(offer.target);
            XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
            reply.xselection.property = property;
        } else if (const Offer* offer = find(request.target)) {
            if (offer->bytes.size() > options_.chunk) {
                // The requestor deletes the INCR marker to ask for the first piece.
                XSelectInput(display_, request.requestor, PropertyChangeMask);
                const long size = options_.announce >= 0 ? options_.announce : static_cast<long>(offer->bytes.size());
                XChangeProperty(display_, request.requestor, property, incr_, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&size), 1);
                transfers_[{request.requestor, property}] = Transfer{offer};
            } else {
                put(request.requestor, property, *offer, 0, offer->bytes.size());
                std::cout << "served " << offer->name << " " << offer->bytes.size() << std::endl;
            }
            reply.xselection.property = property;
        }
        XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
        XFlush(display_);
    }

    // The requestor deleted the property: the transfer's next piece is due, at once or after --piece-every.
    void piece_taken(const XPropertyEvent& deleted) {
        const auto found = transfers_.find({deleted.window, deleted.atom});
        if (found == transfers_.end()) return;
        Transfer& transfer = found->second;
        if (transfer.finished) {
            std::cout << "served " << transfer.offer->name << " " << transfer.sent << std::endl;
            XSelectInput(display_, deleted.window, NoEventMask);
            transfers_.erase(found);
            return;
        }
        transfer.asked = true;
        transfer.due = Clock::now() + std::chrono::milliseconds(options_.piece_every);
    }

    void put_due_pieces() {
        const auto now = Clock::now();
        for (auto& [where, transfer] : transfers_) {
            if (transfer.asked && transfer.due <= now) {
                transfer.asked = false;
                next_piece(where.first, where.second, transfer);
            }
        }
    }

    // Milliseconds until the next piece is due, as poll takes them: -1 when none is.
    int next_due() const {
        int wait = -1;
        const auto now = Clock::now();
        for (const auto& [where, transfer] : transfers_) {
            if (!transfer.asked) continue;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(transfer.due - now).count();
            const int due = static_cast<int>(std::max<long long>(0, left));
            wait = wait < 0 ? due : std::min(wait, due);
        }
        return wait;
    }

    void next_piece(Window window, Atom property, Transfer& transfer) {
        if (options_.stall_after != 0 && transfer.pieces == options_.stall_after) return;
        if (options_.endless && transfer.sent == transfer.offer->bytes.size()) transfer.sent = 0;
        const std::size_t size = std::min(options_.chunk, transfer.offer->bytes.size() - transfer.sent);
        put(window, property, *transfer.offer, transfer.sent, size);
        transfer.sent += size;
        ++transfer.pieces;
        transfer.finished = size == 0;
        XFlush(display_);
    }

    void put(Window window, Atom property, const Offer& offer, std::size_t from, std::size_t size) {
        XChangeProperty(display_, window, property, offer.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offer.bytes.data() + from), static_cast<int>(size));
    }

    const Offer* find(Atom target) const {
        for (const auto& offer : offers_) {
            if (offer.target == target) return &offer;
        }
        return nullptr;
    }

    Display* display_;
    Options options_;
    Window window_ = None;
    Atom clipboard_ = None;
    Atom targets_ = None;
    Atom incr_ = None;
    std::vector<Offer> offers_;
    std::map<std::pair<Window, Atom>, Transfer> transfers_;
};

}  // namespace

int main(int argc, char** argv) {
    Options options = parse(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) fail("cannot open the display");
    XSetErrorHandler(ignore_errors);
    Owner owner(display, std::move(options));
    owner.own();
    owner.serve();
    XCloseDisplay(display);
    return 0;
}
