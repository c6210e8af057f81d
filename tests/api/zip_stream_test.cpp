// The ZIP archive as it streams out, read back by unzip and Python's zipfile: a table of archives (empty files,
// Japanese and emoji names, nested folders, a file past 4 GiB and the entry count at the 16-bit limit, both of
// which need ZIP64), each exactly as long as its layout said; and the failures of files that change on the way.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "api/zip/zip_layout.h"
#include "api/zip/zip_stream.h"
#include "support/temp_dir.h"
#include "support/zip_readers.h"

namespace zanfer::api {
namespace zip_stream_cases {
namespace {

constexpr std::uint64_t GIB = 1024ULL * 1024 * 1024;
constexpr std::size_t PIECE = 65536;

// A file's data: its bytes, or that many zeros made on the fly (a 5 GiB file costs no memory).
struct Data {
    std::string bytes;
    std::uint64_t zeros = 0;
    std::uint64_t size() const { return zeros != 0 ? zeros : bytes.size(); }
};

struct Item {
    std::string name;  // a folder's ends in '/'
    Data data;
};

// The files' data from memory. `short_by` bytes of entry `shrinking` never come; `changes` is an entry whose close
// reports a change.
class MemorySource final : public ZipSource {
  public:
    MemorySource(std::vector<Data> data, std::vector<std::string> names)
        : data_(std::move(data)), names_(std::move(names)) {}

    std::size_t shrinking = SIZE_MAX;
    std::uint64_t short_by = 0;
    std::size_t changes = SIZE_MAX;
    int* opened = nullptr;

    std::optional<Failure> open(std::size_t entry) override {
        open_ = entry;
        at_ = 0;
        if (opened != nullptr) {
            ++*opened;
        }
        return std::nullopt;
    }
    std::variant<std::size_t, Failure> read(std::span<char> buffer) override {
        const Data& data = data_[open_];
        std::uint64_t end = data.size();
        if (open_ == shrinking) {
            end -= short_by;
        }
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), end - at_));
        if (data.zeros != 0) {
            std::fill_n(buffer.data(), n, '\0');
        } else {
            std::copy_n(data.bytes.data() + at_, n, buffer.data());
        }
        at_ += n;
        return n;
    }
    std::optional<Failure> close() override {
        if (open_ == changes) {
            return changed_while_read(names_[open_]);
        }
        return std::nullopt;
    }
    void drop() override {}

  private:
    std::vector<Data> data_;
    std::vector<std::string> names_;
    std::size_t open_ = 0;
    std::uint64_t at_ = 0;
};

struct Archive {
    std::shared_ptr<const ZipLayout> layout;
    ZipStream stream;
    MemorySource* source;
};

Archive make_archive(const std::vector<Item>& items) {
    std::vector<ZipEntry> entries;
    std::vector<Data> data;
    std::vector<std::string> names;
    for (const auto& item : items) {
        ZipEntry entry;
        entry.name = item.name;
        entry.folder = item.name.ends_with('/');
        entry.size = item.data.size();
        entry.mode = entry.folder ? 0755 : 0644;
        entries.push_back(entry);
        data.push_back(item.data);
        names.push_back(item.name);
    }
    auto layout = std::make_shared<const ZipLayout>(std::move(entries));
    auto source = std::make_unique<MemorySource>(std::move(data), std::move(names));
    MemorySource* raw = source.get();
    return {layout, ZipStream(layout, std::move(source)), raw};
}

// Streams the archive into `path` in pieces of `piece` bytes, skipping runs of zeros so that a 5 GiB archive of
// zeros takes no room on disk; returns the bytes streamed, or the failure's message.
std::variant<std::uint64_t, std::string> stream_to(ZipStream& stream, const std::filesystem::path& path,
                                                   std::size_t piece = PIECE) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> buffer(piece);
    const std::vector<char> zeros(piece, '\0');
    std::uint64_t total = 0;
    for (;;) {
        auto got = stream.read(buffer);
        if (auto* failure = std::get_if<Failure>(&got)) {
            return failure->message;
        }
        const std::size_t n = std::get<std::size_t>(got);
        if (n == 0) {
            break;
        }
        if (std::memcmp(buffer.data(), zeros.data(), n) == 0) {
            out.seekp(static_cast<std::streamoff>(n), std::ios::cur);
        } else {
            out.write(buffer.data(), static_cast<std::streamsize>(n));
        }
        total += n;
    }
    out.close();
    std::filesystem::resize_file(path, total);
    return total;
}

struct ArchiveCase {
    const char* name;
    std::vector<Item> items;
    bool zip64_end;
};

void PrintTo(const ArchiveCase& c, std::ostream* out) { *out << c.name; }

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + 3) % 251);
    }
    return bytes;
}

std::vector<Item> empty_files(std::size_t count) {
    std::vector<Item> items{{"many/", {}}};
    for (std::size_t i = 1; i < count; ++i) {
        items.push_back({"many/" + std::to_string(i), {}});
    }
    return items;
}

class ZipArchives : public ::testing::TestWithParam<ArchiveCase> {
  protected:
    TempDir dir;
};

