#include <windows.h>

#include <string>

#include "platform/clipboard/text_out.h"
#include "platform/win32/handle.h"

namespace zanfer::platform {
namespace {

// Only the clip.exe of the system directory: a program of that name beside the executable or in the working folder
// (where a downloaded archive may have put one) is never started in its place.
std::wstring system_clip_path() {
    std::wstring directory(MAX_PATH, L'\0');
    UINT length = ::GetSystemDirectoryW(directory.data(), static_cast<UINT>(directory.size()));
    if (length >= directory.size()) {
        directory.resize(length);
        length = ::GetSystemDirectoryW(directory.data(), static_cast<UINT>(directory.size()));
    }
    if (length == 0 || length >= directory.size()) {
        return {};
    }
    directory.resize(length);
    return directory + L"\\clip.exe";
}

// A copy of one of our standard handles that the child may inherit; an empty handle when there is none.
void inheritable_copy(DWORD which, Handle& copy) {
    const HANDLE original = ::GetStdHandle(which);
    if (original == nullptr || original == INVALID_HANDLE_VALUE) {
        return;
    }
    ::DuplicateHandle(::GetCurrentProcess(), original, ::GetCurrentProcess(), copy.out(), 0, TRUE,
                      DUPLICATE_SAME_ACCESS);
}

}  // namespace

bool copy_to_clipboard(std::string_view text) {
    const std::wstring program = system_clip_path();
    if (program.empty()) {
        return false;
    }
    SECURITY_ATTRIBUTES inherit{
        .nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = nullptr, .bInheritHandle = TRUE};
    Handle read_end;
    Handle write_end;
    if (::CreatePipe(read_end.out(), write_end.out(), &inherit, 0) == 0) {
        return false;
    }
    // The child holds no write end, so it sees the end of its input once ours is closed.
    ::SetHandleInformation(write_end.get(), HANDLE_FLAG_INHERIT, 0);
    Handle output;
    Handle error;
    inheritable_copy(STD_OUTPUT_HANDLE, output);
    inheritable_copy(STD_ERROR_HANDLE, error);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = read_end.get();
    startup.hStdOutput = output.get();
    startup.hStdError = error.get();
    std::wstring command_line = L"\"" + program + L"\"";
    PROCESS_INFORMATION process{};
    // No window of its own for a console program started from a program that may have none.
    if (::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                         nullptr, &startup, &process) == 0) {
        return false;
    }
    const Handle child(process.hProcess);
    const Handle thread(process.hThread);
    read_end.close();
    output.close();
    error.close();

    // A clip that went away without reading all of it says so through its status.
    write_all(write_end.get(), text);
    write_end.close();
    DWORD status = 1;
    return ::WaitForSingleObject(child.get(), INFINITE) == WAIT_OBJECT_0 &&
           ::GetExitCodeProcess(child.get(), &status) != 0 && status == 0;
}

}  // namespace zanfer::platform
