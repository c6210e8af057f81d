// Folders uploaded as ZIP archives through the loopback service and read back from what it stored by unzip and
// Python's zipfile: Japanese and emoji names, nested and empty folders, empty files, links inside and out of the
// folder, and a 5 GiB sparse file that needs ZIP64.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "api/api_client.h"
#include "api/zip/folder_archive.h"
#include "support/service_trust.h"
#include "support/temp_dir.h"
#include "support/zip_readers.h"
#include "test_service/test_service.h"

namespace zanfer::api {
namespace folder_readers_cases {
namespace {

// The first factor is 64-bit, so the product and 5 * GIB = 5368709120 are computed without
// overflow; that size is past the 32-bit limit of 4294967295.
constexpr std::uint64_t GIB = 1024ULL * 1024 * 1024;

// The name also ends the generated test's name, so it may hold only letters, digits and
// underscores.
struct ReadersCase {
    const char* name;
    // Makes the folder "f" inside the directory given.
    void (*make)(const std::filesystem::path& dir);
    // Names with their unpacked sizes, in archive order; folders end in a slash and have size 0.
    // Vectors compare element by element, so a changed order fails too.
    std::vector<ZipMember> members;
};

// googletest finds this through the namespace of ReadersCase and prints the name instead of the
// raw bytes of the struct.
void PrintTo(const ReadersCase& c, std::ostream* out) { *out << c.name; }

// An ofstream does not create missing folders, so they are made first. The temporary stream closes
// at the end of its statement, which leaves the file complete on return.
void write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The text has four kana of three UTF-8 bytes each, hence the expected size 12.
void names_and_empties(const std::filesystem::path& dir) {
    write(dir / "f" / u8"日本語の名前.txt", "にほんご");
    write(dir / "f" / u8"😀 smile.bin", std::string(3000, 'x'));
    write(dir / "f" / "empty", "");
    std::filesystem::create_directories(dir / "f" / "nested" / "deeper" / "empty folder");
    write(dir / "f" / "nested" / "deeper" / "leaf.txt", "leaf");
}

// A link to a file inside is that file under the link's name; a link to a folder is not entered; links out of the
// folder, and a broken one, are left out.
void links(const std::filesystem::path& dir) {
    write(dir / "outside.txt", "secret");
    write(dir / "f" / "real.txt", "real");
    std::filesystem::create_directories(dir / "f" / "sub");
    write(dir / "f" / "sub" / "inner.txt", "inner");
    // A relative target is resolved from the folder holding the link, so this means f/real.txt,
    // while "../outside.txt" below leads out of f.
    std::filesystem::create_symlink("real.txt", dir / "f" / "alias.txt");
    std::filesystem::create_symlink(dir / "outside.txt", dir / "f" / "escape.txt");
    std::filesystem::create_symlink("../outside.txt", dir / "f" / "relative escape.txt");
    std::filesystem::create_symlink("sub", dir / "f" / "sub link");
    // Points at the folder that contains f, so following it would lead back into f again and
    // again.
    std::filesystem::create_symlink(dir, dir / "f" / "parent link");
    std::filesystem::create_symlink("missing", dir / "f" / "broken");
}

void sparse(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "f");
    // resize_file needs an existing file. Growing an empty one leaves a hole, so the 5 GiB take
    // almost no disk space where the file system supports sparse files.
    std::ofstream(dir / "f" / "disk.img", std::ios::binary).close();
    std::filesystem::resize_file(dir / "f" / "disk.img", 5 * GIB);
    // Sorts after disk.img, so its entry follows the big one and must still be found and read
    // beyond it.
    write(dir / "f" / "z after.txt", "after the big one");
}

test_support::TestServiceOptions unlimited() {
    test_support::TestServiceOptions options;
    options.upload_limit_mb = 0;
    return options;
}

// Each case has its own service, which is why the test can take request 0 and file 0 as its own.
// The zero upload limit lets the 5 GiB case through.
class FolderReadBack : public ::testing::TestWithParam<ReadersCase> {
  protected:
    void SetUp() override { trust_services({&service}); }

