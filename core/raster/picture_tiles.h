// PictureTiles: the parts of a large photograph that its reading looks at, held in tiles of 16 x 16
// pixels while the rest is never kept. The rows come from their decoder one by one, in passes over the
// whole photograph: each pass hands every row to the pyramid that asks for it and keeps the tiles
// planned for it. A read of a tile that is not held is noted as missed and given a stand-in value (the
// photograph's sketch when one was taken, else the tiles' mean greys where the pass's pyramid saw them,
// read bilinearly for the grey); whoever reads
// through these tiles plans the missed tiles and reads again, until a reading misses nothing. That
// reading read the photograph's own values only.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/raster/luma.h"

namespace lumik {

class PictureTiles {
public:
    static constexpr int tileShift = 4;
    static constexpr int tileSide = 1 << tileShift;
    // One row of the photograph after another, top first, into `pixels` (width * pixelBytes bytes);
    // false when the decoder could give no more.
    using RowFeed = std::function<bool(std::uint8_t* pixels)>;

    // A photograph of width x height pixels of pixelBytes bytes (3: blue, green, red; 1: grey).
    PictureTiles(int width, int height, int pixelBytes);

    int width() const { return width_; }
    int height() const { return height_; }
    int pixelBytes() const { return pixelBytes_; }

    // The locator's grey (locatingGrey) at a pixel inside the photograph.
    float grey(int x, int y) const {
        const std::uint8_t* tile = tiles_[tileIndex(x, y)];
        if (tile == nullptr) return missedGrey(x, y);
        const std::uint8_t* p = tile + pixelOffset(x, y);
        return pixelBytes_ == 1 ? p[0] : locatingGrey(p[2], p[1], p[0]);
    }
    // The first `count` grey values of row y: from the pass's own row while the pass is still coming
    // (rows asked for in order, as the pyramid asks), else from the tiles.
    void greyRow(int y, int count, float* out) const;
    // Pixels first .. first + count - 1 of row y as the decoder gave them (pixelBytes bytes each).
    void pixelSpan(int y, int first, int count, std::uint8_t* out) const;
    // The same pixels as red, green and blue values.
    void colourSpan(int y, int first, int count, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const;

    // Plans the tiles that hold pixels x0..x1, y0..y1 (clamped to the photograph) for the next pass.
    void plan(int x0, int y0, int x1, int y1);
    // Whether a planned tile is still to be held.
    bool wanted() const;
    // Starts a pass over the photograph's rows; the rows are pulled from `feed` as they are asked for.
    void startPass(RowFeed feed);
    // Takes a sketch of the photograph: its locating greys (rounded) at 1 / 2^shift of its size (width x
    // height, row after row), which stand in for every tile not held from now on, read bilinearly between
    // the sketch's pixel centres.
    void takeSketch(int shift, int width, int height, std::vector<std::uint8_t> greys);
    // Gives the sketch's memory back: the stand-ins are the tiles' mean greys again.
    void dropSketch();
    // Starts a pass over the sketch instead of the photograph's rows (after takeSketch): every row asked
    // for comes from the sketch, each of its values standing for its 2^shift pixels, as a pass's rows
    // would for its pyramid (from any thread, in any order); nothing is held by it and its plans wait
    // for the next pass. Each read of a tile not held notes as missed the tiles of the pixels within
    // missReach of the one read. finishPass ends it.
    void startSketchPass(int missReach);
    // Pulls the pass's remaining rows. False when the feed stopped before the last row (nothing the
    // pass gave may then be trusted).
    bool finishPass();
    // Whether a read missed since the last takeMissed, and then plans the missed tiles with `reach`
    // tiles around each.
    bool takeMissed(int reach);
    // Marks the tiles that hold pixels x0..x1, y0..y1 to stay when letGoOfTheRest lets go of the others.
    void keep(int x0, int y0, int x1, int y1);
    // Gives back the memory of every held tile not marked by keep since the last call (a later read of
    // one misses); the marks are cleared.
    void letGoOfTheRest();
    // The bytes the held tiles take.
    std::size_t heldBytes() const { return heldTiles_ * tileBytes(); }

private:
    std::size_t tileIndex(int x, int y) const {
        return static_cast<std::size_t>(y >> tileShift) * static_cast<std::size_t>(across_) +
               static_cast<std::size_t>(x >> tileShift);
    }
    std::size_t pixelOffset(int x, int y) const {
        return static_cast<std::size_t>(((y & (tileSide - 1)) << tileShift) + (x & (tileSide - 1))) *
               static_cast<std::size_t>(pixelBytes_);
    }
    std::size_t tileBytes() const { return static_cast<std::size_t>(tileSide * tileSide * pixelBytes_); }
    // Calls mark with the index of every tile that holds pixels x0..x1, y0..y1 (clamped).
    template <typename Mark>
    void forTilesOf(int x0, int y0, int x1, int y1, Mark mark) const;
    // A read of a tile not held: noted, and the stand-in value given.
    float missedGrey(int x, int y) const;
    // The stand-in byte of a pixel whose tile is not held.
    std::uint8_t standInLevel(int x, int y) const;
    // The first `count` values of the sketch's row that holds row y, each repeated for its pixels.
    void sketchRow(int y, int count, float* out) const;
    // The pixel's bytes, or (noted as missed) the stand-in grey in `standIn`.
    const std::uint8_t* heldOrMissed(int x, int y, std::uint8_t* standIn) const;
    // Pulls rows until row y is the pass's current row; false when the feed stopped.
    bool advanceTo(int y) const;
    void keepRow(int y) const;

    int width_;
    int height_;
    int pixelBytes_;
    int across_;
    int down_;
    mutable std::vector<const std::uint8_t*> tiles_;
    std::vector<char> planned_;
    std::vector<char> kept_;
    mutable std::size_t heldTiles_ = 0;
    // The tiles' memory, in pools of poolTiles tiles; which pool holds each tile.
    static constexpr std::size_t poolTiles = 1024;
    std::uint8_t* newTile();
    std::vector<std::unique_ptr<std::uint8_t[]>> pools_;
    std::size_t lastPoolUsed_ = poolTiles;
    std::vector<std::int32_t> poolOf_;
    // The pass: its feed, its current row, the tiles it fills (by tile row) and where they are.
    mutable RowFeed feed_;
    mutable int row_ = -1;
    mutable bool passing_ = false;
    mutable bool fed_ = true;
    mutable std::vector<std::uint8_t> rowPixels_;
    std::vector<std::vector<int>> filling_;
    std::vector<std::uint8_t*> filled_;
    // The mean grey of each tile where a pass's pyramid read it (the stand-in value).
    mutable std::vector<float> meanGrey_;
    // The sketch, when taken: its greys, its size and how many times smaller than the photograph.
    std::vector<std::uint8_t> sketch_;
    int sketchShift_ = 0;
    int sketchWidth_ = 0;
    int sketchHeight_ = 0;
    bool sketching_ = false;
    // Pixels around a missed read whose tiles are noted with it (in a pass over the sketch).
    int missReach_ = 0;
    // The tiles a read missed since the last takeMissed, noted from any thread.
    mutable std::vector<std::atomic<char>> missed_;
    mutable std::atomic<bool> anyMissed_ = false;
};

}  // namespace lumik
