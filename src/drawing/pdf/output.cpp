#include "drawing/pdf/output.h"

#include <mupdf/pdf.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <utility>

#include "drawing/pdf/budget.h"
#include "drawing/pdf/fragment.h"
#include "drawing/pdf/mupdf.h"
#include "drawing/pdf/share_out.h"
#include "host/error.h"
#include "platform/utf8.h"

namespace ovelin::drawing {
namespace {

constexpr char kTask[] = "写出 PDF";

pdf_obj* parseObject(fz_context* context, pdf_document* document, const std::string& text) {
    fz_stream* stream =
        fz_open_memory(context, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    pdf_lexbuf lexbuf;
    pdf_lexbuf_init(context, &lexbuf, PDF_LEXBUF_SMALL);  // It grows for long tokens.
    pdf_obj* object = nullptr;
    fz_try(context) { object = pdf_parse_stm_obj(context, document, stream, &lexbuf); }
    fz_always(context) {
        pdf_lexbuf_fin(context, &lexbuf);
        fz_drop_stream(context, stream);
    }
    fz_catch(context) { fz_rethrow(context); }
    return object;
}

/// The page's contents as one buffer, whether it has one stream or an array of them. Contents that are
/// missing or no stream, as on a blank page or in a damaged file, and parts of them that are no stream,
/// draw nothing and are left out.
fz_buffer* pageContents(fz_context* context, pdf_obj* page) {
    pdf_obj* contents = pdf_dict_get(context, page, PDF_NAME(Contents));
    if (pdf_is_stream(context, contents)) return pdf_load_stream(context, contents);
    fz_buffer* joined = fz_new_buffer(context, 4096);
    fz_buffer* part = nullptr;
    fz_var(part);
    fz_try(context) {
        for (int i = 0; i < pdf_array_len(context, contents); ++i) {
            pdf_obj* piece = pdf_array_get(context, contents, i);
            if (!pdf_is_stream(context, piece)) continue;
            part = pdf_load_stream(context, piece);
            fz_append_buffer(context, joined, part);
            fz_append_byte(context, joined, '\n');
            fz_drop_buffer(context, part);
            part = nullptr;
        }
    }
    fz_catch(context) {
        fz_drop_buffer(context, part);
        fz_drop_buffer(context, joined);
        fz_rethrow(context);
    }
    return joined;
}

std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

/// Gives object `number`, already written as its dictionary, the stream `bytes`, which lie elsewhere for as
/// long as the document lives: packed by us in FlateDecode when `flate`, already in the filter that the
/// dictionary names when `encoded`, else plain for MuPDF to compress. What it makes it holds in `object`
/// and `buffer` until it lets go of them, so that the caller's fz_always drops them when MuPDF throws.
void putStream(fz_context* context, pdf_document* document, int number, std::span<const uint8_t> bytes,
               bool flate, bool encoded, pdf_obj*& object, fz_buffer*& buffer) {
    buffer = fz_new_buffer_from_shared_data(context, bytes.data(), bytes.size());
    object = pdf_new_indirect(context, document, number, 0);
    if (flate) pdf_dict_put(context, object, PDF_NAME(Filter), PDF_NAME(FlateDecode));
    pdf_update_stream(context, document, object, buffer, flate || encoded ? 1 : 0);
    pdf_drop_obj(context, object);
    object = nullptr;
    fz_drop_buffer(context, buffer);
    buffer = nullptr;
}

/// Whether `data` is one whole zlib stream that inflates without error.
bool inflatesWhole(const unsigned char* data, size_t size) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    unsigned char scratch[16384];
    stream.next_in = const_cast<unsigned char*>(data);
    stream.avail_in = static_cast<uInt>(size);
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = scratch;
        stream.avail_out = sizeof scratch;
        status = inflate(&stream, Z_NO_FLUSH);
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END;
}

/// The page's contents as their bytes stand, when they may go into the form so: one stream in
/// FlateDecode alone, without a predictor, in this file. Whether it inflates whole is asked apart (see
/// inflatesWhole); anything else is decoded and joined by pageContents, so that what MuPDF makes of damage
/// is what the file gets. Such a stream is neither decoded nor compressed again, and so costs no more than
/// a copy. Null where the contents are not like that.
/// Turns each reference within `object` (not following references) to an object of `merged` to the one
/// that takes its place.
void redirect(fz_context* context, pdf_document* document, pdf_obj* object,
              const std::map<int, int>& merged) {
    const auto target = [&](pdf_obj* value) -> pdf_obj* {
        if (!pdf_is_indirect(context, value)) return nullptr;
        const auto found = merged.find(pdf_to_num(context, value));
        return found == merged.end() ? nullptr : pdf_new_indirect(context, document, found->second, 0);
    };
    if (pdf_is_dict(context, object)) {
        for (int i = 0, n = pdf_dict_len(context, object); i < n; ++i) {
            pdf_obj* value = pdf_dict_get_val(context, object, i);
            if (pdf_obj* to = target(value))
                pdf_dict_put_drop(context, object, pdf_dict_get_key(context, object, i), to);
            else if (!pdf_is_indirect(context, value))
                redirect(context, document, value, merged);
        }
    } else if (pdf_is_array(context, object)) {
        for (int i = 0, n = pdf_array_len(context, object); i < n; ++i) {
            pdf_obj* value = pdf_array_get(context, object, i);
            if (pdf_obj* to = target(value))
                pdf_array_put_drop(context, object, i, to);
            else if (!pdf_is_indirect(context, value))
                redirect(context, document, value, merged);
        }
    }
}

/// Makes each pair of objects one: every reference to the first (a copy) goes to the second, and the copy
/// is deleted. May jump.
void mergeCopies(fz_context* context, pdf_document* document, const std::map<int, int>& merged) {
    if (merged.empty()) return;
    for (int number = 1, count = pdf_xref_len(context, document); number < count; ++number) {
        if (merged.contains(number)) continue;
        pdf_xref_entry* entry = pdf_get_xref_entry_no_null(context, document, number);
        if (entry->type == 'n' && entry->obj) redirect(context, document, entry->obj, merged);
    }
    pdf_obj* trailer = pdf_trailer(context, document);
    redirect(context, document, trailer, merged);
    for (const auto& [copy, ours] : merged) pdf_delete_object(context, document, copy);
}

fz_buffer* rawContents(fz_context* context, pdf_obj* page) {
    pdf_obj* contents = pdf_dict_get(context, page, PDF_NAME(Contents));
    if (pdf_is_array(context, contents)) {
        if (pdf_array_len(context, contents) != 1) return nullptr;
        contents = pdf_array_get(context, contents, 0);
    }
    if (!pdf_is_stream(context, contents)) return nullptr;
    pdf_obj* filter = pdf_dict_get(context, contents, PDF_NAME(Filter));
    if (pdf_is_array(context, filter) && pdf_array_len(context, filter) == 1)
        filter = pdf_array_get(context, filter, 0);
    if (!pdf_name_eq(context, filter, PDF_NAME(FlateDecode))) return nullptr;
    pdf_obj* parameters = pdf_dict_get(context, contents, PDF_NAME(DecodeParms));
    if (pdf_is_array(context, parameters) && pdf_array_len(context, parameters) == 1)
        parameters = pdf_array_get(context, parameters, 0);
    if (parameters && !pdf_is_null(context, parameters) &&
        !(pdf_is_dict(context, parameters) && pdf_dict_len(context, parameters) == 0))
        return nullptr;  // A predictor, which a copy would have to carry.
    if (pdf_dict_get(context, contents, PDF_NAME(F))) return nullptr;  // The data is in another file.
    fz_buffer* raw = nullptr;
    fz_var(raw);
    fz_try(context) { raw = pdf_load_raw_stream(context, contents); }
    fz_catch(context) { return nullptr; }
    return raw;
}

/// Threads for a share of `count` streams: eight streams at the least each, eight threads at the most.
size_t threadsFor(size_t count) { return std::min<size_t>(count / 8 + 1, 8); }

/// Carries the optional content groups of a source over, so that what its layers hide stays hidden.
void mergeOptionalContent(fz_context* context, pdf_document* document, pdf_graft_map* map,
                          pdf_document* source) {
    pdf_obj* theirs = pdf_dict_getp(context, pdf_trailer(context, source), "Root/OCProperties");
    pdf_obj* groups = pdf_dict_get(context, theirs, PDF_NAME(OCGs));
    if (!pdf_is_array(context, groups)) return;
    pdf_obj* root = pdf_dict_get(context, pdf_trailer(context, document), PDF_NAME(Root));
    pdf_obj* ours = pdf_dict_get(context, root, PDF_NAME(OCProperties));
    if (!ours) {
        ours = pdf_dict_put_dict(context, root, PDF_NAME(OCProperties), 2);
        pdf_dict_put_array(context, ours, PDF_NAME(OCGs), 4);
        pdf_obj* defaults = pdf_dict_put_dict(context, ours, PDF_NAME(D), 2);
        pdf_dict_put_array(context, defaults, PDF_NAME(OFF), 4);
    }
    pdf_obj* ourGroups = pdf_dict_get(context, ours, PDF_NAME(OCGs));
    pdf_obj* ourOff = pdf_dict_getp(context, ours, "D/OFF");
    pdf_obj* defaults = pdf_dict_get(context, theirs, PDF_NAME(D));
    pdf_obj* on = pdf_dict_get(context, defaults, PDF_NAME(ON));
    pdf_obj* off = pdf_dict_get(context, defaults, PDF_NAME(OFF));
    const bool offByDefault =
        pdf_name_eq(context, pdf_dict_get(context, defaults, PDF_NAME(BaseState)), PDF_NAME(OFF));
    for (int i = 0; i < pdf_array_len(context, groups); ++i) {
        pdf_obj* group = pdf_array_get(context, groups, i);
        const bool hidden =
            offByDefault ? !pdf_array_contains(context, on, group) : pdf_array_contains(context, off, group);
        pdf_obj* grafted = pdf_graft_mapped_object(context, map, group);
        fz_try(context) {
            if (!pdf_array_contains(context, ourGroups, grafted)) {
                pdf_array_push(context, ourGroups, grafted);
                if (hidden) pdf_array_push(context, ourOff, grafted);
            }
        }
        fz_always(context) { pdf_drop_obj(context, grafted); }
        fz_catch(context) { fz_rethrow(context); }
    }
}

/// Carries a source's output intents (the printing condition its colours were made for, with its profile)
/// over, unless the file has some already: the first source that names one gives the file its own.
void mergeOutputIntents(fz_context* context, pdf_document* document, pdf_graft_map* map,
                        pdf_document* source) {
    pdf_obj* root = pdf_dict_get(context, pdf_trailer(context, document), PDF_NAME(Root));
    if (pdf_dict_get(context, root, PDF_NAME(OutputIntents))) return;
    pdf_obj* theirs = pdf_dict_getp(context, pdf_trailer(context, source), "Root/OutputIntents");
    if (!pdf_is_array(context, theirs) || pdf_array_len(context, theirs) == 0) return;
    pdf_dict_put_drop(context, root, PDF_NAME(OutputIntents), pdf_graft_mapped_object(context, map, theirs));
}

/// `data` in FlateDecode; empty where zlib fails.
std::string deflated(std::string_view data) {
    std::string out(compressBound(data.size()), '\0');
    uLongf size = out.size();
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  data.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

/// An object as PDF syntax, without needless spaces.
std::string printed(fz_context* context, pdf_obj* object) {
    size_t length = 0;
    char scratch[256];
    char* text = pdf_sprint_obj(context, scratch, sizeof scratch, &length, object, 1, 0);
    std::string out(text, length);
    if (text != scratch) fz_free(context, text);
    return out;
}

/// Adds to `same` each font program of the document that an earlier one holds byte for byte, dictionary and
/// all, with the number of that earlier one. May jump.
void findSamePrograms(fz_context* context, pdf_document* document, std::map<int, int>& same) {
    std::set<int> seen;
    // By the program's dictionary and a hash of its bytes: the programs of that key.
    std::map<std::pair<std::string, size_t>, std::vector<int>> known;
    const auto bytesOf = [&](int number) {
        pdf_xref_entry* entry = pdf_get_xref_entry_no_null(context, document, number);
        unsigned char* data = nullptr;
        const size_t size = entry->stm_buf ? fz_buffer_storage(context, entry->stm_buf, &data) : 0;
        return std::string_view(reinterpret_cast<const char*>(data), size);
    };
    for (int number = 1, count = pdf_xref_len(context, document); number < count; ++number) {
        pdf_xref_entry* entry = pdf_get_xref_entry_no_null(context, document, number);
        if (entry->type != 'n' || !pdf_is_dict(context, entry->obj)) continue;
        for (pdf_obj* key : {PDF_NAME(FontFile), PDF_NAME(FontFile2), PDF_NAME(FontFile3)}) {
            pdf_obj* program = pdf_dict_get(context, entry->obj, key);
            if (!pdf_is_indirect(context, program)) continue;
            const int found = pdf_to_num(context, program);
            if (found <= 0 || found >= count || !seen.insert(found).second) continue;
            pdf_xref_entry* stream = pdf_get_xref_entry_no_null(context, document, found);
            if (stream->type != 'n' || !stream->obj || !stream->stm_buf) continue;
            const std::string_view bytes = bytesOf(found);
            std::vector<int>& alike =
                known[{printed(context, stream->obj), std::hash<std::string_view>{}(bytes)}];
            const auto first =
                std::find_if(alike.begin(), alike.end(), [&](int other) { return bytesOf(other) == bytes; });
            if (first != alike.end())
                same.emplace(found, *first);
            else
                alike.push_back(found);
        }
    }
}

/// Where each object of the file is: in the body at an offset, or in an object stream at an index.
struct XrefEntry {
    uint8_t type = 0;  ///< 0 free, 1 in the body, 2 in an object stream.
    uint64_t field2 = 0;
    uint32_t field3 = 0;
};

/// Writes `document` as a file: its streams as they are held, with the dictionaries and arrays (when
/// compressing) packed into object streams, and a cross-reference stream. MuPDF's own writer knows
/// neither, and a book's thousands of small dictionaries cost as much room as its sheets' content.
std::string assemble(fz_context* context, pdf_document* document, bool compress) {
    const int count = pdf_xref_len(context, document);
    struct Body {
        int number;
        std::string dictionary;
        fz_buffer* data;  ///< Null for an object that is no stream.
        std::span<const unsigned char> bytes;
        std::string packed;  ///< The bytes in FlateDecode, for a stream held without a filter.
    };
    std::vector<Body> bodies;
    std::vector<std::pair<int, std::string>> packable;
    std::vector<XrefEntry> xref(count + 1);
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> unfiltered;
    fz_try(context) {
        for (int number = 1; number < count; ++number) {
            pdf_xref_entry* entry = pdf_get_xref_entry_no_null(context, document, number);
            if (entry->type != 'n' || !entry->obj) continue;
            pdf_obj* object = entry->obj;
            if (entry->stm_buf) {
                unsigned char* data = nullptr;
                const size_t size = fz_buffer_storage(context, entry->stm_buf, &data);
                // A stream without a filter (contents that had to be decoded and joined, a source's
                // plain stream) is packed, as a larger one would be; the rest stay as they are held.
                constexpr size_t kWorthPacking = 256;
                if (compress && size >= kWorthPacking && !pdf_dict_get(context, object, PDF_NAME(Filter)))
                    unfiltered.push_back(bodies.size());
                bodies.push_back({number, {}, fz_keep_buffer(context, entry->stm_buf), {data, size}, {}});
            } else if (compress) {
                packable.emplace_back(number, printed(context, object));
            } else {
                bodies.push_back({number, printed(context, object), nullptr, {}, {}});
            }
        }
        shareOut(unfiltered.size(), threadsFor(unfiltered.size()), [&](size_t k) {
            Body& body = bodies[unfiltered[k]];
            try {
                std::string packed = deflated(
                    std::string_view(reinterpret_cast<const char*>(body.bytes.data()), body.bytes.size()));
                if (!packed.empty() && packed.size() < body.bytes.size()) body.packed = std::move(packed);
            } catch (const std::bad_alloc&) {
                // Written as it is held.
            }
        });
        for (Body& body : bodies) {
            if (!body.data) continue;
            pdf_obj* object = pdf_get_xref_entry_no_null(context, document, body.number)->obj;
            if (!body.packed.empty()) {
                pdf_dict_put(context, object, PDF_NAME(Filter), PDF_NAME(FlateDecode));
                pdf_dict_del(context, object, PDF_NAME(DecodeParms));
                body.bytes = {reinterpret_cast<const unsigned char*>(body.packed.data()), body.packed.size()};
            }
            pdf_dict_put_int(context, object, PDF_NAME(Length), static_cast<int64_t>(body.bytes.size()));
            body.dictionary = printed(context, object);
        }
    }
    fz_catch(context) {
        for (Body& body : bodies) fz_drop_buffer(context, body.data);
        fz_rethrow(context);
    }

    // Objects a hundred at a time into object streams, packed on several threads.
    constexpr size_t kPerStream = 100;
    struct Packed {
        std::string header, objects, data;
        int number = 0;
    };
    std::vector<Packed> packs((packable.size() + kPerStream - 1) / kPerStream);
    int next = count;
    for (size_t k = 0; k < packs.size(); ++k) {
        Packed& pack = packs[k];
        pack.number = next++;
        for (size_t i = k * kPerStream; i < std::min(packable.size(), (k + 1) * kPerStream); ++i) {
            pack.header +=
                std::to_string(packable[i].first) + " " + std::to_string(pack.objects.size()) + " ";
            xref[packable[i].first] = {2, static_cast<uint64_t>(pack.number),
                                       static_cast<uint32_t>(i - k * kPerStream)};
            pack.objects += packable[i].second;
            pack.objects += '\n';
        }
    }
    shareOut(packs.size(), threadsFor(packs.size() * 8), [&](size_t k) {
        try {
            packs[k].data = deflated(packs[k].header + packs[k].objects);
        } catch (const std::bad_alloc&) {
            packs[k].data.clear();
        }
    });
    const int xrefNumber = next++;
    xref.resize(next);

    const auto startObject = [&](int number) {
        xref[number] = {1, out.size(), 0};
        out += std::to_string(number);
        out += " 0 obj\n";
    };
    for (Body& body : bodies) {
        startObject(body.number);
        out += body.dictionary;
        if (body.data) {
            out += "\nstream\n";
            out.append(reinterpret_cast<const char*>(body.bytes.data()), body.bytes.size());
            out += "\nendstream";
            fz_drop_buffer(context, body.data);
            body.data = nullptr;
        }
        out += "\nendobj\n";
    }
    for (const Packed& pack : packs) {
        const bool packed = !pack.data.empty();
        const std::string& data = packed ? pack.data : pack.header + pack.objects;
        startObject(pack.number);
        out += "<</Type/ObjStm/N " +
               std::to_string(std::count(pack.header.begin(), pack.header.end(), ' ') / 2) + "/First " +
               std::to_string(pack.header.size()) + (packed ? "/Filter/FlateDecode" : "") + "/Length " +
               std::to_string(data.size()) + ">>\nstream\n";
        if (packed)
            out += data;
        else
            out += pack.header + pack.objects;
        out += "\nendstream\nendobj\n";
    }

    // The cross-reference stream: a type byte, five bytes of offset or stream, two of generation or index.
    const size_t xrefOffset = out.size();
    xref[xrefNumber] = {1, xrefOffset, 0};
    std::string rows;
    rows.reserve(xref.size() * 8);
    for (size_t i = 0; i < xref.size(); ++i) {
        XrefEntry entry = xref[i];
        if (i == 0) entry = {0, 0, 65535};
        rows += static_cast<char>(entry.type);
        for (int shift = 32; shift >= 0; shift -= 8) rows += static_cast<char>(entry.field2 >> shift & 0xFF);
        rows += static_cast<char>(entry.field3 >> 8 & 0xFF);
        rows += static_cast<char>(entry.field3 & 0xFF);
    }
    // The file's identifier, from what it holds: two checksums of the body, its length and its objects'
    // places, which are quick where a digest of a large file takes tens of milliseconds.
    const auto* body = reinterpret_cast<const Bytef*>(out.data());
    const uint32_t words[4] = {
        static_cast<uint32_t>(crc32_z(0, body, out.size())),
        static_cast<uint32_t>(adler32_z(1, body, out.size())), static_cast<uint32_t>(out.size()),
        static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(rows.data()), rows.size()))};
    std::string digest;
    for (const uint32_t word : words)
        for (int shift = 24; shift >= 0; shift -= 8) digest += static_cast<char>(word >> shift & 0xFF);
    const std::string id = pdfHexString(digest);
    pdf_obj* trailer = pdf_trailer(context, document);
    std::string dictionary = "<</Type/XRef/Size " + std::to_string(xref.size()) + "/W[1 5 2]";
    for (pdf_obj* key : {PDF_NAME(Root), PDF_NAME(Info)})
        if (pdf_obj* value = pdf_dict_get(context, trailer, key))
            dictionary += "/" + std::string(pdf_to_name(context, key)) + " " + printed(context, value);
    dictionary += "/ID[" + id + id + "]";
    const std::string packedRows = compress ? deflated(rows) : std::string();
    const std::string& data = packedRows.empty() ? rows : packedRows;
    out += std::to_string(xrefNumber) + " 0 obj\n" + dictionary +
           (packedRows.empty() ? "" : "/Filter/FlateDecode") + "/Length " + std::to_string(data.size()) +
           ">>\nstream\n";
    out += data;
    out += "\nendstream\nendobj\nstartxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n";
    return out;
}

}  // namespace

