// Whether closing the window would cut uploads short: then it asks first, otherwise it closes at once.
#pragma once

#include <cstddef>
#include <deque>

#include "gui/state/upload_entry.h"

namespace zanfer::gui {

// True while a row is sending or waiting for a slot (neither finished, failed nor cancelled, nor stopping at a
// cancel its job has yet to report; "最終処理中..." is still under way: the service has not answered), or while
// rows of a drop are still to be made (`rows_pending`), which would start uploads.
bool uploads_under_way(const std::deque<SharedUploadEntry>& uploads, std::size_t rows_pending);

}  // namespace zanfer::gui
