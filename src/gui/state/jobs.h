// The window's background jobs: each runs one service operation on the runtime, detached, and reports exactly
// one TaskEvent (the upload-limit job none when it fails), then asks the window to repaint.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "core/settings.h"
#include "gui/state/event_channel.h"
#include "gui/state/repaint_handle.h"
#include "gui/state/task_event.h"

namespace zanfer::gui {

using EventSender = Sender<TaskEvent>;
using EventReceiver = Receiver<TaskEvent>;

// Every job builds its own ApiClient from `settings` as they are now; later changes never reach it.
void spawn_upload_limit_job(const RuntimeHandle& runtime, const Settings& settings, EventSender tx);
void spawn_file_list_job(const RuntimeHandle& runtime, const Settings& settings, EventSender tx,
                         RepaintHandle repaint);
void spawn_upload_job(const RuntimeHandle& runtime, const Settings& settings, EventSender tx, RepaintHandle repaint,
                      std::filesystem::path path, std::string comment, std::string download_password,
                      SharedUploadEntry entry);
void spawn_delete_job(const RuntimeHandle& runtime, const Settings& settings, EventSender tx, RepaintHandle repaint,
                      std::string file_id);
void spawn_update_job(const RuntimeHandle& runtime, const Settings& settings, EventSender tx, RepaintHandle repaint,
                      std::string file_id, std::string comment, std::string download_password,
                      std::vector<std::string> ip_allowlist);

// What a job reports when no thread could be started for it, or when it failed in a way no request explains.
inline constexpr const char* JOB_START_FAILED = "could not start a background job";
inline constexpr const char* JOB_FAILED = "internal error in a background job";

}  // namespace zanfer::gui