PdfOutput::PdfOutput() {
    withMupdf(kTask, [&](fz_context* context) {
        pdf_document* document = pdf_create_document(context);
        document_ = document;
        first_ = pdf_xref_len(context, document);
    });
}

PdfOutput::~PdfOutput() {
    if (!document_) return;
    try {
        withMupdf(kTask, [&](fz_context* context) {
            pdf_drop_document(context, static_cast<pdf_document*>(document_));
        });
    } catch (const HostError&) {
    }
}

int PdfOutput::reserve() {
    objects_.emplace_back();
    return first_ + static_cast<int>(objects_.size()) - 1;
}

int PdfOutput::add(std::string object) {
    const int number = reserve();
    set(number, std::move(object));
    return number;
}

int PdfOutput::addStream(std::string dictionary, std::shared_ptr<const std::string> data) {
    const int number = reserve();
    setStream(number, std::move(dictionary), std::move(data));
    return number;
}

int PdfOutput::addStream(std::string dictionary, std::string data) {
    return addStream(std::move(dictionary), std::make_shared<const std::string>(std::move(data)));
}

void PdfOutput::set(int number, std::string object) {
    Planned& planned = objects_.at(number - first_);
    planned.object = std::move(object);
    planned.filled = true;
}

void PdfOutput::setStream(int number, std::string dictionary, std::shared_ptr<const std::string> data) {
    set(number, std::move(dictionary));
    Planned& planned = objects_.at(number - first_);
    planned.stream = {reinterpret_cast<const uint8_t*>(data->data()), data->size()};
    planned.owner = std::move(data);
}

