// The upload tab's list: a row for each upload with its progress, link or error and what can be done with it,
// and above the rows the batch's progress and the buttons for every finished row.
#pragma once

#include "gui/state/uploader_app.h"
#include "gui/views/upload_view.h"

namespace zanfer::gui {

// Draws the list into the rest of the tab; what was clicked goes into `clicks`.
void draw_upload_list(const UploaderApp& app, UploadViewClicks& clicks);

}  // namespace zanfer::gui
