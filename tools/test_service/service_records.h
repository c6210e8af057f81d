// The service's own bookkeeping: accounts known by API key and the files uploaded to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zanfer::test_support {

struct Account {
    std::string username;
    std::uint64_t max_mb = 0;
    std::uint64_t file_max_mb = 0;  // 0: no per-file limit
};

struct StoredFile {
    std::string id;
    std::string owner_key;  // empty for a guest upload
    std::string filename;
    std::uint64_t size = 0;
    std::string uploaded_at;
    std::string expires_at;
    std::int64_t remaining_days = 7;
    bool expired = false;
    std::int64_t download_count = 0;
    std::string comment;
    std::string download_password;  // empty: none
    std::vector<std::string> ip_allowlist;
};

}  // namespace zanfer::test_support
