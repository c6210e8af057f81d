/*
 * Lists a folder once, fixes the archive's layout from that listing, and later reads the files to
 * fill the layout in. Item i of the listing and entry i of the layout describe the same thing, and
 * FolderSource uses one index for both. Because sizes and offsets are settled before any file is
 * read, each file's stamp is compared with the listed one when it is opened and again when it is
 * closed. An upload wraps the resulting stream in callbacks and passes them to upload_body.
 */
#include "api/zip/folder_archive.h"

#include <optional>
#include <utility>

#include "api/api_client.h"
#include "api/local_file.h"
#include "api/upload_body.h"
#include "platform/files/file_reader.h"
#include "platform/files/path_text.h"
#include "platform/os_error.h"
#include "platform/text/utf.h"

namespace zanfer::api {
namespace {

// The entry's name: the folder's, then the components below it, '/' between them and after a folder.
std::string entry_name(const std::string& top, const platform::FolderItem& item) {
    // With top "photos", the components "a" and "b.jpg" give "photos/a/b.jpg", and a folder
    // without components gives "photos/". With an empty top the name starts at the first
    // component, without a leading '/'.
    std::string name = top;
    for (const auto& component : item.relative) {
        if (!name.empty()) {
            name += '/';
        }
        name += platform::decode_utf8(platform::path_text(component));
    }
    if (item.folder && !name.empty()) {
        name += '/';
    }
    return name;
}

Failure file_failure(const std::string& name, int error) {
    const std::string words = error == platform::NOT_A_REGULAR_FILE ? std::string(NOT_A_REGULAR_FILE_MESSAGE)
                                                                    : platform::describe_os_error(error);
    return {name + ": " + words, FailureCause::UnreadableFile};
}

// The folder's files, read as they were listed.
class FolderSource final : public ZipSource {
  public:
    // Shares ownership of the listing and the layout, so a stream can outlive the FolderArchive it
    // came from.
    FolderSource(std::shared_ptr<const std::vector<platform::FolderItem>> items,
                 std::shared_ptr<const ZipLayout> layout)
        : items_(std::move(items)), layout_(std::move(layout)) {}

    std::optional<Failure> open(std::size_t entry) override {
        entry_ = entry;
        const platform::FolderItem& item = (*items_)[entry];
        auto opened = platform::FileReader::open(item.source);
        if (const int* error = std::get_if<int>(&opened)) {
            return file_failure(name(), *error);
        }
        reader_.emplace(std::get<platform::FileReader>(std::move(opened)));
        // The listed size is already part of the layout's offsets and total length, so a file that
        // differs now would no longer fit its place in the archive.
        if (reader_->stamp() != item.stamp) {
            reader_.reset();
            return changed_while_read(name());
        }
        return std::nullopt;
    }

    // Needs a successful open() first, since reader_ is dereferenced unchecked. A failure carries
    // the entry's archive name.
    std::variant<std::size_t, Failure> read(std::span<char> buffer) override {
        auto count = reader_->read(buffer);
        if (const int* error = std::get_if<int>(&count)) {
            return file_failure(name(), *error);
        }
        return std::get<std::size_t>(count);
    }

    // The file read whole is the file listed: one that was written to meanwhile has another time or size.
    std::optional<Failure> close() override {
        // The stamp has to be taken before the reader is let go. entry_ keeps its value, so name()
        // still works for the failure below.
        const bool same = reader_->stamp() == (*items_)[entry_].stamp;
        reader_.reset();
        if (!same) {
            return changed_while_read(name());
        }
        return std::nullopt;
    }

    // Lets the file go without comparing stamps, unlike close(); it does nothing when no file is
    // open.
    void drop() override { reader_.reset(); }

  private:
    const std::string& name() const { return layout_->entries()[entry_].name; }

