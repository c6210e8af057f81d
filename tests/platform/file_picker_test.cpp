/*
 * Runs pick_files against fake zenity and kdialog programs and checks which paths come back, which
 * picker ran and with which arguments. Each table row names the pickers to install, with their
 * answers and exit statuses, and the result to expect. The loop gives each fake a folder of its
 * own, builds PATH from those folders, calls pick_files and then reads the records the fakes left
 * there. The folders and the environment therefore have to stay in place until the checks are
 * done.
 */
#include "platform/desktop/file_picker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_picker.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace zanfer::platform {
namespace {

struct Picker {
    std::string program;
    // The paths the fake chooses, not its raw output: one element may itself hold a line feed.
    std::vector<std::string> answer;
    int status;
};

struct PickCase {
    const char* what;
    std::vector<Picker> installed;
    std::vector<std::string> expected;
    std::string called;  // "" when no picker may run
};

TEST(FilePicker, ReadsBackExactlyWhatThePickerChose) {
    const std::vector<std::string> awkward = {"/home/u/with blank.txt", "/home/u/a|b|c.txt",
                                              "/home/u/日本語 ファイル.png"};
    // Both the program and its exact arguments are compared. With two slashes as separator, a name
    // such as "/home/u/end\n" can keep its final line feed, which splitting at line ends would
    // lose.
    const std::string zenity = "zenity --file-selection --multiple --separator=//";
    const std::string kdialog = "kdialog --getopenfilename --multiple --separate-output";
    const PickCase cases[] = {
        {"zenity, names with blanks, bars and Japanese", {{"zenity", awkward, 0}}, awkward, zenity},
        {"zenity, a line feed inside a name",
         {{"zenity", {"/home/u/two\nlines", "/home/u/end\n"}, 0}},
         {"/home/u/two\nlines", "/home/u/end\n"},
         zenity},
        {"zenity, one file", {{"zenity", {"/root.bin"}, 0}}, {"/root.bin"}, zenity},
        {"kdialog when zenity is missing", {{"kdialog", awkward, 0}}, awkward, kdialog},
        {"zenity first when both exist", {{"zenity", {"/z"}, 0}, {"kdialog", {"/k"}, 0}}, {"/z"}, zenity},
        {"cancel gives nothing and opens no second picker", {{"zenity", {}, 1}, {"kdialog", {"/k"}, 0}}, {}, zenity},
        {"a failing picker gives nothing even with output", {{"zenity", {"/half"}, 255}}, {}, zenity},
        {"an empty answer gives nothing", {{"zenity", {}, 0}}, {}, zenity},
        {"no picker at all", {}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each fake lives in a directory of its own with its answers; an empty directory stands for "none".
        TempDir empty;
        // PATH holds only the test's folders, so a real picker on this machine cannot answer in
        // place of a fake.
        std::string search_path = empty.path().string();
        std::vector<std::unique_ptr<TempDir>> homes;
        for (const auto& picker : c.installed) {
            homes.push_back(std::make_unique<TempDir>());
            install_fake_picker(*homes.back(), picker.program, picker.answer, picker.status);
            search_path += ":" + homes.back()->path().string();
        }
        const ScopedEnv path("PATH", search_path);
        // A wrong charset on purpose: the check at the end of the loop wants zenity to have seen
        // UTF-8 instead.
        const ScopedEnv charset("CHARSET", "ISO-8859-1");

        const auto picked = pick_files({});

        std::vector<std::filesystem::path> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(picked, expected);
        std::string called;
        for (const auto& home : homes) {
            // The records are joined, so a second picker that ran after the first would lengthen
            // the text and fail the comparison.
            called += home->read("called");
        }
        EXPECT_EQ(called, c.called);
        // Folders are pushed in the order of `installed`, so the front of one belongs to the front
        // of the other.
        if (!homes.empty() && c.installed.front().program == "zenity") {
            EXPECT_EQ(homes.front()->read("charset"), "UTF-8");
        }
    }
}

}  // namespace
}  // namespace zanfer::platform
