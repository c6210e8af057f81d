// The program's shortcut in the user's Send-to folder: written there, leading to the running executable, and taken
// away again; read back through the shell's own link object, as Explorer reads it.
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/desktop/send_to.h"
#include "platform/files/executable_path.h"
#include "support/temp_dir.h"

namespace zanfer::platform {
namespace {

namespace fs = std::filesystem;

fs::path send_to_folder() {
    PWSTR folder = nullptr;
    EXPECT_EQ(SHGetKnownFolderPath(FOLDERID_SendTo, KF_FLAG_CREATE, nullptr, &folder), S_OK);
    const fs::path path(folder == nullptr ? L"" : folder);
    CoTaskMemFree(folder);
    return path;
}

// A shell link, created empty or loaded from a file, released with its file interface.
class Link {
  public:
    Link() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link_)), S_OK);
        EXPECT_EQ(link_->QueryInterface(IID_PPV_ARGS(&file_)), S_OK);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    ~Link() {
        file_->Release();
        link_->Release();
        CoUninitialize();
    }

    std::optional<fs::path> target_of(const fs::path& shortcut) {
        std::wstring target(32768, L'\0');
        if (file_->Load(shortcut.c_str(), STGM_READ) != S_OK ||
            link_->GetPath(target.data(), static_cast<int>(target.size()), nullptr, 0) != S_OK) {
            return std::nullopt;
        }
        target.resize(target.find(L'\0'));
        return fs::path(target);
    }

    void write(const fs::path& shortcut, const fs::path& target) {
        ASSERT_EQ(link_->SetPath(target.c_str()), S_OK);
        ASSERT_EQ(file_->Save(shortcut.c_str(), TRUE), S_OK);
    }

  private:
    IShellLinkW* link_ = nullptr;
    IPersistFile* file_ = nullptr;
};

// A shortcut of the program's that was there before the test comes back after it.
class KeptShortcut {
  public:
    explicit KeptShortcut(fs::path path) : path_(std::move(path)) {
        if (std::ifstream in{path_, std::ios::binary}) {
            bytes_.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    KeptShortcut(const KeptShortcut&) = delete;
    KeptShortcut& operator=(const KeptShortcut&) = delete;
    ~KeptShortcut() {
        if (bytes_) {
            std::ofstream(path_, std::ios::binary | std::ios::trunc) << *bytes_;
        }
    }

  private:
    fs::path path_;
    std::optional<std::string> bytes_;
};

TEST(SendToWin32, ShortcutIsWrittenLeadsToThisExecutableAndIsRemoved) {
    ASSERT_TRUE(send_to_offered());
    const fs::path shortcut = send_to_folder() / L"Zanfer Uploader.lnk";
    const KeptShortcut kept(shortcut);
    const auto executable = executable_path();
    ASSERT_TRUE(executable);

    ASSERT_EQ(set_send_to_shortcut(false), std::nullopt);
    EXPECT_FALSE(fs::exists(shortcut));
    EXPECT_FALSE(send_to_shortcut_present());

    ASSERT_EQ(set_send_to_shortcut(true), std::nullopt);
    ASSERT_TRUE(fs::exists(shortcut));
    const auto target = Link().target_of(shortcut);
    ASSERT_TRUE(target);
    EXPECT_TRUE(fs::equivalent(*target, *executable)) << target->string();
    EXPECT_TRUE(send_to_shortcut_present());

    // One left by a copy of the program in another folder is not this program's; turning it on makes it so.
    const TempDir elsewhere;
    const auto other = elsewhere.write("zanfer-uploader.exe", "another copy");
    Link().write(shortcut, other);
    EXPECT_FALSE(send_to_shortcut_present());
    ASSERT_EQ(set_send_to_shortcut(true), std::nullopt);
    EXPECT_TRUE(send_to_shortcut_present());

    ASSERT_EQ(set_send_to_shortcut(false), std::nullopt);
    EXPECT_FALSE(fs::exists(shortcut));
    EXPECT_FALSE(send_to_shortcut_present());
    // Taking away what is not there is no failure.
    EXPECT_EQ(set_send_to_shortcut(false), std::nullopt);
}

}  // namespace
}  // namespace zanfer::platform
