// What killed runs left in the Windows temporary folder and beside the settings file, removed at a later run's
// start: only the program's own names, made with the user's own access list alone, before the run, by a process
// that is gone.
#include "platform/files/leftovers.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/leftover_names.h"
#include "platform/win32/owner_only.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace zanfer::platform {
namespace {

namespace fs = std::filesystem;

// A process of this program's own executable, held suspended; ended first when `ended`. Its number.
DWORD started_process(bool ended) {
    std::wstring executable(MAX_PATH, L'\0');
    // The call returns the length without the terminator, and the buffer is cut to it so that no
    // zero characters end up inside the command line.
    executable.resize(GetModuleFileNameW(nullptr, executable.data(), static_cast<DWORD>(executable.size())));
    // The quotes keep a path with blanks in one piece. The string is not const because
    // CreateProcessW may write into its command line.
    std::wstring command = L"\"" + executable + L"\" --gtest_list_tests";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Suspended, the process never runs its main thread, so it cannot end by itself and keeps its
    // number in use.
    if (CreateProcessW(executable.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                       &startup, &process) == 0) {
        // Stands for failure; the test asserts that neither number is 0.
        return 0;
    }
    if (ended) {
        TerminateProcess(process.hProcess, 0);
        // TerminateProcess only asks for the end and returns at once; the wait makes sure the
        // process is over before its number is used.
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hThread);
    // Closing the handles does not end the process. The suspended one lives on and is later
    // reached again by its number.
    CloseHandle(process.hProcess);
    return process.dwProcessId;
}

// Makes a folder or a small file, either with the owner-only descriptor or with null security
// attributes, in which case Windows takes the access list from the parent folder.
bool make(const fs::path& path, bool folder, bool owner_only) {
    const auto descriptor = owner_only_descriptor(folder ? OwnerOnlyScope::folder_contents : OwnerOnlyScope::object);
    // Holds just a pointer, so `descriptor` has to live until the create call is done. FALSE keeps
    // the handle from being inherited.
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor.get(), FALSE};
    if (folder) {
        return CreateDirectoryW(path.c_str(), owner_only ? &security : nullptr) != 0;
    }
    // CREATE_NEW fails if the name exists, so a row cannot take over another row's file.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, owner_only ? &security : nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool made = file != INVALID_HANDLE_VALUE && WriteFile(file, "key", 3, &written, nullptr) != 0;
    // Closed before returning: the file was opened without sharing, and an open handle would keep
    // it from being deleted.
    CloseHandle(file);
    return made;
}

struct Entry {
    const char* what;
    std::string name;
    std::function<bool(const fs::path&)> make;
    bool removed;
};

// Made in `where`: a run that started before leaves them all; one that starts after removes those marked so.
void check(const fs::path& where, const std::vector<Entry>& entries,
           const std::function<void(std::chrono::system_clock::time_point)>& clean) {
    const auto before = std::chrono::system_clock::now() - std::chrono::seconds(10);
    for (const auto& entry : entries) {
        // A failed assertion here leaves `check` only; the test function goes on, and still ends
        // its suspended process at the bottom.
        ASSERT_TRUE(entry.make(where / entry.name)) << entry.what;
    }
    // The earlier start goes first, because the later one deletes the entries this pass has to
    // find.
    clean(before);
    for (const auto& entry : entries) {
        EXPECT_TRUE(fs::exists(where / entry.name)) << entry.what << ", made after the run started";
    }
    clean(std::chrono::system_clock::now() + std::chrono::seconds(1));
    for (const auto& entry : entries) {
        EXPECT_EQ(fs::exists(where / entry.name), !entry.removed) << entry.what;
    }
}

// The image is made without a descriptor of its own and so takes its access list from the private
// folder around it.
const auto private_folder_with_image = [](const fs::path& path) {
    return make(path, true, true) && make(path / "clipboard-20250102-030405.png", false, false);
};

TEST(LeftoversWin32, OnlyTheProgramsOwnStaleTemporariesGo) {
    const TempDir dir;
    fs::create_directory(dir / "tmp");
    fs::create_directory(dir / "conf");
    const DWORD gone = started_process(true);
    // Has to stay alive through both checks: the rows with its number expect their entries to be
    // kept because their maker still runs.
    const DWORD running = started_process(false);
    ASSERT_NE(gone, 0U);
    ASSERT_NE(running, 0U);
    // Windows looks at TMP first for the temporary folder, so the cleaning works in the test's
    // folder and not in the user's.
    const ScopedEnv temporary("TMP", (dir / "tmp").string());

    // The last number in the names, 0, 1 or 2, only keeps the ended process's folders apart.
    check(
        dir / "tmp",
        {
            {"a killed run's pasted image", windows_temporary_folder_name(gone, 5, 0), private_folder_with_image, true},
            {"a running run's", windows_temporary_folder_name(running, 5, 0), private_folder_with_image, false},
            {"one with the folder's access list", windows_temporary_folder_name(gone, 5, 1),
             [](const fs::path& p) { return make(p, true, false); }, false},
            {"one holding a folder", windows_temporary_folder_name(gone, 5, 2),
             [](const fs::path& p) { return make(p, true, true) && make(p / "inner", true, true); }, false},
            {"the POSIX shape", "zanfer-uploader-" + std::to_string(gone) + "-Ab3dE9", private_folder_with_image,
             false},
        },
        remove_stale_temporary_folders);

    const fs::path settings = dir / "conf" / "ZanferUploader.setting";
    const std::string file = "ZanferUploader.setting";
    // The same rules for files: the two suffixes of the ended process differ in their second
    // number, 1 and 2, so both files fit in one folder and only the access list decides.
    check(dir / "conf",
          {
              {"a killed save's", file + windows_settings_temporary_suffix(gone, 1, 5),
               [](const fs::path& p) { return make(p, false, true); }, true},
              {"a running save's", file + windows_settings_temporary_suffix(running, 1, 5),
               [](const fs::path& p) { return make(p, false, true); }, false},
              {"one with the folder's access list", file + windows_settings_temporary_suffix(gone, 2, 5),
               [](const fs::path& p) { return make(p, false, false); }, false},
              {"a backup", file + ".backup", [](const fs::path& p) { return make(p, false, true); }, false},
              {"the settings file", file, [](const fs::path& p) { return make(p, false, true); }, false},
          },
          [&settings](auto run_start) { remove_stale_save_files(settings, run_start); });

    // Nothing else would ever end the suspended process, and it would outlive the test.
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, running)) {
        TerminateProcess(process, 0);
        CloseHandle(process);
    }
}

}  // namespace
}  // namespace zanfer::platform
