// The evidence of a measurement: every row the scan analysed, as it saw it, with the frequency of the
// wedge at that row, so that a reader can see why the scan stopped where it did.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "core/measurement/measure_state.h"
#include "core/measurement/scan_kernel.h"
#include "core/measurement/trust.h"

namespace lumik {

// One analysed row. A row is analysed again each time the rise threshold is lowered, so a row number
// may occur several times, in the scan's order.
struct EvidenceRow {
    int row = 0;
    // The row's level as the scan first computed it, and the contrast white level - row level; not
    // known for a row the scan left before computing its level (the wedge bottom, say).
    bool levelKnown = false;
    float rowLevel = 0;
    float contrast = 0;
    std::int16_t riseThreshold = 0;
    std::int16_t fallThreshold = 0;
    std::int16_t lineCount = 0;
    std::array<std::int16_t, lineEdgeSlots - 1> edges{};  // slots 1 to 30 as the row left them
    bool expectedCount = false;
    // The resolution in LW/PH that this row gives as limit row; nothing when the scan found no bottom.
    std::optional<std::int32_t> frequency;
};

// What one measurement shows and how it got there.
struct Evidence {
    std::vector<EvidenceRow> rows;
    int wedgeType = 0;
    Direction direction = Direction::straight;
    int pictureHeight = 0;
    float whiteLevel = 0;
    float noiseLevel = 0;
    int wedgeTop = 0;
    int limitRow = 0;
    int wedgeBottom = 0;
    bool valueShown = false;
    std::int32_t resolution = 0;
    std::vector<TrustCode> flags;
};

// Records the rows through the scan's observer.
class EvidenceRecorder : public RowObserver {
public:
    void rowAnalysed(const RowObservation& observation) override;
    void levelComputed(int row, float level) override;
    // Forgets the rows of an earlier scan.
    void clear() { rows_.clear(); }
    const std::vector<EvidenceRow>& rows() const { return rows_; }

private:
    std::vector<EvidenceRow> rows_;
    float white_ = 0;
};

// The evidence of the scan that just ended: the recorded rows, each given its frequency from the
// wedge's geometry, and what the scan left in the measurement state.
Evidence completeEvidence(const std::vector<EvidenceRow>& rows, const MeasureState& state);

// The columns of the evidence file, in order.
inline constexpr const char* evidenceCsvHeader =
    "row,rowLevel,contrast,riseThreshold,fallThreshold,lineCount,expectedCount,frequency,edges";

// Writes the evidence rows as CSV: one header line, then one line per analysed row; levels with four
// decimals, a level or frequency that is not known left empty, the 30 edge slots as one field
// separated by blanks.
void writeEvidenceCsv(std::ostream& out, const Evidence& evidence);

}  // namespace lumik
