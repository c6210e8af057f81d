#include "gui/state/upload_queue.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "api/api_client.h"

namespace zanfer::gui {

namespace detail {

// Shared by the queue and the jobs that run its slots; the last of them to end frees it.
struct UploadSlots {
    UploadSlots(RuntimeHandle runtime_handle, EventSender sender, RepaintHandle repaint_handle, std::size_t slots,
                UploadClientMaker client_maker)
        : runtime(std::move(runtime_handle)),
          tx(std::move(sender)),
          repaint(std::move(repaint_handle)),
          count(std::max<std::size_t>(slots, 1)),
          make_client(client_maker ? std::move(client_maker) : [](const Settings& settings) {
              return std::make_unique<api::ApiClient>(api::ApiClient::from_settings(settings));
          }) {
        in_flight.reserve(count);
    }

    const RuntimeHandle runtime;
    const EventSender tx;
    const RepaintHandle repaint;
    const std::size_t count;
    const UploadClientMaker make_client;

    std::mutex mutex;
    std::deque<PendingUpload> waiting;
    std::size_t running = 0;                   // slots with a job
    std::vector<SharedUploadEntry> in_flight;  // the row of each upload a slot runs now
    // Clients of slots whose job has ended, with their kept-alive connections, for the next job to take up.
    std::vector<std::unique_ptr<api::ApiClient>> idle_clients;
};

}  // namespace detail

namespace {

using detail::UploadSlots;
using ClientHolder = std::unique_ptr<api::ApiClient>;

bool serves(const ClientHolder& client, const Settings& settings) {
    return client && client->domain() == settings.domain && client->api_key() == settings.api_key;
}

// Under the lock: when the slot's own client does not serve `settings` and an idle one does, the two change
// places.
void pick_client(UploadSlots& slots, ClientHolder& client, const Settings& settings) {
    if (serves(client, settings)) {
        return;
    }
    const auto idle = std::find_if(slots.idle_clients.begin(), slots.idle_clients.end(),
                                   [&](const ClientHolder& candidate) { return serves(candidate, settings); });
    if (idle == slots.idle_clients.end()) {
        return;
    }
    std::swap(client, *idle);
    if (!*idle) {
        slots.idle_clients.erase(idle);
    }
}

// Under the lock: the client of a slot whose job ends waits idle. Returns the oldest idle client when there are
// more than slots, to be closed outside the lock.
ClientHolder keep_idle(UploadSlots& slots, ClientHolder client) {
    if (client) {
        slots.idle_clients.push_back(std::move(client));
    }
    ClientHolder surplus;
    if (slots.idle_clients.size() > slots.count) {
        surplus = std::move(slots.idle_clients.front());
        slots.idle_clients.erase(slots.idle_clients.begin());
    }
    return surplus;
}

// The one event of an upload that could not run to its own outcome. Sending can only fail for want of memory, and
// then nothing at all can be reported.
void report_failure(const UploadSlots& slots, const PendingUpload& upload, const char* message) noexcept {
    try {
        JobSender(slots.tx, upload.origin).send(UploadFailed{message, upload.entry});
    } catch (...) {  // NOLINT(bugprone-empty-catch)
    }
}

void request_repaint(const UploadSlots& slots) noexcept {
    try {
        slots.repaint.request_repaint();
    } catch (...) {  // NOLINT(bugprone-empty-catch)
    }
}

// The upload job proper: one upload on `client`, reported by one event. An exception that escapes it is the
// caller's to report.
void run_upload(const api::ApiClient& client, const PendingUpload& upload, const EventSender& tx,
                const RepaintHandle& repaint) {
    const JobSender sender(tx, upload.origin);
    const SharedUploadEntry& entry = upload.entry;
    try {
        const api::ProgressCallback progress = [&entry, &repaint](double fraction) {
            {
                const std::lock_guard lock(entry->mutex);
                entry->progress = fraction;
                entry->rate.sample(steady_seconds(), fraction);
            }
            repaint.request_repaint();
        };
        {
            const std::lock_guard lock(entry->mutex);
            entry->rate.start(steady_seconds());
        }
        auto result = upload.archive ? client.upload_archive(*upload.archive, upload.comment, upload.download_password,
                                                             progress, upload.cancel.get())
                                     : client.upload_file(upload.path, upload.comment, upload.download_password,
                                                          progress, upload.cancel.get());
        {
            const std::lock_guard lock(entry->mutex);
            entry->rate.finish(steady_seconds());
        }
        if (result.ok()) {
            sender.send(UploadDone{std::move(result).value(), entry});
        } else if (upload.cancel && upload.cancel->cancelled()) {
            sender.send(UploadCancelled{entry});
        } else {
            sender.send(UploadFailed{result.error(), entry, result.cause()});
        }
    } catch (...) {
        // Whatever escapes the upload would end the process on this thread: it becomes the upload's failure.
        sender.send(UploadFailed{JOB_FAILED, entry});
    }
    repaint.request_repaint();
}

// The job of one slot: runs the waiting uploads one after another, oldest first, until none is left. Every upload
// it takes ends in its row's event whatever is thrown, and the slot is given back however the job ends.
void run_slot(const std::shared_ptr<UploadSlots>& slots) noexcept {
    ClientHolder client;
    SharedUploadEntry running;  // the row of the upload this slot ran last, still counted in flight
    for (;;) {
        std::optional<PendingUpload> next;
        ClientHolder surplus;
        {
            const std::lock_guard lock(slots->mutex);
            if (running) {
                std::erase(slots->in_flight, running);
                running.reset();
            }
            if (slots->waiting.empty()) {
                --slots->running;
                try {
                    surplus = keep_idle(*slots, std::move(client));
                } catch (...) {  // NOLINT(bugprone-empty-catch): the client is closed instead of kept
                }
                break;
            }
            next.emplace(std::move(slots->waiting.front()));
            slots->waiting.pop_front();
            pick_client(*slots, client, next->settings);
            // Within the room reserved for every slot: this cannot throw.
            slots->in_flight.push_back(next->entry);
            running = next->entry;
        }
        try {
            if (!serves(client, next->settings)) {
                // A client keeps the domain and key it was made with: an upload handed over under other settings
                // gets one of its own, and the connection of the old one is closed.
                client.reset();
                client = slots->make_client(next->settings);
                if (!client) {
                    throw std::runtime_error("no client for the upload");
                }
            }
            run_upload(*client, *next, slots->tx, slots->repaint);
        } catch (...) {
            // Whatever escapes would leave the row at 0 % and this slot taken for ever: it becomes the upload's
            // failure, and a client that failed half-way is not used again.
            client.reset();
            report_failure(*slots, *next, JOB_FAILED);
        }
        request_repaint(*slots);
    }
}

// Stores the upload's cancel in its row, for the row's "キャンセル".
void hand_cancel_to_row(PendingUpload& upload) {
    if (!upload.cancel) {
        upload.cancel = std::make_shared<api::UploadCancel>();
    }
    const std::lock_guard lock(upload.entry->mutex);
    upload.entry->cancel = upload.cancel;
}

}  // namespace

UploadQueue::UploadQueue(RuntimeHandle runtime, EventSender tx, RepaintHandle repaint, std::size_t slots,
                         UploadClientMaker make_client)
    : slots_(std::make_shared<UploadSlots>(std::move(runtime), std::move(tx), std::move(repaint), slots,
                                           std::move(make_client))) {}

UploadQueue::~UploadQueue() {
    std::deque<PendingUpload> dropped;
    std::vector<ClientHolder> idle;
    {
        const std::lock_guard lock(slots_->mutex);
        dropped.swap(slots_->waiting);
        idle.swap(slots_->idle_clients);
    }
}

void UploadQueue::push(PendingUpload upload) noexcept {
    bool new_slot = false;
    try {
        hand_cancel_to_row(upload);
        if (hand_overs_ != 0) {
            handed_.push_back(std::move(upload));
            return;
        }
        const std::lock_guard lock(slots_->mutex);
        slots_->waiting.push_back(upload);
        if (slots_->running < slots_->count) {
            ++slots_->running;
            new_slot = true;
        }
    } catch (...) {
        // Not queued: the row ends at once rather than waiting at 0 % for a slot that never takes it.
        report_failure(*slots_, upload, JOB_FAILED);
        request_repaint(*slots_);
        return;
    }
    if (new_slot) {
        start_slot();
    }
}

void UploadQueue::start_slot() noexcept {
    bool spawned = false;
    try {
        spawned = slots_->runtime.spawn([slots = slots_] { run_slot(slots); });
    } catch (...) {  // NOLINT(bugprone-empty-catch): counts as no thread
    }
    if (spawned) {
        return;
    }
    // No thread for the new slot. What the running slots will take is left to them; with none running, every
    // waiting upload fails here.
    std::deque<PendingUpload> unserved;
    {
        const std::lock_guard lock(slots_->mutex);
        --slots_->running;
        if (slots_->running == 0) {
            unserved.swap(slots_->waiting);
        }
    }
    for (const auto& failed : unserved) {
        report_failure(*slots_, failed, JOB_START_FAILED);
    }
    request_repaint(*slots_);
}

UploadQueue::HandOver::HandOver(UploadQueue& queue) : queue_(queue) { ++queue_.hand_overs_; }

UploadQueue::HandOver::~HandOver() {
    if (--queue_.hand_overs_ == 0) {
        queue_.hand_over();
    }
}

void UploadQueue::hand_over() noexcept {
    std::vector<PendingUpload> handed;
    handed.swap(handed_);
    if (handed.empty()) {
        return;
    }
    // Queued under one lock, which the slots would otherwise contend for with every push.
    std::size_t queued = 0;
    try {
        const std::lock_guard lock(slots_->mutex);
        for (; queued < handed.size(); ++queued) {
            slots_->waiting.push_back(std::move(handed[queued]));
        }
    } catch (...) {
        // Those not queued end at once rather than waiting at 0 % for a slot that never takes them.
        for (std::size_t i = queued; i < handed.size(); ++i) {
            report_failure(*slots_, handed[i], JOB_FAILED);
        }
        request_repaint(*slots_);
    }
    std::size_t starting = 0;
    try {
        const std::lock_guard lock(slots_->mutex);
        starting = std::min(slots_->count - slots_->running, slots_->waiting.size());
        slots_->running += starting;
    } catch (...) {  // NOLINT(bugprone-empty-catch): no slot starts here; the next push starts one
    }
    for (std::size_t i = 0; i < starting; ++i) {
        start_slot();
    }
}

bool UploadQueue::withdraw(const UploadEntry& entry) {
    std::optional<PendingUpload> withdrawn;  // released after the lock
    const auto handed = std::find_if(handed_.begin(), handed_.end(),
                                     [&](const PendingUpload& upload) { return upload.entry.get() == &entry; });
    if (handed != handed_.end()) {
        withdrawn.emplace(std::move(*handed));
        handed_.erase(handed);
        return true;
    }
    const std::lock_guard lock(slots_->mutex);
    auto& waiting = slots_->waiting;
    const auto found = std::find_if(waiting.begin(), waiting.end(),
                                    [&](const PendingUpload& upload) { return upload.entry.get() == &entry; });
    if (found == waiting.end()) {
        return false;
    }
    withdrawn.emplace(std::move(*found));
    waiting.erase(found);
    return true;
}

std::size_t UploadQueue::waiting() const {
    const std::lock_guard lock(slots_->mutex);
    return slots_->waiting.size() + handed_.size();
}

std::vector<SharedUploadEntry> UploadQueue::in_flight() const {
    const std::lock_guard lock(slots_->mutex);
    return slots_->in_flight;
}

void UploadQueue::repoint(const Settings& settings, const JobOrigin& origin) {
    // Under the lock a slot takes its next upload with: each upload leaves with the old pair or the new one,
    // never half of each.
    const std::lock_guard lock(slots_->mutex);
    for (auto& upload : slots_->waiting) {
        upload.settings = settings;
        upload.origin = origin;
    }
    for (auto& upload : handed_) {
        upload.settings = settings;
        upload.origin = origin;
    }
}

}  // namespace zanfer::gui
