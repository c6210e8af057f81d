// The link texts a copy in each format gives: plain names, names that would break out of the markup, pictures.
#include "gui/state/link_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zanfer::gui {
namespace link_text_cases {
namespace {

constexpr const char* URL = "https://files.example/f/Ab3";

struct LinkCase {
    LinkFormat format;
    const char* url;
    const char* name;
    const char* text;
};

TEST(LinkText, EachFormatWithItsNameEscaped) {
    const LinkCase cases[] = {
        {LinkFormat::Url, URL, "report.pdf", URL},
        {LinkFormat::Markdown, URL, "report.pdf", "[report.pdf](https://files.example/f/Ab3)"},
        {LinkFormat::Html, URL, "report.pdf", "<a href=\"https://files.example/f/Ab3\">report.pdf</a>"},
        {LinkFormat::BbCode, URL, "report.pdf", "[url=https://files.example/f/Ab3]report.pdf[/url]"},
        // Pictures show as pictures.
        {LinkFormat::Markdown, URL, "夏.JPG", "![夏.JPG](https://files.example/f/Ab3)"},
        {LinkFormat::Html, URL, "a.png", "<img src=\"https://files.example/f/Ab3\" alt=\"a.png\">"},
        {LinkFormat::BbCode, URL, "a.webp", "[img]https://files.example/f/Ab3[/img]"},
        {LinkFormat::Url, URL, "a.png", URL},
        // Markup in the name stays text.
        {LinkFormat::Markdown, URL, "[x](y) *b* _i_ `c` <t> a|b ~s~ \\",
         "[\\[x\\](y) \\*b\\* \\_i\\_ \\`c\\` \\<t\\> a\\|b \\~s\\~ \\\\](https://files.example/f/Ab3)"},
        {LinkFormat::Html, URL, "<b>Tom & \"Jerry's\"</b>",
         "<a href=\"https://files.example/f/Ab3\">&lt;b&gt;Tom &amp; &quot;Jerry&#39;s&quot;&lt;/b&gt;</a>"},
        {LinkFormat::Html, URL, "x\" onerror=\"y.png",
         "<img src=\"https://files.example/f/Ab3\" alt=\"x&quot; onerror=&quot;y.png\">"},
        {LinkFormat::BbCode, URL, "[/url][b]x", "[url=https://files.example/f/Ab3]［/url］［b］x[/url]"},
        // A name goes on one line.
        {LinkFormat::Markdown, URL, "two\nlines", "[two lines](https://files.example/f/Ab3)"},
        {LinkFormat::BbCode, URL, "two\r\nlines", "[url=https://files.example/f/Ab3]two  lines[/url]"},
        // A URL that would end the markup early is encoded where it would.
        {LinkFormat::Markdown, "https://h.example/a b(1)", "n", "[n](https://h.example/a%20b%281%29)"},
        {LinkFormat::Html, "https://h.example/?a=1&b=\"2\"", "n",
         "<a href=\"https://h.example/?a=1&amp;b=&quot;2&quot;\">n</a>"},
        {LinkFormat::BbCode, "https://h.example/[x] y", "n", "[url=https://h.example/%5Bx%5D%20y]n[/url]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(link_text(c.format, c.url, c.name), c.text) << c.name;
    }
}

TEST(LinkText, PicturesAreKnownByTheirExtensionInAnyCase) {
    for (const char* name : {"a.png", "B.JPEG", "c.jpg", "d.Gif", "e.webp", "f.bmp", "g.svg", "h.avif", "i.ico"}) {
        EXPECT_TRUE(is_image_name(name)) << name;
    }
    for (const char* name : {"png", "a.png.txt", "movie.mp4", "", ".pngx"}) {
        EXPECT_FALSE(is_image_name(name)) << name;
    }
}

}  // namespace
}  // namespace link_text_cases
}  // namespace zanfer::gui
