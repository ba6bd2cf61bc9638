// A JPEG photograph read in passes over its rows instead of decoded whole: only the tiles its reading
// looks at are held (PictureTiles), so that a photograph of 100 megapixels never takes its decoded size
// in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/picture/bmp_header.h"
#include "core/raster/picture_tiles.h"
#include "imgctl/imgctl.h"

namespace lumik {

class BandedPhotograph {
public:
    // The JPEG at path opened for passes over its rows, or nothing when it cannot be read that way (no
    // JPEG, a JPEG stored turned or mirrored, a library without row reading, anything its header makes
    // the decoder refuse): the caller then decodes it whole, which says why where it refuses.
    static std::unique_ptr<BandedPhotograph> open(const std::string& path);

    ~BandedPhotograph();
    BandedPhotograph(const BandedPhotograph&) = delete;
    BandedPhotograph& operator=(const BandedPhotograph&) = delete;

    // Whether its whole decode would take more than wholeDecodeUpTo bytes: a smaller photograph is read
    // faster decoded whole (its reading in passes decodes it more than once).
    static constexpr std::uint64_t wholeDecodeUpTo = std::uint64_t{128} << 20;
    bool large() const;

    // The header the buffer file of the whole decode would be read with.
    const BmpHeader& header() const { return header_; }
    PictureTiles& tiles() { return *tiles_; }
    const PictureTiles& tiles() const { return *tiles_; }
    // Starts a pass over the rows (its rows pulled as the tiles' reader asks for them); false when the
    // file can no longer be opened as it was.
    bool startPass();
    // Ends the pass; false when its rows stopped before the last (the data breaks off or is damaged:
    // the whole decode refuses such a file).
    bool finishPass();
    // Decodes one whole pass for the planned tiles; false as finishPass.
    bool pass() { return startPass() && finishPass(); }
    // The passes made over the photograph's rows at full size.
    int passes() const { return passes_; }

    // Decodes the photograph at 1 / sketchScale of its size, far faster than a pass, and hands it to the
    // tiles as their sketch (PictureTiles::takeSketch); false when the library cannot scale or the rows
    // stopped (the reading then goes without it). A quarter: its location lies nearer the photograph's
    // own than an eighth's, for a few hundredths of a second more.
    static constexpr int sketchShift = 2;
    static constexpr std::uint32_t sketchScale = 1u << sketchShift;
    bool sketch();
    // The sketches decoded.
    int sketches() const { return sketches_; }

private:
    BandedPhotograph() = default;
    void closeRows();
    bool decodeSketch();

    std::string path_;
    BmpHeader header_;
    std::unique_ptr<PictureTiles> tiles_;
    ImgctlRows* rows_ = nullptr;
    int passes_ = 0;
    int sketches_ = 0;
};

}  // namespace lumik
