#include "gui/state/qr_matrix.h"

#include <qrcodegen.hpp>

#include <string>

namespace zanfer::gui {

std::optional<QrMatrix> qr_matrix(std::string_view text) {
    try {
        // Medium correction survives a smudged or badly lit screen; the library raises the level further when
        // that costs no larger version.
        const std::string bytes(text);
        const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText(bytes.c_str(), qrcodegen::QrCode::Ecc::MEDIUM);
        QrMatrix matrix;
        matrix.size = code.getSize();
        matrix.dark.reserve(static_cast<std::size_t>(matrix.size) * static_cast<std::size_t>(matrix.size));
        for (int y = 0; y < matrix.size; ++y) {
            for (int x = 0; x < matrix.size; ++x) {
                matrix.dark.push_back(code.getModule(x, y));
            }
        }
        return matrix;
    } catch (const qrcodegen::data_too_long&) {
        return std::nullopt;
    }
}

}  // namespace zanfer::gui
