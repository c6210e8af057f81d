// The operating system's own wording for its error codes, as users are shown it.
#pragma once

#include <string>

namespace zanfer::platform {

// The system's description of an error code, e.g. "No such file or directory".
std::string os_error_text(int code);

// The description followed by the code: "No such file or directory (os error 2)".
std::string describe_os_error(int code);

}  // namespace zanfer::platform
