// The open-file dialog on Windows: the shell's IFileOpenDialog with multiple selection.
#include <windows.h>
// windows.h first: these build on its types.
#include <objbase.h>
#include <shobjidl.h>

#include <memory>
#include <string>

#include "platform/desktop/file_picker.h"
#include "platform/win32/com.h"

namespace zanfer::platform {
namespace {

std::vector<std::filesystem::path> chosen_paths(IFileOpenDialog& dialog) {
    IShellItemArray* raw_items = nullptr;
    if (FAILED(dialog.GetResults(&raw_items)) || raw_items == nullptr) {
        return {};
    }
    const ComPointer<IShellItemArray> items(raw_items);
    DWORD count = 0;
    if (FAILED(items->GetCount(&count))) {
        return {};
    }
    std::vector<std::filesystem::path> paths;
    for (DWORD i = 0; i < count; ++i) {
        IShellItem* raw_item = nullptr;
        if (FAILED(items->GetItemAt(i, &raw_item)) || raw_item == nullptr) {
            continue;
        }
        const ComPointer<IShellItem> item(raw_item);
        PWSTR name = nullptr;
        if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)) && name != nullptr) {
            // The path stays wide: std::filesystem hands it to the system as it is, and gives UTF-8 on request.
            paths.emplace_back(std::wstring(name));
            CoTaskMemFree(name);
        }
    }
    return paths;
}

}  // namespace

std::vector<std::filesystem::path> pick_files(DialogOwner owner) {
    const ComScope com;
    IFileOpenDialog* raw_dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&raw_dialog))) ||  // NOLINT(*-reinterpret-cast)
        raw_dialog == nullptr) {
        return {};
    }
    const ComPointer<IFileOpenDialog> dialog(raw_dialog);
    FILEOPENDIALOGOPTIONS options = 0;
    if (FAILED(dialog->GetOptions(&options)) ||
        FAILED(dialog->SetOptions(options | FOS_ALLOWMULTISELECT | FOS_FILEMUSTEXIST | FOS_FORCEFILESYSTEM))) {
        return {};
    }
    // Owned, the dialog stays above the window instead of opening behind it, as an ownerless one may. The window
    // belongs to the GUI thread: Windows joins the two threads' input while the dialog is up, and keeps the window
    // disabled till it closes, as a dialog's owner is. A cancel answers HRESULT_FROM_WIN32(ERROR_CANCELLED):
    // nothing chosen, like any other failure.
    if (FAILED(dialog->Show(static_cast<HWND>(owner.window)))) {
        return {};
    }
    return chosen_paths(*dialog);
}

}  // namespace zanfer::platform
