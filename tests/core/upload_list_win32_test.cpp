// The upload list and file names as Windows has them: names are UTF-16, and links need a privilege, so the
// cases are plain files, folders and names that are no paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "api/local_file.h"
#include "core/upload_list.h"
#include "support/temp_dir.h"

namespace zanfer {
namespace {

namespace fs = std::filesystem;

TEST(UploadListWin32, KeepsExistingFilesInOrderWithDuplicates) {
    const TempDir dir;
    dir.write("a.txt", "a");
    dir.write("b.txt", "b");
    dir.write(fs::path(L"\u5199\u771F 2024.txt"), "c");
    fs::create_directory(dir / "dir");

    const std::vector<fs::path> arguments = {
        dir / "a.txt",  dir / "missing.txt", dir / "dir",
        dir / "b.txt",  dir / "a.txt",       dir / fs::path(L"\u5199\u771F 2024.txt"),
        "not a path\n", "a<b>c|d",
    };
    const std::vector<fs::path> expected = {dir / "a.txt", dir / "b.txt", dir / "a.txt",
                                            dir / fs::path(L"\u5199\u771F 2024.txt")};
    EXPECT_EQ(filter_upload_list(arguments), expected);
}

TEST(LocalFileWin32, NamesAreUtf8WithUnpairedSurrogatesReplaced) {
    const struct {
        const wchar_t* name;
        const char* shown;
    } cases[] = {
        {L"\u5199\u771F 2024.txt", "\xE5\x86\x99\xE7\x9C\x9F 2024.txt"},
        {L"emoji \U0001F600.txt", "emoji \xF0\x9F\x98\x80.txt"},
        {L"bad\xD800.txt", "bad\xEF\xBF\xBD.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(local_file_name(fs::path(L"C:\\files") / c.name), c.shown);
    }
}

}  // namespace
}  // namespace zanfer