int PdfOutput::addStream(std::string dictionary, std::shared_ptr<const void> owner,
                         std::span<const uint8_t> data, bool encoded) {
    const int number = add(std::move(dictionary));
    Planned& planned = objects_.at(number - first_);
    planned.owner = std::move(owner);
    planned.stream = data;
    planned.encoded = encoded;
    return number;
}

int PdfOutput::addImportedForm(const std::shared_ptr<const PdfSource>& source, int page,
                               std::string content) {
    const int number = reserve();
    objects_.at(number - first_).filled = true;
    imported_.push_back({number, source, page, std::move(content)});
    return number;
}

int PdfOutput::addImportedObject(const std::shared_ptr<const PdfSource>& source, int object) {
    const int number = reserve();
    objects_.at(number - first_).filled = true;
    importedObjects_.push_back({number, source, object});
    return number;
}

namespace {

/// Whether `content` names `name` as an operand: a slash, the name, then a delimiter or the end.
bool namesResource(const std::string& content, const char* name) {
    const std::string token = std::string("/") + name;
    for (size_t at = content.find(token); at != std::string::npos; at = content.find(token, at + 1)) {
        const size_t after = at + token.size();
        if (after == content.size() || std::strchr(" \t\r\n\f/[]<>(){}%", content[after])) return true;
    }
    return false;
}

/// Whether a form, pattern or soft mask of the page's leans on the page's resources, having none of its own.
bool inheritsResources(fz_context* context, pdf_obj* object) {
    if (!pdf_is_dict(context, object)) return false;
    pdf_obj* mask = pdf_dict_get(context, object, PDF_NAME(SMask));
    if (pdf_is_dict(context, mask))
        return inheritsResources(context, pdf_dict_get(context, mask, PDF_NAME(G)));
    const bool painting =
        pdf_name_eq(context, pdf_dict_get(context, object, PDF_NAME(Subtype)), PDF_NAME(Form)) ||
        pdf_dict_get_int(context, object, PDF_NAME(PatternType)) == 1;
    return painting && !pdf_dict_get(context, object, PDF_NAME(Resources));
}

/// A new dictionary of the page resources `resources` that `content` names, by kind, the fonts left out;
/// null where all are wanted, as something named leans on the page's resources. A name that content could
/// only write escaped is kept, as the search would miss it.
pdf_obj* namedResources(fz_context* context, pdf_obj* resources, const std::string& content) {
    pdf_obj* kept = pdf_new_dict(context, pdf_get_bound_document(context, resources), 8);
    fz_try(context) {
        for (int i = 0, n = pdf_dict_len(context, resources); i < n; ++i) {
            pdf_obj* kind = pdf_dict_get_key(context, resources, i);
            pdf_obj* entries = pdf_dict_get_val(context, resources, i);
            if (pdf_name_eq(context, kind, PDF_NAME(Font))) continue;
            if (!pdf_is_dict(context, entries)) {
                pdf_dict_put(context, kept, kind, entries);
                continue;
            }
            pdf_obj* named = pdf_dict_put_dict(context, kept, kind, 4);
            for (int j = 0, m = pdf_dict_len(context, entries); j < m; ++j) {
                const char* name = pdf_to_name(context, pdf_dict_get_key(context, entries, j));
                bool plain = true;
                for (const char* c = name; *c; ++c)
                    plain = plain && *c > ' ' && *c < 127 && !std::strchr("#/[]<>(){}%", *c);
                if (!plain || namesResource(content, name)) {
                    pdf_obj* value = pdf_dict_get_val(context, entries, j);
                    if (inheritsResources(context, value)) {
                        pdf_drop_obj(context, kept);
                        kept = nullptr;
                        break;
                    }
                    pdf_dict_put(context, named, pdf_dict_get_key(context, entries, j), value);
                }
            }
            if (!kept) break;
        }
    }
    fz_catch(context) {
        pdf_drop_obj(context, kept);
        fz_rethrow(context);
    }
    return kept;
}

}  // namespace

