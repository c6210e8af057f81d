// Values, lists, objects and strings for the JSON reader (json_scanner.h).
#include "api/json/json_scanner.h"

#include "platform/text/hex_digit.h"
#include "platform/text/utf.h"

namespace zanfer::api::json_scan {

Outcome Scanner::scan_document(JsonNode& root) {
    if (auto error = scan_value(root)) {
        return error;
    }
    if (skip_white_space() != END) {
        return peek_error(Code::trailing_characters);
    }
    return std::nullopt;
}

Outcome Scanner::scan_value(JsonNode& out) {
    const int c = skip_white_space();
    switch (c) {
        case END:
            return peek_error(Code::eof_value);
        case 'n':
            ++index_;
            out.kind = JsonNode::Kind::null;
            return scan_ident("ull");
        case 't':
        case 'f':
            ++index_;
            out.kind = JsonNode::Kind::boolean;
            out.boolean = c == 't';
            return scan_ident(c == 't' ? "rue" : "alse");
        case '"':
            ++index_;
            out.kind = JsonNode::Kind::string;
            return scan_string(out.text);
        case '[':
        case '{': {
            if (--nesting_budget_ == 0) {
                return peek_error(Code::recursion_limit_exceeded);
            }
            ++index_;
            out.kind = c == '[' ? JsonNode::Kind::array : JsonNode::Kind::object;
            Outcome outcome = c == '[' ? scan_list_items(out.items) : scan_object_members(out.members);
            ++nesting_budget_;
            // A list grown by doubling holds up to twice its elements; 10,000 records of a dozen members each
            // would keep the difference.
            out.items.shrink_to_fit();
            out.members.shrink_to_fit();
            return outcome;
        }
        default:
            if (c != '-' && !is_digit(c)) {
                return peek_error(Code::expected_value);
            }
            const std::size_t start = index_;
            if (c == '-') {
                ++index_;
            }
            Outcome outcome = scan_number();
            if (!outcome) {
                take_number(out, text_.substr(start, index_ - start));
            }
            return outcome;
    }
}

Outcome Scanner::scan_ident(std::string_view rest) {
    for (const char expected : rest) {
        const int c = next();
        if (c == END) {
            return error(Code::eof_value);
        }
        if (c != static_cast<unsigned char>(expected)) {
            return error(Code::expected_ident);
        }
    }
    return std::nullopt;
}

// The items of a list or the members of an object, after the opening bracket or brace, up to and including
// the closing one. Both share the same comma rules; `scan_item` reads one element starting at byte `c`.
template <typename ScanItem>
Outcome Scanner::scan_sequence(int close, Code eof, Code expected_comma_or_end, ScanItem scan_item) {
    bool first = true;
    while (true) {
        int c = skip_white_space();
        if (c == close) {
            break;
        }
        if (c == ',' && !first) {
            ++index_;
            c = skip_white_space();
        } else if (c == END) {
            return peek_error(eof);
        } else if (first) {
            first = false;
        } else {
            return peek_error(expected_comma_or_end);
        }
        if (c == close) {
            return peek_error(Code::trailing_comma);
        }
        if (c == END) {
            return peek_error(Code::eof_value);
        }
        if (auto error = scan_item(c)) {
            return error;
        }
    }
    ++index_;
    return std::nullopt;
}

// Each element is added before it is read into, so the reference it is read through stays valid: only the
// element's own lists grow while it is read.
Outcome Scanner::scan_list_items(std::vector<JsonNode>& items) {
    return scan_sequence(']', Code::eof_list, Code::expected_list_comma_or_end,
                         [this, &items](int) { return scan_value(items.emplace_back()); });
}

// Repeated keys are kept, in order: what a repeat means is the records' decision.
Outcome Scanner::scan_object_members(std::vector<JsonMember>& members) {
    return scan_sequence('}', Code::eof_object, Code::expected_object_comma_or_end, [this, &members](int c) -> Outcome {
        if (c != '"') {
            return peek_error(Code::key_must_be_a_string);
        }
        ++index_;
        JsonMember& member = members.emplace_back();
        if (auto error = scan_string(member.key)) {
            return error;
        }
        c = skip_white_space();
        if (c == END) {
            return peek_error(Code::eof_object);
        }
        if (c != ':') {
            return peek_error(Code::expected_colon);
        }
        ++index_;
        return scan_value(member.value);
    });
}

// After the opening quotation mark, up to and including the closing one; the text, escapes resolved, goes to `out`.
Outcome Scanner::scan_string(std::string& out) {
    bool valid_text = true;
    std::size_t segment_start = index_;
    while (true) {
        const int c = next();
        if (c == END) {
            return error(Code::eof_string);
        }
        if (c == '"' || c == '\\') {
            const std::string_view segment = text_.substr(segment_start, index_ - 1 - segment_start);
            valid_text = valid_text && platform::is_valid_utf8(segment);
            out.append(segment);
            if (c == '"') {
                break;
            }
            if (auto error = scan_escape(out)) {
                return error;
            }
            segment_start = index_;
        } else if (c < 0x20) {
            return error(Code::control_character);
        }
    }
    // Raw bytes are only judged once the string is complete.
    if (!valid_text) {
        return error(Code::invalid_unicode_code_point);
    }
    // A long text put together from pieces between escapes may hold up to twice its length.
    if (out.capacity() - out.size() > out.size() / 4 + 64) {
        out.shrink_to_fit();
    }
    return std::nullopt;
}

// After the backslash; the character it stands for goes to `out`.
Outcome Scanner::scan_escape(std::string& out) {
    const int c = next();
    switch (c) {
        case END:
            return error(Code::eof_string);
        case '"':
        case '\\':
        case '/':
            out += static_cast<char>(c);
            return std::nullopt;
        case 'b':
            out += '\b';
            return std::nullopt;
        case 'f':
            out += '\f';
            return std::nullopt;
        case 'n':
            out += '\n';
            return std::nullopt;
        case 'r':
            out += '\r';
            return std::nullopt;
        case 't':
            out += '\t';
            return std::nullopt;
        case 'u':
            break;
        default:
            return error(Code::invalid_escape);
    }
    std::uint32_t unit = 0;
    if (auto error = scan_hex_unit(unit)) {
        return error;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        return error(Code::lone_leading_surrogate);
    }
    if (unit < 0xD800 || unit > 0xDBFF) {
        platform::append_utf8(out, unit);
        return std::nullopt;
    }

    // A leading surrogate must be followed at once by an escaped trailing one.
    for (const int expected : {int{'\\'}, int{'u'}}) {
        const int following = peek();
        if (following == END) {
            return error(Code::eof_string);
        }
        ++index_;
        if (following != expected) {
            return error(Code::unexpected_end_of_hex_escape);
        }
    }
    std::uint32_t trailing = 0;
    if (auto error = scan_hex_unit(trailing)) {
        return error;
    }
    if (trailing < 0xDC00 || trailing > 0xDFFF) {
        return error(Code::lone_leading_surrogate);
    }
    platform::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10U) + (trailing - 0xDC00));
    return std::nullopt;
}

// Four hex digits, consumed as a block before they are judged.
Outcome Scanner::scan_hex_unit(std::uint32_t& unit) {
    if (text_.size() - index_ < 4) {
        index_ = text_.size();
        return error(Code::eof_string);
    }
    bool valid = true;
    for (int k = 0; k < 4; ++k) {
        const int digit = platform::hex_digit_value(text_[index_++]);
        valid = valid && digit >= 0;
        unit = (unit << 4U) | static_cast<std::uint32_t>(digit & 0xF);
    }
    if (!valid) {
        return error(Code::invalid_escape);
    }
    return std::nullopt;
}

}  // namespace zanfer::api::json_scan
