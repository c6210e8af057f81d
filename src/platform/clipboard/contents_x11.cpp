// The X11 clipboard (the CLIPBOARD selection), read as a requestor on a connection of its own: TARGETS first, then
// the best target on offer, with the INCR protocol for data too large for one property. Every wait is bounded,
// so an owner that stops answering costs at most a few seconds of this thread and nothing of the window's, and so
// is the whole read: an owner that answers every wait in time but sends slowly, or without end, is given up too.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clipboard/contents.h"
#include "platform/clipboard/formats.h"
#include "platform/clipboard/selection_requestor_x11.h"

// After the program's own headers: Xlib's macros (None, Status, Bool...) must not reach them.
#include <X11/Xlib.h>

namespace zanfer::platform {
namespace {

using selection::ImageFile;
using selection::Outcome;
using selection::Reply;
using selection::Requestor;

// The most a list of targets or of copied files may take: far beyond any real one.
constexpr std::uint64_t LIST_CAP = 64ULL * 1024ULL * 1024ULL;

std::vector<Atom> atoms_of(const Reply& reply) {
    std::vector<Atom> atoms;
    if (reply.format != 32) {
        return atoms;
    }
    for (std::size_t at = 0; at + 4 <= reply.bytes.size(); at += 4) {
        std::uint32_t value = 0;
        std::memcpy(&value, reply.bytes.data() + at, sizeof value);
        atoms.push_back(value);
    }
    return atoms;
}

struct FileTarget {
    const char* name;
    std::vector<std::filesystem::path> (*files_of)(std::string_view);
};

struct ImageTarget {
    const char* name;
    ImageType type;
    bool bitmap;  // made into PNG
};

bool is_offered(const std::vector<Atom>& offered, Atom target) {
    return std::find(offered.begin(), offered.end(), target) != offered.end();
}

// Each kind of content is looked for in turn: the read's answer once one is found, or nothing to go on to the next.
using OfferedContents = std::optional<ClipboardContents>;

OfferedContents offered_files(Requestor& requestor, Atom clipboard, const std::vector<Atom>& offered) {
    const auto file_targets = std::to_array<FileTarget>(
        {{"text/uri-list", &files_of_uri_list}, {"x-special/gnome-copied-files", &files_of_gnome_copied_files}});
    for (const auto& [name, files_of] : file_targets) {
        const Atom target = requestor.atom(name);
        if (!is_offered(offered, target)) {
            continue;
        }
        const Reply reply = requestor.convert(clipboard, target, LIST_CAP);
        if (reply.outcome == Outcome::too_slow) {
            return found_too_slow();
        }
        if (reply.outcome == Outcome::timed_out) {
            return ClipboardContents{};
        }
        if (reply.outcome == Outcome::data) {
            if (auto files = files_of(reply.bytes); !files.empty()) {
                return found_files(std::move(files));
            }
        }
    }
    return std::nullopt;
}

OfferedContents offered_image(Requestor& requestor, Atom clipboard, const std::vector<Atom>& offered,
                              std::uint64_t max_image_bytes, const std::tm& now) {
    const auto image_targets = std::to_array<ImageTarget>({{"image/png", ImageType::png, false},
                                                           {"image/jpeg", ImageType::jpeg, false},
                                                           {"image/bmp", ImageType::png, true},
                                                           {"image/x-bmp", ImageType::png, true},
                                                           {"image/x-MS-bmp", ImageType::png, true}});
    for (const auto& [name, type, bitmap] : image_targets) {
        const Atom target = requestor.atom(name);
        if (!is_offered(offered, target)) {
            continue;
        }
        // A bitmap is made into PNG whole; the others go to their file as they come.
        ImageFile file(clipboard_image_name(now, type));
        Reply reply = requestor.convert(clipboard, target, max_image_bytes, bitmap ? nullptr : &file);
        // What was written of it goes with `file`.
        if (reply.outcome == Outcome::too_slow) {
            return found_too_slow();
        }
        if (reply.outcome == Outcome::timed_out) {
            return ClipboardContents{};
        }
        if (reply.outcome == Outcome::too_large) {
            return found_too_large_image(type);
        }
        if (reply.outcome == Outcome::unwritten) {
            return found_unwritten_image(type, file.error());
        }
        if (reply.outcome != Outcome::data || reply.size == 0) {
            continue;
        }
        if (!bitmap) {
            if (auto written = file.finish()) {
                return found_image_file(type, std::move(written));
            }
            return found_unwritten_image(type, file.error());
        }
        std::string refusal;
        if (auto png = bmp_to_png(reply.bytes, &refusal)) {
            if (png->size() > max_image_bytes) {
                return found_too_large_image(ImageType::png);
            }
            return found_image(ImageType::png, std::move(*png));
        }
        if (!refusal.empty()) {
            return found_unwritten_image(ImageType::png, std::move(refusal));
        }
    }
    return std::nullopt;
}

// Last, the plain-text form of copied files, which any program can write: the files it names are only offered to
// the user (FileSource::text). Any other text is not for uploading.
ClipboardContents offered_text_files(Requestor& requestor, Atom clipboard, const std::vector<Atom>& offered) {
    for (const char* name : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"}) {
        const Atom target = requestor.atom(name);
        if (!is_offered(offered, target)) {
            continue;
        }
        const Reply reply = requestor.convert(clipboard, target, LIST_CAP);
        if (reply.outcome == Outcome::data) {
            auto files = files_of_nautilus_text(reply.bytes);
            return files.empty() ? ClipboardContents{} : found_text_files(std::move(files));
        }
        if (reply.outcome == Outcome::too_slow) {
            return found_too_slow();
        }
        if (reply.outcome == Outcome::timed_out) {
            return {};
        }
    }
    return {};
}

}  // namespace

ClipboardContents read_clipboard_contents(std::uint64_t max_image_bytes, const std::tm& now, const ReadBounds& bounds) {
    const auto requestor = Requestor::open(bounds);
    if (!requestor) {
        return {};
    }
    const Atom clipboard = requestor->atom("CLIPBOARD");
    if (!requestor->owned(clipboard)) {
        return {};
    }
    const Reply targets = requestor->convert(clipboard, requestor->atom("TARGETS"), LIST_CAP);
    if (targets.outcome == Outcome::too_slow) {
        return found_too_slow();
    }
    if (targets.outcome != Outcome::data) {
        return {};
    }
    const std::vector<Atom> offered = atoms_of(targets);
    // Files before an image: a file manager that also offers a copied picture's pixels has the file itself, with its
    // name, to give.
    if (auto files = offered_files(*requestor, clipboard, offered)) {
        return std::move(*files);
    }
    if (auto image = offered_image(*requestor, clipboard, offered, max_image_bytes, now)) {
        return std::move(*image);
    }
    return offered_text_files(*requestor, clipboard, offered);
}

std::tm local_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace zanfer::platform