void PdfOutput::addPage(int number) { pages_.push_back(number); }
void PdfOutput::setInfo(int number) { info_ = number; }

void PdfOutput::setOutputIntents(int number) { outputIntents_ = number; }

namespace {

constexpr size_t kWorthPacking = 256;

bool worthPacking(std::span<const uint8_t> data) {
    return data.size() >= kWorthPacking && data.size() <= std::numeric_limits<uLong>::max() / 2;
}

/// The data in FlateDecode; empty where it does not shrink or memory runs out, which leaves it for MuPDF
/// to compress as it writes.
std::string packed(std::span<const uint8_t> data) {
    try {
        std::string out(compressBound(data.size()), '\0');
        uLongf size = out.size();
        if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, data.data(), data.size(),
                      Z_DEFAULT_COMPRESSION) != Z_OK ||
            size >= data.size())
            return {};
        out.resize(size);
        return out;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace

int PdfOutput::addStreamMadeApart(std::string dictionary, std::function<std::string()> make, bool pack) {
    const int number = add(std::move(dictionary));
    objects_.at(number - first_).apart = std::make_shared<std::future<MadeApart>>(
        std::async(std::launch::async, [make = std::move(make), pack] {
            MadeApart made{make(), {}};
            if (pack && worthPacking(bytesOf(made.bytes))) made.packed = packed(bytesOf(made.bytes));
            return made;
        }));
    return number;
}

std::vector<std::string> PdfOutput::packStreams() const {
    // Streams are compressed before MuPDF writes the file, several at once: for a sheet of marks or a
    // page of pixels, compressing is most of the writing. What does not shrink is left for MuPDF.
    std::vector<size_t> work;
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].owner && !objects_[i].encoded && worthPacking(objects_[i].stream)) work.push_back(i);
    std::vector<std::string> result(objects_.size());
    shareOut(work.size(), threadsFor(work.size()),
             [&](size_t k) { result[work[k]] = packed(objects_[work[k]].stream); });
    return result;
}

