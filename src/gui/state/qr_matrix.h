// The modules of a QR code, for the QR code window to draw: computed once when the window opens, tested without a
// window.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace zanfer::gui {

// A square of size × size modules, row by row; true is dark. The quiet zone around it is the drawing's to add.
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark;

    bool operator==(const QrMatrix&) const = default;
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < size && y < size &&
               dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)];
    }
};

// The QR code of `text` at error correction level M or better (the smallest version that holds it), or nothing
// when the text is too long for any QR code.
std::optional<QrMatrix> qr_matrix(std::string_view text);

}  // namespace zanfer::gui
