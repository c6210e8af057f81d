#include "platform/desktop/font_lookup.h"

#include "platform/text/utf.h"

#include <windows.h>
// After windows.h, which they build on.
#include <dwrite_2.h>

#include <memory>
#include <optional>
#include <string>

namespace zanfer::platform {

// The Japanese fonts Windows installs, best first; the first face of each collection is the Japanese one.
std::vector<FontFace> japanese_font_candidates() {
    return {
        {std::filesystem::path(L"C:\\Windows\\Fonts\\YuGothR.ttc"), 0},
        {std::filesystem::path(L"C:\\Windows\\Fonts\\YuGothM.ttc"), 0},
        {std::filesystem::path(L"C:\\Windows\\Fonts\\meiryo.ttc"), 0},
        {std::filesystem::path(L"C:\\Windows\\Fonts\\msgothic.ttc"), 0},
    };
}

namespace {

struct ComRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename T>
using ComHolder = std::unique_ptr<T, ComRelease>;

// One character handed to the font fallback. DirectWrite asks it for the text around a position and for the
// locale, which decides among fonts of the Han characters: the window's texts are Japanese, so Japanese forms.
// COM interfaces have no virtual destructor by design; this one lives on the caller's stack.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class OneCharacter final : public IDWriteTextAnalysisSource {
  public:
    explicit OneCharacter(char32_t character) {
        append_utf16(text_, character);
        length_ = static_cast<UINT32>(text_.size());
    }
    UINT32 length() const { return length_; }

    // Lives for one call: the counts are not kept.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteTextAnalysisSource)) {
            *object = static_cast<IDWriteTextAnalysisSource*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE GetTextAtPosition(UINT32 position, const WCHAR** text, UINT32* length) override {
        *text = position < length_ ? &text_[position] : nullptr;
        *length = position < length_ ? length_ - position : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTextBeforePosition(UINT32 position, const WCHAR** text, UINT32* length) override {
        *text = position > 0 && position <= length_ ? &text_[0] : nullptr;
        *length = position <= length_ ? position : 0;
        return S_OK;
    }
    DWRITE_READING_DIRECTION STDMETHODCALLTYPE GetParagraphReadingDirection() override {
        return DWRITE_READING_DIRECTION_LEFT_TO_RIGHT;
    }
    HRESULT STDMETHODCALLTYPE GetLocaleName(UINT32 /*position*/, UINT32* length, const WCHAR** locale) override {
        *locale = L"ja-JP";
        *length = length_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetNumberSubstitution(UINT32 /*position*/, UINT32* length,
                                                    IDWriteNumberSubstitution** substitution) override {
        *substitution = nullptr;
        *length = length_;
        return S_OK;
    }

  private:
    std::wstring text_;  // one unit or a surrogate pair
    UINT32 length_ = 0;
};
#pragma GCC diagnostic pop

// The system's font fallback (Windows 8.1 and later), made once; null where DirectWrite offers none.
IDWriteFontFallback* system_fallback() {
    static const ComHolder<IDWriteFontFallback> fallback = []() -> ComHolder<IDWriteFontFallback> {
        IUnknown* created = nullptr;
        if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory2), &created))) {
            return nullptr;
        }
        const ComHolder<IDWriteFactory2> factory(static_cast<IDWriteFactory2*>(created));
        IDWriteFontFallback* system = nullptr;
        if (FAILED(factory->GetSystemFontFallback(&system))) {
            return nullptr;
        }
        return ComHolder<IDWriteFontFallback>(system);
    }();
    return fallback.get();
}

// The window's rasterizer draws TrueType and CFF outlines, also from collections; not bitmap, vector or Type 1
// fonts.
bool drawable(DWRITE_FONT_FACE_TYPE type) {
    return type == DWRITE_FONT_FACE_TYPE_CFF || type == DWRITE_FONT_FACE_TYPE_TRUETYPE ||
           type == DWRITE_FONT_FACE_TYPE_TRUETYPE_COLLECTION;
}

// The file and face number of a font whose file is on a local disk.
std::optional<FontFace> face_of(IDWriteFont& font) {
    IDWriteFontFace* created = nullptr;
    if (FAILED(font.CreateFontFace(&created))) {
        return std::nullopt;
    }
    const ComHolder<IDWriteFontFace> face(created);
    UINT32 file_count = 0;
    if (!drawable(face->GetType()) || FAILED(face->GetFiles(&file_count, nullptr)) || file_count != 1) {
        return std::nullopt;
    }
    IDWriteFontFile* file_created = nullptr;
    if (FAILED(face->GetFiles(&file_count, &file_created))) {
        return std::nullopt;
    }
    const ComHolder<IDWriteFontFile> file(file_created);
    const void* key = nullptr;
    UINT32 key_size = 0;
    IDWriteFontFileLoader* loader_created = nullptr;
    if (FAILED(file->GetReferenceKey(&key, &key_size)) || FAILED(file->GetLoader(&loader_created))) {
        return std::nullopt;
    }
    const ComHolder<IDWriteFontFileLoader> loader(loader_created);
    // Fonts of a memory or a custom loader have no path the window could map.
    IDWriteLocalFontFileLoader* local_created = nullptr;
    if (FAILED(loader->QueryInterface(__uuidof(IDWriteLocalFontFileLoader),
                                      reinterpret_cast<void**>(&local_created)))) {  // NOLINT(*-reinterpret-cast)
        return std::nullopt;
    }
    const ComHolder<IDWriteLocalFontFileLoader> local(local_created);
    UINT32 path_length = 0;
    if (FAILED(local->GetFilePathLengthFromKey(key, key_size, &path_length))) {
        return std::nullopt;
    }
    std::wstring path(path_length + 1, L'\0');
    if (FAILED(local->GetFilePathFromKey(key, key_size, path.data(), path_length + 1))) {
        return std::nullopt;
    }
    path.resize(path_length);
    return FontFace{std::filesystem::path(path), static_cast<int>(face->GetIndex())};
}

}  // namespace

std::vector<std::optional<FontFace>> fonts_for_characters(std::span<const char32_t> characters) {
    std::vector<std::optional<FontFace>> faces(characters.size());
    IDWriteFontFallback* fallback = system_fallback();
    if (fallback == nullptr) {
        return faces;
    }
    for (std::size_t i = 0; i < characters.size(); ++i) {
        OneCharacter source(characters[i]);
        UINT32 mapped_length = 0;
        IDWriteFont* mapped = nullptr;
        FLOAT scale = 1.0F;
        // No base font: the system's fallback alone decides, as for text no font of the caller's has.
        if (FAILED(fallback->MapCharacters(&source, 0, source.length(), nullptr, nullptr, DWRITE_FONT_WEIGHT_NORMAL,
                                           DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, &mapped_length,
                                           &mapped, &scale)) ||
            mapped == nullptr) {
            continue;
        }
        const ComHolder<IDWriteFont> font(mapped);
        BOOL has = FALSE;
        // The fallback may name a font for a whole script that still lacks this one character.
        if (SUCCEEDED(font->HasCharacter(static_cast<UINT32>(characters[i]), &has)) && has != FALSE) {
            faces[i] = face_of(*font);
        }
    }
    return faces;
}

}  // namespace zanfer::platform
