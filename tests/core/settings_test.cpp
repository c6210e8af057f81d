#include "core/settings.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zanfer {
namespace {

const std::string DEFAULT{DEFAULT_DOMAIN};

TEST(Settings, ParsesTheFileLineByLine) {
    const struct {
        const char* name;
        std::string text;
        std::string domain;
        std::string api_key;
    } cases[] = {
        {"empty file", "", DEFAULT, ""},
        {"both set", "DOMAIN=files.test\nAPI_KEY=k123\n", "files.test", "k123"},
        {"no line end at the end", "DOMAIN=files.test\nAPI_KEY=k123", "files.test", "k123"},
        {"empty domain, no key line", "DOMAIN=\n", DEFAULT, ""},
        {"blanks, tabs and ideographic spaces", "DOMAIN= \t\u3000files.test\u3000 \t\n", "files.test", ""},
        {"other Unicode white space", "API_KEY=\u00A0\u2003\u2028\u0085key\u205F\u202F\u1680\n", DEFAULT, "key"},
        {"CR LF line ends", "DOMAIN=files.test\r\nAPI_KEY=k\r\n", "files.test", "k"},
        {"lone CR at the end of the last line", "DOMAIN=files.test\r", "files.test", ""},
        {"lower-case key", "domain=files.test\napi_key=k\n", DEFAULT, ""},
        {"blank before the key", " DOMAIN=files.test\n API_KEY=k\n", DEFAULT, ""},
        {"blank before the equals sign", "DOMAIN =files.test\nAPI_KEY =k\n", DEFAULT, ""},
        {"byte-order mark belongs to the first line",
         "\xEF\xBB\xBF"
         "DOMAIN=files.test\nAPI_KEY=k\n",
         DEFAULT, "k"},
        {"invalid UTF-8 anywhere", "DOMAIN=files.test\nAPI_KEY=k\n# caf\xE9\n", DEFAULT, ""},
        {"two DOMAIN lines, last wins", "DOMAIN=a.test\nDOMAIN=b.test\n", "b.test", ""},
        {"empty DOMAIN after a set one", "DOMAIN=b.test\nDOMAIN=\n", "b.test", ""},
        {"empty API_KEY after a set one", "API_KEY=k\nAPI_KEY=\n", DEFAULT, ""},
        {"value keeps inner blanks and '='", "API_KEY=a b=c\n", DEFAULT, "a b=c"},
        {"scheme and slash kept as typed", "DOMAIN=https://files.test/\n", "https://files.test/", ""},
    };
    for (const auto& c : cases) {
        const Settings settings = Settings::parse(c.text);
        EXPECT_EQ(settings.domain, c.domain) << c.name;
        EXPECT_EQ(settings.api_key, c.api_key) << c.name;
    }
}

TEST(Settings, MissingFileGivesTheDefaults) {
    const TempDir dir;
    EXPECT_EQ(Settings::load_from(dir / "ZanferUploader.setting"), Settings{});
    EXPECT_EQ(Settings{}.domain, DEFAULT);
    EXPECT_TRUE(Settings{}.api_key.empty());
}

TEST(Settings, SaveWritesTheTwoLineFormAndLoadsBack) {
    const TempDir dir;
    const auto path = dir / "ZanferUploader.setting";
    const Settings saved{"アップ.test", "key-\u00e9"};
    saved.save_to(path);
    EXPECT_EQ(dir.read("ZanferUploader.setting"), "DOMAIN=アップ.test\nAPI_KEY=key-\u00e9\n");
    EXPECT_EQ(Settings::load_from(path), saved);

    Settings{"files.test", ""}.save_to(path);
    EXPECT_EQ(dir.read("ZanferUploader.setting"), "DOMAIN=files.test\nAPI_KEY=\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "ZanferUploader.setting.tmp"));
}

TEST(Settings, SavedFileIsReadableByItsOwnerOnly) {
    const TempDir dir;
    const auto path = dir / "ZanferUploader.setting";
    Settings{"files.test", "secret"}.save_to(path);
    using std::filesystem::perms;
    const auto permissions = std::filesystem::status(path).permissions();
    EXPECT_EQ(permissions & (perms::group_all | perms::others_all), perms::none);
}

TEST(Settings, FailedSaveLeavesTheOldFileAndSaysNothing) {
    const TempDir dir;
    const auto path = dir.write("ZanferUploader.setting", "DOMAIN=old.test\nAPI_KEY=old\n");
    // A directory where the temporary file would go makes the write fail, even for root.
    std::filesystem::create_directory(dir / "ZanferUploader.setting.tmp");
    Settings{"new.test", "new"}.save_to(path);
    EXPECT_EQ(dir.read("ZanferUploader.setting"), "DOMAIN=old.test\nAPI_KEY=old\n");

    // A directory that does not exist: nothing is created, nothing is thrown.
    Settings{"new.test", "new"}.save_to(dir / "missing" / "ZanferUploader.setting");
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(Settings, FileLivesBesideTheExecutable) {
    EXPECT_EQ(settings_file_path().filename(), "ZanferUploader.setting");
    EXPECT_TRUE(settings_file_path().is_absolute());
}

}  // namespace
}  // namespace zanfer