TEST_P(ZipArchives, ReadBackWholeByUnzipAndPython) {
    const ArchiveCase& c = GetParam();
    Archive archive = make_archive(c.items);
    EXPECT_EQ(archive.layout->zip64_end(), c.zip64_end);
    const auto path = dir / "archive.zip";
    const auto streamed = stream_to(archive.stream, path);
    ASSERT_TRUE(std::holds_alternative<std::uint64_t>(streamed)) << std::get<std::string>(streamed);
    EXPECT_EQ(std::get<std::uint64_t>(streamed), archive.layout->length());

    const CommandOutput unzip = unzip_test(path);
    EXPECT_EQ(unzip.status, 0) << unzip.output.substr(0, 4000);
    EXPECT_NE(unzip.output.find("No errors detected"), std::string::npos) << unzip.output.substr(0, 4000);
    const CommandOutput python = python_zip_test(path);
    EXPECT_EQ(python.status, 0) << python.output.substr(0, 4000);
    EXPECT_NE(python.output.find("Done testing"), std::string::npos) << python.output.substr(0, 4000);

    std::vector<ZipMember> expected;
    for (const auto& item : c.items) {
        expected.push_back({item.name, item.data.size()});
    }
    EXPECT_EQ(python_zip_members(path), expected);
    for (const auto& item : c.items) {
        if (!item.name.ends_with('/') && !item.data.bytes.empty()) {
            EXPECT_EQ(unzip_member(path, item.name), item.data.bytes) << item.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZipArchives,
    ::testing::Values(
        ArchiveCase{"flat", {{"photos/", {}}, {"photos/a.txt", {"alpha\n"}}, {"photos/empty", {}}}, false},
        ArchiveCase{"names",
                    {{"写真/", {}},
                     {"写真/夏休み 2024.jpg", {pattern(1000)}},
                     {"写真/🎉 party 🥳.png", {pattern(3)}},
                     {"写真/Ünïcödé.txt", {"x"}}},
                    false},
        ArchiveCase{"nested",
                    {{"top/", {}},
                     {"top/a/", {}},
                     {"top/a/b/", {}},
                     {"top/a/b/deep.bin", {pattern(PIECE * 3 + 17)}},
                     {"top/a/empty folder/", {}},
                     {"top/z.bin", {pattern(PIECE)}}},
                    false},
        // A file past 4 GiB: ZIP64 sizes, and the file after it and the directory lie past 4 GiB too.
        ArchiveCase{
            "zip64 file", {{"big/", {}}, {"big/sparse.img", {{}, 5 * GIB}}, {"big/after.txt", {"after"}}}, true},
        // 65,534 entries fit the 16-bit count; 65,535 is its mark for "see the ZIP64 record".
        ArchiveCase{"count below the limit", empty_files(ZIP_COUNT_LIMIT - 1), false},
        ArchiveCase{"count at the limit", empty_files(ZIP_COUNT_LIMIT), true}),
    [](const ::testing::TestParamInfo<ArchiveCase>& param) {
        std::string name;
        for (const char* c = param.param.name; *c != '\0'; ++c) {
            name += *c == ' ' ? '_' : *c;
        }
        return name;
    });

std::vector<Item> small_folder() {
    return {{"f/", {}}, {"f/one", {pattern(5000)}}, {"f/two", {pattern(PIECE * 2 + 1)}}, {"f/three", {}}};
}

std::string whole(ZipStream& stream, std::size_t piece) {
    std::string bytes;
    std::vector<char> buffer(piece);
    for (;;) {
        auto got = stream.read(buffer);
        if (std::holds_alternative<Failure>(got)) {
            return "failed: " + std::get<Failure>(got).message;
        }
        const std::size_t n = std::get<std::size_t>(got);
        if (n == 0) {
            return bytes;
        }
        bytes.append(buffer.data(), n);
    }
}

TEST(ZipStream, TheSameBytesWhateverThePiecesAndAfterARestart) {
    Archive archive = make_archive(small_folder());
    const std::string in_pieces = whole(archive.stream, PIECE);
    EXPECT_EQ(in_pieces.size(), archive.layout->length());
    archive.stream.restart();
    EXPECT_EQ(whole(archive.stream, 7), in_pieces);

    // Half-way through, then back to the start: the files are read again from their first byte.
    Archive again = make_archive(small_folder());
    std::vector<char> buffer(6000);
    ASSERT_TRUE(std::holds_alternative<std::size_t>(again.stream.read(buffer)));
    again.stream.restart();
    EXPECT_EQ(whole(again.stream, PIECE), in_pieces);
}

TEST(ZipStream, AFileThatShrinksOrChangesEndsTheArchiveWithItsName) {
    Archive shrunk = make_archive(small_folder());
    shrunk.source->shrinking = 2;
    shrunk.source->short_by = 10;
    EXPECT_EQ(whole(shrunk.stream, PIECE), "failed: f/two changed while it was read");

    Archive changed = make_archive(small_folder());
    changed.source->changes = 1;
    EXPECT_EQ(whole(changed.stream, PIECE), "failed: f/one changed while it was read");
}

TEST(ZipStream, FoldersAreNeverOpened) {
    int opened = 0;
    Archive archive = make_archive({{"f/", {}}, {"f/sub/", {}}, {"f/file", {"x"}}});
    archive.source->opened = &opened;
    EXPECT_EQ(whole(archive.stream, PIECE).size(), archive.layout->length());
    EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace zip_stream_cases
}  // namespace zanfer::api
