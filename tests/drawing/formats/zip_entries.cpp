/*
 * Turns a list of name and byte pairs into a zip on disk and back with libzip, whole entries in
 * memory, so tests can compare or forge what an archive holds.
 */
#include "drawing/formats/zip_entries.h"

#include <gtest/gtest.h>

#include <zip.h>

namespace ovelin::test {

void writeZip(const std::filesystem::path& file, const ZipEntries& entries) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries)
        zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), 0);
    // libzip reads the source buffers only on closing, and the last argument 0 above leaves them
    // the caller's, so `entries` must live until here.
    ASSERT_EQ(zip_close(archive), 0);
}

ZipEntries zipEntries(const std::filesystem::path& file) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    ZipEntries entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        std::string bytes(stat.size, '\0');
        zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(entry, bytes.data(), stat.size);
        zip_fclose(entry);
        entries.emplace_back(stat.name, std::move(bytes));
    }
    zip_discard(archive);
    return entries;
}

}  // namespace ovelin::test