std::string PdfOutput::save(bool compress) {
    for (const Planned& planned : objects_)
        if (!planned.filled) throw HostError("PDF 对象未写完");
    // One graft map for each source, so that the resources that its pages share are copied once.
    std::map<const PdfSource*, size_t> sourceIndex;
    for (const Imported& imported : imported_) sourceIndex.emplace(imported.source.get(), sourceIndex.size());
    for (const ImportedObject& imported : importedObjects_)
        sourceIndex.emplace(imported.source.get(), sourceIndex.size());
    std::vector<pdf_graft_map*> maps(sourceIndex.size(), nullptr);
    std::vector<size_t> mapOfImport;
    for (const Imported& imported : imported_) mapOfImport.push_back(sourceIndex.at(imported.source.get()));

    const std::vector<std::string> packed =
        compress ? packStreams() : std::vector<std::string>(objects_.size());

    bool numbersMatch = true;
    std::string assembled;
    // Each imported object is also the graft's own copy of it, which the imported pages' resources refer
    // to: once all is grafted, those references are turned to ours and the copy goes, so that the file holds
    // each font dictionary once however its pages are written. By the graft's number, ours.
    std::map<int, int> copies;
    withMupdf(kTask, [&](fz_context* context) {
        auto* document = static_cast<pdf_document*>(document_);
        pdf_obj* object = nullptr;
        pdf_obj* groupGrafted = nullptr;
        pdf_obj* groupCopy = nullptr;
        pdf_obj* resourcesCopy = nullptr;
        fz_buffer* buffer = nullptr;
        std::vector<fz_buffer*> raw(imported_.size(), nullptr);
        // Out here, as what MuPDF throws inside jumps past the destructors of what is made in there.
        std::vector<std::span<const unsigned char>> bytes(imported_.size());
        std::vector<char> whole(imported_.size(), 0);
        fz_var(object);
        fz_var(groupGrafted);
        fz_var(groupCopy);
        fz_var(resourcesCopy);
        fz_var(buffer);
        fz_try(context) {
            for (size_t i = 0; i < objects_.size(); ++i) {
                if (pdf_create_object(context, document) != first_ + static_cast<int>(i))
                    numbersMatch = false;
            }
            if (!numbersMatch) fz_throw(context, FZ_ERROR_GENERIC, "object numbers moved");
            for (size_t i = 0; i < objects_.size(); ++i) {
                const Planned& planned = objects_[i];
                // An imported form or object, or a stream made apart: made below.
                if (planned.object.empty() || planned.apart) continue;
                const int number = first_ + static_cast<int>(i);
                object = parseObject(context, document, planned.object);
                pdf_update_object(context, document, number, object);
                pdf_drop_obj(context, object);
                object = nullptr;
                if (planned.owner) {
                    const std::string& deflated = packed[i];
                    if (deflated.empty())
                        putStream(context, document, number, planned.stream, false, planned.encoded, object,
                                  buffer);
                    else
                        putStream(context, document, number, bytesOf(deflated), true, false, object, buffer);
                }
            }
            // The pages whose contents may be copied as they stand, checked on several threads: a long
            // document's streams take a while to inflate.
            for (size_t i = 0; i < imported_.size(); ++i)
                if (imported_[i].content.empty())
                    raw[i] = rawContents(context, static_cast<pdf_obj*>(imported_[i].source->pageObject(
                                                      context, imported_[i].page)));
            for (size_t i = 0; i < imported_.size(); ++i) {
                if (!raw[i]) continue;
                unsigned char* data = nullptr;
                const size_t size = fz_buffer_storage(context, raw[i], &data);
                bytes[i] = {data, size};
            }
            shareOut(imported_.size(), threadsFor(imported_.size()), [&](size_t i) {
                whole[i] = !bytes[i].empty() && bytes[i].size() <= std::numeric_limits<uInt>::max() &&
                           inflatesWhole(bytes[i].data(), bytes[i].size());
            });
            for (size_t i = 0; i < imported_.size(); ++i) {
                const Imported& imported = imported_[i];
                pdf_graft_map*& map = maps[mapOfImport[i]];
                if (!map) map = pdf_new_graft_map(context, document);
                pdf_obj* page = static_cast<pdf_obj*>(imported.source->pageObject(context, imported.page));
                object = pdf_new_dict(context, document, 6);
                pdf_dict_put(context, object, PDF_NAME(Type), PDF_NAME(XObject));
                pdf_dict_put(context, object, PDF_NAME(Subtype), PDF_NAME(Form));
                pdf_dict_put_rect(
                    context, object, PDF_NAME(BBox),
                    pdf_to_rect(context, pdf_dict_get_inheritable(context, page, PDF_NAME(MediaBox))));
                pdf_obj* resources = pdf_dict_get_inheritable(context, page, PDF_NAME(Resources));
                // A piece that sets no font, its text drawn as outlines, takes only the resources it
                // names: the page's fonts, and its forms that show text, stay behind.
                if (pdf_is_dict(context, resources) && !imported.content.empty() &&
                    imported.content.find("Tf") == std::string::npos) {
                    resourcesCopy = namedResources(context, resources, imported.content);
                    pdf_dict_put_drop(
                        context, object, PDF_NAME(Resources),
                        pdf_graft_mapped_object(context, map, resourcesCopy ? resourcesCopy : resources));
                    pdf_drop_obj(context, std::exchange(resourcesCopy, nullptr));
                } else if (resources) {
                    pdf_dict_put_drop(context, object, PDF_NAME(Resources),
                                      pdf_graft_mapped_object(context, map, resources));
                }
                // A page's group is isolated, whether it says so or not: the page blends within itself,
                // and so does its form wherever it is placed, whatever group the page it lands on has. A
                // piece of a page blends with what lies below it there.
                pdf_obj* group = pdf_dict_get(context, page, PDF_NAME(Group));
                if (pdf_is_dict(context, group) && !imported.content.empty()) {
                    pdf_dict_put_drop(context, object, PDF_NAME(Group),
                                      pdf_graft_mapped_object(context, map, group));
                } else if (pdf_is_dict(context, group)) {
                    groupGrafted = pdf_graft_mapped_object(context, map, group);
                    groupCopy = pdf_copy_dict(context, pdf_resolve_indirect(context, groupGrafted));
                    if (pdf_name_eq(context, pdf_dict_get(context, groupCopy, PDF_NAME(S)),
                                    PDF_NAME(Transparency)))
                        pdf_dict_put_bool(context, groupCopy, PDF_NAME(I), 1);
                    pdf_dict_put(context, object, PDF_NAME(Group), groupCopy);
                    pdf_drop_obj(context, std::exchange(groupCopy, nullptr));
                    pdf_drop_obj(context, std::exchange(groupGrafted, nullptr));
                }
                pdf_update_object(context, document, imported.number, object);
                pdf_drop_obj(context, object);
                object = nullptr;
                bool encoded = false;
                if (imported.content.empty()) {
                    encoded = whole[i];
                    buffer = encoded ? std::exchange(raw[i], nullptr) : pageContents(context, page);
                } else {
                    buffer = fz_new_buffer_from_copied_data(
                        context, reinterpret_cast<const unsigned char*>(imported.content.data()),
                        imported.content.size());
                }
                object = pdf_new_indirect(context, document, imported.number, 0);
                if (encoded) pdf_dict_put(context, object, PDF_NAME(Filter), PDF_NAME(FlateDecode));
                pdf_update_stream(context, document, object, buffer, encoded ? 1 : 0);
                pdf_drop_obj(context, object);
                object = nullptr;
                fz_drop_buffer(context, buffer);
                buffer = nullptr;
            }
            for (const ImportedObject& imported : importedObjects_) {
                pdf_graft_map*& map = maps[sourceIndex.at(imported.source.get())];
                if (!map) map = pdf_new_graft_map(context, document);
                auto* theirs = static_cast<pdf_document*>(imported.source->document());
                if (imported.object <= 0 || imported.object >= pdf_xref_len(context, theirs))
                    fz_throw(context, FZ_ERROR_GENERIC, "no object %d", imported.object);
                pdf_obj* reference = pdf_new_indirect(context, theirs, imported.object, 0);
                pdf_obj* grafted = nullptr;
                fz_var(grafted);
                fz_try(context) {
                    grafted = pdf_graft_mapped_object(context, map, reference);
                    pdf_obj* value = pdf_resolve_indirect(context, grafted);
                    if (!pdf_is_dict(context, value))
                        fz_throw(context, FZ_ERROR_GENERIC, "object %d is no dictionary", imported.object);
                    object = pdf_copy_dict(context, value);
                    if (pdf_is_indirect(context, grafted) && pdf_to_num(context, grafted) != imported.number)
                        copies.emplace(pdf_to_num(context, grafted), imported.number);
                }
                fz_always(context) {
                    pdf_drop_obj(context, grafted);
                    pdf_drop_obj(context, reference);
                }
                fz_catch(context) { fz_rethrow(context); }
                pdf_update_object(context, document, imported.number, object);
                pdf_drop_obj(context, object);
                object = nullptr;
            }
            for (const auto& [source, index] : sourceIndex)
                if (maps[index])
                    mergeOptionalContent(context, document, maps[index],
                                         static_cast<pdf_document*>(source->document()));
            if (outputIntents_)
                pdf_dict_put_drop(
                    context, pdf_dict_get(context, pdf_trailer(context, document), PDF_NAME(Root)),
                    PDF_NAME(OutputIntents), pdf_new_indirect(context, document, outputIntents_, 0));
            for (const Imported& imported : imported_)
                if (keepsOutputIntents_)
                    mergeOutputIntents(context, document, maps[mapOfImport[&imported - imported_.data()]],
                                       static_cast<pdf_document*>(imported.source->document()));
            // Last of the grafting: nothing grafted after it may name a copy that went.
            mergeCopies(context, document, copies);
            // The pages go onto the one list of the page tree: inserting each after the last would walk
            // the list to find it, as long as the list already is.
            pdf_obj* tree = pdf_dict_getp(context, pdf_trailer(context, document), "Root/Pages");
            pdf_obj* kids = pdf_dict_get(context, tree, PDF_NAME(Kids));
            for (int page : pages_) {
                object = pdf_new_indirect(context, document, page, 0);
                pdf_dict_put(context, object, PDF_NAME(Parent), tree);
                pdf_array_push(context, kids, object);
                pdf_drop_obj(context, object);
                object = nullptr;
            }
            pdf_dict_put_int(context, tree, PDF_NAME(Count), pdf_array_len(context, kids));
            if (info_) {
                pdf_dict_put_drop(context, pdf_trailer(context, document), PDF_NAME(Info),
                                  pdf_new_indirect(context, document, info_, 0));
            }
        }
        fz_always(context) {
            fz_drop_buffer(context, buffer);
            pdf_drop_obj(context, object);
            pdf_drop_obj(context, groupGrafted);
            pdf_drop_obj(context, groupCopy);
            pdf_drop_obj(context, resourcesCopy);
            for (fz_buffer* left : raw) fz_drop_buffer(context, left);
            for (pdf_graft_map* map : maps) pdf_drop_graft_map(context, map);
        }
        fz_catch(context) { fz_rethrow(context); }
    });
    // The streams made apart were made meanwhile; what one of them threw goes to the caller here.
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].apart)
            madeApart_.emplace_back(first_ + static_cast<int>(i), objects_[i].apart->get());
    withMupdf(kTask, [&](fz_context* context) {
        auto* document = static_cast<pdf_document*>(document_);
        pdf_obj* object = nullptr;
        fz_buffer* buffer = nullptr;
        fz_var(object);
        fz_var(buffer);
        fz_try(context) {
            for (const auto& [number, made] : madeApart_) {
                object = parseObject(context, document, objects_[number - first_].object);
                pdf_update_object(context, document, number, object);
                pdf_drop_obj(context, object);
                object = nullptr;
                const bool flate = !made.packed.empty();
                putStream(context, document, number, bytesOf(flate ? made.packed : made.bytes), flate, false,
                          object, buffer);
            }
        }
        fz_always(context) {
            fz_drop_buffer(context, buffer);
            pdf_drop_obj(context, object);
        }
        fz_catch(context) { fz_rethrow(context); }
    });
    // A font program that several sources hold byte for byte, as a file imported twice does, goes in once.
    std::map<int, int> samePrograms;
    withMupdf(kTask, [&](fz_context* context) {
        auto* document = static_cast<pdf_document*>(document_);
        findSamePrograms(context, document, samePrograms);
        mergeCopies(context, document, samePrograms);
    });
    if (profileAlternate_) replaceProfiles();
    if (deviceRgb_) replaceDeviceRgb();
    // Apart from the building above, so that nothing of the file's text is in the way of its error handling.
    withMupdf(kTask, [&](fz_context* context) {
        assembled = assemble(context, static_cast<pdf_document*>(document_), compress);
    });
    return assembled;
}

