// Accounts and files of the test service, shared by its handler threads and the test.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "test_service/service_records.h"

namespace zanfer::test_support {

enum class FileAccess { allowed, not_found, forbidden };

class ServiceData {
  public:
    void add_account(const std::string& key, Account account);
    std::optional<Account> account(const std::string& key) const;

    void set_upload_limit_mb(std::uint64_t mb);
    std::uint64_t upload_limit_mb() const;

    std::string next_id();
    // Keeps the record's id when it has one.
    std::string add_file(StoredFile file);
    std::vector<StoredFile> files() const;
    std::vector<StoredFile> files_of(const std::string& key) const;
    std::uint64_t used_bytes(const std::string& key) const;

    // Whether the holder of `key` may change or delete the file.
    FileAccess access(const std::string& id, const std::string& key) const;
    std::optional<StoredFile> file(const std::string& id) const;
    bool remove(const std::string& id);
    // An empty password keeps the current one, a single space removes it.
    void update_meta(const std::string& id, std::optional<std::string> comment, std::optional<std::string> password,
                     std::optional<std::vector<std::string>> ip_allowlist);

  private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Account> accounts_;
    std::vector<StoredFile> files_;  // in upload order
    std::uint64_t upload_limit_mb_ = 100;
    std::uint64_t next_id_ = 1;
};

}  // namespace zanfer::test_support
