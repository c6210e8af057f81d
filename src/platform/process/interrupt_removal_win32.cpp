// The console's control handler runs on a thread of its own that the system starts for the event; it removes the
// noted files and lets the next handler, in the end the system's, end the program. The notes are fixed buffers all
// the same, filled before a note counts, so the handler needs no lock the interrupted program may hold.
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/process/interrupt_removal.h"
#include "platform/win32/long_path.h"

namespace zanfer::platform {
namespace {

enum RemovalNoteState : int { note_unused, note_being_written, note_in_force };

// A temporary folder's path is far shorter than this; a longer one is not noted.
constexpr std::size_t NOTE_PATH_CAPACITY = 2048;

struct RemovalNote {
    std::atomic<int> state{note_unused};
    wchar_t file[NOTE_PATH_CAPACITY] = {};
    wchar_t folder[NOTE_PATH_CAPACITY] = {};
};

// A console run holds one pasted image at a time; the others leave room.
constexpr int REMOVAL_NOTE_COUNT = 4;
RemovalNote removal_notes[REMOVAL_NOTE_COUNT];
std::atomic<bool> removal_armed{false};

// FileDispositionInfoEx (Windows 10 1607 on): the headers declare it only for a later _WIN32_WINNT than the build's.
constexpr auto DISPOSITION_INFO_EX = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

// The file is removed at once, though the upload may have it open (its reader shares deletion): with POSIX
// semantics its name goes now, so its folder can go too; where the system has no such semantics (Wine) it goes once
// the program's last handle of it closes, when the program ends.
void remove_file(const wchar_t* path) {
    const HANDLE file = ::CreateFileW(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    FILE_DISPOSITION_INFO_EX posix{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
    if (::SetFileInformationByHandle(file, DISPOSITION_INFO_EX, &posix, sizeof posix) == 0) {
        FILE_DISPOSITION_INFO plain{TRUE};
        ::SetFileInformationByHandle(file, FileDispositionInfo, &plain, sizeof plain);
    }
    ::CloseHandle(file);
}

// A folder whose file is still there until the program's handles close is marked to go as they close, when the
// program ends: the handle marking it is left open for that.
void remove_folder(const wchar_t* path) {
    if (::RemoveDirectoryW(path) == 0) {
        ::CreateFileW(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    }
}

BOOL WINAPI remove_noted_and_end(DWORD /*event*/) {
    for (const RemovalNote& note : removal_notes) {
        if (note.state.load(std::memory_order_acquire) == note_in_force) {
            remove_file(note.file);
            remove_folder(note.folder);
        }
    }
    return FALSE;
}

bool copy_path(const std::filesystem::path& path, wchar_t (&to)[NOTE_PATH_CAPACITY]) {
    const std::wstring text = system_path(path);
    if (text.size() >= NOTE_PATH_CAPACITY) {
        return false;
    }
    std::memcpy(to, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return true;
}

void let_go(int& note) {
    if (note >= 0) {
        removal_notes[note].state.store(note_unused, std::memory_order_release);
        note = -1;
    }
}

}  // namespace

void remove_noted_files_on_interrupt() {
    removal_armed.store(true);
    ::SetConsoleCtrlHandler(remove_noted_and_end, TRUE);
}

InterruptRemoval::InterruptRemoval(const std::filesystem::path& file, const std::filesystem::path& folder) {
    if (!removal_armed.load()) {
        return;
    }
    for (int at = 0; at < REMOVAL_NOTE_COUNT; ++at) {
        RemovalNote& note = removal_notes[at];
        int expected = note_unused;
        if (!note.state.compare_exchange_strong(expected, note_being_written)) {
            continue;
        }
        if (!copy_path(file, note.file) || !copy_path(folder, note.folder)) {
            note.state.store(note_unused);
            return;
        }
        note.state.store(note_in_force, std::memory_order_release);
        note_ = at;
        return;
    }
}

InterruptRemoval& InterruptRemoval::operator=(InterruptRemoval&& other) noexcept {
    if (this != &other) {
        let_go(note_);
        note_ = other.note_;
        other.note_ = -1;
    }
    return *this;
}

InterruptRemoval::~InterruptRemoval() { let_go(note_); }

}  // namespace zanfer::platform
