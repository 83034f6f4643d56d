#include "drawing/formats/document_file.h"

#include "drawing/formats/ovl.h"
#include "host/error.h"
#include "platform/files.h"

namespace ovelin::drawing {

Reading readDocumentFile(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".ovl") return readForeignFile(file);
    try {
        return {loadOvl(file), {}};
    } catch (const FileError& error) {
        throw HostError(error.what());
    }
}

}  // namespace ovelin::drawing
