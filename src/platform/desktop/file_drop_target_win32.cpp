#include <windows.h>
// windows.h first: these build on its types.
#include <ole2.h>
#include <shellapi.h>

#include <atomic>
#include <optional>
#include <string>
#include <utility>

#include "platform/desktop/file_drop_target.h"

namespace zanfer::platform {

struct FileDropTarget::State {
    std::size_t hovered = 0;
    std::vector<std::filesystem::path> dropped;
    bool changed = false;

    void set_hovered(std::size_t count) {
        changed = changed || count != hovered;
        hovered = count;
    }
};

namespace {

// The files a drag carries, when it carries files (CF_HDROP); their paths in the source's order.
std::optional<std::vector<std::filesystem::path>> dragged_files(IDataObject* data) {
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (data == nullptr || FAILED(data->GetData(&format, &medium))) {
        return std::nullopt;
    }
    std::vector<std::filesystem::path> paths;
    if (auto* drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            const UINT length = DragQueryFileW(drop, i, nullptr, 0);
            std::wstring name(length, L'\0');
            if (length > 0 && DragQueryFileW(drop, i, name.data(), length + 1) == length) {
                // The path stays wide: std::filesystem hands it to the system as it is, and gives UTF-8 on request.
                paths.emplace_back(std::move(name));
            }
        }
        GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    return paths;
}

// The COM object OLE calls. It shares the state with the FileDropTarget, since OLE may hold a reference to it a
// little longer than the registration lasts. COM interfaces have no virtual destructor by design: Release ends
// the object from inside.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class DropTarget final : public IDropTarget {
  public:
    explicit DropTarget(std::shared_ptr<FileDropTarget::State> state) : state_(std::move(state)) {}
    DropTarget(const DropTarget&) = delete;
    DropTarget& operator=(const DropTarget&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
            *object = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }

    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD /*keys*/, POINTL /*point*/, DWORD* effect) override {
        const auto files = dragged_files(data);
        state_->set_hovered(files ? files->size() : 0);
        return answer(effect);
    }

    HRESULT STDMETHODCALLTYPE DragOver(DWORD /*keys*/, POINTL /*point*/, DWORD* effect) override {
        return answer(effect);
    }

    HRESULT STDMETHODCALLTYPE DragLeave() override {
        state_->set_hovered(0);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD /*keys*/, POINTL /*point*/, DWORD* effect) override {
        state_->set_hovered(0);
        auto files = dragged_files(data);
        if (effect != nullptr) {
            *effect = files && !files->empty() ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        }
        if (files) {
            for (auto& path : *files) {
                state_->dropped.push_back(std::move(path));
            }
            state_->changed = true;
        }
        return S_OK;
    }

  private:
    ~DropTarget() = default;  // only Release ends it

    HRESULT answer(DWORD* effect) const {
        if (effect != nullptr) {
            *effect = state_->hovered > 0 ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        }
        return S_OK;
    }

    std::atomic<ULONG> references_{1};
    std::shared_ptr<FileDropTarget::State> state_;
};
#pragma GCC diagnostic pop

}  // namespace

std::unique_ptr<FileDropTarget> FileDropTarget::register_window(void* window) {
    auto state = std::make_shared<State>();
    auto* target = new DropTarget(state);  // NOLINT(*-owning-memory): COM reference counting owns it
    // RegisterDragDrop takes a reference of its own; ours ends here either way.
    const bool registered = SUCCEEDED(RegisterDragDrop(static_cast<HWND>(window), target));
    target->Release();
    if (!registered) {
        return nullptr;
    }
    return std::unique_ptr<FileDropTarget>(new FileDropTarget(window, std::move(state)));
}

FileDropTarget::FileDropTarget(void* window, std::shared_ptr<State> state)
    : window_(window), state_(std::move(state)) {}

FileDropTarget::~FileDropTarget() { RevokeDragDrop(static_cast<HWND>(window_)); }

std::size_t FileDropTarget::hovered() const { return state_->hovered; }

std::vector<std::filesystem::path> FileDropTarget::take_dropped() { return std::exchange(state_->dropped, {}); }

bool FileDropTarget::take_changed() { return std::exchange(state_->changed, false); }

}  // namespace zanfer::platform
