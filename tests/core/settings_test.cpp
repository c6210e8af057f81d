/*
 * Checks how settings text is parsed, which encodings it may come in, and what a save leaves on
 * disk. The parsing tests run tables of texts through Settings::parse, which hands back a Settings
 * even for text it cannot use, then holding the default domain and an empty key. The saving tests
 * work in temporary folders: save_to returns nullopt on success or the reason as text, and several
 * tests then read the result back as raw bytes, through Settings::load_from, or both.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <thread>
#include <vector>

#include "support/settings_files.h"
#include "support/temp_dir.h"

namespace zanfer {
namespace {

const std::string DEFAULT{DEFAULT_DOMAIN};

TEST(Settings, ParsesTheFileLineByLine) {
    // The two keys differ when a later line is empty: "DOMAIN=b.test" then "DOMAIN=" keeps b.test,
    // while "API_KEY=k" then "API_KEY=" clears the key. One invalid byte, even in a line that sets
    // nothing, discards the whole text, so good lines before it do not count either.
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
        {"invalid UTF-8 anywhere", "DOMAIN=files.test\nAPI_KEY=k\n# caf\xE9\n", DEFAULT, ""},
        {"two DOMAIN lines, last wins", "DOMAIN=a.test\nDOMAIN=b.test\n", "b.test", ""},
        {"empty DOMAIN after a set one", "DOMAIN=b.test\nDOMAIN=\n", "b.test", ""},
        {"empty API_KEY after a set one", "API_KEY=k\nAPI_KEY=\n", DEFAULT, ""},
        {"value keeps inner blanks and '='", "API_KEY=a b=c\n", DEFAULT, "a b=c"},
        {"domain as typed with a scheme and a slash", "DOMAIN=https://files.test/\n", "files.test", ""},
        {"domain that is only a scheme", "DOMAIN=https://\n", DEFAULT, ""},
        {"domain that cannot be a host is kept", "DOMAIN=files.test/upload\n", "files.test/upload", ""},
    };
    for (const auto& c : cases) {
        const Settings settings = Settings::parse(c.text);
        // The row's name goes into the failure message, and EXPECT lets the remaining rows run
        // after a mismatch.
        EXPECT_EQ(settings.domain, c.domain) << c.name;
        EXPECT_EQ(settings.api_key, c.api_key) << c.name;
    }
}

// Notepad saves with a byte-order mark, in UTF-8 or ("Unicode") in UTF-16; any of them reads as plain UTF-8 does.
TEST(Settings, ReadsTheEncodingsWindowsEditorsWrite) {
    // Builds the bytes of a UTF-16 file by hand, mark first, so the result does not depend on the
    // byte order of the machine running the test. U+30A2 becomes 30 A2 in big-endian order and A2
    // 30 in little-endian order.
    const auto utf16 = [](std::u16string_view text, bool big_endian) {
        std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
        // Goes by code units, not characters: U+1F600 is the pair D83D DE00 and passes through
        // here as two units, four bytes.
        for (const char16_t unit : text) {
            const char high = static_cast<char>(unit >> 8U);
            const char low = static_cast<char>(unit & 0xFFU);
            bytes += big_endian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    const std::u16string text = u"DOMAIN=\u30a2\u30c3\u30d7.test\r\nAPI_KEY=k\U0001F600\r\n";
    // The cut row keeps 15 bytes: 2 of the mark, 12 for "DOMAIN" and only the first half of "=".
    // The lone surrogate is D800 in little-endian order, 00 D8; its length is given as 2 because a
    // plain literal would end at the zero byte.
    const struct {
        const char* name;
        std::string bytes;
        std::string domain;
        std::string api_key;
    } cases[] = {
        {"UTF-8", "DOMAIN=アップ.test\nAPI_KEY=k😀\n", "アップ.test", "k😀"},
        {"UTF-8 with CR LF", "DOMAIN=アップ.test\r\nAPI_KEY=k😀\r\n", "アップ.test", "k😀"},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF"
         "DOMAIN=アップ.test\r\nAPI_KEY=k😀\r\n",
         "アップ.test", "k😀"},
        {"UTF-16 little-endian with its mark", utf16(text, false), "アップ.test", "k😀"},
        {"UTF-16 big-endian with its mark", utf16(text, true), "アップ.test", "k😀"},
        {"only a byte-order mark", "\xEF\xBB\xBF", DEFAULT, ""},
        {"a mark of UTF-16 alone", "\xFF\xFE", DEFAULT, ""},
        {"UTF-16 cut in the middle of a character", utf16(text, false).substr(0, 15), DEFAULT, ""},
        {"UTF-16 with a lone surrogate", utf16(u"DOMAIN=a.test\n", false) + std::string("\x00\xD8", 2), DEFAULT, ""},
        {"UTF-16 without a mark is not read", utf16(text, false).substr(2), DEFAULT, ""},
        {"a second mark after the first belongs to the line",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "DOMAIN=a.test\n",
         DEFAULT, ""},
    };
    for (const auto& c : cases) {
        const Settings settings = Settings::parse(c.bytes);
        EXPECT_EQ(settings.domain, c.domain) << c.name;
        EXPECT_EQ(settings.api_key, c.api_key) << c.name;
    }

    // Saved again, the file is UTF-8 without a mark, whatever it was read from.
    const TempDir dir;
    const auto path = dir.write("ZanferUploader.setting", utf16(text, false));
    EXPECT_EQ(Settings::load_from(path).save_to(path), std::nullopt);
    // The CR LF ends of the UTF-16 text have become plain LF as well.
    EXPECT_EQ(dir.read("ZanferUploader.setting"), "DOMAIN=アップ.test\nAPI_KEY=k😀\n");
}

TEST(Settings, MissingFileGivesTheDefaults) {
    const TempDir dir;
    // A missing file is no error to the caller: load_from has only a Settings to return, and it
    // equals a default-constructed one.
    EXPECT_EQ(Settings::load_from(dir / "ZanferUploader.setting"), Settings{});
    EXPECT_EQ(Settings{}.domain, DEFAULT);
    EXPECT_TRUE(Settings{}.api_key.empty());
}

TEST(Settings, SaveWritesTheTwoLineFormAndLoadsBack) {
    const TempDir dir;
    const auto path = dir / "ZanferUploader.setting";
    const Settings saved{"アップ.test", "key-\u00e9"};
    EXPECT_EQ(saved.save_to(path), std::nullopt);
    EXPECT_EQ(dir.read("ZanferUploader.setting"), "DOMAIN=アップ.test\nAPI_KEY=key-\u00e9\n");
    EXPECT_EQ(Settings::load_from(path), saved);

    // Saves over the file just written. An empty key still gets its line, so the file keeps its
    // two-line form.
    EXPECT_EQ(Settings({"files.test", ""}).save_to(path), std::nullopt);
    EXPECT_EQ(dir.read("ZanferUploader.setting"), "DOMAIN=files.test\nAPI_KEY=\n");
    EXPECT_EQ(temporary_files_left(dir.path()), 0);
}

TEST(Settings, SavedFileIsReadableByItsOwnerOnly) {
    const TempDir dir;
    const auto path = dir / "ZanferUploader.setting";
    // Stops here on failure, because without a file there would be no permissions to look at.
    ASSERT_EQ(Settings({"files.test", "secret"}).save_to(path), std::nullopt);
    using std::filesystem::perms;
    const auto permissions = std::filesystem::status(path).permissions();
    // The mask covers the bits 077: a mode of 0600 leaves nothing and passes, while 0644 would
    // leave 044 and fail.
    EXPECT_EQ(permissions & (perms::group_all | perms::others_all), perms::none);
}

// A save that cannot be made says why in the system's words and creates nothing.
TEST(Settings, FailedSaveSaysWhyAndCreatesNothing) {
    const TempDir dir;
    dir.write("plain", "a file, not a folder\n");
    // Two different reasons to fail: one folder does not exist, the other name belongs to an
    // ordinary file. That is why only the "(os error " part of the message is checked, not a
    // number.
    for (const auto& folder : {dir / "missing", dir / "plain"}) {
        const auto refused = Settings({"new.test", "new"}).save_to(folder / "ZanferUploader.setting");
        ASSERT_TRUE(refused.has_value()) << folder;
        EXPECT_NE(refused->find("(os error "), std::string::npos) << *refused;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_EQ(dir.read("plain"), "a file, not a folder\n");
    // The one entry allowed is "plain" itself, so a leftover temporary file would make the count
    // 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Two programs saving at the same moment each write a file of their own: every save succeeds, and the file holds
// one of the two texts whole.
TEST(Settings, SavesAtTheSameMomentDoNotTakeEachOthersFile) {
    const TempDir dir;
    const auto path = dir / "ZanferUploader.setting";
    const Settings first{"first.test", "key-1"};
    const Settings second{"second.test", "key-2"};
    constexpr int SAVES = 40;
    // One slot for each thread. Neither thread touches the other's slot, and the test reads them
    // only after both joins, so no lock is needed.
    std::vector<std::optional<std::string>> failures(2);
    std::vector<std::thread> savers;
    for (std::size_t which = 0; which < 2; ++which) {
        // The index is captured by value because the loop changes it while the thread runs; the
        // rest is captured by reference and outlives the threads, which are joined below.
        savers.emplace_back([&, which] {
            // Stops at the first failure, so that a later successful save cannot overwrite its
            // message with nullopt.
            for (int i = 0; i < SAVES && !failures[which]; ++i) {
                failures[which] = (which == 0 ? first : second).save_to(path);
            }
        });
    }
    for (auto& saver : savers) {
        saver.join();
    }
    EXPECT_EQ(failures[0], std::nullopt);
    EXPECT_EQ(failures[1], std::nullopt);
    const Settings read = Settings::load_from(path);
    // Which save comes last is up to the scheduler, so either text is right; a mix such as
    // first.test with key-2 equals neither and fails.
    EXPECT_TRUE(read == first || read == second) << read.serialize();
    EXPECT_EQ(temporary_files_left(dir.path()), 0);
}

// A dotfile manager keeps the settings file as a link into its own folder: a save writes the file the link leads
// to, in that file's folder, and the link stays as it was.
TEST(Settings, SavingThroughALinkWritesTheFileItLeadsTo) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // each link and what it holds, the first saved to
        bool target_exists;
    } cases[] = {
        {"a relative link", {{"conf/ZanferUploader.setting", "../dotfiles/ZanferUploader.setting"}}, true},
        {"a chain of two",
         {{"conf/ZanferUploader.setting", "../middle/link"}, {"middle/link", "../dotfiles/ZanferUploader.setting"}},
         true},
        {"a link to a file not made yet",
         {{"conf/ZanferUploader.setting", "../dotfiles/ZanferUploader.setting"}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        for (const char* folder : {"conf", "middle", "dotfiles"}) {
            fs::create_directory(dir / folder);
        }
        if (c.target_exists) {
            dir.write("dotfiles/ZanferUploader.setting", "DOMAIN=old.test\nAPI_KEY=old\n");
        }
        for (const auto& [link, target] : c.links) {
            // The target is stored as written and resolved from the folder holding the link, not
            // from the current directory. In the chain, "../middle/link" starts from conf and the
            // second target starts from middle.
            fs::create_symlink(target, dir / link);
        }
        const auto path = dir / c.links.front().first;

        ASSERT_EQ(Settings({"new.test", "new"}).save_to(path), std::nullopt);

        for (const auto& [link, target] : c.links) {
            // Must hold before the next line, since read_symlink throws on something that is not a
            // link.
            ASSERT_TRUE(fs::is_symlink(dir / link)) << link;
            EXPECT_EQ(fs::read_symlink(dir / link), target) << link;
        }
        EXPECT_EQ(dir.read("dotfiles/ZanferUploader.setting"), "DOMAIN=new.test\nAPI_KEY=new\n");
        EXPECT_EQ(Settings::load_from(path), (Settings{"new.test", "new"}));
        using std::filesystem::perms;
        const auto permissions = fs::status(dir / "dotfiles/ZanferUploader.setting").permissions();
        EXPECT_EQ(permissions & (perms::group_all | perms::others_all), perms::none);
        // Looks in the folders of the links too, not only in the one that receives the file.
        for (const char* folder : {"conf", "middle", "dotfiles"}) {
            EXPECT_EQ(temporary_files_left(dir / folder), 0) << folder;
        }
    }

    // Links that lead round in a circle lead to no file: the save fails and leaves them.
    const TempDir dir;
    // The two names point at each other, so following them never reaches a file.
    fs::create_symlink("b", dir / "ZanferUploader.setting");
    fs::create_symlink("ZanferUploader.setting", dir / "b");
    const auto refused = Settings({"new.test", "new"}).save_to(dir / "ZanferUploader.setting");
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->find("(os error "), std::string::npos) << *refused;
    EXPECT_EQ(fs::read_symlink(dir / "ZanferUploader.setting"), "b");
}

TEST(Settings, FileLivesBesideTheExecutable) {
    EXPECT_EQ(settings_file_path().filename(), "ZanferUploader.setting");
    // An absolute path names the same file whatever folder the program is started from.
    EXPECT_TRUE(settings_file_path().is_absolute());
}

}  // namespace
}  // namespace zanfer
