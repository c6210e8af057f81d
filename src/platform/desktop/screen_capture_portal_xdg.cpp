// A screenshot from the desktop's own portal (org.freedesktop.portal.Screenshot), as a Wayland session offers it:
// only the compositor sees the screen there. The request is interactive for a region or a window (the desktop's
// own dialog chooses), not for the monitors. The answer comes as a signal on a request object whose path the call
// names in advance (its handle_token), so the match is in place before the call is made. sd-bus talks to the
// session bus: a small, synchronous library on every system with systemd, whose waits take a time limit.
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "platform/clipboard/contents.h"
#include "platform/clipboard/formats.h"
#include "platform/desktop/capture_sources.h"
#include "platform/desktop/screen_image.h"
#include "platform/files/file_reader.h"

#include <systemd/sd-bus.h>

namespace zanfer::platform {
namespace {

constexpr const char* PORTAL_NAME = "org.freedesktop.portal.Desktop";
constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
// The desktop's dialog waits for the user; a picture taken without one comes in a moment.
constexpr auto INTERACTIVE_LIMIT = std::chrono::minutes(10);
constexpr auto PLAIN_LIMIT = std::chrono::seconds(30);
constexpr std::string_view PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";

// The portal's answers: 0 done, 1 cancelled by the user, 2 ended otherwise (refused).
struct Response {
    bool arrived = false;
    std::uint32_t code = 2;
    std::string uri;
};

struct BusHolder {
    sd_bus* bus = nullptr;
    sd_bus_slot* slot = nullptr;
    BusHolder() = default;
    BusHolder(const BusHolder&) = delete;
    BusHolder& operator=(const BusHolder&) = delete;
    BusHolder(BusHolder&&) = delete;
    BusHolder& operator=(BusHolder&&) = delete;
    ~BusHolder() {
        sd_bus_slot_unref(slot);
        sd_bus_flush_close_unref(bus);
    }
};

struct MessageHolder {
    sd_bus_message* message = nullptr;
    MessageHolder() = default;
    MessageHolder(const MessageHolder&) = delete;
    MessageHolder& operator=(const MessageHolder&) = delete;
    MessageHolder(MessageHolder&&) = delete;
    MessageHolder& operator=(MessageHolder&&) = delete;
    ~MessageHolder() { sd_bus_message_unref(message); }
};

struct ErrorHolder {
    // As SD_BUS_ERROR_NULL has it (every field empty): the macro is a C compound literal, which C++ does not have.
    sd_bus_error error{};
    ErrorHolder() = default;
    ErrorHolder(const ErrorHolder&) = delete;
    ErrorHolder& operator=(const ErrorHolder&) = delete;
    ErrorHolder(ErrorHolder&&) = delete;
    ErrorHolder& operator=(ErrorHolder&&) = delete;
    ~ErrorHolder() { sd_bus_error_free(&error); }
};

// Response(u response, a{sv} results): the code and the results' "uri".
int on_response(sd_bus_message* message, void* data, sd_bus_error* /*error*/) {
    auto* response = static_cast<Response*>(data);
    response->arrived = true;
    if (sd_bus_message_read(message, "u", &response->code) < 0 ||
        sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "{sv}") < 0) {
        response->code = 2;
        return 0;
    }
    while (sd_bus_message_enter_container(message, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(message, "s", &key) < 0) {
            break;
        }
        const char* uri = nullptr;
        if (std::string_view(key) == "uri" && sd_bus_message_enter_container(message, SD_BUS_TYPE_VARIANT, "s") > 0) {
            if (sd_bus_message_read(message, "s", &uri) >= 0 && uri != nullptr) {
                response->uri = uri;
            }
            sd_bus_message_exit_container(message);
        } else {
            sd_bus_message_skip(message, "v");
        }
        sd_bus_message_exit_container(message);
    }
    return 0;
}

bool names_absent_portal(const sd_bus_error& error) {
    for (const char* name : {SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_UNKNOWN_METHOD, SD_BUS_ERROR_UNKNOWN_INTERFACE,
                             SD_BUS_ERROR_UNKNOWN_OBJECT, SD_BUS_ERROR_NAME_HAS_NO_OWNER}) {
        if (sd_bus_error_has_name(&error, name) != 0) {
            return true;
        }
    }
    return false;
}

// The picture the portal saved, held to `max_bytes`; it must be a PNG, as the portal's pictures are.
Capture take_portal_file(const std::string& uri, std::uint64_t max_bytes) {
    const auto path = local_file_of_uri(uri);
    if (!path) {
        return capture_failure(CaptureFailure::failed, "the desktop's screenshot is not a local file: " + uri);
    }
    // The reader refuses a named pipe or a device, which could keep the read waiting or going for ever.
    auto opened = FileReader::open(*path);
    const auto unreadable = [&] {
        return capture_failure(CaptureFailure::failed, "the desktop's screenshot could not be read: " + path->string());
    };
    if (!std::holds_alternative<FileReader>(opened)) {
        return unreadable();
    }
    auto& reader = std::get<FileReader>(opened);
    std::string bytes;
    std::array<char, std::size_t{64} * 1024> buffer{};
    for (;;) {
        const auto got = reader.read(buffer);
        if (!std::holds_alternative<std::size_t>(got)) {
            return unreadable();
        }
        const std::size_t count = std::get<std::size_t>(got);
        if (count == 0) {
            break;
        }
        bytes.append(buffer.data(), count);
        if (bytes.size() > max_bytes) {
            Capture refused = capture_failure(CaptureFailure::too_large);
            refused.name = screenshot_name(local_time_now());
            return refused;
        }
    }
    if (!std::string_view(bytes).starts_with(PNG_SIGNATURE)) {
        return capture_failure(CaptureFailure::failed, "the desktop's screenshot is not a PNG file");
    }
    return save_screenshot_png(bytes, local_time_now());
}

}  // namespace

