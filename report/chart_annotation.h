// The annotated chart picture of lumik chart --annotate: the photograph scaled down, each wedge's box
// outlined in the colour of its outcome with its name and value beside it, and a headline with the
// chart's height, framing and rotation. No Qt header here: the command line includes it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/raster/grid.h"

class QImage;

namespace lumik::report {

// What became of a wedge: a value without flags, a value with flags, or no value.
enum class WedgeOutcome { measured, flagged, notMeasured };

struct AnnotatedWedge {
    std::array<std::array<double, 2>, 4> outline{};  // the box's corners in the photograph's pixels
    WedgeOutcome outcome = WedgeOutcome::notMeasured;
    std::string label;                               // name and value (or why there is none)
    // The lowest value of the wedge's family of cuts, the reported one and the highest, drawn as a
    // whisker under the label (its width stands for 20 % of the value); none without a value.
    std::optional<std::array<int, 3>> spread;
};

// The photograph scaled down to at most maxWidth pixels wide by averaging, kept while the full-size
// planes are let go.
class ChartPicture {
public:
    ChartPicture(const BytePlane& red, const BytePlane& green, const BytePlane& blue, int maxWidth = 2400);
    // Row y of the photograph into its red, green and blue values, `width` of each.
    using RowReader = std::function<void(int y, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue)>;
    ChartPicture(int width, int height, const RowReader& rowOf, int maxWidth = 2400);
    ~ChartPicture();
    ChartPicture(const ChartPicture&) = delete;
    ChartPicture& operator=(const ChartPicture&) = delete;

    int width() const;
    int height() const;
    // Picture pixels per photograph pixel.
    double scale() const { return scale_; }

    // Draws the boxes and the headline on a copy and writes it as PNG. False with a reason when the
    // file cannot be written. Needs a running QGuiApplication (see PaintingSession).
    bool save(const std::vector<AnnotatedWedge>& wedges, const std::string& headline, const std::string& path,
              std::string& problem) const;

    // The same drawing as PNG bytes, scaled down to at most maxWidth pixels wide; empty when it cannot
    // be drawn.
    std::string png(const std::vector<AnnotatedWedge>& wedges, const std::string& headline, int maxWidth) const;

private:
    struct Image;
    // The picture with the boxes and the headline drawn on a copy (a null image when there is none).
    QImage drawn(const std::vector<AnnotatedWedge>& wedges, const std::string& headline) const;
    std::unique_ptr<Image> image_;
    double scale_ = 1;
};

}  // namespace lumik::report
