// A folder uploaded as one ZIP archive through the loopback service, on the platform's own listing, files and
// transport (POSIX and libcurl; Win32 and WinHTTP under Wine): the archive announced with its exact length, named
// after the folder, holding the folder's tree file for file; and the failures of files that changed or went away
// between the listing and the upload.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "api/api_client.h"
#include "api/zip/folder_archive.h"
#include "support/service_trust.h"
#include "support/temp_dir.h"
#include "support/zip_central.h"
#include "test_service/test_service.h"

namespace zanfer::api {
namespace folder_upload_cases {
namespace {

// Goes through char8_t because std::filesystem::path reads a u8string as UTF-8 on each platform,
// while on Windows it would read a plain char string in the active code page and garble names such
// as 写真.
std::filesystem::path utf8_path(const std::string& text) { return std::u8string(text.begin(), text.end()); }

// What a folder holds: each entry's path below it ('/' between names, a folder's ending in '/') and a file's bytes.
struct Content {
    std::string path;
    std::string bytes;
};

// Builds the tree on disk from the flat list. Parents are created as needed and create_directories
// accepts folders that already exist, so entries may come in any order: "b/c/deep.bin" can stand
// before "b/top.txt".
void make_folder(const std::filesystem::path& root, const std::vector<Content>& contents) {
    std::filesystem::create_directories(root);
    for (const auto& item : contents) {
        const auto path = root / utf8_path(item.path);
        // The trailing '/' is the only mark of a folder. Without it, an entry with empty bytes
        // becomes an empty file.
        if (item.path.ends_with('/')) {
            std::filesystem::create_directories(path);
        } else {
            std::filesystem::create_directories(path.parent_path());
            // The stream is a temporary, closed at the end of the statement, so the bytes are on
            // disk before a listing reads the size. Binary mode keeps Windows from turning '\n'
            // into two bytes.
            std::ofstream(path, std::ios::binary) << item.bytes;
        }
    }
}

// Byte i is (i * 13 + seed) % 251, so seed 1 starts 1, 14, 27 and seed 2 starts 2, 15, 28. Two
// seeds one apart differ at every position, which makes swapped or shifted file contents show up
// in a comparison.
std::string pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 13 + static_cast<std::size_t>(seed)) % 251);
    }
    return bytes;
}

// One row of the table: `contents` goes to disk, while `members` is written out by hand rather
// than derived from it, because the archive adds the folder itself and the folders in between and
// has an order of its own.
struct FolderCase {
    const char* name;
    std::string folder;  // the dropped folder's name
    std::vector<Content> contents;
    // The archive's members in order, as (name, bytes).
    std::vector<Content> members;
    // Percent-encoded, unlike the archive's own name: 写 is the bytes E5 86 99, so it appears as
    // %E5%86%99.
    std::string announced;  // X-Filename
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FolderCase. It keeps the 70,000-byte contents out of the printed parameter.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class FolderUpload : public ::testing::TestWithParam<FolderCase> {
  protected:
    void SetUp() override { trust_services({&service}); }

    ApiClient client() const { return ApiClient::from_settings({service.domain(), ""}); }

    test_support::TestService service;
    TempDir dir;
};

TEST_P(FolderUpload, GoesAsOneArchiveOfItsTreeWithItsExactLength) {
    const FolderCase& c = GetParam();
    const auto root = dir / utf8_path(c.folder);
    make_folder(root, c.contents);
    const auto archive = FolderArchive::list(root);
    ASSERT_TRUE(archive.ok()) << archive.error();
    EXPECT_EQ(archive.value()->name(), c.folder + ".zip");

    // Collects what the progress callback reports. The list must be known to be non-empty before
    // back() is called, and the last value must be exactly 1.0, not merely close to it.
    std::vector<double> fractions;
    const auto uploaded =
        client().upload_archive(*archive.value(), "", "", [&](double fraction) { fractions.push_back(fraction); });
    ASSERT_TRUE(uploaded.ok()) << uploaded.error();
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.back(), 1.0);

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1U);
    const auto& request = requests[0];
    EXPECT_EQ(request.header("X-Filename"), c.announced);
    // The same length is checked twice, as announced in the header and as counted in the body that
    // arrived, so a wrong forecast and a short or long body are told apart.
    EXPECT_EQ(request.header("Content-Length"), std::to_string(archive.value()->length()));
    EXPECT_EQ(request.body_size, archive.value()->length());
    EXPECT_TRUE(request.body_complete);
    EXPECT_FALSE(request.chunked);

    const auto members = read_zip(request.body);
    ASSERT_TRUE(members.has_value()) << "the archive's records are not where they say";
    // Stops here on a mismatch, since the loop below indexes both lists with one counter.
    ASSERT_EQ(members->size(), c.members.size());
    for (std::size_t i = 0; i < members->size(); ++i) {
        EXPECT_EQ((*members)[i].name, c.members[i].path);
        EXPECT_EQ((*members)[i].data, c.members[i].bytes) << c.members[i].path;
        EXPECT_TRUE((*members)[i].crc_matches) << c.members[i].path;
    }
}

