/*
 * Chains create, append and finish, stopping at the first failure; reset then runs the destructor,
 * which removes file and folder.
 */
#include "platform/files/temporary_file.h"

namespace zanfer::platform {

std::unique_ptr<TemporaryFile> TemporaryFile::write(const std::string& name, std::string_view bytes,
                                                    std::string& error) {
    auto file = create(name, error);
    if (file && (!file->append(bytes, error) || !file->finish(error))) {
        file.reset();
    }
    return file;
}

}  // namespace zanfer::platform
