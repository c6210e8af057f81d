// The "QRコード" window of a URL: the code with its quiet zone, sized in points, the URL under it and "URLコピー".
#pragma once

#include "gui/state/uploader_app.h"

namespace zanfer::gui {

struct QrCodeClicks {
    bool copy = false;    // "URLコピー", or Enter
    bool closed = false;  // the window's close button, or Escape
};

// Draws nothing while no code is shown.
QrCodeClicks draw_qr_code_view(const UploaderApp& app);
void apply(UploaderApp& app, const QrCodeClicks& clicks);

}  // namespace zanfer::gui
