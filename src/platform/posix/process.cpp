#include "platform/posix/process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/process/open_file_limit.h"

namespace zanfer::platform {

Descriptor::Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        close();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

Descriptor::~Descriptor() { close(); }

void Descriptor::close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

bool write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

namespace {

// Everything the child needs, made before the fork: after it, in a program with threads, the child may only make
// system calls (no allocation, no lock), until it replaces itself with the program.
struct ChildPlan {
    std::vector<std::string> candidates;  // the program's possible paths, in PATH order
    std::vector<char*> arguments;
    char* const* environment = nullptr;
    const SpawnOptions* options = nullptr;
    std::optional<rlimit> open_files;  // the limit to give back, when the program raised its own
};

// The places `name` is looked for, as execvp looks: as it stands when it holds a slash, else in each folder of
// PATH (an empty entry is the current folder), with the system's default path when PATH is not set.
std::vector<std::string> program_candidates(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return {name};
    }
    const char* path = std::getenv("PATH");  // NOLINT(concurrency-mt-unsafe): nothing in the program sets variables
    std::string_view folders = path != nullptr ? path : "/bin:/usr/bin";
    std::vector<std::string> candidates;
    for (;;) {
        const auto end = folders.find(':');
        const auto folder = folders.substr(0, end);
        candidates.push_back(folder.empty() ? name : std::string(folder) + "/" + name);
        if (end == std::string_view::npos) {
            break;
        }
        folders.remove_prefix(end + 1);
    }
    return candidates;
}

std::optional<rlimit> open_files_for_children() {
    const auto starting = starting_open_file_limit();
    rlimit now{};
    if (!starting || ::getrlimit(RLIMIT_NOFILE, &now) != 0 || *starting >= now.rlim_cur) {
        return std::nullopt;
    }
    return rlimit{.rlim_cur = static_cast<rlim_t>(*starting), .rlim_max = now.rlim_max};
}

// A descriptor moved above the standard streams (close-on-exec), so no stream set up before it can overwrite it.
// The standard streams of a program started with one of them closed are where new descriptors land first.
int above_standard_streams(int descriptor) {
    return descriptor > STDERR_FILENO ? descriptor : ::fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
}

// `source` becomes `target` for the program; dup2 leaves the close-on-exec flag of a descriptor put onto itself.
bool place_stream(int source, int target) {
    if (source == target) {
        return ::fcntl(target, F_SETFD, 0) == 0;
    }
    return ::dup2(source, target) == target;
}

// In the child, between fork and exec: system calls only. Reports the failure's errno on `report` and ends.
[[noreturn]] void become_program(const ChildPlan& plan, int report) {
    report = above_standard_streams(report);
    // Handlers of the parent must not run here; what it ignores stays ignored, but for SIGPIPE.
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) != 0) {
            continue;
        }
        if (signal == SIGPIPE || (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN)) {
            action.sa_handler = SIG_DFL;
            action.sa_flags = 0;
            ::sigaction(signal, &action, nullptr);
        }
    }
    bool ready = !plan.options->new_session || ::setsid() >= 0;

    const std::array<const ChildStream*, 3> streams = {&plan.options->input, &plan.options->output,
                                                       &plan.options->error};
    std::array<int, 3> sources = {-1, -1, -1};
    for (std::size_t target = 0; target < streams.size(); ++target) {
        const ChildStream& stream = *streams.at(target);
        if (stream.kind == ChildStream::Kind::descriptor) {
            sources.at(target) = above_standard_streams(stream.descriptor);
        } else if (stream.kind == ChildStream::Kind::null_device) {
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
            const int null_device = ::open("/dev/null", (target == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
            sources.at(target) = null_device < 0 ? -1 : above_standard_streams(null_device);
        }
        ready = ready && (stream.kind == ChildStream::Kind::inherited || sources.at(target) >= 0);
    }
    for (std::size_t target = 0; target < streams.size(); ++target) {
        if (sources.at(target) >= 0) {
            ready = ready && place_stream(sources.at(target), static_cast<int>(target));
        }
    }
    if (plan.open_files) {
        ::setrlimit(RLIMIT_NOFILE, &*plan.open_files);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    int error = errno;
    if (ready) {
        // As execvp: a folder where the program is not, or may not be run, is passed over.
        bool denied = false;
        for (const auto& candidate : plan.candidates) {
            ::execve(candidate.c_str(), plan.arguments.data(), plan.environment);
            error = errno;
            denied = denied || error == EACCES;
        }
        error = denied ? EACCES : error;
    }
    while (::write(report, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

}  // namespace

std::optional<pid_t> spawn_process(const std::vector<std::string>& command, const SpawnOptions& options,
                                   const char* const* environment) {
    if (command.empty()) {
        return std::nullopt;
    }
    ChildPlan plan;
    plan.candidates = program_candidates(command.front());
    plan.arguments.reserve(command.size() + 1);
    for (const auto& argument : command) {
        plan.arguments.push_back(const_cast<char*>(argument.c_str()));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    }
    plan.arguments.push_back(nullptr);
    // execve's prototype predates const; it only reads the environment.
    plan.environment = const_cast<char* const*>(environment);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    plan.options = &options;
    plan.open_files = open_files_for_children();

    // The child tells through this pipe why it could not become the program; a successful exec closes it.
    std::array<int, 2> ends = {-1, -1};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    Descriptor report_read(ends[0]);
    Descriptor report_write(ends[1]);

    // No signal is taken between the fork and the reset of the child's handlers.
    sigset_t all;
    sigfillset(&all);
    sigset_t previous;
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t child = ::fork();
    if (child == 0) {
        become_program(plan, report_write.get());
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (child < 0) {
        return std::nullopt;
    }
    report_write.close();

    int error = 0;
    ssize_t got = -1;
    do {
        got = ::read(report_read.get(), &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    if (got > 0) {
        wait_for_success(child);
        return std::nullopt;
    }
    return child;
}

bool wait_for_success(pid_t child) {
    int status = 0;
    pid_t waited = -1;
    do {
        waited = ::waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    return waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zanfer::platform
