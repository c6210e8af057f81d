// Uploads a folder as one ZIP archive made while it is sent (ApiClient::upload_archive) and prints how long the
// listing and the upload took, the archive's length and the process's peak memory.
// Usage: upload_folder DOMAIN FOLDER   (trust the service's CA through SSL_CERT_FILE)
#include <chrono>
#include <cstdio>
#include <string>

#include "api/api_client.h"
#include "api/zip/folder_archive.h"
#include "process_status.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: upload_folder DOMAIN FOLDER\n", stderr);
        return 2;
    }
    const auto client = zanfer::api::ApiClient::from_settings({argv[1], ""});
    // The upload goes over the connection an earlier request left open, as the window's uploads do.
    (void)client.fetch_upload_limit();
    const auto start = std::chrono::steady_clock::now();
    const auto archive = zanfer::api::FolderArchive::list(argv[2]);
    if (!archive.ok()) {
        std::fprintf(stderr, "listing failed: %s\n", archive.error().c_str());
        return 1;
    }
    const auto result = client.upload_archive(*archive.value(), "", "", [](double) {});
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!result.ok()) {
        std::fprintf(stderr, "upload failed: %s\n", result.error().c_str());
        return 1;
    }
    std::printf("seconds=%.3f\nbytes=%llu\npeak_rss_kib=%ld\n", elapsed.count(),
                static_cast<unsigned long long>(archive.value()->length()), zanfer::bench::process_status_kib("VmHWM"));
    return 0;
}
