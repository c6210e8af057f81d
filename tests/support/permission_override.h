// Lets permissions bind the calling thread for a while, even when it runs as root: the capabilities that let root
// write and search past them are taken out of the thread's effective set and put back afterwards.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <initializer_list>

namespace zanfer {

class WithoutPermissionOverride {
  public:
    WithoutPermissionOverride() {
        if (::syscall(SYS_capget, &header_, saved_.data()) != 0) {  // NOLINT(cppcoreguidelines-pro-type-vararg)
            return;
        }
        auto lowered = saved_;
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
            lowered.at(static_cast<std::size_t>(CAP_TO_INDEX(capability))).effective &=
                ~static_cast<unsigned>(CAP_TO_MASK(capability));
        }
        lowered_ = ::syscall(SYS_capset, &header_, lowered.data()) == 0;  // NOLINT(cppcoreguidelines-pro-type-vararg)
    }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride(WithoutPermissionOverride&&) = delete;
    WithoutPermissionOverride& operator=(WithoutPermissionOverride&&) = delete;
    ~WithoutPermissionOverride() {
        if (lowered_) {
            ::syscall(SYS_capset, &header_, saved_.data());  // NOLINT(cppcoreguidelines-pro-type-vararg)
        }
    }

  private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    std::array<__user_cap_data_struct, _LINUX_CAPABILITY_U32S_3> saved_{};
    bool lowered_ = false;
};

}  // namespace zanfer
