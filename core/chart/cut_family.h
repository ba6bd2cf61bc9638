// The small family of cuts a careful user might equally drag around a located wedge: the top a few
// rows higher or lower, the sides a little in or out, the bottom a little shorter or longer. Each is
// measured as the located cut is; the value most of them agree on is the wedge's, and their spread is
// its uncertainty.
#pragma once

#include <optional>
#include <vector>

#include "core/chart/wedge_box.h"
#include "core/raster/picture_source.h"

namespace lumik::chart {

// How one member of the family differs from the located box, in rows of its cut (along the wedge)
// and pixels across it. Positive moves add paper: the top further before the wide end, the sides
// further out, the bottom further past the narrow end.
struct CutChange {
    double top = 0;
    double sides = 0;
    double bottom = 0;
};

// The family's changes, the located box itself first. The scan finds the wedge's top by itself, so
// the top's moves matter where the first rows hold something else: 2 rows more paper, where the
// box's top lies in the blur of the wide end; 2 and 4 rows less, where it reaches into a mark or its
// JPEG ringing. The sides move out by 2 pixels and in by 1 (the usual margin beside the wide end is
// 2 pixels): in steps off a tick beside the wedge. The bottom moves by 3 rows either way.
const std::vector<CutChange>& familyChanges();

// The box moved by `change`: its outline, and its drag worked out from the outline as the locator
// works out the located one. Nothing when the moved box leaves the photograph.
std::optional<WedgeBox> changedBox(const WedgeBox& box, const CutChange& change, int width, int height);

// The rows of paper a central 45-degree wedge's box keeps before its lines in the family the chart
// reading cuts around shortPaperBox when the located box's family stands by no value (fewer than half
// of its cuts back it, or it carries recovered); counted to the first row of its cut whose darkest
// sample lies halfway between the paper and the lines (about 2 rows into the wide end's blur at 2000
// rows).
// The located box keeps 0.006 of the chart's height (about 17 rows at 2000 rows), and on a JPEG copy
// that paper is smooth: the scan takes its noise from the first row and the wedge's top from the first
// row darker than 5 times that noise, and the ringing around the lines' ends, up to 10 grey levels deep
// in the rows before them, then passes for the top; the first row the scan counts lines in crosses the
// ringing, not the lines ("The resolution is too low", D9 of the shared photograph at JPEG 90 and 75).
// A first row in the ringing's outer part takes the ringing as noise and finds the top where the lines
// begin. On five copies of the shared photograph at JPEG 90, 75 and 50, 7 rows gave D9 981 to 985 (the
// photograph 974); 5 rows 985 to 990, the first row deeper in the ringing, whose noise then ends the
// wedge a few rows early; 9 rows 975 to 983, but counted to the first row a quarter of the way to the
// lines (a row sooner), 9 rows left a JPEG 50 copy without a value and another at 486: ringing again.
inline constexpr double shortPaperRows = 7;

// The located box of a central 45-degree wedge with its top brought to shortPaperRows rows of its cut
// before the wedge's lines, as they show in the photograph; nothing when the box holds no more than a
// row beyond them (or the moved box drags what the located one drags), or no row of its first quarter
// shows the lines.
std::optional<WedgeBox> shortPaperBox(const WedgeBox& box, const PictureSource& photograph);

// The located box and every member of its family that stays in the photograph and cuts differently
// from those before it (at small sizes two changes can round to the same drag), the located box first.
// A box whose axis cut is taken off the pixel grid (axisCutKind) has its members moved by their
// sampling phases as well.
std::vector<WedgeBox> cutFamily(const WedgeBox& box, int width, int height);

// The family of a cut averaged by `factor` (averagedCutAlongAxis): every move multiplied by the
// factor, so that it moves the averaged cut by as many of its rows and pixels as the family moves a
// plain cut; an upright box's top raised by as many rows again as keep the usual rows of paper
// (uprightPaperRows) before its wide end in rows of the averaged cut, and every box's sides moved out
// by as many pixels again as keep the least margin beside a wedge (leastSidePixels) in pixels of the
// averaged cut. A box drawn tight around a large picture's wedge leaves its outer line a sample or two
// from the averaged cut's edge, with no paper before its rise: D9 of the shared photograph enlarged to
// 8000 x 5333 read 495 there, its outer line seen in a few rows only. The located box's member first.
std::vector<WedgeBox> averagedFamily(const WedgeBox& box, int factor, int width, int height);

// Where member `member` of a family cut off the pixel grid samples the photograph: the box moved by
// half a pixel to the right, down, or both, in turn, the located box where it lies. Over a family of
// eight, each of the four phases is cut twice, and the value the family agrees on is the one most
// phases give, not the one that the grid's single phase gives.
PixelPoint samplingPhase(std::size_t member);

// Which of the family's values the family agrees on: each value is backed by the values within
// agreementShare of it; the value with the most backing wins, the earlier member on a tie (the
// located box comes first). `values` holds nothing for a member without a value.
inline constexpr double agreementShare = 0.02;
struct FamilyAgreement {
    int chosen = -1;  // the member whose value is reported; -1 when no member gave one
    int agreed = 0;   // the members whose values back it
    int low = 0;      // the lowest and highest value of the family
    int high = 0;
};
FamilyAgreement familyAgreement(const std::vector<std::optional<int>>& values);

// The family backs its value too weakly to show it without the agreement flag: fewer than half of
// its measured cuts give it (on clean photographs 7 or 8 of 8 do; 1 to 3 of 8 where the value moves
// with the box, in JPEG ringing or at the picture's resolution).
inline bool weakAgreement(int agreed, int measured) { return 2 * agreed < measured; }

}  // namespace lumik::chart
