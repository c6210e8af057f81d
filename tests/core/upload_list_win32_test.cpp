// The upload list and file names as Windows has them: names are UTF-16, paths may pass 260 characters, and links
// need a privilege, so they are tried only where the system lets the test make one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "api/local_file.h"
#include "core/upload_list.h"
#include "platform/files/file_reader.h"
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

// Three folders of 100 characters each put the file's path well past the 260 characters of the plain form.
TEST(UploadListWin32, AFileWithALongPathIsListedSizedAndRead) {
    const TempDir dir;
    const fs::path folder = dir / std::wstring(100, L'd') / std::wstring(100, L'e') / std::wstring(100, L'f');
    const fs::path file = folder / L"\u9577\u3044.txt";
    ASSERT_GT(file.native().size(), 300U);
    // Made through the extended form, which every Windows takes.
    const std::wstring extended = L"\\\\?\\" + fs::absolute(folder).native();
    fs::create_directories(extended);
    { std::ofstream(fs::path(extended) / L"\u9577\u3044.txt", std::ios::binary) << "long path"; }

    EXPECT_EQ(filter_upload_list({file}), std::vector<fs::path>{file});
    EXPECT_EQ(api::local_file_size(file), 9U);
    auto opened = platform::FileReader::open(file);
    ASSERT_TRUE(std::holds_alternative<platform::FileReader>(opened));
    std::string buffer(32, '\0');
    const auto count = std::get<platform::FileReader>(opened).read(buffer);
    ASSERT_TRUE(std::holds_alternative<std::size_t>(count));
    EXPECT_EQ(buffer.substr(0, std::get<std::size_t>(count)), "long path");
    std::error_code error;
    fs::remove_all(fs::path(L"\\\\?\\" + fs::absolute(dir.path()).native()) / std::wstring(100, L'd'), error);
}

// A link is read through: one to a file is listed, one whose target is gone is dropped, as on Linux.
TEST(UploadListWin32, LinksAreFollowedAndDanglingOnesDropped) {
    const TempDir dir;
    dir.write("target.txt", "t");
    std::error_code error;
    fs::create_symlink(dir / "target.txt", dir / "to-file", error);
    if (error) {
        GTEST_SKIP() << "this system makes no symbolic link here: " << error.message();
    }
    fs::create_symlink(dir / "gone.txt", dir / "dangling", error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(filter_upload_list({dir / "to-file", dir / "dangling"}), std::vector<fs::path>{dir / "to-file"});
    EXPECT_EQ(api::local_file_size(dir / "to-file"), 1U);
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
        EXPECT_EQ(api::local_file_name(fs::path(L"C:\\files") / c.name), c.shown);
    }
}

}  // namespace
}  // namespace zanfer
