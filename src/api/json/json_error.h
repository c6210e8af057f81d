// Words a JSON syntax error the way the upload reports a malformed success answer:
// the reader's description and the line and column where it stopped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zanfer::api {

// Nothing when `text` is exactly one JSON value (white space around it allowed);
// otherwise e.g. "EOF while parsing a value at line 1 column 0". Lines count from 1;
// the column is the number of bytes consumed on that line.
std::optional<std::string> json_syntax_error(std::string_view text);

}  // namespace zanfer::api
