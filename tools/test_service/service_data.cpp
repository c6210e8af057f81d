/*
 * Keeps the accounts, the stored files and the upload limit in memory behind one mutex. Readers
 * get copies, so a result stays usable after the lock is released but does not follow later
 * changes. Files are found by a linear search for their id, and each change is made in place under
 * the same lock. The mutex is not recursive, so a method that calls another locking method must do
 * so while not holding it.
 */
#include "test_service/service_data.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace zanfer::test_support {

void ServiceData::add_account(const std::string& key, Account account) {
    std::lock_guard lock(mutex_);
    accounts_[key] = std::move(account);
}

std::optional<Account> ServiceData::account(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = accounts_.find(key);
    if (it == accounts_.end()) return std::nullopt;
    return it->second;
}

void ServiceData::set_upload_limit_mb(std::uint64_t mb) {
    std::lock_guard lock(mutex_);
    upload_limit_mb_ = mb;
}

std::uint64_t ServiceData::upload_limit_mb() const {
    std::lock_guard lock(mutex_);
    return upload_limit_mb_;
}

// Numbers start at 1 and are padded to six digits, so the first id is "f000001"; a larger number
// simply gets longer, and 32 characters hold even the largest 64-bit value.
std::string ServiceData::next_id() {
    std::lock_guard lock(mutex_);
    char text[32];
    std::snprintf(text, sizeof(text), "f%06llu", static_cast<unsigned long long>(next_id_++));
    return text;
}

std::string ServiceData::add_file(StoredFile file) {
    // Must come before the lock below, since next_id() takes the same mutex and would deadlock.
    if (file.id.empty()) file.id = next_id();
    std::lock_guard lock(mutex_);
    files_.push_back(std::move(file));
    return files_.back().id;
}

std::vector<StoredFile> ServiceData::files() const {
    std::lock_guard lock(mutex_);
    return files_;
}

std::vector<StoredFile> ServiceData::files_of(const std::string& key) const {
    std::lock_guard lock(mutex_);
    std::vector<StoredFile> result;
    std::copy_if(files_.begin(), files_.end(), std::back_inserter(result),
                 [&](const StoredFile& f) { return f.owner_key == key; });
    return result;
}

std::uint64_t ServiceData::used_bytes(const std::string& key) const {
    // Takes no lock of its own: files_of() locks and returns a copy, which is summed afterwards.
    std::uint64_t used = 0;
    for (const auto& f : files_of(key)) used += f.size;
    return used;
}

FileAccess ServiceData::access(const std::string& id, const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(files_.begin(), files_.end(), [&](const StoredFile& f) { return f.id == id; });
    if (it == files_.end()) return FileAccess::not_found;
    // An empty key is refused first, otherwise it would match the empty owner of a guest upload.
    // The owner's key must also still belong to a known account.
    if (key.empty() || it->owner_key != key || accounts_.count(key) == 0) return FileAccess::forbidden;
    return FileAccess::allowed;
}

std::optional<StoredFile> ServiceData::file(const std::string& id) const {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(files_.begin(), files_.end(), [&](const StoredFile& f) { return f.id == id; });
    if (it == files_.end()) return std::nullopt;
    return *it;
}

bool ServiceData::remove(const std::string& id) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(files_.begin(), files_.end(), [&](const StoredFile& f) { return f.id == id; });
    if (it == files_.end()) return false;
    files_.erase(it);
    return true;
}

void ServiceData::update_meta(const std::string& id, std::optional<std::string> comment,
                              std::optional<std::string> password,
                              std::optional<std::vector<std::string>> ip_allowlist) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(files_.begin(), files_.end(), [&](const StoredFile& f) { return f.id == id; });
    if (it == files_.end()) return;
    // An absent value leaves the field alone, while a present but empty comment or allowlist
    // overwrites it. The password differs: "" keeps the old one and " " clears it.
    if (comment) it->comment = std::move(*comment);
    if (password && *password == " ") {
        it->download_password.clear();
    } else if (password && !password->empty()) {
        it->download_password = std::move(*password);
    }
    if (ip_allowlist) it->ip_allowlist = std::move(*ip_allowlist);
}

}  // namespace zanfer::test_support
