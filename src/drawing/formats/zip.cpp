#include "drawing/formats/zip.h"

#include <zip.h>

#include "platform/files.h"

namespace ovelin::drawing {

ZipReader::ZipReader(const std::filesystem::path& file) : file_(file.string()) {
    int error = 0;
    archive_ = zip_open(file_.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive_) return;
    zip_error_t detail;
    zip_error_init_with_code(&detail, error);
    const std::string why = zip_error_strerror(&detail);
    zip_error_fini(&detail);
    if (error == ZIP_ER_OPEN || error == ZIP_ER_READ) throw FileError("无法读取文件：" + file_);
    throw FileError("文件已损坏，无法打开：" + file_ + "（" + why + "）");
}

ZipReader::~ZipReader() {
    if (archive_) zip_discard(archive_);
}

void ZipReader::fail(const std::string& why) const {
    throw FileError("文件已损坏，无法打开：" + file_ + "（" + why + "）");
}

bool ZipReader::contains(const std::string& name) const {
    return zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_UTF_8) >= 0;
}

std::string ZipReader::read(const std::string& name, size_t limit) const {
    const zip_int64_t index = zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_UTF_8);
    if (index < 0) fail("缺少 " + name);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, zip_uint64_t(index), 0, &stat) != 0) fail(name + " 无法读取");
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > limit) fail(name + " 过大");
    zip_file_t* entry = zip_fopen_index(archive_, zip_uint64_t(index), 0);
    if (!entry) fail(name + " 无法读取");
    // The size in the directory may lie: read in pieces and stop at the limit.
    std::string bytes;
    bytes.reserve(std::min<size_t>((stat.valid & ZIP_STAT_SIZE) ? size_t(stat.size) : 0, limit));
    char piece[1 << 16];
    bool damaged = false;
    for (;;) {
        const zip_int64_t got = zip_fread(entry, piece, sizeof piece);
        if (got < 0) {
            damaged = true;
            break;
        }
        if (got == 0) break;
        if (bytes.size() + size_t(got) > limit || unpacked_ + size_t(got) > kMaxArchiveBytes) {
            zip_fclose(entry);
            fail(name + " 过大");
        }
        bytes.append(piece, size_t(got));
        unpacked_ += size_t(got);
    }
    if (zip_fclose(entry) != 0) damaged = true;
    if (damaged) fail(name + " 数据有误");
    return bytes;
}

ZipWriter::ZipWriter(const std::filesystem::path& file) : file_(file.string()) {
    int error = 0;
    archive_ = zip_open(file_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive_) throw FileError("无法写入文件：" + file_);
}

ZipWriter::~ZipWriter() {
    if (archive_) zip_discard(archive_);
}

void ZipWriter::fail(const std::string& why) {
    zip_discard(archive_);
    archive_ = nullptr;
    throw FileError("无法写入文件：" + file_ + "（" + why + "）");
}

void ZipWriter::add(const std::string& name, std::shared_ptr<const std::string> bytes, bool compress) {
    zip_source_t* source = zip_source_buffer(archive_, bytes->data(), bytes->size(), 0);
    if (!source) fail(zip_strerror(archive_));
    const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        fail(zip_strerror(archive_));
    }
    if (!compress) zip_set_file_compression(archive_, zip_uint64_t(index), ZIP_CM_STORE, 0);
    kept_.push_back(std::move(bytes));
}

void ZipWriter::close() {
    if (zip_close(archive_) != 0) fail(zip_strerror(archive_));
    archive_ = nullptr;
    kept_.clear();
}

}  // namespace ovelin::drawing
