// The HEIF (HEIC) reader of imgctl over libheif: the file's primary picture, its size judged before it
// is decoded, decoded as interleaved 8-bit RGB. libheif applies the picture's rotation and mirror
// properties itself, so the picture comes out upright once; an EXIF orientation in the file describes
// the stored picture before those properties and is never applied on top of them.
#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <string>

#include "imgctl/dib.h"

namespace imgctl {
namespace {

struct FreeContext {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct ReleaseHandle {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ReleaseImage {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct FreeDecodingOptions {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

// The peak memory of a decode: the decoded planes (at most three of 16-bit samples), the interleaved
// RGB picture converted from them and the bitmap.
constexpr std::uint64_t heifDecodeBytes(std::uint32_t width, std::uint32_t height) {
    const std::uint64_t pixels = std::uint64_t{width} * height;
    return pixels * 6 + pixels * 3 + bmpRowStride(width, 24) * height;
}

std::string heifMessage(const heif_error& error) {
    return error.message != nullptr && error.message[0] != '\0' ? error.message : "error " + std::to_string(error.code);
}

}  // namespace

bool decodeHeif(const char* path, Dib& dib, std::string& why) {
    const std::unique_ptr<heif_context, FreeContext> context(heif_context_alloc());
    if (!context) {
        why = "libheif could not start";
        return false;
    }
    // libheif refuses a larger picture itself, before it takes memory for it.
    heif_context_set_maximum_image_size_limit(context.get(), static_cast<int>(largestSide));
    heif_error error = heif_context_read_from_file(context.get(), path, nullptr);
    if (error.code != heif_error_Ok) {
        why = "the HEIF cannot be read: " + heifMessage(error);
        return false;
    }
    heif_image_handle* primary = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &primary);
    if (error.code != heif_error_Ok || primary == nullptr) {
        why = "the HEIF has no primary picture: " + heifMessage(error);
        return false;
    }
    const std::unique_ptr<heif_image_handle, ReleaseHandle> handle(primary);
    // The size after the rotation, as the picture will stand.
    const int claimedWidth = heif_image_handle_get_width(primary);
    const int claimedHeight = heif_image_handle_get_height(primary);
    const auto width = static_cast<std::uint32_t>(claimedWidth > 0 ? claimedWidth : 0);
    const auto height = static_cast<std::uint32_t>(claimedHeight > 0 ? claimedHeight : 0);
    const std::string claim = std::to_string(claimedWidth) + " x " + std::to_string(claimedHeight) + " HEIF";
    if (!decodable(width, height, 24, 0, false) || heifDecodeBytes(width, height) > largestDecodedBytes) {
        why = "header claims a " + claim + "; more than " + std::to_string(largestSide) + " pixels on a side or " +
              std::to_string(largestDecodedBytes >> 20) + " MB for the decode is refused";
        return false;
    }
    const long long size = fileBytes(path);
    if (size < 0 || !plausibleForFileSize(width, height, static_cast<std::uint64_t>(size))) {
        why = "header claims a " + claim + " from a " + std::to_string(size) + " byte file; at least " +
              std::to_string(smallestPlausibleFile(width, height)) + " bytes are needed";
        return false;
    }
    const std::unique_ptr<heif_decoding_options, FreeDecodingOptions> options(heif_decoding_options_alloc());
    if (!options) {
        why = claim + ": no memory for the decode";
        return false;
    }
    options->ignore_transformations = 0;  // the rotation and mirror properties stand the picture upright
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    error = heif_decode_image(primary, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGB, options.get());
    const std::unique_ptr<heif_image, ReleaseImage> image(decoded);
    if (error.code != heif_error_Ok || !image) {
        why = claim + ": the picture does not decode: " + heifMessage(error);
        return false;
    }
    const int stored = heif_image_get_width(decoded, heif_channel_interleaved);
    const int storedHeight = heif_image_get_height(decoded, heif_channel_interleaved);
    int rowBytes = 0;
    const std::uint8_t* rows = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &rowBytes);
    if (rows == nullptr || stored != claimedWidth || storedHeight != claimedHeight ||
        heif_image_get_bits_per_pixel(decoded, heif_channel_interleaved) != 24) {
        why = claim + ": the decoded picture is " + std::to_string(stored) + " x " + std::to_string(storedHeight) +
              " and not 8-bit RGB";
        return false;
    }
    const Placement placement{1, width, height, 3};
    if (!allocateBits(dib, placement, 24)) {
        why = claim + ": no memory for the picture";
        return false;
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = rows + static_cast<std::ptrdiff_t>(rowBytes) * y;
        unsigned char* out = placement.wholeRow(dib, y);
        for (std::uint32_t x = 0; x < width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return true;
}

}  // namespace imgctl