    test_support::TestService service{unlimited()};
    TempDir dir;
};

TEST_P(FolderReadBack, TheStoredArchiveReadsBackWholeInUnzipAndPython) {
    const ReadersCase& c = GetParam();
    c.make(dir.path());
    const auto archive = FolderArchive::list(dir / "f");
    ASSERT_TRUE(archive.ok()) << archive.error();
    const auto uploaded = ApiClient::from_settings({service.domain(), ""}).upload_archive(*archive.value(), "", "", {});
    ASSERT_TRUE(uploaded.ok()) << uploaded.error();

    const auto request = service.requests().at(0);
    // The length the archive reports must match the header, the bytes received and the stored
    // file; a wrong forecast would break the request's framing.
    EXPECT_EQ(request.header("Content-Length"), std::to_string(archive.value()->length()));
    EXPECT_EQ(request.body_size, archive.value()->length());
    const auto stored = service.storage_dir() / service.files().at(0).id;
    EXPECT_EQ(std::filesystem::file_size(stored), archive.value()->length());

    const CommandOutput unzip = unzip_test(stored);
    EXPECT_EQ(unzip.status, 0) << unzip.output;
    EXPECT_NE(unzip.output.find("No errors detected"), std::string::npos) << unzip.output;
    const CommandOutput python = python_zip_test(stored);
    EXPECT_EQ(python.status, 0) << python.output;
    EXPECT_EQ(python_zip_members(stored), c.members);
}

// Expected order: a folder's direct entries come sorted by the bytes of their names, and only then
// the contents of its subfolders. So "f/nested/" precedes the Japanese name, but
// "f/nested/deeper/" follows the emoji one.
INSTANTIATE_TEST_SUITE_P(
    Folders, FolderReadBack,
    ::testing::Values(
        ReadersCase{"names_and_empties",
                    names_and_empties,
                    {{"f/", 0},
                     {"f/empty", 0},
                     {"f/nested/", 0},
                     {"f/日本語の名前.txt", 12},
                     {"f/😀 smile.bin", 3000},
                     {"f/nested/deeper/", 0},
                     {"f/nested/deeper/empty folder/", 0},
                     {"f/nested/deeper/leaf.txt", 4}}},
        ReadersCase{
            "links", links, {{"f/", 0}, {"f/alias.txt", 4}, {"f/real.txt", 4}, {"f/sub/", 0}, {"f/sub/inner.txt", 5}}},
        ReadersCase{"sparse_5_gib", sparse, {{"f/", 0}, {"f/disk.img", 5 * GIB}, {"f/z after.txt", 17}}}),
    [](const ::testing::TestParamInfo<ReadersCase>& param) { return std::string(param.param.name); });

// The member lists above hold only names and sizes, so the content behind a link is checked here,
// straight from the stream and without a service.
TEST(FolderReadBackLinks, ALinkedFileKeepsItsTargetsBytes) {
    TempDir dir;
    links(dir.path());
    const auto archive = FolderArchive::list(dir / "f");
    ASSERT_TRUE(archive.ok()) << archive.error();
    const auto path = dir / "out.zip";
    auto stream = archive.value()->stream();
    std::ofstream out(path, std::ios::binary);
    std::vector<char> buffer(65536);
    for (;;) {
        auto got = stream.read(buffer);
        // The streamed message is evaluated only when the check fails, so std::get<Failure> is not
        // reached while a size is held.
        ASSERT_TRUE(std::holds_alternative<std::size_t>(got)) << std::get<Failure>(got).message;
        if (std::get<std::size_t>(got) == 0) {
            break;
        }
        // A read may fill only part of the buffer, so just the reported count is written; a count
        // of 0 ended the loop above.
        out.write(buffer.data(), static_cast<std::streamsize>(std::get<std::size_t>(got)));
    }
    // Flushes the last bytes to disk before unzip opens the file.
    out.close();
    EXPECT_EQ(unzip_member(path, "f/alias.txt"), "real");
    EXPECT_EQ(unzip_member(path, "f/sub/inner.txt"), "inner");
}

}  // namespace
}  // namespace folder_readers_cases
}  // namespace zanfer::api
