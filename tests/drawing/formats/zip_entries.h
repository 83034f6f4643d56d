#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ovelin::test {

/// The named entries of a zip, in the archive's order.
using ZipEntries = std::vector<std::pair<std::string, std::string>>;

/// Writes a zip that holds exactly `entries`, as a hostile or damaged file might.
void writeZip(const std::filesystem::path& file, const ZipEntries& entries);

/// The entries of a zip: of a saved file, its description and blobs.
ZipEntries zipEntries(const std::filesystem::path& file);

}  // namespace ovelin::test