namespace {

/// The stream's bytes as the file holds them, when it may be an ICC profile: a stream of 1, 3 or 4
/// components that is no image or form. Null for any other object.
fz_buffer* profileCandidate(fz_context* context, pdf_obj* object, int& components) {
    if (!pdf_is_stream(context, object) || pdf_dict_get(context, object, PDF_NAME(Type)) ||
        pdf_dict_get(context, object, PDF_NAME(Subtype)))
        return nullptr;
    components = pdf_dict_get_int(context, object, PDF_NAME(N));
    if (components != 1 && components != 3 && components != 4) return nullptr;
    return pdf_load_raw_stream(context, object);
}

/// The bytes of a buffer, which is dropped.
std::string takeBytes(fz_buffer* buffer) {
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(mupdfContext(), buffer, &data);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    fz_drop_buffer(mupdfContext(), buffer);
    return bytes;
}

}  // namespace

void PdfOutput::replaceProfiles() {
    // A view renders the same pages again and again: what each profile, as its file holds it, comes to is
    // kept, so that it is decoded and worked out once.
    struct Known {
        std::string raw;
        int components;
        std::optional<ProfileFunction> function;
    };
    static std::mutex lock;
    static std::multimap<size_t, Known> known;
    // The profiles are found in MuPDF, worked out outside it and put in again, so that no C++ object lives
    // where MuPDF's errors pass.
    struct Found {
        int number;
        int components;
        std::optional<ProfileFunction> function;
    };
    std::vector<Found> found;
    const int ours = first_ + static_cast<int>(objects_.size());
    int count = 0;
    withMupdf(kTask, [&](fz_context* context) {
        count = pdf_xref_len(context, static_cast<pdf_document*>(document_));
    });
    for (int number = ours; number < count; ++number) {
        fz_buffer* raw = nullptr;
        int components = 0;
        withMupdf(kTask, [&](fz_context* context) {
            pdf_obj* object = pdf_new_indirect(context, static_cast<pdf_document*>(document_), number, 0);
            fz_try(context) { raw = profileCandidate(context, object, components); }
            fz_always(context) { pdf_drop_obj(context, object); }
            fz_catch(context) { raw = nullptr; }
        });
        if (!raw) continue;
        std::string bytes = takeBytes(raw);
        const size_t key = std::hash<std::string>{}(bytes) ^ static_cast<size_t>(components);
        {
            const std::lock_guard guard(lock);
            bool hit = false;
            for (auto [it, end] = known.equal_range(key); it != end && !hit; ++it)
                if (it->second.components == components && it->second.raw == bytes) {
                    found.push_back({number, components, it->second.function});
                    hit = true;
                }
            if (hit) continue;
        }
        fz_buffer* decoded = nullptr;
        try {
            withMupdf(kTask, [&](fz_context* context) {
                pdf_obj* object = pdf_new_indirect(context, static_cast<pdf_document*>(document_), number, 0);
                fz_try(context) { decoded = pdf_load_stream(context, object); }
                fz_always(context) { pdf_drop_obj(context, object); }
                fz_catch(context) { fz_rethrow(context); }
            });
        } catch (const HostError&) {
            continue;  // A profile that cannot be read stays as it is.
        }
        const std::string profile = takeBytes(decoded);
        std::optional<ProfileFunction> function;
        if (profile.size() >= 128 && profile.compare(36, 4, "acsp") == 0)
            function = profileAlternate_(profile, components);
        found.push_back({number, components, function});
        const std::lock_guard guard(lock);
        if (known.size() >= 32) known.clear();
        known.emplace(key, Known{std::move(bytes), components, std::move(function)});
    }
    for (const Found& profile : found) {
        const std::optional<ProfileFunction>& function = profile.function;
        if (!function) continue;
        std::string domain, names;
        for (int i = 0; i < profile.components; ++i) {
            domain += "0 1 ";
            names += "/Profile" + std::to_string(i + 1) + " ";
        }
        const std::string dictionary = "<< /FunctionType 0 /Domain [" + domain +
                                       "] /Range [0 1 0 1 0 1 0 1] " + function->entries + " >>";
        const std::string& samples = *function->samples;
        int number = 0;
        withMupdf(kTask, [&](fz_context* context) {
            number = pdf_create_object(context, static_cast<pdf_document*>(document_));
        });
        const std::string space = "[/DeviceN [" + names + "] /DeviceCMYK " + objectRef(number) + "]";
        withMupdf(kTask, [&](fz_context* context) {
            auto* document = static_cast<pdf_document*>(document_);
            pdf_obj* made = nullptr;
            pdf_obj* alternate = nullptr;
            pdf_obj* stream = nullptr;
            pdf_obj* profileObject = nullptr;
            fz_buffer* buffer = nullptr;
            fz_var(made);
            fz_var(alternate);
            fz_var(stream);
            fz_var(profileObject);
            fz_var(buffer);
            fz_try(context) {
                buffer = fz_new_buffer_from_copied_data(
                    context, reinterpret_cast<const unsigned char*>(samples.data()), samples.size());
                made = parseObject(context, document, dictionary);
                pdf_update_object(context, document, number, made);
                stream = pdf_new_indirect(context, document, number, 0);
                pdf_update_stream(context, document, stream, buffer, 0);
                alternate = parseObject(context, document, space);
                profileObject = pdf_new_indirect(context, document, profile.number, 0);
                pdf_dict_put(context, profileObject, PDF_NAME(Alternate), alternate);
            }
            fz_always(context) {
                pdf_drop_obj(context, made);
                pdf_drop_obj(context, alternate);
                pdf_drop_obj(context, stream);
                pdf_drop_obj(context, profileObject);
                fz_drop_buffer(context, buffer);
            }
            fz_catch(context) { fz_rethrow(context); }
        });
    }
}

