// Where the settings file lives: beside the executable, or in the user's settings folder for an installed copy and
// when the executable's folder cannot be written. POSIX only: Windows folders take their permissions from their
// parents (its installed copy's case is in settings_win32_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "core/settings.h"
#include "support/permission_override.h"
#include "support/temp_dir.h"

namespace zanfer {
namespace {

// A file beside the executable wins wherever it is; without one, an installed copy keeps its settings in the
// user's settings folder whoever runs it (root may write to its folder), and any other copy beside itself while
// its folder can be written, in the user's settings folder when it cannot.
TEST(Settings, FileLivesBesideTheExecutableOrInTheUsersSettingsFolder) {
    enum class Place { beside, user_folder };
    const struct {
        const char* name;
        bool installed;
        bool file_beside;
        bool executable_folder_writable;
        bool system_has_user_folder;  // false: the system could not tell where it is
        bool file_in_user_folder;
        Place expected;
    } cases[] = {
        {"portable copy, folder writable", false, true, true, true, false, Place::beside},
        {"portable copy, folder read-only", false, true, false, true, false, Place::beside},
        {"portable copy wins over the user's file", false, true, false, true, true, Place::beside},
        {"no file yet, folder writable (build tree)", false, false, true, true, false, Place::beside},
        {"no file yet, folder writable, user's file there", false, false, true, true, true, Place::beside},
        {"read-only folder, no file yet", false, false, false, true, false, Place::user_folder},
        {"read-only folder, the user's file", false, false, false, true, true, Place::user_folder},
        {"read-only folder, no user folder on this system", false, false, false, false, false, Place::beside},
        {"installed, run by a user", true, false, false, true, false, Place::user_folder},
        {"installed, run by root (folder writable)", true, false, true, true, false, Place::user_folder},
        {"installed into the user's own prefix", true, false, true, true, true, Place::user_folder},
        {"installed, a file put beside it wins", true, true, true, true, true, Place::beside},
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
            chosen = settings_file_path_for(executable_folder.path(), user_folder, c.installed);
        }
        const fs::path expected = c.expected == Place::beside
                                      ? executable_folder / "ZanferUploader.setting"
                                      : config_home / "zanfer-uploader" / "ZanferUploader.setting";
        EXPECT_EQ(chosen, expected) << c.name;
        // What a start then reads: the chosen file's values, or the defaults where it has none yet.
        const bool has_file = c.expected == Place::beside ? c.file_beside : c.file_in_user_folder;
        const std::string domain = !has_file                     ? std::string(DEFAULT_DOMAIN)
                                   : c.expected == Place::beside ? "beside.test"
                                                                 : "user.test";
        EXPECT_EQ(Settings::load_from(chosen).domain, domain) << c.name;
    }
}

// An install leaves a mark beside the program's data (share/zanfer-uploader/installed beside bin/); a copy of the
// executable elsewhere has none.
TEST(Settings, AnInstalledCopyIsToldByTheMarkBesideItsData) {
    namespace fs = std::filesystem;
    const TempDir prefix;
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "zanfer-uploader");
    EXPECT_FALSE(is_installed_copy(prefix / "bin"));
    prefix.write("share/zanfer-uploader/installed", "installed\n");
    EXPECT_TRUE(is_installed_copy(prefix / "bin"));
    EXPECT_FALSE(is_installed_copy(prefix.path()));
}

// Saving where the folder may not be written says so in the system's words, and leaves the old file whole.
TEST(Settings, SavingIntoAReadOnlyFolderFailsWithTheSystemsMessage) {
    namespace fs = std::filesystem;
    const TempDir folder;
    const auto path = folder.write("ZanferUploader.setting", "DOMAIN=old.test\nAPI_KEY=old\n");
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    std::optional<std::string> error;
    {
        const WithoutPermissionOverride bound;
        error = Settings{"new.test", "new"}.save_to(path);
    }
    EXPECT_EQ(error, "Permission denied (os error 13)");
    EXPECT_EQ(folder.read("ZanferUploader.setting"), "DOMAIN=old.test\nAPI_KEY=old\n");
}

// A directory in the file's place refuses the file, even to root, and stays as it was.
TEST(Settings, ADirectoryInTheFilesPlaceIsLeftAsItWas) {
    const TempDir dir;
    std::filesystem::create_directory(dir / "ZanferUploader.setting");
    EXPECT_EQ(Settings({"new.test", "new"}).save_to(dir / "ZanferUploader.setting"), "Is a directory (os error 21)");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "ZanferUploader.setting"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// The user's settings folder may not exist yet: saving there makes it, and every folder it makes is the owner's
// alone, like the file, which holds the key.
TEST(Settings, SavingIntoTheUsersFolderMakesItOwnerOnly) {
    namespace fs = std::filesystem;
    using fs::perms;
    const TempDir home;
    const auto path = home / ".config" / "zanfer-uploader" / "ZanferUploader.setting";
    const Settings saved{"files.test", "secret"};
    EXPECT_EQ(saved.save_creating_folders(path), std::nullopt);

    EXPECT_EQ(Settings::load_from(path), saved);
    EXPECT_EQ(home.read(".config/zanfer-uploader/ZanferUploader.setting"), "DOMAIN=files.test\nAPI_KEY=secret\n");
    for (const auto& made : {home / ".config", home / ".config" / "zanfer-uploader"}) {
        EXPECT_EQ(fs::status(made).permissions() & perms::all, perms::owner_all) << made;
    }
    EXPECT_EQ(fs::status(path).permissions() & (perms::group_all | perms::others_all), perms::none);

    // A folder that is there already keeps its permissions; the file is saved again in place.
    fs::permissions(home / ".config", perms::owner_all | perms::group_read | perms::group_exec,
                    fs::perm_options::replace);
    EXPECT_EQ(Settings({"other.test", ""}).save_creating_folders(path), std::nullopt);
    EXPECT_EQ(Settings::load_from(path).domain, "other.test");
    EXPECT_EQ(fs::status(home / ".config").permissions() & perms::all,
              perms::owner_all | perms::group_read | perms::group_exec);
}

}  // namespace
}  // namespace zanfer
