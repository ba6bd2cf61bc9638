// The camera raw reader of imgctl over LibRaw: the file is opened (its header read), its claimed size
// judged, and only then is the raw data unpacked, demosaiced and turned into the camera's colours.
// 16-bit results become 8 bits as a 16-bit TIFF's samples do.
#include <libraw/libraw.h>

#include <cstring>
#include <memory>
#include <string>

#include "imgctl/dib.h"

namespace imgctl {
namespace {

// The most pixels a byte of compressed raw data may claim. Lossless raws hold 1 to 2 bytes a pixel and
// the lossy ones (Sony's, Canon's small raws) at least half a byte; a header that claims more than 64
// pixels a byte of file is lying, and is refused before LibRaw takes memory for the raw data.
inline constexpr std::uint64_t rawPixelsPerFileByte = 64;

// The peak memory of a raw decode: the raw data (16 bits a photosite), LibRaw's working picture (four
// 16-bit samples a pixel), the 16-bit RGB picture it hands out and the bitmap.
constexpr std::uint64_t rawDecodeBytes(std::uint32_t rawWidth, std::uint32_t rawHeight, std::uint32_t width,
                                       std::uint32_t height, int bitCount) {
    const std::uint64_t pixels = std::uint64_t{width} * height;
    return std::uint64_t{rawWidth} * rawHeight * 2 + pixels * 8 + pixels * 6 + bmpRowStride(width, bitCount) * height;
}

// LibRaw's word on broken data, kept instead of printed; any of it ends the decode.
struct Complaints {
    std::string first;
};

void noteDataError(void* data, const char*, const int offset) {
    auto* complaints = static_cast<Complaints*>(data);
    if (complaints->first.empty()) {
        complaints->first = offset < 0 ? "the raw data ends early" : "the raw data breaks at byte " + std::to_string(offset);
    }
}

void noteMemoryError(void* data, const char*, const char* where) {
    auto* complaints = static_cast<Complaints*>(data);
    if (complaints->first.empty()) {
        complaints->first = std::string("LibRaw had no memory for ") + (where != nullptr ? where : "the picture");
    }
}

struct FreeImage {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};

// A LibRaw that reports into complaints and is opened on path; null with why when it cannot be opened.
std::unique_ptr<LibRaw> openRaw(const char* path, Complaints& complaints, std::string& why) {
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    raw->set_dataerror_handler(noteDataError, &complaints);
    raw->set_memerror_handler(noteMemoryError, &complaints);
    const int opened = raw->open_file(path);
    if (opened != LIBRAW_SUCCESS) {
        why = std::string("LibRaw cannot open it: ") + libraw_strerror(opened);
        return nullptr;
    }
    return raw;
}

// A raw of a camera with a colour filter array (a Bayer or an X-Trans mosaic), or a monochrome one.
bool mosaicRaw(const LibRaw& raw) {
    const libraw_iparams_t& id = raw.imgdata.idata;
    return id.filters != 0 && (id.make[0] != '\0' || id.dng_version != 0);
}

std::string claimOf(const LibRaw& raw) {
    const libraw_image_sizes_t& s = raw.imgdata.sizes;
    return std::string(raw.imgdata.idata.make) + " " + raw.imgdata.idata.model + " raw of " + std::to_string(s.width) +
           " x " + std::to_string(s.height) + " pixels (" + std::to_string(s.raw_width) + " x " +
           std::to_string(s.raw_height) + " photosites)";
}

// The size the header claims, judged before anything is unpacked.
bool sizeTaken(LibRaw& raw, const char* path, std::string& why) {
    const libraw_image_sizes_t& s = raw.imgdata.sizes;
    const std::string claim = claimOf(raw);
    const bool grey = raw.imgdata.idata.colors == 1;
    const int bitCount = grey ? 8 : 24;
    // Turned a quarter, the picture exchanges its sides; the limits are the same either way.
    if (!decodable(s.width, s.height, bitCount, 0, false) || s.raw_width > largestSide || s.raw_height > largestSide ||
        rawDecodeBytes(s.raw_width, s.raw_height, s.width, s.height, bitCount) > largestDecodedBytes) {
        why = "header claims a " + claim + "; more than " + std::to_string(largestSide) + " pixels on a side or " +
              std::to_string(largestDecodedBytes >> 20) + " MB for the decode is refused";
        return false;
    }
    const long long size = fileBytes(path);
    const std::uint64_t photosites = std::uint64_t{s.raw_width} * s.raw_height;
    libraw_decoder_info_t decoder{};
    raw.get_decoder_info(&decoder);
    const unpacker_data_t& unpacker = raw.get_internal_data_pointer()->unpacker_data;
    // Flat data, and a DNG stored uncompressed, whose samples LibRaw reads as they lie.
    const bool stored = (decoder.decoder_flags & LIBRAW_DECODER_FLATDATA) != 0 ||
                        (raw.imgdata.idata.dng_version != 0 && unpacker.tiff_compress == 1);
    if (stored && unpacker.tiff_bps >= 8) {
        // Samples stored as they are: the file must hold every one of them after the data's start.
        const std::uint64_t needed = photosites * (unpacker.tiff_bps / 8) *
                                     (unpacker.tiff_samples > 1 ? unpacker.tiff_samples : 1);
        const std::uint64_t start = unpacker.data_offset > 0 ? static_cast<std::uint64_t>(unpacker.data_offset) : 0;
        if (size < 0 || start + needed > static_cast<std::uint64_t>(size)) {
            why = "header claims a " + claim + " stored uncompressed (" + std::to_string(needed) + " bytes from byte " +
                  std::to_string(start) + ") in a " + std::to_string(size) + " byte file";
            return false;
        }
    } else if (size < 0 || photosites / rawPixelsPerFileByte > static_cast<std::uint64_t>(size)) {
        why = "header claims a " + claim + " from a " + std::to_string(size) + " byte file";
        return false;
    }
    return true;
}

}  // namespace

bool identifyRaw(const char* path) {
    Complaints complaints;
    std::string why;
    const std::unique_ptr<LibRaw> raw = openRaw(path, complaints, why);
    return raw != nullptr && mosaicRaw(*raw);
}

bool decodeRaw(const char* path, int demosaic, Dib& dib, std::string& why) {
    Complaints complaints;
    std::unique_ptr<LibRaw> raw = openRaw(path, complaints, why);
    if (!raw) {
        return false;
    }
    if (!mosaicRaw(*raw)) {
        why = "LibRaw finds no camera raw with a colour filter array in it";
        return false;
    }
    if (!sizeTaken(*raw, path, why)) {
        return false;
    }
    libraw_output_params_t& p = raw->imgdata.params;
    p.user_qual = demosaic;
    p.use_camera_wb = 1;
    p.use_auto_wb = 0;
    p.no_auto_bright = 1;
    p.adjust_maximum_thr = 0;  // the white level is the camera's, never the brightest value found
    p.output_bps = 16;
    p.half_size = 0;
    p.threshold = 0;     // no wavelet noise reduction
    p.med_passes = 0;    // no median filter
    p.fbdd_noiserd = 0;  // no noise reduction before the demosaic
    p.max_raw_memory_mb = static_cast<unsigned>(largestDecodedBytes >> 20);
    const std::string claim = claimOf(*raw);
    const int unpacked = raw->unpack();
    if (unpacked != LIBRAW_SUCCESS || !complaints.first.empty()) {
        why = claim + ": " + (complaints.first.empty() ? libraw_strerror(unpacked) : complaints.first);
        return false;
    }
    const int processed = raw->dcraw_process();
    if (processed != LIBRAW_SUCCESS || !complaints.first.empty()) {
        why = claim + ": " + (complaints.first.empty() ? libraw_strerror(processed) : complaints.first);
        return false;
    }
    int made = LIBRAW_SUCCESS;
    const std::unique_ptr<libraw_processed_image_t, FreeImage> image(raw->dcraw_make_mem_image(&made));
    if (!image || made != LIBRAW_SUCCESS || image->type != LIBRAW_IMAGE_BITMAP || image->bits != 16 ||
        (image->colors != 1 && image->colors != 3)) {
        why = claim + ": LibRaw gave no picture" + (made != LIBRAW_SUCCESS ? std::string(": ") + libraw_strerror(made) : "");
        return false;
    }
    // LibRaw's picture only needs the raw data until here.
    raw->recycle();
    const int colors = image->colors;
    // Already upright: LibRaw turns its picture as the camera's orientation says.
    const Placement placement{1, image->width, image->height, colors == 1 ? 1 : 3};
    if (!allocateBits(dib, placement, colors == 1 ? 8 : 24)) {
        why = claim + ": no memory for the picture";
        return false;
    }
    const std::size_t rowSamples = std::size_t{image->width} * static_cast<std::size_t>(colors);
    for (std::uint32_t y = 0; y < image->height; ++y) {
        const unsigned char* samples = image->data + rowSamples * 2 * y;
        unsigned char* out = placement.wholeRow(dib, y);
        for (std::uint32_t x = 0; x < image->width; ++x) {
            std::uint16_t v[3] = {};
            std::memcpy(v, samples + std::size_t{x} * static_cast<std::size_t>(colors) * 2,
                        static_cast<std::size_t>(colors) * 2);
            if (colors == 1) {
                *out++ = to8(v[0]);
            } else {
                *out++ = to8(v[2]);
                *out++ = to8(v[1]);
                *out++ = to8(v[0]);
            }
        }
    }
    return true;
}

}  // namespace imgctl