namespace {

constexpr char kPressRgb[] = "OvelinPressRGB";

// A buffer processor writes the operators it is given; these take the place of its colour operators, so
// that what it writes paints device RGB in the space named kPressRgb. Its own are kept here, the same for
// every buffer processor: found once, then only read.
struct RgbWriters {
    void (*cs)(fz_context*, pdf_processor*, const char*, fz_colorspace*) = nullptr;
    void (*CS)(fz_context*, pdf_processor*, const char*, fz_colorspace*) = nullptr;
    void (*sc)(fz_context*, pdf_processor*, int, float*) = nullptr;
    void (*SC)(fz_context*, pdf_processor*, int, float*) = nullptr;
};
RgbWriters rgbWriters;

bool isDeviceRgb(fz_context* context, fz_colorspace* space) {
    return space && space == fz_device_rgb(context);
}

void writeRgbCs(fz_context* context, pdf_processor* proc, const char* name, fz_colorspace* space) {
    rgbWriters.cs(context, proc, isDeviceRgb(context, space) ? kPressRgb : name, space);
}
void writeRgbCS(fz_context* context, pdf_processor* proc, const char* name, fz_colorspace* space) {
    rgbWriters.CS(context, proc, isDeviceRgb(context, space) ? kPressRgb : name, space);
}
void writeRg(fz_context* context, pdf_processor* proc, float r, float g, float b) {
    float values[3] = {r, g, b};
    rgbWriters.cs(context, proc, kPressRgb, nullptr);
    rgbWriters.sc(context, proc, 3, values);
}
void writeRG(fz_context* context, pdf_processor* proc, float r, float g, float b) {
    float values[3] = {r, g, b};
    rgbWriters.CS(context, proc, kPressRgb, nullptr);
    rgbWriters.SC(context, proc, 3, values);
}

/// Whether a colour space is device RGB, by its name or the short name of inline images.
bool namesDeviceRgb(fz_context* context, pdf_obj* space) {
    space = pdf_resolve_indirect(context, space);
    return pdf_name_eq(context, space, PDF_NAME(DeviceRGB)) || pdf_name_eq(context, space, PDF_NAME(RGB));
}

/// Whether a content stream may paint in device RGB: it sets an RGB colour or its resources name one.
bool mayPaintRgb(fz_context* context, pdf_obj* stream, pdf_obj* resources) {
    pdf_obj* spaces = pdf_dict_get(context, resources, PDF_NAME(ColorSpace));
    for (int i = 0, n = pdf_dict_len(context, spaces); i < n; ++i)
        if (namesDeviceRgb(context, pdf_dict_get_val(context, spaces, i))) return true;
    fz_buffer* bytes = pdf_load_stream(context, stream);
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(context, bytes, &data);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool found = text.find("rg") != std::string_view::npos ||
                       text.find("RG") != std::string_view::npos ||
                       text.find("DeviceRGB") != std::string_view::npos;
    fz_drop_buffer(context, bytes);
    return found;
}

/// Writes the content stream again with its device RGB in the space named kPressRgb. May jump.
void rewriteRgbContent(fz_context* context, pdf_document* document, pdf_obj* stream, pdf_obj* resources) {
    // Each text's font is loaded, and a Type 3 font's glyphs run, before the stream is written again.
    PaintBudget budget;
    fz_try(context) { spendOnType3GlyphsIn(context, document, resources, budget); }
    fz_catch(context) {
        if (budget.spent) fz_throw(context, FZ_ERROR_GENERIC, "%s", kTooComplex);
        fz_rethrow(context);
    }
    fz_buffer* out = fz_new_buffer(context, 1024);
    pdf_processor* writer = nullptr;
    fz_var(writer);
    fz_try(context) {
        writer = pdf_new_buffer_processor(context, out, 0);
        writer->op_cs = writeRgbCs;
        writer->op_CS = writeRgbCS;
        writer->op_rg = writeRg;
        writer->op_RG = writeRG;
        pdf_process_contents(context, writer, document, resources, stream, nullptr);
        pdf_close_processor(context, writer);
        pdf_dict_del(context, stream, PDF_NAME(Filter));
        pdf_dict_del(context, stream, PDF_NAME(DecodeParms));
        pdf_update_stream(context, document, stream, out, 0);
    }
    fz_always(context) {
        pdf_drop_processor(context, writer);
        fz_drop_buffer(context, out);
    }
    fz_catch(context) { fz_rethrow(context); }
}

/// Gives an image of device RGB (or indexed over it) `space` in its place. Shadings keep theirs: MuPDF
/// paints one in a DeviceN space of three components far from what its function gives.
void takeRgbSpace(fz_context* context, pdf_obj* object, pdf_obj* space) {
    if (!pdf_is_dict(context, object) ||
        !pdf_name_eq(context, pdf_dict_get(context, object, PDF_NAME(Subtype)), PDF_NAME(Image)))
        return;
    pdf_obj* own = pdf_dict_get(context, object, PDF_NAME(ColorSpace));
    if (namesDeviceRgb(context, own)) {
        pdf_dict_put(context, object, PDF_NAME(ColorSpace), space);
    } else if (pdf_is_array(context, own) && pdf_array_len(context, own) == 4 &&
               pdf_name_eq(context, pdf_array_get(context, own, 0), PDF_NAME(Indexed)) &&
               namesDeviceRgb(context, pdf_array_get(context, own, 1))) {
        pdf_array_put(context, own, 1, space);
    }
}

}  // namespace

