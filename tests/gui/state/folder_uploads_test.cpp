// Folders dropped on the window against the loopback service: each waits for the folder dialog's answer while the
// files dropped beside it upload; as an archive it is one row named after it, held to the limit by the archive's
// whole length; file by file every file below it is a row; and a failed archive's retry lists the folder anew.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "api/zip/folder_archive.h"
#include "core/format_size.h"
#include "gui/state/uploader_app.h"
#include "gui/support/app_state.h"
#include "gui/support/fake_uploads.h"
#include "gui/support/state_setup.h"
#include "support/zip_central.h"

namespace zanfer::gui {
namespace folder_upload_cases {
namespace {

// Runs dropped folders through UploaderApp: take_dropped_files queues a question for a folder,
// answer_folder settles the one in front, and the tests check the rows and requests that follow.
// The fixture writes a small tree with put, which makes the parent directories first. A row gets
// its link only when drain_events applies the job's event, so the tests let the jobs end before
// draining. The retry test builds its own app over fake uploads, so that it can hold an archive
// partway through.
void put(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Names in the order the rows are held, the one added last in front.
std::vector<std::string> row_names(const UploaderApp& app) {
    std::vector<std::string> names;
    for (const auto& entry : app.state().uploads) {
        names.push_back(snapshot(*entry).file_name);
    }
    return names;
}

class FolderUploads : public AppState {
  protected:
    FolderUploads() {
        // One file at the top and one in a subfolder show whether the whole tree is taken;
        // single.txt is the plain file to drop beside it.
        put(dir_ / "album" / "a.txt", "alpha");
        put(dir_ / "album" / "sub" / "b.txt", "beta");
        put(dir_ / "single.txt", "single");
    }

    // Lets the jobs end and applies what they sent.
    void settle() {
        // The wait comes first: a drain while a job still runs could miss its event and leave the
        // row without a link.
        runtime_.handle().wait_idle();
        app_->drain_events();
    }

    std::vector<test_support::RecordedRequest> uploads_seen() {
        // Waiting makes the count final, which matters most where a test expects no upload. The
        // events stay undrained, so the rows are not updated here.
        runtime_.handle().wait_idle();
        std::vector<test_support::RecordedRequest> seen;
        for (auto& request : service_.requests()) {
            // Requests to other paths, such as the one for the upload limit, would spoil the
            // counts.
            if (request.path() == "/upload/raw") {
                seen.push_back(std::move(request));
            }
        }
        return seen;
    }
};

TEST_F(FolderUploads, ADroppedFolderWaitsForItsAnswerWhileTheFilesBesideItUpload) {
    app().take_dropped_files({dir_ / "album", dir_ / "single.txt"});
    EXPECT_EQ(row_names(app()), std::vector<std::string>{"single.txt"});
    ASSERT_EQ(app().state().folder_questions.size(), 1U);
    EXPECT_EQ(app().state().folder_questions.front(), dir_ / "album");
    // The one request is the plain file's; the unanswered folder has sent nothing.
    EXPECT_EQ(uploads_seen().size(), 1U);
}

TEST_F(FolderUploads, AsAnArchiveItIsOneRowNamedAfterTheFolder) {
    app().take_dropped_files({dir_ / "album"});
    app().answer_folder(FolderAnswer::Archive);
    EXPECT_TRUE(app().state().folder_questions.empty());
    EXPECT_EQ(row_names(app()), std::vector<std::string>{"album.zip"});
    settle();
    const auto row = snapshot(*app().state().uploads.front());
    ASSERT_TRUE(row.url) << row.error.value_or("");

    const auto seen = uploads_seen();
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0].header("X-Filename"), "album.zip");
    const auto members = read_zip(seen[0].body);
    ASSERT_TRUE(members);
    std::vector<std::string> names;
    for (const auto& member : *members) {
        names.push_back(member.name);
        EXPECT_TRUE(member.crc_matches) << member.name;
    }
    // Folders are members too, ending in a slash and ahead of what they hold, and each name starts
    // with the dropped folder's own.
    EXPECT_EQ(names, (std::vector<std::string>{"album/", "album/a.txt", "album/sub/", "album/sub/b.txt"}));
}

TEST_F(FolderUploads, FileByFileEveryFileBelowItIsARowOfItsName) {
    app().take_dropped_files({dir_ / "album"});
    app().answer_folder(FolderAnswer::Files);
    // The last file listed on top, as for any drop.
    EXPECT_EQ(row_names(app()), (std::vector<std::string>{"b.txt", "a.txt"}));
    settle();
    for (const auto& entry : app().state().uploads) {
        EXPECT_TRUE(snapshot(*entry).url);
    }
    EXPECT_EQ(uploads_seen().size(), 2U);
}

TEST_F(FolderUploads, CancelStartsNothingAndTheNextFolderIsAskedAbout) {
    put(dir_ / "second" / "c.txt", "gamma");
    app().take_dropped_files({dir_ / "album", dir_ / "second"});
    // Cancel takes album off the front without making a row, so the next answer applies to second.
    app().answer_folder(FolderAnswer::Cancel);
    EXPECT_TRUE(app().state().uploads.empty());
    ASSERT_EQ(app().state().folder_questions.size(), 1U);
    EXPECT_EQ(app().state().folder_questions.front(), dir_ / "second");
    app().answer_folder(FolderAnswer::Archive);
    EXPECT_EQ(row_names(app()), std::vector<std::string>{"second.zip"});
    EXPECT_TRUE(app().state().folder_questions.empty());
    settle();
    EXPECT_EQ(uploads_seen().size(), 1U);
}

// A file exactly at the limit fits; the archive that holds it, headers and all, does not.
TEST_F(FolderUploads, TheLimitHoldsTheArchivesWholeLength) {
    put(dir_ / "limit" / "exact.bin", std::string(MIB, 'x'));
    set_up(app()).upload_limit = MIB;
    app().take_dropped_files({dir_ / "limit"});
    app().answer_folder(FolderAnswer::Archive);
    ASSERT_EQ(app().state().uploads.size(), 1U);
    // The error is on the row as soon as the answer is given, with no events drained: the length
    // is known from the listing, before anything is sent.
    EXPECT_EQ(snapshot(*app().state().uploads.front()).error, "ファイルが大きすぎます（最大1MB）");

    // The refused row stays, so the second drop brings the count to two, with its own row in
    // front.
    app().take_dropped_files({dir_ / "limit"});
    app().answer_folder(FolderAnswer::Files);
    ASSERT_EQ(app().state().uploads.size(), 2U);
    EXPECT_EQ(snapshot(*app().state().uploads.front()).file_name, "exact.bin");
    EXPECT_FALSE(snapshot(*app().state().uploads.front()).error);
    // Both drops together made one request, for exact.bin; the refused archive never reached the
    // service.
    EXPECT_EQ(uploads_seen().size(), 1U);
}

TEST_F(FolderUploads, AFolderThatCannotBeListedIsAFailedRow) {
    app().take_dropped_files({dir_ / "album"});
    // Removed between the drop and the answer, so the question is already queued and it is the
    // listing that fails.
    std::filesystem::remove_all(dir_ / "album");
    app().answer_folder(FolderAnswer::Archive);
    ASSERT_EQ(app().state().uploads.size(), 1U);
    const auto row = snapshot(*app().state().uploads.front());
    EXPECT_EQ(row.file_name, "album.zip");
    ASSERT_TRUE(row.error);
    // The message starts with the folder's own name, while the row carries the archive's.
    EXPECT_TRUE(row.error->starts_with("album: ")) << *row.error;
    EXPECT_EQ(row.cause, api::FailureCause::UnreadableFile);
    EXPECT_EQ(uploads_seen().size(), 0U);
}

TEST(FolderRetry, AFailedArchiveIsListedAnewWhenSentAgain) {
    // Declared before the app, and so destroyed after it, because the app is given a maker taken
    // from it.
    test_support::FakeUploads uploads;
    TempDir dir;
    Runtime runtime;
    // These 200,000 bytes go ahead of z.txt, so the held archive has not yet come to the file that
    // is about to change.
    put(dir / "docs" / "big.bin", std::string(200'000, 'b'));
    put(dir / "docs" / "z.txt", "zed");
    auto [tx, rx] = make_channel<TaskEvent>();
    UploaderApp app(
        runtime.handle(), std::move(tx), std::move(rx), Settings{"127.0.0.1:1", ""}, RepaintHandle{},
        [](const Settings&) { return std::nullopt; }, uploads.maker());
    // Set before the drop; otherwise the archive could be past z.txt before the test writes to it.
    uploads.hold("docs.zip", test_support::Hold::body);
    app.take_dropped_files({dir / "docs"});
    app.answer_folder(FolderAnswer::Archive);
    ASSERT_TRUE(uploads.wait_until([](const test_support::FakeUploads& f) { return f.held() == 1; }));
    // Written to after the listing and before the archive reaches it.
    std::ofstream(dir / "docs" / "z.txt", std::ios::app) << " and more";
    // The archive now goes on to z.txt and finds 12 bytes where the listing had 3, which fails the
    // upload.
    uploads.release();
    runtime.handle().wait_idle();
    app.drain_events();
    const SharedUploadEntry row = app.state().uploads.front();
    EXPECT_EQ(snapshot(*row).error, "docs/z.txt changed while it was read");
    EXPECT_EQ(snapshot(*row).cause, api::FailureCause::UnreadableFile);

    // The retry must take z.txt at its new length; with the first listing it would fail on the
    // same mismatch again.
    app.retry_upload(row);
    runtime.handle().wait_idle();
    app.drain_events();
    EXPECT_TRUE(snapshot(*row).url) << snapshot(*row).error.value_or("");
    const auto sent = uploads.uploads_of("docs.zip");
    ASSERT_EQ(sent.size(), 2U);
    // sent[0] is the attempt that failed. The second must have received the whole archive, as long
    // as a listing made now says it is.
    EXPECT_EQ(sent[1].received, api::FolderArchive::list(dir / "docs").value()->length());
}

}  // namespace
}  // namespace folder_upload_cases
}  // namespace zanfer::gui
