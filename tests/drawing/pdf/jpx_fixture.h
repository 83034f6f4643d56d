/*
 * Turns raw samples into a complete JP2 file held in a string. The interleaved samples are spread
 * into OpenJPEG's planes, and the encoder's output reaches a growing buffer through stream
 * callbacks.
 */
#pragma once

#include <openjpeg.h>

#include <cstring>
#include <string>
#include <vector>

// JPEG 2000 files made by the tests themselves, lossless, through OpenJPEG.

namespace ovelin::test {

/// A JP2 file of an image of `width` by `height` pixels of `components` 8-bit samples each,
/// interleaved; empty when OpenJPEG fails.
inline std::string jpxOf(int width, int height, int components, const std::vector<unsigned char>& samples) {
    std::vector<opj_image_cmptparm_t> parameters(components);
    for (opj_image_cmptparm_t& p : parameters) {
        // Zeroing also leaves the samples unsigned and each plane's origin at 0.
        std::memset(&p, 0, sizeof p);
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(width);
        p.h = static_cast<OPJ_UINT32>(height);
        p.prec = 8;
    }
    const OPJ_COLOR_SPACE space = components == 1   ? OPJ_CLRSPC_GRAY
                                  : components == 3 ? OPJ_CLRSPC_SRGB
                                                    : OPJ_CLRSPC_CMYK;
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(components), parameters.data(), space);
    if (!image) return {};
    // opj_image_create sizes the planes but not the image's own extent, which the encoder takes
    // from x1 and y1.
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);
    // Each component has its own plane: with 3 components, the second one of pixel 2 is samples[2
    // * 3 + 1], or samples[7]. `samples` must hold width * height * components values.
    for (int c = 0; c < components; ++c)
        for (int i = 0; i < width * height; ++i) image->comps[c].data[i] = samples[i * components + c];
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    settings.tcp_rates[0] = 0;  // Lossless.
    settings.cp_disto_alloc = 1;
    // A single resolution means no wavelet decomposition, so images of a pixel or two encode as
    // well.
    settings.numresolution = 1;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
    struct Sink {
        std::string bytes;
        // Kept apart from the buffer's size because the JP2 writer goes back to fill in box
        // lengths.
        size_t at = 0;
    } sink;
    opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, [](void* data, OPJ_SIZE_T size, void* user) -> OPJ_SIZE_T {
        Sink& to = *static_cast<Sink*>(user);
        // Grows only past the end: with 100 bytes held, 4 written at 40 replace bytes 40 to 43.
        if (to.bytes.size() < to.at + size) to.bytes.resize(to.at + size);
        std::memcpy(to.bytes.data() + to.at, data, size);
        to.at += size;
        return size;
    });
    opj_stream_set_skip_function(stream, [](OPJ_OFF_T size, void* user) -> OPJ_OFF_T {
        static_cast<Sink*>(user)->at += static_cast<size_t>(size);
        return size;
    });
    opj_stream_set_seek_function(stream, [](OPJ_OFF_T at, void* user) -> OPJ_BOOL {
        static_cast<Sink*>(user)->at = static_cast<size_t>(at);
        return OPJ_TRUE;
    });
    // The calls must run in this order, and the first failure stops the rest; the cleanup below
    // runs either way.
    const bool made = opj_setup_encoder(codec, &settings, image) &&
                      opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                      opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return made ? sink.bytes : std::string();
}

}  // namespace ovelin::test
