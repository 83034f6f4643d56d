/*
 * Replaces the ICCBased colour spaces that a set of resources reaches with spaces that remember
 * which profile they came from. markIccSpaces walks the resources and puts a space for each
 * readable profile into MuPDF's store, under the PDF object that defines it. The space's name
 * carries an index into a process-wide list of profiles, which iccProfileNumber reads back and
 * iccProfile looks up. The marking has to come before the content is interpreted, so that the
 * interpreter finds these spaces in the store.
 */
#include "drawing/pdf/import_colour.h"

#include <mupdf/pdf.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace ovelin::drawing {
namespace {

// The name is the only link from a MuPDF space to its profile: "ICCBased profile 3" stands for
// entry 3 of the list. markSpace writes it and iccProfileNumber parses it, so both must use this
// same prefix.
constexpr char kPrefix[] = "ICCBased profile ";

std::mutex& profilesLock() {
    static std::mutex lock;
    return lock;
}
// A profile's number is its index here, so entries are only ever appended; removing or reordering
// them would make names already in a store point at other profiles. Touch the list only while
// holding profilesLock.
std::vector<std::shared_ptr<const ColourProfile>>& profiles() {
    static std::vector<std::shared_ptr<const ColourProfile>> known;
    return known;
}

/// The number of the profile of these bytes, the same for equal profiles; -1 when they are no profile of
/// `components` values that converts. Calls no MuPDF and throws nothing.
int numberOf(const unsigned char* data, size_t size, int components) noexcept {
    // The callers run among MuPDF's C frames, which a C++ exception must not cross, so a failure,
    // even of memory, becomes -1.
    try {
        auto made = ColourProfile::of(std::string(reinterpret_cast<const char*>(data), size), components);
        if (!made) return -1;
        // Taken only after the profile is made, so that parsing one does not hold up other
        // threads.
        const std::lock_guard guard(profilesLock());
        auto& known = profiles();
        for (size_t i = 0; i < known.size(); ++i)
            if (*known[i] == *made) return static_cast<int>(i);
        known.push_back(std::move(made));
        return static_cast<int>(known.size() - 1);
    } catch (...) {
        return -1;
    }
}

/// Whether MuPDF's store holds a marked space for `space`. May jump.
bool marked(fz_context* context, pdf_obj* space) {
    // The store hands out a reference of its own, which is dropped once the name has been read.
    auto* held = static_cast<fz_colorspace*>(pdf_find_item(context, fz_drop_colorspace_imp, space));
    if (!held) return false;
    const bool ours = iccProfileNumber(context, held) >= 0;
    fz_drop_colorspace(context, held);
    return ours;
}

// The depth counts nested Indexed bases and stops a space that is its own base. Spaces given as a
// plain name, such as DeviceRGB, are no arrays and stay as they are.
void markSpace(fz_context* context, pdf_obj* space, int depth) {
    if (!space || depth > 8) return;
    pdf_obj* array = pdf_resolve_indirect(context, space);
    if (!pdf_is_array(context, array)) return;
    pdf_obj* family = pdf_array_get(context, array, 0);
    if (pdf_name_eq(context, family, PDF_NAME(Indexed)) || pdf_name_eq(context, family, PDF_NAME(I)))
        return markSpace(context, pdf_array_get(context, array, 1), depth + 1);
    // The store is searched and filled with the space as the resources give it, not with the
    // resolved array, so that the lookup and the entry share one key.
    if (!pdf_name_eq(context, family, PDF_NAME(ICCBased)) || marked(context, space)) return;
    pdf_obj* stream = pdf_array_get(context, array, 1);
    const int components = pdf_dict_get_int(context, stream, PDF_NAME(N));
    const int number = iccStreamProfileNumber(context, stream);
    if (number < 0) return;
    // iccStreamProfileNumber has refused all but 1, 3 and 4 components, so the last case is 3.
    enum fz_colorspace_type type = components == 1   ? FZ_COLORSPACE_GRAY
                                   : components == 4 ? FZ_COLORSPACE_CMYK
                                                     : FZ_COLORSPACE_RGB;
    // The number was just given out and the list never shrinks, so the profile is there.
    if (iccProfile(number)->model == ColorType::Lab) type = FZ_COLORSPACE_LAB;
    char name[64];
    std::snprintf(name, sizeof name, "%s%d", kPrefix, number);
    fz_colorspace* made = fz_new_colorspace(context, type, 0, components, name);
    // One MuPDF read before, as the device space, would be found first.
    pdf_remove_item(context, fz_drop_colorspace_imp, space);
    pdf_store_item(context, space, made, 1000);
    // The store keeps its own reference; this gives up the one from the making.
    fz_drop_colorspace(context, made);
}

/// The forms already walked, by object number, so that forms that hold each other end.
struct Walked {
    // A plain array needs no destructor, which matters because an error in MuPDF jumps out over
    // these frames without running any.
    int numbers[256];
    int count;
};

void markResources(fz_context* context, pdf_obj* resources, Walked& walked, int depth);

void markXObject(fz_context* context, pdf_obj* object, Walked& walked, int depth) {
    const int number = pdf_to_num(context, object);
    // An object written in place has number 0 and cannot be recorded; the depth limit ends those.
    if (number > 0) {
        for (int i = 0; i < walked.count; ++i)
            if (walked.numbers[i] == number) return;
        // With the table full, further numbered objects are skipped and their spaces stay
        // unmarked.
        if (walked.count == 256) return;
        // Recorded before its resources are walked, so a form that lists itself returns at the
        // loop above.
        walked.numbers[walked.count++] = number;
    }
    pdf_obj* subtype = pdf_dict_get(context, object, PDF_NAME(Subtype));
    if (pdf_name_eq(context, subtype, PDF_NAME(Image))) {
        markSpace(context, pdf_dict_get(context, object, PDF_NAME(ColorSpace)), 0);
        return;
    }
    if (!pdf_name_eq(context, subtype, PDF_NAME(Form))) return;
    markSpace(context, pdf_dict_getp(context, object, "Group/CS"), 0);
    markResources(context, pdf_dict_get(context, object, PDF_NAME(Resources)), walked, depth + 1);
}

// Missing categories have length 0, so their loops do not run. Patterns are not recorded in
// walked; one whose resources lead back to itself ends at the depth limit.
void markResources(fz_context* context, pdf_obj* resources, Walked& walked, int depth) {
    if (!resources || depth > 16) return;
    pdf_obj* spaces = pdf_dict_get(context, resources, PDF_NAME(ColorSpace));
    for (int i = 0, n = pdf_dict_len(context, spaces); i < n; ++i)
        markSpace(context, pdf_dict_get_val(context, spaces, i), 0);
    pdf_obj* shadings = pdf_dict_get(context, resources, PDF_NAME(Shading));
    for (int i = 0, n = pdf_dict_len(context, shadings); i < n; ++i)
        markSpace(context,
                  pdf_dict_get(context, pdf_dict_get_val(context, shadings, i), PDF_NAME(ColorSpace)), 0);
    pdf_obj* patterns = pdf_dict_get(context, resources, PDF_NAME(Pattern));
    for (int i = 0, n = pdf_dict_len(context, patterns); i < n; ++i) {
        pdf_obj* pattern = pdf_dict_get_val(context, patterns, i);
        // A shading pattern has the first and a tiling pattern the second; the one that is absent
        // comes as null and returns at once.
        markSpace(context, pdf_dict_getp(context, pattern, "Shading/ColorSpace"), 0);
        markResources(context, pdf_dict_get(context, pattern, PDF_NAME(Resources)), walked, depth + 1);
    }
    pdf_obj* objects = pdf_dict_get(context, resources, PDF_NAME(XObject));
    for (int i = 0, n = pdf_dict_len(context, objects); i < n; ++i)
        markXObject(context, pdf_dict_get_val(context, objects, i), walked, depth);
    pdf_obj* states = pdf_dict_get(context, resources, PDF_NAME(ExtGState));
    for (int i = 0, n = pdf_dict_len(context, states); i < n; ++i) {
        pdf_obj* mask = pdf_dict_get(context, pdf_dict_get_val(context, states, i), PDF_NAME(SMask));
        // SMask may also be the name None; only a dictionary has a group form to walk.
        if (pdf_is_dict(context, mask))
            markXObject(context, pdf_dict_get(context, mask, PDF_NAME(G)), walked, depth);
    }
}

}  // namespace

