// Sets or clears an environment variable for the life of the object, for tests that put fake helper programs
// first on PATH or name a proxy.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <optional>
#include <string>

namespace zanfer {

class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) {  // NOLINT(concurrency-mt-unsafe): tests set it before threads
            saved_ = old;
        }
        apply(value);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ScopedEnv(ScopedEnv&&) = delete;
    ScopedEnv& operator=(ScopedEnv&&) = delete;
    ~ScopedEnv() { apply(saved_); }

  private:
    void apply(const std::optional<std::string>& value) {
#ifdef _WIN32
        // An empty value removes the variable, from the C runtime's copy and the process's alike. Wine's system
        // libraries read the environment through ucrtbase, whose own copy this program's C runtime does not reach.
        const char* text = value ? value->c_str() : "";
        _putenv_s(name_, text);
        if (const HMODULE ucrt = GetModuleHandleW(L"ucrtbase.dll")) {
            using PutEnv = int (*)(const char*, const char*);
            if (const FARPROC put = GetProcAddress(ucrt, "_putenv_s")) {
                reinterpret_cast<PutEnv>(reinterpret_cast<void (*)()>(put))(name_, text);
            }
        }
#else
        if (value) {
            ::setenv(name_, value->c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
        } else {
            ::unsetenv(name_);  // NOLINT(concurrency-mt-unsafe)
        }
#endif
    }
    const char* name_;
    std::optional<std::string> saved_;
};

}  // namespace zanfer
