// A link as it is pasted where it goes: the URL alone, or a Markdown, HTML or BBCode link named after the file,
// the name escaped for each, and a picture's link in the form that shows the picture.
#pragma once

#include <string>
#include <string_view>

namespace zanfer::gui {

enum class LinkFormat { Url, Markdown, Html, BbCode };

// Whether the name ends in a picture's extension (.png, .jpg, .jpeg, .gif, .webp, .bmp, .svg, .avif, .ico, in any
// case), which the image forms are for.
bool is_image_name(std::string_view name);

// Url: the URL. Markdown: [name](url), "!" in front for a picture. HTML: <a href="url">name</a>, or
// <img src="url" alt="name">. BBCode: [url=url]name[/url], or [img]url[/img].
std::string link_text(LinkFormat format, std::string_view url, std::string_view name);

}  // namespace zanfer::gui
