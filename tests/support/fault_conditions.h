// What the fault tests need from the system, set up once per test process before any thread starts (every
// thread and child started later inherits it):
// - a network of its own holding only a loopback interface, so that a name lookup fails here at once, without a
//   single packet leaving the machine, while the loopback services still answer;
// - file permissions that bind even a process running as root, so that an unreadable file or a folder that may
//   not be written is what it says.
#pragma once

#include <linux/capability.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

namespace zanfer {

// True when the process now has a network of its own with the loopback interface up.
inline bool enter_private_network() {
    if (::unshare(CLONE_NEWNET) != 0) {
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;  // NOLINT(cppcoreguidelines-pro-type-vararg)
    if (up) {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;  // NOLINT(cppcoreguidelines-pro-type-vararg)
    }
    ::close(fd);
    return up;
}

// Gives up the capabilities that let root read, search and write past permissions, for this process and every
// program it starts. Without them, or not running as root, permissions bind.
inline void give_up_permission_override() {
    const std::initializer_list<int> overrides = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
    for (const int capability : overrides) {
        ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);  // NOLINT(cppcoreguidelines-pro-type-vararg)
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) {  // NOLINT(cppcoreguidelines-pro-type-vararg)
        return;
    }
    for (const int capability : overrides) {
        const auto bit = static_cast<unsigned>(CAP_TO_MASK(capability));
        auto& word = data[CAP_TO_INDEX(capability)];
        word.effective &= ~bit;
        word.permitted &= ~bit;
        word.inheritable &= ~bit;
    }
    ::syscall(SYS_capset, &header, data);  // NOLINT(cppcoreguidelines-pro-type-vararg)
}

}  // namespace zanfer
