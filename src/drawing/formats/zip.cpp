#include "drawing/formats/zip.h"

#include <dlfcn.h>
#include <zip.h>
#include <algorithm>
#include <string>
#include <type_traits>

#include "drawing/formats/limits.h"
#include "platform/failure.h"
#include "platform/files.h"

namespace ovelin::drawing {
namespace {

// libzip and the cryptography library it needs are loaded when the first archive is opened, not when the
// program starts: most runs never read or write a document of ours, and binding their symbols at start-up
// cost every run more than anything else before main().
struct ZipLibrary {
    decltype(&::zip_open) open;
    decltype(&::zip_discard) discard;
    decltype(&::zip_close) close;
    decltype(&::zip_strerror) strerror;
    decltype(&::zip_name_locate) name_locate;
    decltype(&::zip_stat_init) stat_init;
    decltype(&::zip_stat_index) stat_index;
    decltype(&::zip_fopen_index) fopen_index;
    decltype(&::zip_fread) fread;
    decltype(&::zip_fclose) fclose;
    decltype(&::zip_source_buffer) source_buffer;
    decltype(&::zip_source_free) source_free;
    decltype(&::zip_file_add) file_add;
    decltype(&::zip_set_file_compression) set_file_compression;
};

ZipLibrary loadZipLibrary() {
    void* handle = dlopen(OVELIN_ZIP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw FileError(std::string("无法载入压缩库 ") + OVELIN_ZIP_LIBRARY + "，不能读写文档");
    ZipLibrary library;
    const auto bind = [handle](auto& call, const char* name) {
        void* symbol = dlsym(handle, name);
        if (!symbol) throw FileError(std::string("压缩库 ") + OVELIN_ZIP_LIBRARY + " 缺少 " + name);
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(symbol);
    };
    bind(library.open, "zip_open");
    bind(library.discard, "zip_discard");
    bind(library.close, "zip_close");
    bind(library.strerror, "zip_strerror");
    bind(library.name_locate, "zip_name_locate");
    bind(library.stat_init, "zip_stat_init");
    bind(library.stat_index, "zip_stat_index");
    bind(library.fopen_index, "zip_fopen_index");
    bind(library.fread, "zip_fread");
    bind(library.fclose, "zip_fclose");
    bind(library.source_buffer, "zip_source_buffer");
    bind(library.source_free, "zip_source_free");
    bind(library.file_add, "zip_file_add");
    bind(library.set_file_compression, "zip_set_file_compression");
    return library;  // The library stays loaded for the rest of the run.
}

/// Loaded on the first call; a failed load is tried again on the next.
const ZipLibrary& zipLibrary() {
    static const ZipLibrary library = loadZipLibrary();
    return library;
}

/// Why the library refused to open an archive, in the operator's words.
std::string openFailure(int error) {
    switch (error) {
    case ZIP_ER_NOZIP: return "不是本程序的文档，或文件不完整";
    case ZIP_ER_INCONS: return "目录与内容不符";
    case ZIP_ER_CRC: return "校验和不符";
    case ZIP_ER_EOF: return "文件提前结束";
    case ZIP_ER_MEMORY: return "内存不足";
    case ZIP_ER_EXISTS: return "其中有两个同名的条目";
    case ZIP_ER_COMPNOTSUPP: return "不支持的压缩方式";
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD: return "文件已加密";
    default: return "文件不完整或已损坏";
    }
}

}  // namespace

ZipReader::ZipReader(const std::filesystem::path& file) : file_(file.string()) {
    int error = 0;
    archive_ = zipLibrary().open(file_.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive_) return;
    if (error == ZIP_ER_NOENT) throw FileError("找不到文件：" + file_);
    if (error == ZIP_ER_OPEN || error == ZIP_ER_READ) throw FileError("无法读取文件：" + file_);
    throw FileError("文件已损坏，无法打开：" + file_ + "（" + openFailure(error) + "）");
}

ZipReader::~ZipReader() {
    if (archive_) zipLibrary().discard(archive_);
}

void ZipReader::fail(const std::string& why) const {
    throw FileError("文件已损坏，无法打开：" + file_ + "（" + why + "）");
}

bool ZipReader::contains(const std::string& name) const {
    return zipLibrary().name_locate(archive_, name.c_str(), ZIP_FL_ENC_UTF_8) >= 0;
}

std::string ZipReader::read(const std::string& name, size_t limit) const {
    // The operator reads what the entry is, not its name inside the archive.
    const std::string part = name.ends_with(".json") ? "文档的描述" : "其中的数据";
    const zip_int64_t index = zipLibrary().name_locate(archive_, name.c_str(), ZIP_FL_ENC_UTF_8);
    if (index < 0) fail("缺少 " + name);
    zip_stat_t stat;
    zipLibrary().stat_init(&stat);
    if (zipLibrary().stat_index(archive_, zip_uint64_t(index), 0, &stat) != 0) fail(part + "无法读取");
    // What the directory says is checked before anything is read: the size against the limit, and against
    // what the packed bytes can unpack to.
    if (!(stat.valid & ZIP_STAT_SIZE)) fail(part + "无法读取");
    limit = std::min(limit, kMaxEntryBytes);
    if (stat.size > limit) fail(part + "过大");
    if ((stat.valid & ZIP_STAT_COMP_SIZE) && stat.size > 64 &&
        stat.size / kMaxPackingRatio > std::max<zip_uint64_t>(stat.comp_size, 1))
        fail(part + "的大小与压缩数据不符");
    if (unpacked_ + stat.size > kMaxArchiveBytes) fail("内容过多");
    zip_file_t* entry = zipLibrary().fopen_index(archive_, zip_uint64_t(index), 0);
    if (!entry) fail(part + "无法读取");
    // The size in the directory may lie: read in pieces and stop at the limit.
    std::string bytes;
    bytes.reserve(size_t(stat.size));
    char piece[1 << 16];
    bool damaged = false;
    for (;;) {
        const zip_int64_t got = zipLibrary().fread(entry, piece, sizeof piece);
        if (got < 0) {
            damaged = true;
            break;
        }
        if (got == 0) break;
        if (bytes.size() + size_t(got) > size_t(stat.size)) {
            zipLibrary().fclose(entry);
            fail(part + "比目录所记的大");
        }
        bytes.append(piece, size_t(got));
        unpacked_ += size_t(got);
    }
    if (zipLibrary().fclose(entry) != 0) damaged = true;
    if (damaged || bytes.size() != size_t(stat.size)) fail(part + "有误");
    return bytes;
}

ZipWriter::ZipWriter(const std::filesystem::path& file) : file_(file.string()) {
    int error = 0;
    archive_ = zipLibrary().open(file_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive_) throw FileError("无法写入文件：" + file_);
}

ZipWriter::~ZipWriter() {
    if (archive_) zipLibrary().discard(archive_);
}

void ZipWriter::fail(const std::string& why) {
    zipLibrary().discard(archive_);
    archive_ = nullptr;
    throw FileError("无法写入文件：" + file_ + "（" + plainReason(why) + "）");
}

void ZipWriter::add(const std::string& name, std::shared_ptr<const std::string> bytes, bool compress) {
    zip_source_t* source = zipLibrary().source_buffer(archive_, bytes->data(), bytes->size(), 0);
    if (!source) fail(zipLibrary().strerror(archive_));
    const zip_int64_t index = zipLibrary().file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zipLibrary().source_free(source);
        fail(zipLibrary().strerror(archive_));
    }
    if (!compress) zipLibrary().set_file_compression(archive_, zip_uint64_t(index), ZIP_CM_STORE, 0);
    kept_.push_back(std::move(bytes));
}

void ZipWriter::close() {
    if (zipLibrary().close(archive_) != 0) fail(zipLibrary().strerror(archive_));
    archive_ = nullptr;
    kept_.clear();
}

}  // namespace ovelin::drawing
