/*
 * Turns a list of paths into one byte message and back, and keeps the running totals that a
 * gathering checks each offer against. Encoding and decoding apply the same bounds, so a message
 * that encodes also decodes. A received message goes through examine(), which decodes it and looks
 * for room but adds nothing; accept() then adds the paths without checking again. An offer
 * therefore has to be accepted or dropped before the next is examined, or two could claim the same
 * room.
 */
#include "platform/process/selection_message.h"

#include <algorithm>
#include <cstdint>

namespace zanfer::platform {
namespace {

constexpr std::string_view SELECTION_MAGIC = "ZUS1";

void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> static_cast<unsigned>(shift)) & 0xFFU));
    }
}

// Reads a little-endian number at the front of `in` and drops it; nothing when `in` is too short.
std::optional<std::uint32_t> take_u32(std::string_view& in) {
    if (in.size() < 4) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Through unsigned char first: where char is signed, a byte from 0x80 up would otherwise
        // spread ones over the higher bytes.
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    }
    in.remove_prefix(4);
    return value;
}

bool acceptable(const PathUnits& path) {
    return !path.empty() && path.size() <= MAX_PATH_UNITS && path.find(u'\0') == PathUnits::npos;
}

std::size_t units_of(const std::vector<PathUnits>& paths) {
    std::size_t units = 0;
    for (const auto& path : paths) {
        units += path.size();
    }
    return units;
}

}  // namespace

std::optional<std::string> encode_selection(const std::vector<PathUnits>& paths) {
    if (paths.empty() || paths.size() > MAX_GATHERED_FILES || !std::all_of(paths.begin(), paths.end(), acceptable)) {
        return std::nullopt;
    }
    // Magic, count, a length per path and two bytes per unit: one path of 3 units takes 4 + 4 + 4
    // + 6 = 18 bytes.
    if (SELECTION_MAGIC.size() + 4 + paths.size() * 4 + units_of(paths) * 2 > MAX_MESSAGE_BYTES) {
        return std::nullopt;
    }
    std::string message(SELECTION_MAGIC);
    put_u32(message, static_cast<std::uint32_t>(paths.size()));
    for (const auto& path : paths) {
        put_u32(message, static_cast<std::uint32_t>(path.size()));
        for (const char16_t unit : path) {
            message.push_back(static_cast<char>(unit & 0xFFU));
            message.push_back(static_cast<char>((unit >> 8U) & 0xFFU));
        }
    }
    return message;
}

std::optional<std::vector<PathUnits>> decode_selection(std::string_view message) {
    if (message.size() > MAX_MESSAGE_BYTES || !message.starts_with(SELECTION_MAGIC)) {
        return std::nullopt;
    }
    message.remove_prefix(SELECTION_MAGIC.size());
    const auto count = take_u32(message);
    // Every path takes at least its length and one unit: a count the bytes cannot hold is refused before anything
    // is reserved for it.
    if (!count || *count == 0 || *count > MAX_GATHERED_FILES || *count > message.size() / 6) {
        return std::nullopt;
    }
    std::vector<PathUnits> paths;
    paths.reserve(*count);
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto length = take_u32(message);
        // Checked before the path is allocated and its bytes are read: 7 bytes left hold 3 whole
        // units, so a length of 4 is refused.
        if (!length || *length == 0 || *length > MAX_PATH_UNITS || message.size() / 2 < *length) {
            return std::nullopt;
        }
        PathUnits path(*length, u'\0');
        for (std::size_t unit = 0; unit < *length; ++unit) {
            path[unit] =
                static_cast<char16_t>(static_cast<unsigned char>(message[2 * unit]) |
                                      (static_cast<unsigned>(static_cast<unsigned char>(message[2 * unit + 1])) << 8U));
        }
        message.remove_prefix(std::size_t{*length} * 2);
        // The length has passed already; what can still fail here is a NUL among the units.
        if (!acceptable(path)) {
            return std::nullopt;
        }
        paths.push_back(std::move(path));
    }
    if (!message.empty()) {
        return std::nullopt;
    }
    return paths;
}

// units_ counts paths_, since own is moved from by then; this needs paths_ declared before units_.
SelectionGathering::SelectionGathering(std::vector<PathUnits> own, Clock::time_point started)
    : paths_(std::move(own)), units_(units_of(paths_)), started_(started), last_arrival_(started) {}

SelectionGathering::Offer SelectionGathering::examine(std::string_view message) {
    auto paths = decode_selection(message);
    if (!paths) {
        // A default Offer says refused, and full_ stays as it was: a malformed message does not
        // end the gathering.
        return {};
    }
    // Once set, full_ turns away even an offer that would fit. With 9999 paths held, an offer of 2
    // makes 10001 and sets it.
    if (full_ || paths_.size() + paths->size() > MAX_GATHERED_FILES || units_ + units_of(*paths) > MAX_GATHERED_UNITS) {
        full_ = true;
        return {HandOffReply::full, {}};
    }
    return {HandOffReply::taken, std::move(*paths)};
}

void SelectionGathering::accept(std::vector<PathUnits> paths, Clock::time_point arrived) {
    units_ += units_of(paths);
    paths_.insert(paths_.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
    last_arrival_ = std::max(last_arrival_, arrived);
}

SelectionGathering::Clock::time_point SelectionGathering::deadline() const {
    // The start is no later than now, so a loop that runs while now is before the deadline ends at
    // its next check.
    if (full_) {
        return started_;
    }
    // A last arrival 10 s after the start gives 12.5 s; one at 59 s would give 61.5 s and is cut
    // to 60 s.
    return std::min(last_arrival_ + SELECTION_SETTLE, started_ + SELECTION_LONGEST_GATHERING);
}

}  // namespace zanfer::platform
