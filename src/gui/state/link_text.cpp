#include "gui/state/link_text.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace zanfer::gui {
namespace {

constexpr std::array<std::string_view, 9> IMAGE_EXTENSIONS = {".png", ".jpg", ".jpeg", ".gif", ".webp",
                                                              ".bmp", ".svg", ".avif", ".ico"};

bool ends_with_ignoring_case(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) {
        return false;
    }
    const std::string_view end = text.substr(text.size() - tail.size());
    return std::equal(end.begin(), end.end(), tail.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// A line break would end the link in Markdown and BBCode: a name goes on one line.
char single_line(char c) { return c == '\n' || c == '\r' ? ' ' : c; }

// Every character that Markdown (CommonMark and the chats' dialects) reads as markup gets a backslash, which
// CommonMark allows before any ASCII punctuation.
std::string markdown_text(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (std::string_view("\\`*_~[]<>|").find(c) != std::string_view::npos) {
            out += '\\';
        }
        out += single_line(c);
    }
    return out;
}

// In a Markdown link's target, a blank, a bracket or an angle bracket would end it.
std::string markdown_target(std::string_view url) {
    std::string out;
    for (const char c : url) {
        switch (c) {
            case ' ':
                out += "%20";
                break;
            case '(':
                out += "%28";
                break;
            case ')':
                out += "%29";
                break;
            case '<':
                out += "%3C";
                break;
            case '>':
                out += "%3E";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Text and attribute values alike.
std::string html_text(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// BBCode has no escape: a bracket in the name would open or close a tag, so it becomes its full-width likeness,
// which reads the same.
std::string bbcode_text(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (c == '[') {
            out += "［";
        } else if (c == ']') {
            out += "］";
        } else {
            out += single_line(c);
        }
    }
    return out;
}

// In a tag's value a bracket, a quotation mark or a blank would end it.
std::string bbcode_target(std::string_view url) {
    std::string out;
    for (const char c : url) {
        switch (c) {
            case '[':
                out += "%5B";
                break;
            case ']':
                out += "%5D";
                break;
            case '"':
                out += "%22";
                break;
            case ' ':
                out += "%20";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

bool is_image_name(std::string_view name) {
    return std::any_of(IMAGE_EXTENSIONS.begin(), IMAGE_EXTENSIONS.end(),
                       [&](std::string_view extension) { return ends_with_ignoring_case(name, extension); });
}

std::string link_text(LinkFormat format, std::string_view url, std::string_view name) {
    const bool image = is_image_name(name);
    switch (format) {
        case LinkFormat::Url:
            return std::string(url);
        case LinkFormat::Markdown:
            return (image ? "![" : "[") + markdown_text(name) + "](" + markdown_target(url) + ")";
        case LinkFormat::Html:
            if (image) {
                return "<img src=\"" + html_text(url) + "\" alt=\"" + html_text(name) + "\">";
            }
            return "<a href=\"" + html_text(url) + "\">" + html_text(name) + "</a>";
        case LinkFormat::BbCode:
            if (image) {
                return "[img]" + bbcode_target(url) + "[/img]";
            }
            return "[url=" + bbcode_target(url) + "]" + bbcode_text(name) + "[/url]";
    }
    return std::string(url);
}

}  // namespace zanfer::gui
