// ZIP archives read back by readers nobody here wrote: Info-ZIP's unzip and Python's zipfile, each testing every
// member's CRC-32 and listing what the archive holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/command_output.h"

namespace zanfer {

struct ZipMember {
    std::string name;
    std::uint64_t size = 0;
    bool operator==(const ZipMember&) const = default;
};

// `unzip -t`: status 0 and "No errors detected" when every member reads back whole with its CRC.
inline CommandOutput unzip_test(const std::filesystem::path& archive) {
    return run_command("unzip -t " + shell_quoted(archive.string()) + " 2>&1");
}

// `python3 -m zipfile -t`: status 0 and "Done testing" when every member reads back with its CRC.
inline CommandOutput python_zip_test(const std::filesystem::path& archive) {
    return run_command("python3 -m zipfile -t " + shell_quoted(archive.string()) + " 2>&1");
}

// The members as Python's zipfile reads the central directory, in archive order. A name goes out as its UTF-8
// bytes in hex, so that any name comes back exactly.
inline std::vector<ZipMember> python_zip_members(const std::filesystem::path& archive) {
    const CommandOutput listing = run_command(
        "python3 -c 'import sys, zipfile\n"
        "for i in zipfile.ZipFile(sys.argv[1]).infolist(): print(i.filename.encode().hex(), i.file_size)' " +
        shell_quoted(archive.string()));
    std::vector<ZipMember> members;
    std::istringstream lines(listing.output);
    std::string hex;
    ZipMember member;
    while (lines >> hex >> member.size) {
        member.name.clear();
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            member.name += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        members.push_back(member);
    }
    return members;
}

// One member's bytes as unzip extracts them.
inline std::string unzip_member(const std::filesystem::path& archive, const std::string& name) {
    return run_command("unzip -p " + shell_quoted(archive.string()) + " " + shell_quoted(name)).output;
}

}  // namespace zanfer
