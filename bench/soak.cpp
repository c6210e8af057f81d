// Many uploads in one process, as the two faces make them: first one client sending file after file, each upload
// a runtime job (the console face), then many jobs at once, each with a client of its own (the window's upload
// jobs): ten, then AT_ONCE three times. Prints how many succeeded and the process's open descriptors,
// resident memory and threads along the way.
// Usage: soak DOMAIN FILE [SEQUENTIAL [AT_ONCE]]   (defaults 1000 and 100; trust the CA through SSL_CERT_FILE)
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "api/api_client.h"
#include "core/runtime.h"
#include "process_status.h"

namespace {

struct Usage {
    std::size_t descriptors = 0;
    long rss_kib = 0;
    // After the allocator has given its free pages back: what the process still holds, without the memory that
    // glibc keeps in the arenas of threads that have ended.
    long trimmed_rss_kib = 0;
    std::size_t threads = 0;
};

std::size_t entries(const char* directory) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) {
        ++count;
    }
    return count;
}

long rss_kib() { return zanfer::bench::process_status_kib("VmRSS"); }

// Runtime jobs report that they are done just before their threads end: give those a moment to go.
Usage settled_usage(std::size_t baseline_threads) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (entries("/proc/self/task") > baseline_threads && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Usage usage;
    // The directory iterator holds one descriptor of its own while it counts.
    usage.descriptors = entries("/proc/self/fd") - 1;
    usage.rss_kib = rss_kib();
    malloc_trim(0);
    usage.trimmed_rss_kib = rss_kib();
    usage.threads = entries("/proc/self/task");
    return usage;
}

void print(const char* when, const Usage& usage) {
    std::printf("  %-20s %3zu descriptors, RSS %5.1f MiB (%5.1f MiB after malloc_trim), %zu threads\n", when,
                usage.descriptors, static_cast<double>(usage.rss_kib) / 1024,
                static_cast<double>(usage.trimmed_rss_kib) / 1024, usage.threads);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fputs("usage: soak DOMAIN FILE [SEQUENTIAL [AT_ONCE]]\n", stderr);
        return 2;
    }
    const zanfer::Settings settings{argv[1], ""};
    const std::filesystem::path file = argv[2];
    const std::size_t sequential = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000;
    const std::size_t at_once = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 100;
    const auto no_progress = [](double) {};

    zanfer::Runtime runtime;
    const zanfer::RuntimeHandle handle = runtime.handle();
    const std::size_t baseline_threads = entries("/proc/self/task");
    print("at start", settled_usage(baseline_threads));
    bool all_succeeded = true;

    {
        const zanfer::api::ApiClient client = zanfer::api::ApiClient::from_settings(settings);
        std::size_t succeeded = 0;
        std::printf("%zu uploads one after another, one client:\n", sequential);
        for (std::size_t i = 1; i <= sequential; ++i) {
            const auto result = handle.submit([&] { return client.upload_file(file, "", "", no_progress); }).get();
            if (result.ok()) {
                ++succeeded;
            } else if (succeeded + 1 == i) {
                std::fprintf(stderr, "upload %zu failed: %s\n", i, result.error().c_str());
            }
            if (i == 10 || i == 100 || i == sequential) {
                print(("after " + std::to_string(i)).c_str(), settled_usage(baseline_threads));
            }
        }
        std::printf("  %zu of %zu succeeded\n", succeeded, sequential);
        all_succeeded = all_succeeded && succeeded == sequential;
    }

    // Growth between the first ten and the first full batch is the allocator's arenas for that many threads at
    // once; the later batches show whether anything grows beyond that.
    std::atomic<std::size_t> succeeded{0};
    std::size_t started = 0;
    std::printf("uploads at once, a client each:\n");
    for (const std::size_t count : {std::size_t{10}, at_once, at_once, at_once}) {
        for (std::size_t i = 0; i < count; ++i) {
            handle.spawn([&] {
                const auto client = zanfer::api::ApiClient::from_settings(settings);
                const auto result = client.upload_file(file, "", "", no_progress);
                if (result.ok()) {
                    ++succeeded;
                } else {
                    std::fprintf(stderr, "upload failed: %s\n", result.error().c_str());
                }
            });
        }
        handle.wait_idle();
        started += count;
        print(("after " + std::to_string(count) + " at once").c_str(), settled_usage(baseline_threads));
    }
    std::printf("  %zu of %zu succeeded\n", succeeded.load(), started);
    all_succeeded = all_succeeded && succeeded == started;

    runtime.shutdown();
    std::printf("threads left behind by the runtime: %zu\n",
                settled_usage(baseline_threads).threads - baseline_threads);
    return all_succeeded ? 0 : 1;
}
