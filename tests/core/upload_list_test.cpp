/*
 * Builds real files, folders and links in a temporary folder and checks that filter_upload_list
 * keeps only paths that lead to something existing other than a folder.
 */
#include "core/upload_list.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zanfer {
namespace {

namespace fs = std::filesystem;

TEST(UploadList, KeepsExistingNonDirectoriesInOrderWithDuplicates) {
    const TempDir dir;
    dir.write("a.txt", "a");
    dir.write("b.txt", "b");
    fs::create_directory(dir / "dir");
    fs::create_symlink(dir / "a.txt", dir / "link-to-file");
    fs::create_directory_symlink(dir / "dir", dir / "link-to-dir");
    fs::create_symlink(dir / "gone", dir / "dangling");

    const std::vector<fs::path> arguments = {
        dir / "a.txt",        dir / "missing.txt", dir / "dir",      dir / "b.txt",  dir / "a.txt",
        dir / "link-to-file", dir / "link-to-dir", dir / "dangling", "not a path\n",
    };
    // Four of nine arguments remain: links are judged by their target but listed under their own
    // path, so link-to-dir and dangling drop out.
    const std::vector<fs::path> expected = {dir / "a.txt", dir / "b.txt", dir / "a.txt", dir / "link-to-file"};
    EXPECT_EQ(filter_upload_list(arguments), expected);
}

TEST(UploadList, NothingUsableGivesAnEmptyList) {
    const TempDir dir;
    // The first path exists but is a folder; the second does not exist.
    EXPECT_TRUE(filter_upload_list({dir.path(), dir / "missing"}).empty());
    EXPECT_TRUE(filter_upload_list({}).empty());
}

}  // namespace
}  // namespace zanfer
