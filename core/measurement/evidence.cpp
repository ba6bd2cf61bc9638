/*
 * Records each row the scan analyses, completes the records once the scan has ended, and writes
 * them out as CSV. While the scan runs, rowAnalysed appends a record and levelComputed fills in a
 * level that arrives later. completeEvidence then works on a copy of the rows, because a row's
 * frequency depends on the wedge bottom in the final state. writeEvidenceCsv only formats what
 * that step returned.
 */
#include "core/measurement/evidence.h"

#include <algorithm>
#include <cstdio>

namespace lumik {

void EvidenceRecorder::rowAnalysed(const RowObservation& o) {
    EvidenceRow& row = rows_.emplace_back();
    row.row = o.row;
    // Kept for levelComputed, which receives a level but no white level and needs this one for the
    // contrast.
    white_ = o.whiteLevel;
    if (o.levelComputed) {
        row.levelKnown = true;
        row.rowLevel = o.rowLevel;
        row.contrast = o.whiteLevel - o.rowLevel;
    }
    row.riseThreshold = o.riseThreshold;
    row.fallThreshold = o.fallThreshold;
    row.lineCount = o.lineCount;
    if (o.edges != nullptr) {
        // Reads 30 values, the size of row.edges, so o.edges must point to at least that many; a
        // null pointer leaves the slots at zero.
        std::copy(o.edges, o.edges + row.edges.size(), row.edges.begin());
    }
    row.expectedCount = o.expectedCount;
}

void EvidenceRecorder::levelComputed(int rowNumber, float level) {
    // The level reaches the analyses of that row that were made before it was known.
    for (auto row = rows_.rbegin(); row != rows_.rend() && row->row == rowNumber; ++row) {
        // A level already known is kept, so the first one computed stays. With rows 7, 8, 8
        // recorded, a level for row 8 reaches the last two records and the walk stops at 7.
        if (!row->levelKnown) {
            row->levelKnown = true;
            row->rowLevel = level;
            row->contrast = white_ - level;
        }
    }
}

Evidence completeEvidence(const std::vector<EvidenceRow>& rows, const MeasureState& state) {
    Evidence evidence;
    evidence.rows = rows;
    evidence.wedgeType = state.wedgeType;
    evidence.direction = state.direction;
    evidence.pictureHeight = state.pictureHeight;
    evidence.whiteLevel = state.whiteLevel;
    evidence.noiseLevel = state.noiseLevel;
    evidence.wedgeTop = state.wedgeTop;
    evidence.limitRow = state.limitRow;
    evidence.wedgeBottom = state.wedgeBottom;
    evidence.valueShown = state.resolutionShown;
    evidence.resolution = state.resolutionValue;
    evidence.flags = state.trustFlags;
    // The frequency of a row is what the result would be with that row as limit row: it needs the
    // wedge's bottom.
    const std::optional<WedgeScale> scale = wedgeScale({evidence.wedgeType, evidence.direction});
    // Without a scale for this type and direction, or with a bottom not below the top, the
    // frequencies stay empty.
    if (scale && state.wedgeBottom > state.wedgeTop) {
        for (EvidenceRow& row : evidence.rows) {
            row.frequency = resolutionFor(*scale, state.wedgeTop, state.wedgeBottom, checked16(row.row),
                                          state.pictureHeight, directionFactor(state.direction));
        }
    }
    return evidence;
}

void writeEvidenceCsv(std::ostream& out, const Evidence& evidence) {
    out << evidenceCsvHeader << '\n';
    char level[32];
    char contrast[32];
    for (const EvidenceRow& row : evidence.rows) {
        // Emptied for each row, so that an unknown level gives an empty field and not the previous
        // row's text.
        level[0] = contrast[0] = '\0';
        if (row.levelKnown) {
            std::snprintf(level, sizeof level, "%.4f", static_cast<double>(row.rowLevel));
            std::snprintf(contrast, sizeof contrast, "%.4f", static_cast<double>(row.contrast));
        }
        // The fields must follow the column order of evidenceCsvHeader.
        out << row.row << ',' << level << ',' << contrast << ',' << row.riseThreshold << ',' << row.fallThreshold
            << ',' << row.lineCount << ',' << (row.expectedCount ? 1 : 0) << ',';
        if (row.frequency) {
            out << *row.frequency;
        }
        out << ',';
        for (std::size_t slot = 0; slot < row.edges.size(); ++slot) {
            out << (slot == 0 ? "" : " ") << row.edges[slot];
        }
        out << '\n';
    }
}

}  // namespace lumik
