/*
 * Starts child programs through posix_spawnp and waits for their end. A spawn first collects its
 * stream redirections and signal settings in one setup object, then hands them over in a single
 * call, and the setup is released on every return path. The pid that comes back must be passed to
 * a wait, or the ended child stays a zombie.
 */
#include "platform/posix_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <utility>

namespace zanfer::platform {

Descriptor::Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    // Without this check a self-move would close the descriptor and then keep -1.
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
        // Makes a second close, or the destructor after one, do nothing; the system may have given
        // the number to another file by then.
        descriptor_ = -1;
    }
}

namespace {

// The file actions and attributes, destroyed however the spawn ends.
class SpawnSetup {
  public:
    SpawnSetup() {
        if (::posix_spawn_file_actions_init(&actions_) != 0) {
            return;
        }
        // The destructor skips both objects unless ready_ is set, so the actions already
        // initialised are destroyed here.
        if (::posix_spawnattr_init(&attributes_) != 0) {
            ::posix_spawn_file_actions_destroy(&actions_);
            return;
        }
        ready_ = true;
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    SpawnSetup(SpawnSetup&&) = delete;
    SpawnSetup& operator=(SpawnSetup&&) = delete;
    ~SpawnSetup() {
        if (ready_) {
            ::posix_spawnattr_destroy(&attributes_);
            ::posix_spawn_file_actions_destroy(&actions_);
        }
    }

    bool ready() const { return ready_; }
    posix_spawn_file_actions_t* actions() { return &actions_; }
    posix_spawnattr_t* attributes() { return &attributes_; }

  private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    bool ready_ = false;
};

void add_stream(posix_spawn_file_actions_t* actions, const ChildStream& stream, int target, int null_flags) {
    switch (stream.kind) {
        case ChildStream::Kind::inherited:
            break;
        case ChildStream::Kind::null_device:
            ::posix_spawn_file_actions_addopen(actions, target, "/dev/null", null_flags, 0);
            break;
        // The copy dup2 makes does not carry close-on-exec, so the target stays open in the new
        // program even when the source has that flag.
        case ChildStream::Kind::descriptor:
            ::posix_spawn_file_actions_adddup2(actions, stream.descriptor, target);
            break;
    }
}

}  // namespace

std::optional<pid_t> spawn_process(const std::vector<std::string>& command, const SpawnOptions& options,
                                   const char* const* environment) {
    if (command.empty()) {
        return std::nullopt;
    }
    SpawnSetup setup;
    if (!setup.ready()) {
        return std::nullopt;
    }
    // The child performs these actions in the order they are added: input, output, error.
    add_stream(setup.actions(), options.input, STDIN_FILENO, O_RDONLY);
    add_stream(setup.actions(), options.output, STDOUT_FILENO, O_WRONLY);
    add_stream(setup.actions(), options.error, STDERR_FILENO, O_WRONLY);

    // Whatever this thread blocks or ignores is none of the child's business.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, while a caught one returns to its default by
    // itself; SIGPIPE is therefore reset by name.
    sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigmask(setup.attributes(), &none);
    ::posix_spawnattr_setsigdefault(setup.attributes(), &defaults);
    int flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (options.new_session) {
        flags |= POSIX_SPAWN_SETSID;
    }
    ::posix_spawnattr_setflags(setup.attributes(), static_cast<short>(flags));

    // posix_spawnp's prototype predates const; it only reads the arguments and the environment.
    std::vector<char*> arguments;
    // The pointers borrow the strings of `command`, which outlive the call; the extra slot is for
    // the null that ends the list.
    arguments.reserve(command.size() + 1);
    for (const auto& argument : command) {
        arguments.push_back(const_cast<char*>(argument.c_str()));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    }
    arguments.push_back(nullptr);
    auto* const* child_environment =
        const_cast<char* const*>(environment);  // NOLINT(cppcoreguidelines-pro-type-const-cast)

    pid_t child = -1;
    // The error number is the return value, not errno; anything but 0 means no usable pid.
    if (::posix_spawnp(&child, arguments[0], setup.actions(), setup.attributes(), arguments.data(),
                       child_environment) != 0) {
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
    // A child ended by a signal counts as failure, as does a nonzero exit code or a failed wait.
    return waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zanfer::platform
