// Uploads one file through ApiClient::upload_file and prints how long it took and the process's peak memory.
// A first small request opens the connection that the upload then reuses.
// Usage: upload_once DOMAIN FILE   (trust the service's CA through SSL_CERT_FILE)
#include <chrono>
#include <cstdio>
#include <string>

#include "api/api_client.h"
#include "process_status.h"

namespace {

// Peak resident set size in KiB, as the kernel keeps it for this process.
long peak_rss_kib() { return zanfer::bench::process_status_kib("VmHWM"); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: upload_once DOMAIN FILE\n", stderr);
        return 2;
    }
    const auto client = zanfer::api::ApiClient::from_settings({argv[1], ""});
    // The upload goes over the connection an earlier request left open, as the console's later files do.
    (void)client.fetch_upload_limit();
    const auto start = std::chrono::steady_clock::now();
    const auto result = client.upload_file(argv[2], "", "", [](double) {});
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!result.ok()) {
        std::fprintf(stderr, "upload failed: %s\n", result.error().c_str());
        return 1;
    }
    std::printf("seconds=%.3f\npeak_rss_kib=%ld\n", elapsed.count(), peak_rss_kib());
    return 0;
}
