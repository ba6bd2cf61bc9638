#include "core/raster/picture_tiles.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumik {
namespace {

// The stand-in grey of a tile no pass's pyramid read: paper's middle grey, for want of anything better.
constexpr float unknownGrey = 128.0f;

}  // namespace

// Tile counts are rounded up so that a partial tile at the right or bottom edge counts: with a
// side of 64, a width of 130 gives (130 + 63) >> 6 = 3 across.
PictureTiles::PictureTiles(int width, int height, int pixelBytes)
    : width_(width),
      height_(height),
      pixelBytes_(pixelBytes),
      across_((width + tileSide - 1) >> tileShift),
      down_((height + tileSide - 1) >> tileShift) {
    const std::size_t count = static_cast<std::size_t>(across_) * static_cast<std::size_t>(down_);
    tiles_.assign(count, nullptr);
    planned_.assign(count, 0);
    kept_.assign(count, 0);
    poolOf_.assign(count, -1);
    // Atomics cannot be copied, so assign would not compile; a new vector is built and moved in.
    missed_ = std::vector<std::atomic<char>>(count);
    meanGrey_.assign(count, unknownGrey);
}

// Calls mark with the index of each tile the pixel rectangle touches, both corners included.
// Callers may pass coordinates beyond the picture: they are clamped, so a rectangle wholly outside
// lands on the nearest edge tiles.
template <typename Mark>
void PictureTiles::forTilesOf(int x0, int y0, int x1, int y1, Mark mark) const {
    x0 = std::clamp(x0, 0, width_ - 1) >> tileShift;
    x1 = std::clamp(x1, 0, width_ - 1) >> tileShift;
    y0 = std::clamp(y0, 0, height_ - 1) >> tileShift;
    y1 = std::clamp(y1, 0, height_ - 1) >> tileShift;
    for (int ty = y0; ty <= y1; ++ty) {
        for (int tx = x0; tx <= x1; ++tx) {
            mark(static_cast<std::size_t>(ty) * static_cast<std::size_t>(across_) + static_cast<std::size_t>(tx));
        }
    }
}

void PictureTiles::plan(int x0, int y0, int x1, int y1) {
    forTilesOf(x0, y0, x1, y1, [this](std::size_t i) {
        if (tiles_[i] == nullptr) planned_[i] = 1;
    });
}

void PictureTiles::keep(int x0, int y0, int x1, int y1) {
    forTilesOf(x0, y0, x1, y1, [this](std::size_t i) { kept_[i] = 1; });
}

// Hands out the next free place in the newest pool, opening another when that one is full. The
// tile therefore lies in pools_.back(), which is why callers record pools_.size() - 1 right after.
std::uint8_t* PictureTiles::newTile() {
    if (lastPoolUsed_ == poolTiles) {
        pools_.push_back(std::make_unique<std::uint8_t[]>(poolTiles * tileBytes()));
        lastPoolUsed_ = 0;
    }
    return pools_.back().get() + lastPoolUsed_++ * tileBytes();
}

// Must be called between passes: tiles a pass is still filling are not yet in tiles_, so they
// would not be moved and their pool would be freed under them.
void PictureTiles::letGoOfTheRest() {
    // The kept tiles move into new pools, an old pool going as soon as its tiles have moved, so that
    // no more than a pool is held beyond what was.
    std::vector<std::vector<std::size_t>> members(pools_.size());
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        if (tiles_[i] != nullptr) members[static_cast<std::size_t>(poolOf_[i])].push_back(i);
    }
    std::vector<std::unique_ptr<std::uint8_t[]>> old;
    old.swap(pools_);
    // Counts the current pool as full, so that the first newTile opens a pool instead of reaching
    // into the now empty pools_.
    lastPoolUsed_ = poolTiles;
    heldTiles_ = 0;
    for (std::size_t pool = 0; pool < old.size(); ++pool) {
        for (const std::size_t i : members[pool]) {
            if (kept_[i] == 0) {
                tiles_[i] = nullptr;
                poolOf_[i] = -1;
                continue;
            }
            std::uint8_t* moved = newTile();
            std::copy_n(tiles_[i], tileBytes(), moved);
            tiles_[i] = moved;
            poolOf_[i] = static_cast<std::int32_t>(pools_.size() - 1);
            ++heldTiles_;
        }
        old[pool].reset();
    }
    std::fill(kept_.begin(), kept_.end(), 0);
}

