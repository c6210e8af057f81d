// Where the settings file lives: beside the executable, or in the user's settings folder when the executable's
// folder cannot be written. POSIX only: Windows keeps the file beside the executable, and its folders take their
// permissions from their parents.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/settings.h"
#include "support/permission_override.h"
#include "support/temp_dir.h"

namespace zanfer {
namespace {

const std::string DEFAULT{DEFAULT_DOMAIN};

// A file beside the executable wins wherever it is; without one the file goes beside the executable while that
// folder can be written, and into the user's settings folder when it cannot (an installed program).
TEST(Settings, FileLivesBesideTheExecutableOrInTheUsersSettingsFolder) {
    enum class Place { beside, user_folder };
    const struct {
        const char* name;
        bool file_beside;
        bool executable_folder_writable;
        bool system_has_user_folder;  // Windows has none: the program stays portable
        bool file_in_user_folder;
        Place expected;
    } cases[] = {
        {"portable copy, folder writable", true, true, true, false, Place::beside},
        {"portable copy, folder read-only", true, false, true, false, Place::beside},
        {"portable copy wins over the user's file", true, false, true, true, Place::beside},
        {"no file yet, folder writable (build tree)", false, true, true, false, Place::beside},
        {"no file yet, folder writable, user's file there", false, true, true, true, Place::beside},
        {"installed, no file yet", false, false, true, false, Place::user_folder},
        {"installed, the user's file", false, false, true, true, Place::user_folder},
        {"read-only folder, no user folder on this system", false, false, false, false, Place::beside},
    };
    namespace fs = std::filesystem;
    for (const auto& c : cases) {
        const TempDir executable_folder;
        const TempDir config_home;
        if (c.file_beside) {
            executable_folder.write("ZanferUploader.setting", "DOMAIN=beside.test\n");
        }
        if (c.file_in_user_folder) {
            fs::create_directory(config_home / "zanfer-uploader");
            config_home.write("zanfer-uploader/ZanferUploader.setting", "DOMAIN=user.test\n");
        }
        if (!c.executable_folder_writable) {
            fs::permissions(executable_folder.path(), fs::perms::owner_read | fs::perms::owner_exec,
                            fs::perm_options::replace);
        }
        const auto user_folder = c.system_has_user_folder ? std::optional(config_home.path()) : std::nullopt;
        fs::path chosen;
        {
            const WithoutPermissionOverride bound;
            chosen = settings_file_path_for(executable_folder.path(), user_folder);
        }
        const fs::path expected = c.expected == Place::beside
                                      ? executable_folder / "ZanferUploader.setting"
                                      : config_home / "zanfer-uploader" / "ZanferUploader.setting";
        EXPECT_EQ(chosen, expected) << c.name;
        // What a start then reads: the chosen file's values, or the defaults where it has none yet.
        const bool has_file = c.expected == Place::beside ? c.file_beside : c.file_in_user_folder;
        const std::string domain = !has_file ? DEFAULT : c.expected == Place::beside ? "beside.test" : "user.test";
        EXPECT_EQ(Settings::load_from(chosen).domain, domain) << c.name;
    }
}

// The user's settings folder may not exist yet: saving there makes it, and every folder it makes is the owner's
// alone, like the file, which holds the key.
TEST(Settings, SavingIntoTheUsersFolderMakesItOwnerOnly) {
    namespace fs = std::filesystem;
    using fs::perms;
    const TempDir home;
    const auto path = home / ".config" / "zanfer-uploader" / "ZanferUploader.setting";
    const Settings saved{"files.test", "secret"};
    saved.save_creating_folders(path);

    EXPECT_EQ(Settings::load_from(path), saved);
    EXPECT_EQ(home.read(".config/zanfer-uploader/ZanferUploader.setting"), "DOMAIN=files.test\nAPI_KEY=secret\n");
    for (const auto& made : {home / ".config", home / ".config" / "zanfer-uploader"}) {
        EXPECT_EQ(fs::status(made).permissions() & perms::all, perms::owner_all) << made;
    }
    EXPECT_EQ(fs::status(path).permissions() & (perms::group_all | perms::others_all), perms::none);

    // A folder that is there already keeps its permissions; the file is saved again in place.
    fs::permissions(home / ".config", perms::owner_all | perms::group_read | perms::group_exec,
                    fs::perm_options::replace);
    Settings{"other.test", ""}.save_creating_folders(path);
    EXPECT_EQ(Settings::load_from(path).domain, "other.test");
    EXPECT_EQ(fs::status(home / ".config").permissions() & perms::all,
              perms::owner_all | perms::group_read | perms::group_exec);
}

}  // namespace
}  // namespace zanfer
