// A stand-in for the service behind the upload queue's clients, for tests of the rows' states: its transport takes
// a body piece by piece as the real ones do and answers at once, or holds an upload half-way through its body or
// with its answer pending while the test acts on the row, and notes what each upload sent and whether its body was
// given up.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "api/api_client.h"
#include "api/http/http_transport.h"
#include "api/http/percent_encode.h"
#include "gui/state/upload_queue.h"

namespace zanfer::test_support {

// What the stand-in saw of one upload.
struct FakeUpload {
    std::string file_name;  // "X-Filename" as sent: the name percent-encoded
    std::string url;
    std::optional<std::string> key;
    std::optional<std::string> comment;
    std::optional<std::string> password;
    std::uint64_t received = 0;  // body bytes taken
    bool aborted = false;        // the body was given up half-way
};

enum class Hold {
    body,    // after the body's first piece
    answer,  // once the whole body is in, before the answer
};

class FakeUploads {
  public:
    // Clients of `settings` whose domain is this cannot be made: the maker throws.
    static constexpr const char* THROWING_DOMAIN = "throwing.invalid";

    // The next upload of the file of that name is held there until release().
    void hold(const std::string& file_name, Hold where) {
        const std::lock_guard lock(mutex_);
        holds_[api::percent_encode(file_name)] = where;
    }
    // The next upload of that name is refused with a 500 answer carrying `detail`.
    void fail(const std::string& file_name, const std::string& detail) {
        const std::lock_guard lock(mutex_);
        failures_[api::percent_encode(file_name)] = detail;
    }
    // Lets every upload held so far go on.
    void release() {
        {
            const std::lock_guard lock(mutex_);
            ++release_generation_;
        }
        changed_.notify_all();
    }

    std::size_t held() const {
        const std::lock_guard lock(mutex_);
        return held_;
    }
    std::vector<FakeUpload> uploads() const {
        const std::lock_guard lock(mutex_);
        return uploads_;
    }
    std::vector<FakeUpload> uploads_of(const std::string& file_name) const {
        std::vector<FakeUpload> found;
        for (auto& upload : uploads()) {
            if (upload.file_name == api::percent_encode(file_name)) {
                found.push_back(std::move(upload));
            }
        }
        return found;
    }
    // Waits until `done` holds of the stand-in; false after a generous while.
    bool wait_until(const std::function<bool(const FakeUploads&)>& done) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] {
            lock.unlock();
            const bool met = done(*this);
            lock.lock();
            return met;
        });
    }

    gui::UploadClientMaker maker() {
        return [this](const Settings& settings) {
            if (settings.domain == THROWING_DOMAIN) {
                throw std::runtime_error("no client for this domain");
            }
            return std::make_unique<api::ApiClient>(settings.domain, settings.api_key,
                                                    std::make_unique<Transport>(*this));
        };
    }

  private:
    class Transport final : public api::HttpTransport {
      public:
        explicit Transport(FakeUploads& uploads) : uploads_(uploads) {}
        api::TransportResult send(const api::HttpRequest& request) override { return uploads_.serve(request); }

      private:
        FakeUploads& uploads_;
    };

    static std::optional<std::string> header(const api::HttpRequest& request, const std::string& name) {
        for (const auto& [key, value] : request.headers) {
            if (key == name) {
                return value;
            }
        }
        return std::nullopt;
    }

    api::TransportResult serve(const api::HttpRequest& request) {
        const auto* stream = std::get_if<api::BodyStream>(&request.body);
        if (stream == nullptr) {
            return api::TransportFailure::Send;
        }
        FakeUpload seen{header(request, "X-Filename").value_or(""),
                        request.url,
                        header(request, "X-API-Key"),
                        header(request, "X-Comment"),
                        header(request, "X-Download-Password"),
                        0,
                        false};
        std::optional<Hold> hold;
        std::optional<std::string> failure;
        std::size_t index = 0;
        {
            const std::lock_guard lock(mutex_);
            if (const auto found = holds_.find(seen.file_name); found != holds_.end()) {
                hold = found->second;
                holds_.erase(found);
            }
            if (const auto found = failures_.find(seen.file_name); found != failures_.end()) {
                failure = found->second;
                failures_.erase(found);
            }
            index = uploads_.size();
            uploads_.push_back(seen);
        }
        changed_.notify_all();

        std::vector<char> buffer(api::UPLOAD_CHUNK_SIZE);
        std::uint64_t received = 0;
        bool first_piece = true;
        while (received < stream->length) {
            const auto filled = stream->read(std::span<char>(buffer));
            if (!filled || *filled == 0) {
                note(index, received, stream->abandoned && stream->abandoned());
                return api::TransportFailure::Send;
            }
            received += *filled;
            // As WinHTTP does, which cannot tell what a connection still holds: a piece taken is a piece gone.
            if (stream->delivered) {
                stream->delivered(received);
            }
            note(index, received, false);
            if (first_piece && hold == Hold::body && !wait_for_release(stream)) {
                note(index, received, true);
                return api::TransportFailure::Send;
            }
            first_piece = false;
        }
        if (hold == Hold::answer) {
            wait_for_release(nullptr);
        }
        if (failure) {
            return api::HttpResponse{
                500, {{"Content-Type", "application/json"}}, R"({"detail":")" + *failure + R"("})"};
        }
        return api::HttpResponse{200,
                                 {{"Content-Type", "application/json"}},
                                 R"({"url":"https://fake/f/)" + std::to_string(index) + R"("})"};
    }

    // Holds the upload until release(); with a body, gives up (false) as soon as its sender abandons it, as a
    // transport waiting on a full connection does.
    bool wait_for_release(const api::BodyStream* body) {
        std::unique_lock lock(mutex_);
        const std::uint64_t generation = release_generation_;
        ++held_;
        changed_.notify_all();
        bool released = false;
        for (;;) {
            if (release_generation_ != generation) {
                released = true;
                break;
            }
            if (body != nullptr && body->abandoned && body->abandoned()) {
                break;
            }
            changed_.wait_for(lock, std::chrono::milliseconds(2));
        }
        --held_;
        changed_.notify_all();
        return released;
    }

    void note(std::size_t index, std::uint64_t received, bool aborted) {
        {
            const std::lock_guard lock(mutex_);
            uploads_[index].received = received;
            uploads_[index].aborted = uploads_[index].aborted || aborted;
        }
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, Hold> holds_;
    std::map<std::string, std::string> failures_;
    std::vector<FakeUpload> uploads_;
    std::uint64_t release_generation_ = 0;
    std::size_t held_ = 0;
};

}  // namespace zanfer::test_support
