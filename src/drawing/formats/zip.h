#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A thin hold on libzip for our own files, with the care that files from elsewhere need: every entry is
// read against a limit, and damage becomes a FileError that names the file.

struct zip;

namespace ovelin::drawing {

class ZipReader {
public:
    /// Throws FileError when `file` cannot be read or is no zip archive.
    explicit ZipReader(const std::filesystem::path& file);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool contains(const std::string& name) const;
    /// The whole entry. Throws FileError when it is missing or damaged, when the directory says it is longer
    /// than `limit` bytes or kMaxEntryBytes, or more than its packed bytes can hold, or when all that was
    /// read of the archive would pass kMaxArchiveBytes (limits.h); all before anything is read.
    std::string read(const std::string& name, size_t limit) const;

private:
    [[noreturn]] void fail(const std::string& why) const;

    zip* archive_ = nullptr;
    std::string file_;
    mutable size_t unpacked_ = 0;
};

class ZipWriter {
public:
    /// Starts an archive at `file`, which is made anew. Throws FileError.
    explicit ZipWriter(const std::filesystem::path& file);
    /// Without close() the archive is discarded.
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    /// The bytes are kept until close(). Already compressed data is better stored as it is.
    void add(const std::string& name, std::shared_ptr<const std::string> bytes, bool compress = true);
    /// Writes the archive. Throws FileError.
    void close();

private:
    [[noreturn]] void fail(const std::string& why);

    zip* archive_ = nullptr;
    std::string file_;
    std::vector<std::shared_ptr<const std::string>> kept_;
};

}  // namespace ovelin::drawing