    std::shared_ptr<const std::vector<platform::FolderItem>> items_;
    std::shared_ptr<const ZipLayout> layout_;
    std::size_t entry_ = 0;
    // Holds a file from a successful open() until close() or drop().
    std::optional<platform::FileReader> reader_;
};

}  // namespace

std::string folder_name(const std::filesystem::path& folder) {
    std::filesystem::path named = folder;
    // "photos/" has an empty filename, so its parent path "photos" is used instead. A bare root
    // such as "/" has no relative part and is left as it is.
    if (named.filename().empty() && named.has_relative_path()) {
        named = named.parent_path();
    }
    return local_file_name(named);
}

ApiResult<std::shared_ptr<const FolderArchive>> FolderArchive::list(const std::filesystem::path& folder) {
    const std::string top = folder_name(folder);
    platform::FolderListing listing = platform::list_folder(folder);
    // One unreadable folder fails the whole listing, and only the first problem is reported.
    if (!listing.problems.empty()) {
        const auto& problem = listing.problems.front();
        platform::FolderItem named;
        named.relative = problem.relative;
        named.folder = true;
        std::string where = entry_name(top, named);
        if (where.ends_with('/')) {
            where.pop_back();
        }
        return Failure{where + ": " + platform::describe_os_error(problem.error), FailureCause::UnreadableFile};
    }
    auto items = std::make_shared<std::vector<platform::FolderItem>>();
    items->reserve(listing.items.size() + 1);
    std::vector<ZipEntry> entries;
    entries.reserve(listing.items.size() + 1);
    // A folder without a name (a drive's root) has no entry of its own: its contents are the archive's top.
    if (!top.empty()) {
        items->push_back(std::move(listing.root));
    }
    for (auto& item : listing.items) {
        items->push_back(std::move(item));
    }
    // Runs over the finished item list, root included, so that entries come out in the same order
    // and number as items.
    for (const auto& item : *items) {
        ZipEntry entry;
        entry.name = entry_name(top, item);
        // Counts bytes of the full name, with the top folder and separators. The headers store
        // this length in a 16-bit field, so a longer name could not be recorded correctly.
        if (entry.name.size() > ZIP_NAME_LIMIT) {
            return Failure{entry.name.substr(0, 200) + "...: name too long for a ZIP archive",
                           FailureCause::UnreadableFile};
        }
        entry.folder = item.folder;
        // Taken from the same stamp that open() and close() compare against. A folder has no data,
        // and any size given here would shift the offsets of the entries after it.
        entry.size = item.folder ? 0 : item.stamp.size;
        entry.dos_time = item.dos_time;
        entry.dos_date = item.dos_date;
        entry.mode = item.mode;
        entries.push_back(std::move(entry));
    }
    auto layout = std::make_shared<const ZipLayout>(std::move(entries));
    return std::make_shared<const FolderArchive>(top + ".zip", std::move(layout), std::move(items));
}

// Each call makes a new source with its own reader and position, while the listing and layout are
// shared.
ZipStream FolderArchive::stream() const { return {layout_, std::make_unique<FolderSource>(items_, layout_)}; }

ApiResult<std::string> ApiClient::upload_archive(const FolderArchive& archive, const std::string& comment,
                                                 const std::string& download_password,
                                                 const ProgressCallback& on_progress, UploadCancel* cancel) const {
    // The callbacks below share the stream and the failure slot through these pointers, so copies
    // of the callbacks still act on the same ones.
    auto stream = std::make_shared<ZipStream>(archive.stream());
    auto failure = std::make_shared<std::optional<Failure>>();
    // The length must match what the stream produces: upload_body asks for no bytes beyond it and
    // treats an earlier end as a failure.
    UploadBody body{archive.name(), archive.length(),
                    [stream, failure](std::span<char> buffer) -> std::optional<std::size_t> {
                        auto got = stream->read(buffer);
                        if (auto* failed = std::get_if<Failure>(&got)) {
                            *failure = std::move(*failed);
                            return std::nullopt;
                        }
                        return std::get<std::size_t>(got);
                    },
                    [stream, failure] {
                        stream->restart();
                        // Clears the reason left by the earlier attempt, so that it is not
                        // reported for a later one.
                        failure->reset();
                        return true;
                    },
                    [failure] { return *failure; }};
    return upload_body(std::move(body), comment, download_password, on_progress, cancel);
}

}  // namespace zanfer::api
