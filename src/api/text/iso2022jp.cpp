/*
 * Decodes ISO-2022-JP to UTF-8 with a state machine fed one byte at a time. Escape sequences
 * switch the mode that gives later bytes their meaning; single characters go straight to the
 * output, while two-byte characters wait in a buffer and are converted in runs. A failed escape
 * puts its bytes back to be read again as text, and the main loop takes those before fresh input.
 * Malformed input gives U+FFFD and decoding goes on.
 */
#include "api/text/iso2022jp.h"

#include "platform/text/charset.h"
#include "platform/text/utf.h"

#include <optional>
#include <utility>
#include <vector>

namespace zanfer::api {
namespace {

constexpr unsigned char ESC = 0x1B;

// The first four are character modes an escape can select; the last three are passing states
// inside a pair or an escape.
enum class Mode { ascii, roman, katakana, lead_byte, trail_byte, escape_start, escape };

class Decoder {
  public:
    // Good for one run per object, since the result is moved out and the modes are not reset. The
    // end of input is handled only when no byte is waiting, and may itself put one back, so the
    // loop then goes round again.
    std::string run(std::string_view bytes) {
        std::size_t next = 0;
        for (;;) {
            if (!unread_.empty()) {
                const unsigned byte = unread_.back();
                unread_.pop_back();
                step(byte);
            } else if (next < bytes.size()) {
                step(static_cast<unsigned char>(bytes[next++]));
            } else if (!end_of_input()) {
                break;
            }
        }
        // Pairs at the very end have no later character to push them out.
        flush_pairs();
        return std::move(out_);
    }

  private:
    void emit(char32_t code_point) {
        // Waiting pairs come earlier in the text than this character, so they must be written
        // first to keep the order.
        flush_pairs();
        platform::append_utf8(out_, code_point);
        output_ = false;
    }

    void error() { emit(platform::REPLACEMENT_CHARACTER); }

    // JIS X 0208 pairs are collected and converted in runs, as EUC-JP bytes.
    void emit_pair(unsigned lead, unsigned trail) {
        pairs_ += static_cast<char>(lead | 0x80U);
        pairs_ += static_cast<char>(trail | 0x80U);
        output_ = false;
    }

    void flush_pairs() {
        if (pairs_.empty()) {
            return;
        }
        if (auto text = platform::convert_to_utf8(pairs_, "EUC-JP")) {
            out_ += *text;
        } else {
            // Each pair took two bytes, so a refused run of six bytes gives three U+FFFD.
            for (std::size_t n = 0; n < pairs_.size(); n += 2) {
                out_ += platform::REPLACEMENT_UTF8;
            }
        }
        pairs_.clear();
    }

    // Bytes pushed here are read again before the rest of the input, last pushed first.
    void unread(unsigned byte) { unread_.push_back(byte); }

    void step(unsigned b) {
        switch (mode_) {
            case Mode::ascii:
                if (b == ESC) {
                    mode_ = Mode::escape_start;
                } else if (b <= 0x7F && b != 0x0E && b != 0x0F) {
                    emit(b);
                } else {
                    error();
                }
                return;
            case Mode::roman:
                if (b == ESC) {
                    mode_ = Mode::escape_start;
                } else if (b == 0x5C) {
                    emit(0x00A5);
                } else if (b == 0x7E) {
                    emit(0x203E);
                } else if (b <= 0x7F && b != 0x0E && b != 0x0F) {
                    emit(b);
                } else {
                    error();
                }
                return;
            case Mode::katakana:
                if (b == ESC) {
                    mode_ = Mode::escape_start;
                } else if (b >= 0x21 && b <= 0x5F) {
                    // Maps onto the half-width katakana block in order: byte 0x31 becomes 0xFF61 -
                    // 0x21 + 0x31 = U+FF71.
                    emit(0xFF61 - 0x21 + b);
                } else {
                    error();
                }
                return;
            case Mode::lead_byte:
                if (b == ESC) {
                    mode_ = Mode::escape_start;
                } else if (b >= 0x21 && b <= 0x7E) {
                    output_ = false;
                    lead_ = b;
                    mode_ = Mode::trail_byte;
                } else {
                    error();
                }
                return;
            case Mode::trail_byte:
                // The mode is set before the byte is judged: an ESC here spoils the waiting lead
                // byte, giving one U+FFFD, yet still starts an escape. Any other bad byte is
                // consumed with the lead under a single U+FFFD.
                mode_ = b == ESC ? Mode::escape_start : Mode::lead_byte;
                if (b >= 0x21 && b <= 0x7E) {
                    emit_pair(lead_, b);
                } else {
                    error();
                }
                return;
            case Mode::escape_start:
                if (b == 0x24 || b == 0x28) {
                    lead_ = b;
                    mode_ = Mode::escape;
                } else {
                    // Only the byte after ESC is put back; the ESC itself is what the U+FFFD
                    // stands for.
                    unread(b);
                    mode_ = output_mode_;
                    error();
                }
                return;
            case Mode::escape:
                escape(b);
                return;
        }
    }

    void escape(unsigned b) {
        const unsigned lead = std::exchange(lead_, 0U);
        std::optional<Mode> next;
        if (lead == 0x28 && b == 0x42) {
            next = Mode::ascii;
        } else if (lead == 0x28 && b == 0x4A) {
            next = Mode::roman;
        } else if (lead == 0x28 && b == 0x49) {
            next = Mode::katakana;
        } else if (lead == 0x24 && (b == 0x40 || b == 0x42)) {
            next = Mode::lead_byte;
        }
        if (!next) {
            // Not an escape we know: the two bytes after ESC are read again as text.
            unread(b);
            // Pushed last so that it is read first. ESC ( X in ASCII mode therefore gives U+FFFD,
            // then "(" and "X".
            unread(lead);
            mode_ = output_mode_;
            error();
            return;
        }
        mode_ = *next;
        // Changes only on a recognised escape, so a failed one can return to the mode that was in
        // force before it.
        output_mode_ = *next;
        // Two switches with no character between them are an error.
        if (output_) {
            // This clears output_, so the flag has to be set after it; a third switch in a row is
            // then reported too.
            emit(platform::REPLACEMENT_CHARACTER);
        }
        output_ = true;
    }

    // Returns true when bytes were put back and decoding must go on.
    bool end_of_input() {
        switch (mode_) {
            case Mode::trail_byte:
                mode_ = Mode::lead_byte;
                error();
                return false;
            case Mode::escape_start:
                mode_ = output_mode_;
                error();
                return false;
            case Mode::escape:
                // Input ending in ESC ( gives U+FFFD and then "(" read as text. In two-byte mode
                // that byte becomes a lead without a trail, and the next call ends it with a
                // second U+FFFD.
                unread(std::exchange(lead_, 0U));
                mode_ = output_mode_;
                error();
                return true;
            default:
                return false;
        }
    }

    std::string out_;
    std::string pairs_;
    std::vector<unsigned> unread_;
    Mode mode_ = Mode::ascii;
    Mode output_mode_ = Mode::ascii;
    bool output_ = false;  // set right after a switch, cleared by any character
    // Holds either the first byte of a pair or the byte after ESC; the two uses never overlap, as
    // an escape starts only once a pair is finished or given up.
    unsigned lead_ = 0;
};

}  // namespace

std::string decode_iso2022jp(std::string_view bytes) { return Decoder{}.run(bytes); }

}  // namespace zanfer::api
