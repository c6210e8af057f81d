// The names of the program's temporaries, read back: exactly the shapes it makes, and nothing else.
#include "platform/files/leftover_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zanfer::platform {
namespace {

// The maker's number is read strictly: 04242 and 0 are refused, and so is 99999999999999999999,
// which is above the largest 64-bit value, 18446744073709551615. The shape counts too:
// zanfer-uploader-4242-Ab3dE9 gives 4242 as a POSIX name and nothing as a Windows one.
TEST(LeftoverNames, TheProgramsOwnShapesNameTheirMakerAndNothingElseMatches) {
    // No value means the name is not the program's. That differs from 0, which marks a name that
    // is the program's but does not tell its maker.
    const std::optional<std::uint64_t> none;
    const struct {
        std::string name;
        NameShape shape;
        bool settings;  // a settings save's suffix, else a temporary folder's name
        std::optional<std::uint64_t> maker;
    } cases[] = {
        {"zanfer-uploader-4242-Ab3dE9", NameShape::posix, false, 4242},
        {"zanfer-uploader-Ab3dE9", NameShape::posix, false, 0},  // an earlier version's
        {"zanfer-uploader-4242-Ab3dE", NameShape::posix, false, none},
        {"zanfer-uploader-4242-Ab3dE9x", NameShape::posix, false, none},
        {"zanfer-uploader-4242-Ab3_E9", NameShape::posix, false, none},
        {"zanfer-uploader-04242-Ab3dE9", NameShape::posix, false, none},
        {"zanfer-uploader-0-Ab3dE9", NameShape::posix, false, none},
        {"zanfer-uploader-99999999999999999999-Ab3dE9", NameShape::posix, false, none},
        {"zanfer-uploader-hand-off-Ab3dE9", NameShape::posix, false, none},
        {"Zanfer-uploader-4242-Ab3dE9", NameShape::posix, false, none},
        {"zanfer-uploader-4242-77-0", NameShape::windows, false, 4242},
        {"zanfer-uploader-4242-77", NameShape::windows, false, none},
        {"zanfer-uploader-4242-Ab3dE9", NameShape::windows, false, none},
        {".4242-Ab3dE9", NameShape::posix, true, 4242},
        {".Ab3dE9", NameShape::posix, true, none},  // an earlier version's, and a backup's ("backup")
        {".backup", NameShape::posix, true, none},
        {"4242-Ab3dE9", NameShape::posix, true, none},
        {".4242-Ab3dE9.tmp", NameShape::posix, true, none},
        {".4242-3-77.tmp", NameShape::windows, true, 4242},
        {".4242-3-77", NameShape::windows, true, none},
        {".4242-3-77.tmp.bak", NameShape::windows, true, none},
        {".4242-Ab3dE9", NameShape::windows, true, none},
    };
    for (const auto& c : cases) {
        // One table serves both readers; the flag picks the one for this row.
        const auto maker =
            c.settings ? settings_temporary_maker(c.name, c.shape) : temporary_folder_maker(c.name, c.shape);
        EXPECT_EQ(maker, c.maker) << c.name;
    }
    // What the program makes is what it reads back.
    std::string folder = temporary_folder_template(31);
    // The template's last six characters are the part filled in when the folder is made. The test
    // fills them itself, so nothing has to be created on disk.
    folder.replace(folder.size() - 6, 6, "q1W2e3");
    EXPECT_EQ(temporary_folder_maker(folder, NameShape::posix), 31U);
    // The Windows names come finished, with nothing to fill in. Whatever the other two numbers
    // are, the first one, 31, has to come back.
    EXPECT_EQ(temporary_folder_maker(windows_temporary_folder_name(31, 5, 0), NameShape::windows), 31U);
    std::string suffix = settings_temporary_suffix_template(31);
    // Six letters and digits again, as the reader refuses an ending of another length or with
    // other characters such as "_".
    suffix.replace(suffix.size() - 6, 6, "q1W2e3");
    EXPECT_EQ(settings_temporary_maker(suffix, NameShape::posix), 31U);
    EXPECT_EQ(settings_temporary_maker(windows_settings_temporary_suffix(31, 1, 5), NameShape::windows), 31U);
}

}  // namespace
}  // namespace zanfer::platform
