// zanfer-test-service: runs the loopback test service until SIGTERM/SIGINT or until stdin closes.
// Prints one "name=value" line per fact, then "ready"; with --log-requests then one "request METHOD TARGET
// BODY_SIZE" line per request received, with " incomplete" after it when the connection ended inside the body, so
// a driving process can follow what a client sent. With --control it
// runs no service of its own but serves fresh ones through a control port (control_server.h) and prints
// "control=127.0.0.1:PORT" (and "ca=FILE", the kept CA, with --ca-dir) before "ready".
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "test_service/certificates.h"
#include "test_service/control_server.h"
#include "test_service/test_service.h"

namespace {

const char* const USAGE =
    "usage: zanfer-test-service [--account KEY:USERNAME[:MAX_MB[:FILE_MAX_MB]]]... [--storage DIR]\n"
    "                           [--upload-limit MB] [--sample-files KEY]... [--stall-uploads]\n"
    "                           [--slow-uploads COUNT] [--log-requests]\n"
    "                           [--plain-writes] [--certificate valid|expired|other-host] [--ca-dir DIR]\n"
    "                           [--host-name NAME]\n"
    "       zanfer-test-service --control [--ca-dir DIR]\n";

constexpr std::uint64_t DEFAULT_MAX_MB = 1024;
constexpr std::uint64_t DEFAULT_FILE_MAX_MB = 100;

struct AccountOption {
    std::string key;
    std::string username;
    std::uint64_t max_mb = DEFAULT_MAX_MB;
    std::uint64_t file_max_mb = DEFAULT_FILE_MAX_MB;
};

bool parse_account(const std::string& text, AccountOption& out) {
    std::string parts[4];
    std::size_t count = 0;
    std::size_t start = 0;
    while (count < 4) {
        const auto colon = text.find(':', start);
        parts[count++] = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    if (count < 2 || parts[0].empty()) return false;
    out.key = parts[0];
    out.username = parts[1];
    try {
        if (count > 2) out.max_mb = std::stoull(parts[2]);
        if (count > 3) out.file_max_mb = std::stoull(parts[3]);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Watching stdin only makes sense when something holds its other end: a pipe, socket or terminal.
// From /dev/null (a shell's background job) it would end the service at once.
bool stdin_can_close() {
    struct stat info {};
    if (fstat(STDIN_FILENO, &info) != 0) return false;
    return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || isatty(STDIN_FILENO);
}

// Prints each request once it is recorded, until `stop` is set.
void log_requests(const zanfer::test_support::TestService& service, const std::atomic<bool>& stop) {
    std::size_t printed = 0;
    while (!stop.load()) {
        if (!service.wait_for_requests(printed + 1, std::chrono::milliseconds(50))) continue;
        const auto requests = service.requests();
        for (; printed < requests.size(); ++printed) {
            const auto& request = requests[printed];
            std::cout << "request " << request.method << " " << request.target << " " << request.body_size
                      << (request.body_complete ? "" : " incomplete") << std::endl;
        }
    }
}

// A few files of every kind the file list shows: plain, commented, protected, allow-listed, expired.
void add_sample_files(zanfer::test_support::TestService& service, const std::string& key) {
    struct Sample {
        const char* name;
        std::uint64_t size;
        std::int64_t remaining_days;
        bool expired;
        std::int64_t downloads;
        const char* comment;
        const char* password;
        std::vector<std::string> allowlist;
    };
    const Sample samples[] = {
        {"議事録_2026-12.pdf", 482'133, 6, false, 3, "定例会議の議事録", "", {}},
        {"holiday photos.zip", 73'400'320, 13, false, 12, "", "secret", {}},
        {"設計書 v2.docx", 1'536, 2, false, 0, "レビュー用", "", {"203.0.113.1", "192.168.1.0/24"}},
        {"notes.txt", 812, 0, true, 41, "old notes", "", {}},
        {"데이터 분석.xlsx", 2'201'993, 29, false, 1, "", "", {"198.51.100.7"}},
    };
    for (const auto& sample : samples) {
        zanfer::test_support::StoredFile file;
        file.filename = sample.name;
        file.size = sample.size;
        file.uploaded_at = "2026-12-01T09:30:00";
        file.expires_at = "2026-12-31T09:30:00";
        file.remaining_days = sample.remaining_days;
        file.expired = sample.expired;
        file.download_count = sample.downloads;
        file.comment = sample.comment;
        file.download_password = sample.password;
        file.ip_allowlist = sample.allowlist;
        service.add_file(key, file);
    }
}

// Until SIGTERM or SIGINT, or until stdin closes when something holds its other end.
void wait_for_stop(const sigset_t& stop_signals) {
    if (stdin_can_close()) {
        std::thread([] {
            char buffer[256];
            while (::read(STDIN_FILENO, buffer, sizeof(buffer)) > 0) {
            }
            ::kill(::getpid(), SIGTERM);
        }).detach();
    }
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
}

}  // namespace

int main(int argc, char** argv) {
    zanfer::test_support::TestServiceOptions options;
    std::vector<AccountOption> accounts;
    bool stall_uploads = false;
    unsigned long slow_uploads = 0;
    bool print_requests = false;
    bool control = false;
    std::vector<std::string> sample_keys;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--account" && has_value) {
            AccountOption account;
            if (!parse_account(argv[++i], account)) {
                std::cerr << "zanfer-test-service: bad --account value\n" << USAGE;
                return 2;
            }
            accounts.push_back(account);
        } else if (arg == "--storage" && has_value) {
            options.storage_dir = argv[++i];
        } else if (arg == "--upload-limit" && has_value) {
            options.upload_limit_mb = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--certificate" && has_value) {
            const std::string kind = argv[++i];
            if (kind == "expired") {
                options.certificate = zanfer::test_support::ServerCertificate::expired;
            } else if (kind == "other-host") {
                options.certificate = zanfer::test_support::ServerCertificate::other_host;
            } else if (kind != "valid") {
                std::cerr << "zanfer-test-service: bad --certificate value\n" << USAGE;
                return 2;
            }
        } else if (arg == "--stall-uploads") {
            stall_uploads = true;
        } else if (arg == "--slow-uploads" && has_value) {
            slow_uploads = std::strtoul(argv[++i], nullptr, 10);
        } else if (arg == "--plain-writes") {
            // Benchmarks compare against the service without its small-write tuning.
            options.plain_writes = true;
        } else if (arg == "--ca-dir" && has_value) {
            options.ca_dir = argv[++i];
        } else if (arg == "--host-name" && has_value) {
            options.host_name = argv[++i];
        } else if (arg == "--control") {
            control = true;
        } else if (arg == "--log-requests") {
            print_requests = true;
        } else if (arg == "--sample-files" && has_value) {
            sample_keys.emplace_back(argv[++i]);
        } else {
            std::cerr << USAGE;
            return arg == "--help" ? 0 : 2;
        }
    }

    // Blocked before any thread starts, so every thread inherits the mask and sigwait gets them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    try {
        if (control) {
            const zanfer::test_support::ControlServer server(options.ca_dir);
            std::cout << "control=127.0.0.1:" << server.port() << "\n";
            if (!options.ca_dir.empty()) {
                std::cout << "ca=" << zanfer::test_support::keep_test_ca(options.ca_dir).string() << "\n";
            }
            std::cout << "ready" << std::endl;
            wait_for_stop(stop_signals);
            return 0;
        }
        zanfer::test_support::TestService service(options);
        for (const auto& a : accounts) service.add_account(a.key, a.username, a.max_mb, a.file_max_mb);
        for (const auto& key : sample_keys) add_sample_files(service, key);
        if (stall_uploads) {
            // Every upload is received whole and then never answered, like a service that hangs.
            zanfer::test_support::ScriptedAnswer stalled = zanfer::test_support::with_behaviour(
                zanfer::test_support::answer(200, "{}"), zanfer::test_support::AnswerBehaviour::stall);
            stalled.repeat = zanfer::test_support::AnswerRepeat::always;
            service.script("POST", "/upload/raw", stalled);
        }
        // The first COUNT uploads are taken in slowly, a mebibyte a second; the later ones at once.
        for (unsigned long n = 0; n < slow_uploads; ++n) {
            service.script(
                "POST", "/upload/raw",
                zanfer::test_support::with_behaviour(
                    zanfer::test_support::answer(200, R"({"url":"https://)" + service.domain() + R"(/f/slow"})"),
                    zanfer::test_support::AnswerBehaviour::read_slowly));
        }
        std::cout << "domain=" << service.domain() << "\n"
                  << "port=" << service.port() << "\n"
                  << "ca=" << service.ca_path().string() << "\n"
                  << "storage=" << service.storage_dir().string() << "\n"
                  << "ready" << std::endl;

        std::atomic<bool> stop_logging{false};
        std::thread logger;
        if (print_requests) {
            logger = std::thread([&service, &stop_logging] { log_requests(service, stop_logging); });
        }
        wait_for_stop(stop_signals);
        stop_logging = true;
        if (logger.joinable()) logger.join();
    } catch (const std::exception& e) {
        std::cerr << "zanfer-test-service: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