Capture capture_from_portal(CaptureMode mode, const CaptureOptions& options) {
    BusHolder holder;
    if (sd_bus_open_user(&holder.bus) < 0) {
        return capture_failure(CaptureFailure::no_portal);
    }
    if (options.settle.count() > 0) {
        std::this_thread::sleep_for(options.settle);
    }
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(holder.bus, &unique) < 0 || unique == nullptr || *unique != ':') {
        return capture_failure(CaptureFailure::no_portal);
    }
    // The request's path: the sender's name without its colon, dots made underscores, then the token.
    std::string sender(unique + 1);
    for (char& c : sender) {
        c = c == '.' ? '_' : c;
    }
    static std::atomic<unsigned> requests{0};
    const std::string token = "zanfer" + std::to_string(getpid()) + "_" + std::to_string(requests++);
    const std::string handle = std::string(PORTAL_PATH) + "/request/" + sender + "/" + token;
    Response response;
    if (sd_bus_match_signal(holder.bus, &holder.slot, PORTAL_NAME, handle.c_str(), "org.freedesktop.portal.Request",
                            "Response", on_response, &response) < 0) {
        return capture_failure(CaptureFailure::no_portal);
    }
    const int interactive = mode == CaptureMode::region || mode == CaptureMode::window ? 1 : 0;
    ErrorHolder error;
    MessageHolder reply;
    if (sd_bus_call_method(holder.bus, PORTAL_NAME, PORTAL_PATH, "org.freedesktop.portal.Screenshot", "Screenshot",
                           &error.error, &reply.message, "sa{sv}", "", 3, "handle_token", "s", token.c_str(),
                           "interactive", "b", interactive, "modal", "b", 1) < 0) {
        if (names_absent_portal(error.error)) {
            return capture_failure(CaptureFailure::no_portal);
        }
        return capture_failure(CaptureFailure::failed,
                               error.error.message != nullptr ? error.error.message : "the portal's call failed");
    }
    const char* path = nullptr;
    if (sd_bus_message_read(reply.message, "o", &path) >= 0 && path != nullptr && handle != path) {
        // A portal older than handle_token names a path of its own: the answer comes there.
        sd_bus_slot_unref(holder.slot);
        holder.slot = nullptr;
        if (sd_bus_match_signal(holder.bus, &holder.slot, PORTAL_NAME, path, "org.freedesktop.portal.Request",
                                "Response", on_response, &response) < 0) {
            return capture_failure(CaptureFailure::failed, "the portal's answer could not be waited for");
        }
    }
    const auto limit = interactive != 0 ? std::chrono::steady_clock::duration(INTERACTIVE_LIMIT)
                                        : std::chrono::steady_clock::duration(PLAIN_LIMIT);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!response.arrived) {
        const int processed = sd_bus_process(holder.bus, nullptr);
        if (processed < 0) {
            return capture_failure(CaptureFailure::failed, "the session bus closed");
        }
        if (processed > 0) {
            continue;
        }
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            return capture_failure(CaptureFailure::failed, "the desktop's portal did not answer");
        }
        const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
        if (sd_bus_wait(holder.bus, static_cast<std::uint64_t>(wait)) < 0) {
            return capture_failure(CaptureFailure::failed, "the session bus closed");
        }
    }
    switch (response.code) {
        case 0:
            return take_portal_file(response.uri, options.max_bytes);
        case 1:
            return capture_failure(CaptureFailure::cancelled);
        default:
            return capture_failure(CaptureFailure::refused);
    }
}

}  // namespace zanfer::platform
