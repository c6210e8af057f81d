// A dropped folder sent as one ZIP archive named after it: the folder's listing, the archive's layout made from it
// before anything is sent (so the size check and the request use its exact length), and the archive's bytes made
// from the files as they are read. A file that is no longer as it was listed fails the upload with its name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "api/api_result.h"
#include "api/zip/zip_layout.h"
#include "api/zip/zip_stream.h"
#include "platform/files/folder_listing.h"

namespace zanfer::api {

class FolderArchive {
  public:
    // Lists the folder. Fails when it, or a folder below it, cannot be listed (its name in the archive, then the
    // system's words), or when a name is too long for the archive to hold.
    static ApiResult<std::shared_ptr<const FolderArchive>> list(const std::filesystem::path& folder);

    // The folder's name followed by ".zip".
    const std::string& name() const { return name_; }
    std::uint64_t length() const { return layout_->length(); }
    const ZipLayout& layout() const { return *layout_; }

    // The archive from its first byte, its files read as it goes.
    ZipStream stream() const;

    FolderArchive(std::string name, std::shared_ptr<const ZipLayout> layout,
                  std::shared_ptr<const std::vector<platform::FolderItem>> items)
        : name_(std::move(name)), layout_(std::move(layout)), items_(std::move(items)) {}

  private:
    std::string name_;
    std::shared_ptr<const ZipLayout> layout_;
    // One per entry of the layout, the folder itself first.
    std::shared_ptr<const std::vector<platform::FolderItem>> items_;
};

// The name a folder goes by: its last component, a trailing separator ignored ("photos/" is "photos").
std::string folder_name(const std::filesystem::path& folder);

}  // namespace zanfer::api