const std::string ONE = pattern(70'000, 1);
const std::string TWO = pattern(1'000, 2);

// In "nested" the names of b (c/, empty/, top.txt) all come before deep.bin, which lies inside c,
// although the input lists deep.bin first. Each list of members starts with the dropped folder
// itself.
INSTANTIATE_TEST_SUITE_P(
    Folders, FolderUpload,
    ::testing::Values(
        FolderCase{"empty_files",
                   "empties",
                   {{"a.txt", ""}, {"nothing/", ""}, {"z.txt", ""}},
                   {{"empties/", ""}, {"empties/a.txt", ""}, {"empties/nothing/", ""}, {"empties/z.txt", ""}},
                   "empties.zip"},
        FolderCase{"japanese_and_emoji_names",
                   "写真",
                   {{"夏休み 2024.bin", ONE}, {"🎉 party.txt", TWO}},
                   {{"写真/", ""}, {"写真/夏休み 2024.bin", ONE}, {"写真/🎉 party.txt", TWO}},
                   "%E5%86%99%E7%9C%9F.zip"},
        // Each folder's names in order, a folder before what it holds.
        FolderCase{"nested",
                   "tree",
                   {{"b/c/deep.bin", ONE}, {"b/top.txt", "top"}, {"a.txt", TWO}, {"b/empty/", ""}},
                   {{"tree/", ""},
                    {"tree/a.txt", TWO},
                    {"tree/b/", ""},
                    {"tree/b/c/", ""},
                    {"tree/b/empty/", ""},
                    {"tree/b/top.txt", "top"},
                    {"tree/b/c/deep.bin", ONE}},
                   "tree.zip"}),
    [](const ::testing::TestParamInfo<FolderCase>& param) { return std::string(param.param.name); });

class FolderChanged : public ::testing::Test {
  protected:
    void SetUp() override {
        trust_services({&service});
        make_folder(root, {{"keep.txt", "kept"}, {"sub/moving.txt", pattern(5000, 3)}});
    }

    // Lists the folder, lets `change` alter the disk, then uploads from the listing already taken;
    // any other order would hide the change. EXPECT is used because GoogleTest's ASSERT macros
    // return without a value and so do not compile in a function that returns a result.
    ApiResult<std::string> upload_after(const std::function<void()>& change) const {
        const auto archive = FolderArchive::list(root);
        EXPECT_TRUE(archive.ok());
        change();
        return ApiClient::from_settings({service.domain(), ""}).upload_archive(*archive.value(), "", "", {});
    }

    test_support::TestService service;
    TempDir dir;
    // Initialised from `dir`, so it must stay declared after it: members are constructed in
    // declaration order.
    std::filesystem::path root = dir / "docs";
};

// The append grows the file from 5,000 to 5,004 bytes after it was listed. The error gives the
// path inside the archive, starting at the folder's name and with '/' on Windows too.
TEST_F(FolderChanged, AFileWrittenToSinceTheListingFailsTheUploadWithItsName) {
    const auto result = upload_after([&] { std::ofstream(root / "sub" / "moving.txt", std::ios::app) << "more"; });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "docs/sub/moving.txt changed while it was read");
    EXPECT_EQ(result.cause(), FailureCause::UnreadableFile);
    // What reached the service is no whole archive, and it stored nothing.
    EXPECT_TRUE(service.files().empty());
}

TEST_F(FolderChanged, AFileGoneSinceTheListingFailsTheUploadWithTheSystemsWords) {
    const auto result = upload_after([&] { std::filesystem::remove(root / "sub" / "moving.txt"); });
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().starts_with("docs/sub/moving.txt: ")) << result.error();
    // Error 2 means "no such file" both as ENOENT and as the Win32 code, so one suffix serves both
    // platforms. The text in between is the system's and is left unchecked.
    EXPECT_TRUE(result.error().ends_with("(os error 2)")) << result.error();
    EXPECT_TRUE(service.files().empty());
}

TEST(FolderListing, AFolderThatIsNotThereFailsWithTheSystemsWords) {
    TempDir dir;
    const auto archive = FolderArchive::list(dir / "gone");
    ASSERT_FALSE(archive.ok());
    EXPECT_TRUE(archive.error().starts_with("gone: ")) << archive.error();
}

// Appending an empty path gives "photos/", whose filename() is empty, so the name cannot come from
// filename() alone.
TEST(FolderListing, ATrailingSeparatorNamesTheFolderAllTheSame) {
    EXPECT_EQ(folder_name(std::filesystem::path("photos") / ""), "photos");
    EXPECT_EQ(folder_name("photos"), "photos");
}

}  // namespace
}  // namespace folder_upload_cases
}  // namespace zanfer::api