void PdfOutput::replaceDeviceRgb() {
    const ProfileFunction& function = *deviceRgb_;
    static std::once_flag found;
    std::call_once(found, [] {
        withMupdf(kTask, [](fz_context* context) {
            fz_buffer* out = fz_new_buffer(context, 16);
            pdf_processor* writer = nullptr;
            fz_var(writer);
            fz_try(context) {
                writer = pdf_new_buffer_processor(context, out, 0);
                rgbWriters = {writer->op_cs, writer->op_CS, writer->op_sc_color, writer->op_SC_color};
            }
            fz_always(context) {
                pdf_drop_processor(context, writer);
                fz_drop_buffer(context, out);
            }
            fz_catch(context) { fz_rethrow(context); }
        });
    });
    const int ours = first_ + static_cast<int>(objects_.size());
    int count = 0, number = 0;
    withMupdf(kTask, [&](fz_context* context) {
        count = pdf_xref_len(context, static_cast<pdf_document*>(document_));
        number = pdf_create_object(context, static_cast<pdf_document*>(document_));
    });
    // The imported pages and objects, and all that came with them from their sources.
    std::vector<int> objects;
    for (const Imported& imported : imported_) objects.push_back(imported.number);
    for (int i = ours; i < count; ++i) objects.push_back(i);
    const std::string functionText =
        "<< /FunctionType 0 /Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1] " + function.entries + " >>";
    const std::string profileText =
        "<< /N 3 /Alternate [/DeviceN [/Profile1 /Profile2 /Profile3] /DeviceCMYK " + objectRef(number) +
        "] >>";
    withMupdf(kTask, [&](fz_context* context) {
        auto* document = static_cast<pdf_document*>(document_);
        pdf_obj* made = nullptr;
        pdf_obj* space = nullptr;
        pdf_obj* object = nullptr;
        fz_buffer* buffer = nullptr;
        fz_var(made);
        fz_var(space);
        fz_var(object);
        fz_var(buffer);
        fz_try(context) {
            made = parseObject(context, document, functionText);
            pdf_update_object(context, document, number, made);
            pdf_drop_obj(context, made);
            made = pdf_new_indirect(context, document, number, 0);
            buffer = fz_new_buffer_from_copied_data(
                context, reinterpret_cast<const unsigned char*>(function.samples->data()),
                function.samples->size());
            pdf_update_stream(context, document, made, buffer, 0);
            // As the alternate of an ICC-based space, the way the profiles' functions go: its inks are no
            // spots of the page's then, which a DeviceN space among the resources would be.
            pdf_obj* profile =
                pdf_add_object_drop(context, document, parseObject(context, document, profileText));
            pdf_update_stream(context, document, profile, nullptr, 0);
            space = pdf_new_array(context, document, 2);
            pdf_array_push(context, space, PDF_NAME(ICCBased));
            pdf_array_push_drop(context, space, profile);
            for (const int n : objects) {
                pdf_drop_obj(context, object);
                object = pdf_new_indirect(context, document, n, 0);
                takeRgbSpace(context, object, space);
                const bool form =
                    pdf_name_eq(context, pdf_dict_get(context, object, PDF_NAME(Subtype)), PDF_NAME(Form));
                const bool tiles = pdf_dict_get_int(context, object, PDF_NAME(PatternType)) == 1;
                if (!pdf_is_stream(context, object) || (!form && !tiles)) continue;
                pdf_obj* resources = pdf_dict_get(context, object, PDF_NAME(Resources));
                if (!pdf_is_dict(context, resources)) continue;
                fz_try(context) {
                    if (mayPaintRgb(context, object, resources)) {
                        pdf_obj* spaces = pdf_dict_get(context, resources, PDF_NAME(ColorSpace));
                        if (!pdf_is_dict(context, spaces))
                            spaces = pdf_dict_put_dict(context, resources, PDF_NAME(ColorSpace), 1);
                        // Named spaces of device RGB take its place too.
                        for (int i = 0, m = pdf_dict_len(context, spaces); i < m; ++i)
                            if (namesDeviceRgb(context, pdf_dict_get_val(context, spaces, i)))
                                pdf_dict_put(context, spaces, pdf_dict_get_key(context, spaces, i), space);
                        pdf_dict_puts(context, spaces, kPressRgb, space);
                        rewriteRgbContent(context, document, object, resources);
                    }
                }
                fz_catch(context) {
                    // Content that cannot be read through stays as it is, separated by MuPDF's formula.
                }
            }
        }
        fz_always(context) {
            pdf_drop_obj(context, made);
            pdf_drop_obj(context, space);
            pdf_drop_obj(context, object);
            fz_drop_buffer(context, buffer);
        }
        fz_catch(context) { fz_rethrow(context); }
    });
}

std::string objectRef(int number) { return std::to_string(number) + " 0 R"; }

std::string pdfName(std::string_view name) {
    std::string out = "/";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool regular =
            byte > 0x20 && byte < 0x7F && std::string_view("()<>[]{}/%#").find(c) == std::string_view::npos;
        if (regular) {
            out += c;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += '#';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

std::string pdfHexString(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "<";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out + ">";
}

std::string utf16BigEndian(std::u32string_view characters) {
    std::string utf16;
    const auto unit = [&](char32_t u) {
        utf16 += static_cast<char>(u >> 8);
        utf16 += static_cast<char>(u & 0xFF);
    };
    for (char32_t c : characters) {
        if (c >= 0x10000) {
            c -= 0x10000;
            unit(0xD800 + (c >> 10));
            unit(0xDC00 + (c & 0x3FF));
        } else {
            unit(c);
        }
    }
    return utf16;
}

std::string pdfTextString(std::string_view utf8) {
    return pdfHexString("\xFE\xFF" + utf16BigEndian(decodeUtf8(utf8)));
}

namespace {

/// Readers hold an integer up to 2,147,483,647 and take a number without a point for one: a larger whole
/// number keeps its point, so that it is read as the real it is.
void wholeAsReal(std::string& text, double value) {
    if (std::abs(value) > 2147483647.0) text += ".0";
}

}  // namespace

std::string pdfNumber(double value, int decimals) {
    if (!std::isfinite(value)) return "0";
    // Readers hold a real number up to about 3.4e38; a larger one would overflow below and be written as
    // "inf", which no reader takes. It could mean nothing more than the largest anyway.
    constexpr double kLargestReal = std::numeric_limits<float>::max();
    value = std::clamp(value, -kLargestReal, kLargestReal);
    static constexpr double kScales[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    decimals = std::clamp(decimals, 0, 8);
    const double scaled = std::round(value * kScales[decimals]);
    if (scaled == 0) return "0";
    // Content streams are mostly numbers, so the common case is written by hand: the whole number of
    // scaled units, its last `decimals` digits after the point, trailing zeros dropped.
    if (std::abs(scaled) < 1e15) {
        auto units = static_cast<long long>(scaled);
        char text[32];
        char* end = text + sizeof text;
        char* at = end;
        const bool negative = units < 0;
        if (negative) units = -units;
        int digits = 0;
        bool significant = false;
        for (; digits < decimals; ++digits, units /= 10) {
            const char digit = static_cast<char>('0' + units % 10);
            if (digit != '0' || significant) {
                *--at = digit;
                significant = true;
            }
        }
        if (significant) *--at = '.';
        do {
            *--at = static_cast<char>('0' + units % 10);
            units /= 10;
        } while (units > 0);
        if (negative) *--at = '-';
        std::string out(at, end);
        if (!significant) wholeAsReal(out, scaled / kScales[decimals]);
        return out;
    }
    const double rounded = scaled / kScales[decimals];
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, decimals);
    std::string out(text, result.ptr);
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    if (out.find('.') == std::string::npos) wholeAsReal(out, rounded);
    return out;
}

}  // namespace ovelin::drawing
