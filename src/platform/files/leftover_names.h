// The names the program gives its temporary folders (a pasted image's) and the temporary files of a settings save,
// made and read back in one place: a run removes what earlier runs left (see leftovers.h), and must know those
// names, and only those, exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zanfer::platform {

// The two systems' shapes. POSIX names end in mkdtemp's or mkostemp's six random letters and digits; Windows ones
// in the moment and a count.
enum class NameShape { posix, windows };

// mkdtemp's template for a temporary folder of process `process`: "zanfer-uploader-<process>-XXXXXX".
std::string temporary_folder_template(std::uint64_t process);
// A Windows temporary folder's name: "zanfer-uploader-<process>-<tick>-<attempt>".
std::string windows_temporary_folder_name(std::uint64_t process, std::uint64_t tick, unsigned attempt);

// What a settings save's temporary file adds to the settings file's name. POSIX, mkostemp's template:
// ".<process>-XXXXXX"; Windows: ".<process>-<count>-<tick>.tmp".
std::string settings_temporary_suffix_template(std::uint64_t process);
std::string windows_settings_temporary_suffix(std::uint64_t process, std::uint64_t count, std::uint64_t tick);

// The process that made the temporary folder called `name`, when the name has exactly the shape the program gives
// such folders; 0 for the POSIX shape of earlier versions ("zanfer-uploader-XXXXXX"), which names none. Nothing
// for any other name.
std::optional<std::uint64_t> temporary_folder_maker(std::string_view name, NameShape shape);

// The same for what follows the settings file's name in a save's temporary file. Never 0: the earlier POSIX shape
// (".XXXXXX") is not matched, since a name such as "ZanferUploader.setting.backup" has it too.
std::optional<std::uint64_t> settings_temporary_maker(std::string_view suffix, NameShape shape);

}  // namespace zanfer::platform