bool PictureTiles::wanted() const { return std::find(planned_.begin(), planned_.end(), 1) != planned_.end(); }

// Reserves room for each planned tile and lists, per row of tiles, the columns to fill. A new tile
// stays out of tiles_ until its last row has come, so no read sees it half filled.
void PictureTiles::startPass(RowFeed feed) {
    missReach_ = 0;
    feed_ = std::move(feed);
    row_ = -1;
    passing_ = true;
    fed_ = true;
    rowPixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(pixelBytes_), 0);
    filling_.assign(static_cast<std::size_t>(down_), {});
    filled_.assign(tiles_.size(), nullptr);
    for (std::size_t i = 0; i < planned_.size(); ++i) {
        if (planned_[i] == 0 || tiles_[i] != nullptr) continue;
        filling_[i / static_cast<std::size_t>(across_)].push_back(static_cast<int>(i % static_cast<std::size_t>(across_)));
        filled_[i] = newTile();
        poolOf_[i] = static_cast<std::int32_t>(pools_.size() - 1);
    }
    std::fill(planned_.begin(), planned_.end(), 0);
}

// The sketch is a reduced grey picture, one value for each square of 1 << shift pixels. If the
// size does not match the data it is refused and an earlier sketch stays.
void PictureTiles::takeSketch(int shift, int width, int height, std::vector<std::uint8_t> greys) {
    if (width < 1 || height < 1 || greys.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return;
    sketch_ = std::move(greys);
    sketchShift_ = shift;
    sketchWidth_ = width;
    sketchHeight_ = height;
}

void PictureTiles::dropSketch() {
    std::vector<std::uint8_t>().swap(sketch_);
    sketchWidth_ = sketchHeight_ = 0;
}

// Until finishPass, greyRow answers from the sketch, and each miss also marks the tiles within
// missReach pixels. Without a sketch nothing starts.
void PictureTiles::startSketchPass(int missReach) {
    if (sketch_.empty()) return;
    missReach_ = missReach;
    sketching_ = true;
}

void PictureTiles::sketchRow(int y, int count, float* out) const {
    // The limit matters where the sketch's size was rounded down: at shift 3, pixel 129 gives 16,
    // which a sketch 16 wide answers from 15.
    const int sy = std::min(y >> sketchShift_, sketchHeight_ - 1);
    const std::uint8_t* row = sketch_.data() + static_cast<std::size_t>(sy) * static_cast<std::size_t>(sketchWidth_);
    for (int x = 0; x < count; ++x) out[x] = row[std::min(x >> sketchShift_, sketchWidth_ - 1)];
}

// Pulls rows until row y is in rowPixels_, forwards only. Rows passed over still go through
// keepRow, as a tile needs all of its rows. Once the feed fails, no further row is asked for in
// this pass.
bool PictureTiles::advanceTo(int y) const {
    while (fed_ && row_ < y) {
        if (!feed_(rowPixels_.data())) {
            fed_ = false;
            break;
        }
        ++row_;
        keepRow(row_);
    }
    return fed_;
}

void PictureTiles::keepRow(int y) const {
    const int ty = y >> tileShift;
    const bool lastRowOfTiles = (y & (tileSide - 1)) == tileSide - 1 || y == height_ - 1;
    const auto pixel = static_cast<std::size_t>(pixelBytes_);
    for (const int tx : filling_[static_cast<std::size_t>(ty)]) {
        const std::size_t i = static_cast<std::size_t>(ty) * static_cast<std::size_t>(across_) + static_cast<std::size_t>(tx);
        const int x0 = tx << tileShift;
        const int columns = std::min(tileSide, width_ - x0);
        // Rows inside a tile are tileSide pixels apart even in a narrow edge tile: with a side of
        // 64, picture row 130 is tile row 2 and starts 128 pixels in.
        std::copy_n(rowPixels_.data() + static_cast<std::size_t>(x0) * pixel, static_cast<std::size_t>(columns) * pixel,
                    filled_[i] + static_cast<std::size_t>((y & (tileSide - 1)) << tileShift) * pixel);
        if (lastRowOfTiles) {
            tiles_[i] = filled_[i];
            ++heldTiles_;
        }
    }
}

// Reads the remaining rows, so that planned tiles below the last row asked for are completed too,
// then drops the feed and the buffers. A sketch pass just ends and leaves fed_ as it was. False
// means the feed gave out early, and planned tiles may be absent.
bool PictureTiles::finishPass() {
    if (sketching_) {
        sketching_ = false;
        missReach_ = 0;
    } else if (passing_) {
        advanceTo(height_ - 1);
        passing_ = false;
        feed_ = nullptr;
        filling_.clear();
        filled_.clear();
        std::vector<std::uint8_t>().swap(rowPixels_);
    }
    return fed_;
}

void PictureTiles::greyRow(int y, int count, float* out) const {
    if (sketching_) {
        sketchRow(y, count, out);
        return;
    }
    if (passing_ && y >= row_ && advanceTo(y)) {
        locatingGreyRow(rowPixels_.data(), count, pixelBytes_, 2, 1, 0, out);
        // The tiles' middle rows give each tile its stand-in grey.
        if ((y & (tileSide - 1)) == tileSide / 2) {
            // A middle row counts if it is itself asked for. A bottom row of tiles too short to
            // have one keeps its former mean: with a side of 64 and a height of 130 it has 2 rows
            // and never reaches row 32.
            const int ty = y >> tileShift;
            for (int tx = 0; tx < across_ && (tx << tileShift) < count; ++tx) {
                const int x0 = tx << tileShift;
                const int columns = std::min(tileSide, count - x0);
                float sum = 0;
                for (int x = 0; x < columns; ++x) sum += out[x0 + x];
                meanGrey_[static_cast<std::size_t>(ty) * static_cast<std::size_t>(across_) + static_cast<std::size_t>(tx)] =
                    sum / static_cast<float>(columns);
            }
        }
        return;
    }
    for (int x = 0; x < count; ++x) out[x] = grey(x, y);
}

// Returns the tile's own bytes, or notes the miss, fills standIn and returns standIn itself, so a
// caller can tell the two apart by the pointer. standIn needs room for pixelBytes_ bytes.
const std::uint8_t* PictureTiles::heldOrMissed(int x, int y, std::uint8_t* standIn) const {
    const std::size_t i = tileIndex(x, y);
    if (tiles_[i] == nullptr && passing_) {
        // The pass has given the rows its pyramid asked for; the rest of it may hold this tile.
        const_cast<PictureTiles*>(this)->finishPass();
    }
    if (tiles_[i] != nullptr) return tiles_[i] + pixelOffset(x, y);
    if (missReach_ > 0) {
        forTilesOf(x - missReach_, y - missReach_, x + missReach_, y + missReach_,
                   [this](std::size_t t) { missed_[t].store(1, std::memory_order_relaxed); });
    }
    missed_[i].store(1, std::memory_order_relaxed);
    anyMissed_.store(true, std::memory_order_relaxed);
    std::fill_n(standIn, pixelBytes_, standInLevel(x, y));
    return standIn;
}

std::uint8_t PictureTiles::standInLevel(int x, int y) const {
    if (!sketch_.empty()) {
        return sketch_[static_cast<std::size_t>(std::min(y >> sketchShift_, sketchHeight_ - 1)) * static_cast<std::size_t>(sketchWidth_) +
                       static_cast<std::size_t>(std::min(x >> sketchShift_, sketchWidth_ - 1))];
    }
    return static_cast<std::uint8_t>(std::clamp(std::lround(meanGrey_[tileIndex(x, y)]), 0L, 255L));
}

// A missing pixel's grey is blended between cell centres, so that no false step appears at a tile
// border; heldOrMissed has noted the miss by then.
float PictureTiles::missedGrey(int x, int y) const {
    std::uint8_t standIn[3];
    const std::uint8_t* p = heldOrMissed(x, y, standIn);
    if (p != standIn) return pixelBytes_ == 1 ? p[0] : locatingGrey(p[2], p[1], p[0]);
    // The sketch's greys, or else the tiles' mean greys, read bilinearly between their centres.
    const bool sketched = !sketch_.empty();
    const int across = sketched ? sketchWidth_ : across_;
    const int down = sketched ? sketchHeight_ : down_;
    const double side = sketched ? static_cast<double>(1 << sketchShift_) : static_cast<double>(tileSide);
    // From pixel centre to cell units: with a side of 64, x = 64 gives 64.5 / 64 - 0.5 = 0.508,
    // about halfway between cells 0 and 1. The clamp keeps the outer half cells flat.
    const double fx = std::clamp((x + 0.5) / side - 0.5, 0.0, across - 1.0);
    const double fy = std::clamp((y + 0.5) / side - 0.5, 0.0, down - 1.0);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const int x1 = std::min(x0 + 1, across - 1), y1 = std::min(y0 + 1, down - 1);
    const auto mean = [&](int tx, int ty) {
        const std::size_t i = static_cast<std::size_t>(ty) * static_cast<std::size_t>(across) + static_cast<std::size_t>(tx);
        return sketched ? static_cast<float>(sketch_[i]) : meanGrey_[i];
    };
    const double sx = fx - x0, sy = fy - y0;
    const double top = mean(x0, y0) + sx * (mean(x1, y0) - mean(x0, y0));
    const double bottom = mean(x0, y1) + sx * (mean(x1, y1) - mean(x0, y1));
    return static_cast<float>(top + sy * (bottom - top));
}

void PictureTiles::pixelSpan(int y, int first, int count, std::uint8_t* out) const {
    const auto pixel = static_cast<std::size_t>(pixelBytes_);
    std::uint8_t standIn[3];
    for (int x = first; x < first + count; ++x, out += pixel) {
        // Looked up anew for each pixel, because a miss can finish the pass and bring in tiles
        // that later pixels of the span then read directly.
        const std::uint8_t* tile = tiles_[tileIndex(x, y)];
        const std::uint8_t* p = tile != nullptr ? tile + pixelOffset(x, y) : heldOrMissed(x, y, standIn);
        std::copy_n(p, pixel, out);
    }
}

void PictureTiles::colourSpan(int y, int first, int count, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const {
    std::uint8_t standIn[3];
    for (int x = first, k = 0; k < count; ++x, ++k) {
        const std::uint8_t* tile = tiles_[tileIndex(x, y)];
        const std::uint8_t* p = tile != nullptr ? tile + pixelOffset(x, y) : heldOrMissed(x, y, standIn);
        if (pixelBytes_ == 1) {
            r[k] = g[k] = b[k] = p[0];
        } else {
            r[k] = p[2];
            g[k] = p[1];
            b[k] = p[0];
        }
    }
}

// Plans the missed tiles, with reach more tiles on each side, and clears the marks; true when a
// read has missed since the last call. Call it before startPass, which fills only what is planned.
bool PictureTiles::takeMissed(int reach) {
    // The reads that noted them are over (their threads joined).
    const bool any = anyMissed_.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < missed_.size(); ++i) {
        if (missed_[i].load(std::memory_order_relaxed) == 0) continue;
        missed_[i].store(0, std::memory_order_relaxed);
        const int tx = static_cast<int>(i % static_cast<std::size_t>(across_));
        const int ty = static_cast<int>(i / static_cast<std::size_t>(across_));
        // With a side of 64 and a reach of 1, tile column 0 asks for pixels -64 to 127, which plan
        // clamps to columns 0 and 1.
        plan((tx - reach) << tileShift, (ty - reach) << tileShift, ((tx + reach) << tileShift) + tileSide - 1,
             ((ty + reach) << tileShift) + tileSide - 1);
    }
    anyMissed_.store(false, std::memory_order_relaxed);
    return any;
}

}  // namespace lumik
