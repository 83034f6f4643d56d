#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ovelin::drawing {

class PdfSource;

/// The objects of a PDF file being written, numbered as they are planned. Objects are given in PDF syntax
/// (`objectRef(n)` refers to one), so that everything but the final assembly is plain string work; the
/// assembly, through MuPDF's document API, happens once in `save`.
class PdfOutput {
public:
    PdfOutput();
    ~PdfOutput();
    PdfOutput(const PdfOutput&) = delete;
    PdfOutput& operator=(const PdfOutput&) = delete;

    /// A number for an object that `set` or `setStream` fills later.
    int reserve();
    int add(std::string object);
    /// `dictionary` leaves out /Length and /Filter; the data is compressed on saving.
    int addStream(std::string dictionary, std::shared_ptr<const std::string> data);
    int addStream(std::string dictionary, std::string data);
    /// A stream of bytes that `owner` keeps alive until the file is saved, such as an image's pixels.
    /// `encoded` bytes are already in the filter that `dictionary` names, and are written as they are.
    int addStream(std::string dictionary, std::shared_ptr<const void> owner, std::span<const uint8_t> data,
                  bool encoded = false);
    /// A stream whose bytes take a while to make, such as a font's subset: `make` starts on a thread of its
    /// own at once and is waited for only where `save` writes the stream, packed there when `pack` says so.
    /// What `make` throws, `save` throws.
    int addStreamMadeApart(std::string dictionary, std::function<std::string()> make, bool pack);
    void set(int number, std::string object);
    void setStream(int number, std::string dictionary, std::shared_ptr<const std::string> data);

    /// A form XObject that paints page `page` of `source` in that page's own space, its resources
    /// copied once per source however often it is used. With `content` set, that stream replaces the
    /// page's own contents and runs over the same resources.
    int addImportedForm(const std::shared_ptr<const PdfSource>& source, int page, std::string content);
    /// A copy of the dictionary that object `object` of `source` holds, such as a font's; what it refers
    /// to is copied once per source, shared with the resources of its pages.
    int addImportedObject(const std::shared_ptr<const PdfSource>& source, int object);

    /// What takes the place of an imported ICC profile for a reader without colour management: the type 0
    /// function (its dictionary entries beyond /FunctionType, /Domain and /Range, and its samples) that
    /// gives the CMYK of its `components` values, or none to leave the profile as it is. With it, each ICC
    /// profile that the sources' objects bring gets a DeviceN space of that function as its /Alternate,
    /// which such a reader takes instead. `alternate` must depend on the profile's bytes alone: its answers
    /// are kept for the next file that brings the same profile.
    struct ProfileFunction {
        std::string entries;
        std::shared_ptr<const std::string> samples;
    };
    using ProfileAlternate =
        std::function<std::optional<ProfileFunction>(const std::string& profile, int components)>;
    void setProfileAlternate(ProfileAlternate alternate) { profileAlternate_ = std::move(alternate); }
    /// The same for device RGB, which such a reader separates by a formula of its own: with it, every
    /// DeviceRGB colour and image that the sources' objects paint (shadings keep theirs) goes out in a
    /// DeviceN space of this function of three components instead, so that it separates as colour of ours
    /// does.
    void setDeviceRgbFunction(ProfileFunction function) { deviceRgb_ = std::move(function); }

    /// Appends a page object (a dictionary without /Parent).
    void addPage(int number);
    void setInfo(int number);
    /// The array of output intents that the catalogue names; without one, the first imported page whose
    /// source names some gives the file those.
    void setOutputIntents(int number);
    /// A file that only a renderer reads needs no printing condition: the sources' are left out.
    void leaveOutOutputIntents() { keepsOutputIntents_ = false; }

    /// The finished file, its streams compressed unless it only goes to a renderer. The output is spent
    /// afterwards.
    std::string save(bool compress = true);

private:
    /// The bytes of a stream made apart, and the same packed where that was asked for and they shrink.
    struct MadeApart {
        std::string bytes;
        std::string packed;
    };
    struct Planned {
        std::string object;
        std::shared_ptr<std::future<MadeApart>> apart;  ///< Set for a stream made apart.
        std::shared_ptr<const void> owner;              ///< Null for an object that is no stream.
        std::span<const uint8_t> stream;
        bool encoded = false;
        bool filled = false;
    };
    struct Imported {
        int number;
        std::shared_ptr<const PdfSource> source;
        int page;
        std::string content;
    };
    struct ImportedObject {
        int number;
        std::shared_ptr<const PdfSource> source;
        int object;
    };

    /// Gives the imported profiles their alternates.
    void replaceProfiles();
    /// Puts what the imported objects paint in device RGB into the space of `deviceRgb_`.
    void replaceDeviceRgb();
    /// Each stream's data in FlateDecode, where it shrinks; empty for the rest.
    std::vector<std::string> packStreams() const;

    void* document_ = nullptr;
    int first_ = 0;
    std::vector<Planned> objects_;
    std::vector<std::pair<int, MadeApart>> madeApart_;  ///< Held while the document holds their bytes.
    std::vector<Imported> imported_;
    std::vector<ImportedObject> importedObjects_;
    std::vector<int> pages_;
    int info_ = 0;
    int outputIntents_ = 0;
    bool keepsOutputIntents_ = true;
    ProfileAlternate profileAlternate_;
    std::optional<ProfileFunction> deviceRgb_;
};

std::string objectRef(int number);
/// A PDF name, with the bytes that a name cannot hold as #xx.
std::string pdfName(std::string_view name);
/// A PDF string, written in hexadecimal.
std::string pdfHexString(std::string_view bytes);
/// UTF-16BE bytes, without a byte-order mark.
std::string utf16BigEndian(std::u32string_view characters);
/// A text string: UTF-16BE with its byte-order mark.
std::string pdfTextString(std::string_view utf8);
/// A number without float noise or trailing zeros, with at most `decimals` decimals. What is not finite
/// is written as 0, and a magnitude beyond the largest real a reader holds (about 3.4e38) as that largest.
std::string pdfNumber(double value, int decimals = 4);

}  // namespace ovelin::drawing
