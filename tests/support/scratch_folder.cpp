/*
 * Makes a folder under the system's temporary path and deletes it afterwards.
 */
#include "support/scratch_folder.h"

#include <cstdlib>
#include <stdexcept>

namespace ovelin::test {

ScratchFolder::ScratchFolder() {
    std::string name = std::filesystem::temp_directory_path() / "ovelin-test-XXXXXX";
    // mkdtemp writes the final name over the X's in place.
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot create " + name);
    path_ = name;
}

ScratchFolder::~ScratchFolder() {
    // With an error code, remove_all reports failures without throwing from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace ovelin::test
