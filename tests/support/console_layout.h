// The console face's fixed lines, as its tests expect them byte for byte.
#pragma once

#include <string>

namespace zanfer {

inline const std::string DOUBLE_RULE = "======================================\n";
inline const std::string RULE = "--------------------------------------\n";
// The progress bar as it ends, at 100 %.
inline const std::string FULL_BAR = "\r      [#########################] 100%  ";

}  // namespace zanfer
