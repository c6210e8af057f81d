// A paste made ready for upload: copied files pass through, an image lands in a temporary file of its own that
// goes with its holder, and an image too large or unwritable is named but not written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/clipboard/contents.h"
#include "platform/files/temporary_file.h"

namespace zanfer::platform {
namespace {

// A fixed time in place of the clock, so that image names can be compared exactly: 7 June 2026,
// 12:00:00 gives "20260607-120000". Minutes and seconds are 0 from the initializer.
std::tm noon() {
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 5;
    time.tm_mday = 7;
    time.tm_hour = 12;
    return time;
}

// Binary mode keeps line ends and zero bytes as they are. A file that cannot be opened reads as an
// empty string.
std::string contents_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The paths come back in order under their own names, without an image holder, so nothing here is
// deleted when the paste goes.
TEST(ClipboardPaste, CopiedFilesPassThrough) {
    const Paste paste = prepare_paste(found_files({"/a", "/b c"}), noon());
    EXPECT_EQ(paste.files, (std::vector<std::filesystem::path>{"/a", "/b c"}));
    EXPECT_FALSE(paste.image_file);
    EXPECT_FALSE(paste.unwritten_image);
    EXPECT_FALSE(paste.empty());
}

TEST(ClipboardPaste, AnImageIsWrittenUnderItsNameAndGoesWithItsHolder) {
    // The length of 15 counts the zero byte: 8 of signature, the zero and 6 letters. Without it
    // the string would end before "pixels", and a write that stopped at a zero byte would go
    // unnoticed.
    const std::string bytes("\x89PNG\r\n\x1a\n\0pixels", 15);
    Paste paste = prepare_paste(found_image(ImageType::png, bytes), noon());
    ASSERT_EQ(paste.files.size(), 1U);
    ASSERT_TRUE(paste.image_file);
    // A copy, because the paste that holds the path is cleared further down.
    const std::filesystem::path file = paste.files.front();
    EXPECT_EQ(file, paste.image_file->path());
    EXPECT_EQ(file.filename(), "clipboard-20260607-120000.png");
    EXPECT_EQ(contents_of(file), bytes);
    // A folder of its own, which holds nothing else.
    const std::filesystem::path folder = file.parent_path();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

    // The upload's copy of the holder is the last to go.
    std::shared_ptr<const TemporaryFile> upload = paste.image_file;
    // Drops the paste's share of the holder while the upload's remains, so the file has to stay.
    paste = {};
    EXPECT_TRUE(std::filesystem::exists(file));
    // With one owner left, the reset that follows must be what removes both file and folder.
    EXPECT_EQ(upload.use_count(), 1);
    upload.reset();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// Compares for equality instead of testing single bits, so rights for group or others fail the
// test too.
TEST(ClipboardPaste, TheImagesFileAndFolderAreTheOwnersAlone) {
    std::string error;
    const auto file = TemporaryFile::write("clipboard-x.png", "png", error);
    ASSERT_TRUE(file) << error;
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(file->path()).permissions(), perms::owner_read | perms::owner_write);
    EXPECT_EQ(std::filesystem::status(file->path().parent_path()).permissions(), perms::owner_all);
}

TEST(ClipboardPaste, AJpegKeepsItsKind) {
    const Paste paste = prepare_paste(found_image(ImageType::jpeg, "\xFF\xD8\xFF jpeg"), noon());
    ASSERT_EQ(paste.files.size(), 1U);
    EXPECT_EQ(paste.files.front().filename(), "clipboard-20260607-120000.jpg");
}

TEST(ClipboardPaste, ATooLargeImageIsNamedButNotWritten) {
    const Paste paste = prepare_paste(found_too_large_image(ImageType::png), noon());
    EXPECT_TRUE(paste.files.empty());
    EXPECT_FALSE(paste.image_file);
    EXPECT_EQ(paste.unwritten_image, "clipboard-20260607-120000.png");
    EXPECT_TRUE(paste.image_too_large);
    // A paste without files still counts as non-empty when it names an unwritten image; otherwise
    // the caller could not tell it from an empty clipboard.
    EXPECT_FALSE(paste.empty());
}

TEST(ClipboardPaste, AnImageWrittenAsItWasReadIsTakenAsItIs) {
    std::string error;
    const std::shared_ptr<const TemporaryFile> file = TemporaryFile::write("clipboard-x.png", "png", error);
    ASSERT_TRUE(file) << error;
    const Paste paste = prepare_paste(found_image_file(ImageType::png, file), noon());
    // The path keeps the name "clipboard-x.png" although a time is passed in, so the image is not
    // renamed or written again.
    EXPECT_EQ(paste.files, std::vector<std::filesystem::path>{file->path()});
    // Compares the pointers: the paste must share the given holder, which keeps the file for as
    // long as either exists.
    EXPECT_EQ(paste.image_file, file);
}

TEST(ClipboardPaste, AnImageThatCouldNotBeWrittenIsNamedWithTheReason) {
    const Paste paste = prepare_paste(found_unwritten_image(ImageType::png, "No space left on device"), noon());
    EXPECT_TRUE(paste.files.empty());
    EXPECT_EQ(paste.unwritten_image, "clipboard-20260607-120000.png");
    // The reason for not writing is kept apart: a failed write fills the error text and leaves the
    // size flag unset.
    EXPECT_FALSE(paste.image_too_large);
    EXPECT_EQ(paste.image_error, "No space left on device");
}

TEST(ClipboardPaste, NothingIsEmpty) { EXPECT_TRUE(prepare_paste({}, noon()).empty()); }

}  // namespace
}  // namespace zanfer::platform
