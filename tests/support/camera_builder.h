// Builders for the photographs of cameras in tests: DNG raws mosaiced from a rendering through a colour
// filter array, HEIF files encoded by libheif with a rotation, and EXIF blocks of known facts, each
// byte of their directories chosen here (so that a header may lie).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "synth/picture.h"

namespace lumik::testing {

using Bytes = std::vector<std::uint8_t>;

// The four Bayer patterns, named by the colours of the top-left two by two photosites, row by row.
enum class Cfa { rggb, bggr, grbg, gbrg };
const char* cfaName(Cfa cfa);

// The facts of a shot as an EXIF directory holds them.
struct ShotFacts {
    std::string make = "Lumik";
    std::string model = "Test Camera";
    std::string lens = "Test Lens 50mm";
    std::uint32_t exposureNumerator = 1;
    std::uint32_t exposureDenominator = 250;
    std::uint32_t fNumberTenths = 56;  // f/5.6
    std::uint32_t focalLengthMm = 50;
    std::uint16_t iso = 200;
    std::string date = "2026:12:18 10:11:12";
};

struct DngLook {
    Cfa cfa = Cfa::rggb;
    ShotFacts shot;
    std::uint32_t claimedWidth = 0;   // 0: the rendering's width
    std::uint32_t claimedHeight = 0;  // 0: the rendering's height
    int orientation = 0;              // no tag when 0
};

// The linear sensor value (0 to 65535) that LibRaw's output curve (BT.709, no brightening) shows as
// the grey level v.
std::uint16_t linearSample(double level);

// A little-endian DNG 1.4 of one uncompressed 16-bit CFA picture: each photosite takes the linear
// value of its colour of the rendering's pixel. The camera's colours are linear sRGB (ColorMatrix1
// is the XYZ to sRGB matrix), its white balance neutral, its white level 65535.
Bytes dngBytes(const synth::Picture& scene, const DngLook& look);

// The bytes of a TIFF-structured EXIF block (from its "II*\0" on) with the shot's facts and the
// orientation tag when it is not 0.
Bytes exifTiff(const ShotFacts& shot, int orientation);

// A plain 8-bit RGB TIFF of the picture whose directory names the camera and points to an EXIF
// directory with the shot's facts.
Bytes tiffWithExif(const synth::Picture& picture, const ShotFacts& shot);

// A JPEG's bytes with an APP1 segment of the EXIF block put right after its start-of-image marker.
Bytes withExif(const Bytes& jpeg, const Bytes& exif);

// Whether this machine's libheif can encode HEVC.
bool heifEncoderAvailable();

// Writes the picture as a HEIF of HEVC (lossless, full chroma when the encoder allows), stored as given
// and marked with the rotation and mirror that stand it upright as the EXIF orientation value does;
// exif, when given, goes in as the file's Exif block. False when it cannot be written.
bool writeHeif(const std::string& path, const synth::Picture& stored, int orientation, const std::optional<Bytes>& exif);

}  // namespace lumik::testing