void markIccSpaces(fz_context* context, pdf_obj* resources) {
    Walked walked;
    // Only the first count numbers are ever read, so the array itself needs no clearing.
    walked.count = 0;
    markResources(context, resources, walked, 0);
}

bool isMarkedIccSpace(fz_context* context, pdf_obj* space) { return marked(context, space); }

int iccStreamProfileNumber(fz_context* context, pdf_obj* stream) {
    const int components = pdf_dict_get_int(context, stream, PDF_NAME(N));
    if (!pdf_is_stream(context, stream) || (components != 1 && components != 3 && components != 4)) return -1;
    fz_buffer* bytes = pdf_load_stream(context, stream);
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(context, bytes, &data);
    // data points into the buffer, so the buffer is dropped only afterwards; numberOf throws
    // nothing, so the drop is reached.
    const int number = numberOf(data, size, components);
    fz_drop_buffer(context, bytes);
    return number;
}

int iccProfileNumber(fz_context* context, fz_colorspace* space) {
    if (!space) return -1;
    const char* name = fz_colorspace_name(context, space);
    if (!name || std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) return -1;
    return std::atoi(name + sizeof kPrefix - 1);
}

Shared<ColourProfile> iccProfile(int number) {
    if (number < 0) return nullptr;
    // Needed for reading too, since an append on another thread may move the list's storage.
    const std::lock_guard guard(profilesLock());
    const auto& known = profiles();
    return static_cast<size_t>(number) < known.size() ? Shared<ColourProfile>(known[number]) : nullptr;
}

}  // namespace ovelin::drawing
