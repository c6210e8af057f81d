// The order the file table shows the account's files in: by the column whose header was clicked, either way, or as
// the service listed them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "api/json/records.h"

namespace zanfer::gui {

// The columns the table sorts by. "残日" is the table's date: the files in order of the day they go.
enum class FileColumn { None, Name, Size, Date, Downloads };

struct FileSort {
    FileColumn column = FileColumn::None;  // None: the service's order
    bool descending = false;

    bool operator==(const FileSort&) const = default;
};

// Names as a file manager orders them: letters of ASCII without regard to case, a run of digits by the number it
// writes (file2 before file10), every other character by its code point. Negative, zero or positive as `a` goes
// before, beside or after `b`.
int compare_names(std::string_view a, std::string_view b);

// The positions in `files` in the order `sort` shows them. Files that the column holds equal keep the service's
// order between them, whichever way the column goes.
std::vector<std::size_t> file_order(const std::vector<api::ZanferFile>& files, FileSort sort);

}  // namespace zanfer::gui
