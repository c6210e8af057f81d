// Starting helper programs on POSIX systems: an owned descriptor, a whole write to one, and one way of starting a
// child, set up the same way for every caller.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/child_process.h"  // wait_for_success

namespace zanfer::platform {

// An owned file descriptor, closed when it goes.
class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();

    int get() const { return descriptor_; }
    void close();

  private:
    int descriptor_ = -1;
};

// Writes all of `bytes` to the descriptor, through interruptions and short writes; false at the first error, which
// errno then names.
bool write_all(int descriptor, std::string_view bytes);

// Where one of the child's standard streams goes.
struct ChildStream {
    enum class Kind { inherited, null_device, descriptor };

    static ChildStream inherited() { return {}; }
    static ChildStream null_device() { return {.kind = Kind::null_device, .descriptor = -1}; }
    // Duplicated onto the stream; the descriptor itself should be close-on-exec so the child holds no copy.
    static ChildStream from(int descriptor) { return {.kind = Kind::descriptor, .descriptor = descriptor}; }

    Kind kind = Kind::inherited;
    int descriptor = -1;
};

struct SpawnOptions {
    ChildStream input;
    ChildStream output;
    ChildStream error;
    // Detaches the child from the terminal and process group, so it outlives what it was started from.
    bool new_session = false;
};

// Starts `command`, looked up on PATH, with an empty signal mask, SIGPIPE at its default whatever this thread
// blocks or ignores, and the open-file limit the program started
// with. The caller reaps the child. Nothing when the command is empty or cannot be started (not found, not
// runnable, a stream that cannot be set up).
std::optional<pid_t> spawn_process(const std::vector<std::string>& command, const SpawnOptions& options,
                                   const char* const* environment = environ);

}  // namespace zanfer::platform
