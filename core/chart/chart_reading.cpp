#include "core/chart/chart_reading.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/chart/axis_cut.h"
#include "core/chart/chart_model.h"
#include "core/chart/cut_family.h"
#include "core/measurement/measure_state.h"
#include "core/measurement/wedge_geometry.h"
#include "core/shell/recording_host.h"
#include "core/shell/run_in_order.h"

namespace lumik::chart {

bool ChartWedge::located() const {
    // Just these two notes count against a wedge; a box with other notes is still located.
    return std::find(box.notes.begin(), box.notes.end(), WedgeNote::notConfirmed) == box.notes.end() &&
           std::find(box.notes.begin(), box.notes.end(), WedgeNote::leavesPicture) == box.notes.end();
}

// A missing value outranks flags: shadeOf(false, true) is noValue, not flagged.
WedgeShade shadeOf(bool valued, bool flagged) {
    if (!valued) return WedgeShade::noValue;
    return flagged ? WedgeShade::flagged : WedgeShade::valued;
}

WedgeShade ChartWedge::shade() const { return shadeOf(valued(), !flags.empty()); }

Direction ChartWedge::measuredAs() const {
    const ModelWedge* wedge = chartModel().wedge(box.name);
    // A name the chart model doesn't hold has no axis cut to ask about, so the box's own direction
    // stands.
    if (cut != WedgeCut::axis || wedge == nullptr) return box.direction;
    return axisCutKind(*wedge, box.direction).measuredAs;
}

std::string ChartWedge::unvaluedText() const {
    if (!reading.result.empty()) return reading.result;
    std::string joined;
    for (const std::string& message : reading.messages) joined += (joined.empty() ? "" : "\n") + message;
    return joined;
}

bool ChartWedge::lowerBound() const {
    return valued() && onlyLowerBound(reading.measure.limitRow, reading.measure.wedgeBottom);
}

namespace {

// The wedge's cut along its axis from the photograph (with `cleanBeside`, the located pose, the paper
// beside its lines clean), measured; false when the cut could not be made.
bool measureAlongAxis(const Catalogue& catalogue, const CutSource& cut, const PictureSource& photograph,
                      ChartWedge& wedge, ProgressPort& progress, ShellState& outerShell, int index, int count,
                      EvidenceRecorder* recorder, const Pose* cleanBeside = nullptr, int averaged = 1) {
    // A photograph that could not be read again has nothing to cut from (its reader said why).
    if (photograph.width <= 0 || photograph.height <= 0) return false;
    if (recorder != nullptr) recorder->clear();
    WedgeReading reading =
        measureAxisCut(catalogue, cut, photograph, wedge.box, progress, outerShell, index, count, recorder, cleanBeside,
                       averaged);
    if (!reading.axisCutMade) {
        wedge.cutDiagnostics = std::move(reading.diagnostics);
        return false;
    }
    wedge.reading = std::move(reading);
    return true;
}

}  // namespace

std::optional<std::array<int, 2>> rangeMissedBy(const MeasureState& m, double chartHeight) {
    const std::optional<WedgeScale> scale = wedgeScale({m.wedgeType, m.direction});
    if (!m.resolutionShown || !scale || chartHeight <= 0) return std::nullopt;
    // The wedge's frequencies in the LW/PH of the entered height.
    const double toValues = m.pictureHeight / chartHeight;
    const double lowest = scale->start * toValues;
    const double highest = (scale->start + scale->span) * toValues;
    if (m.resolutionValue <= farOutsideRange * highest && m.resolutionValue >= lowest / farOutsideRange) return std::nullopt;
    return std::array<int, 2>{static_cast<int>(std::lround(lowest)), static_cast<int>(std::lround(highest))};
}

namespace {

// The measurement's flags judged by the located chart, a value far outside the wedge's range taken as
// none.
void judgeValue(ChartWedge& wedge, double chartHeight) {
    if (!wedge.measured() || wedge.reading.cancelled) return;
    const MeasureState& m = wedge.reading.measure;
    if (const std::optional<std::array<int, 2>> range = rangeMissedBy(m, chartHeight)) {
        wedge.outOfRange = m.resolutionValue;
        wedge.range = *range;
    }
    if (!wedge.outOfRange) wedge.flags = judgedByLocatedChart(m.trustFlags, trustInputOf(m), chartHeight);
}

// One box cut as its verdict says and measured: a drag whose scan stops with an error is cut again
// along the axis; the flags judged by the located chart, a value far outside the wedge's range taken
// as none.
ChartWedge cutAndMeasure(const Catalogue& catalogue, const CutSource& cut, const PictureSource& photograph,
                         const WedgeBox& box, const CutVerdict& verdict, double chartHeight, ProgressPort& progress,
                         ShellState& outerShell, int index, int count, EvidenceRecorder* rows) {
    ChartWedge wedge;
    wedge.box = box;
    wedge.cut = verdict.cut;
    wedge.notes = verdict.notes;
    if (wedge.cut == WedgeCut::axis &&
        !measureAlongAxis(catalogue, cut, photograph, wedge, progress, outerShell, index, count, rows)) {
        // No cut along the axis: the drag, when it can be cut.
        wedge.cutFailed = true;
        const WedgeVerdict drag = wedgeVerdict(wedge.box);
        wedge.cut = drag.ok ? WedgeCut::drag : WedgeCut::none;
        wedge.notes = drag.notes;
    }
    if (wedge.cut == WedgeCut::drag) {
        if (rows != nullptr) rows->clear();
        wedge.reading = measureWedgeCut(catalogue, cut, wedge.box, progress, outerShell, index, count, rows);
        // A drag's cut whose scan stopped with an error (a 45-degree cut of a sharp photograph can
        // find more than 30 line edges in a row beyond the wedge's narrow end, where the lines' ends
        // meet the cut's diagonal rows) is cut again along the wedge's axis, which has no such rows.
        // So is a 45-degree drag whose first analysed row does not show the wedge's lines, when the cut
        // along the axis gives a value: on a sharp photograph the cut's first diagonal rows cross the
        // staircase of the lines' ends, which breaks each line into pieces (D9 of a 24-megapixel rendering).
        const std::vector<std::string>& said = wedge.reading.messages;
        const bool brokenFirstRow =
            wedge.box.direction == Direction::slant45 &&
            std::find(said.begin(), said.end(), catalogue.text(MessageKey::msgTooLow)) != said.end();
        if (!wedge.reading.cancelled && (wedge.reading.status == MessageKey::error || brokenFirstRow)) {
            ChartWedge along = wedge;
            if (measureAlongAxis(catalogue, cut, photograph, along, progress, outerShell, index, count, rows) &&
                (!brokenFirstRow || along.valued())) {
                along.dragDiagnostics = std::move(wedge.reading.diagnostics);
                wedge = std::move(along);
                wedge.cut = WedgeCut::axis;
                wedge.recut = true;
                if (brokenFirstRow) wedge.recutNote = MessageKey::chartNoteRecutFirstRow;
            }
        }
    }
    judgeValue(wedge, chartHeight);
    return wedge;
}

// A box whose family gave no value, cut along its axis with the paper beside its lines clean, and
// measured. On charts of several thousand rows the scales' ticks beside a narrowing wedge come within
// a few pixels of its last lines, where no upright or 45-degree box leaves them out: the scan, going on
// past the narrow end, finds more than 30 edges in a row along a tick's blurred top. The lines and the
// paper before the wide end (where the scan takes white and noise) are the photograph's own.
ChartWedge cleanAndMeasure(const Catalogue& catalogue, const CutSource& cut, const PictureSource& photograph,
                           const WedgeBox& box, const ChartLocation& location, ProgressPort& progress,
                           ShellState& outerShell, EvidenceRecorder* rows) {
    ChartWedge wedge;
    wedge.box = box;
    if (!measureAlongAxis(catalogue, cut, photograph, wedge, progress, outerShell, 0, 1, rows, &location.pose)) {
        return wedge;
    }
    wedge.cut = WedgeCut::axis;
    wedge.recut = true;
    wedge.recutNote = MessageKey::chartNoteCleanBeside;
    wedge.cleanBeside = true;
    judgeValue(wedge, location.chartHeight);
    return wedge;
}

// A box whose family gave no value, the clean cuts neither, cut along its axis averaged by `factor`
// (averagedCutAlongAxis) and measured with the photograph's height divided by it. On a chart of many
// thousand rows a 45-degree wedge's blurred, staggered tips stand several rows apart, and the first
// row the scan counts lines in crosses them: it finds each line broken into pieces. Averaged, the cut
// holds as many rows per chart height as the photographs the scan was made for, where the tips lie
// within a row, and the wedge still spans far fewer lines than its rows resolve (averagingFactor).
ChartWedge averageAndMeasure(const Catalogue& catalogue, const CutSource& cut, const PictureSource& photograph,
                             const WedgeBox& box, const ChartLocation& location, int factor, ProgressPort& progress,
                             ShellState& outerShell, EvidenceRecorder* rows) {
    ChartWedge wedge;
    wedge.box = box;
    if (!measureAlongAxis(catalogue, cut, photograph, wedge, progress, outerShell, 0, 1, rows, nullptr, factor)) {
        return wedge;
    }
    wedge.cut = WedgeCut::axis;
    wedge.recut = true;
    wedge.recutNote = MessageKey::chartNoteAveraged;
    wedge.averaged = factor;
    // The averaged cut's rows span `factor` of the photograph's: so does the chart it is judged by.
    judgeValue(wedge, location.chartHeight / factor);
    return wedge;
}

// The factor the cuts of a located box may be averaged by on the located chart; 1 when none.
int averagingFactorOf(const WedgeBox& box, const ChartLocation& location) {
    const ModelWedge* wedge = chartModel().wedge(box.name);
    return wedge != nullptr ? averagingFactor(*wedge, box.direction, location.chartHeight) : 1;
}

// The values of a family's members, none where a member gave none.
std::vector<std::optional<int>> valuesOf(std::vector<ChartWedge>::const_iterator first,
                                         std::vector<ChartWedge>::const_iterator last) {
    std::vector<std::optional<int>> values;
    for (auto member = first; member != last; ++member) {
        values.push_back(member->valued() ? std::optional<int>(member->reading.measure.resolutionValue) : std::nullopt);
    }
    return values;
}

// One cut of the reading: member `member` of the family of located box `box`.
struct FamilyCut {
    std::size_t box = 0;
    std::size_t member = 0;
};

// A work folder of its own for each of `count` cuts measured at once, so that no two cuts share a
// buffer file: `stem` and the cut's number in `base`. The folders are made and taken away by the
// calling thread alone: when the program ends during the cuts (its end takes the work folder away), no
// cut makes one again.
struct CutFolders {
    CutFolders(const std::string& base, const std::string& stem, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            paths.push_back((std::filesystem::path(base) / (stem + std::to_string(i))).string());
            std::error_code ignored;
            std::filesystem::create_directories(paths.back(), ignored);
        }
    }
    CutFolders(const CutFolders&) = delete;
    CutFolders& operator=(const CutFolders&) = delete;
    ~CutFolders() {
        std::error_code ignored;
        for (const std::string& path : paths) std::filesystem::remove_all(path, ignored);
    }
    std::vector<std::string> paths;
};

}  // namespace

ChartReading measureChart(const Catalogue& catalogue, const CutSource& cut, const PictureSource& photograph,
                          const ChartLocation& location, const std::vector<WedgeBox>& boxes,
                          const ChartRequest& request, ProgressPort& progress, ShellState& outerShell) {
    ChartReading chart;
    chart.location = location;
    chart.pictureHeight = photograph.height;
    std::vector<CutVerdict> verdicts;
    std::vector<std::vector<WedgeBox>> families;
    std::vector<FamilyCut> cuts;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        verdicts.push_back(cutVerdict(boxes[i]));
        // A wedge that gets no cut has no family: its box alone stands for it.
        families.push_back(verdicts.back().cut == WedgeCut::none
                               ? std::vector<WedgeBox>{boxes[i]}
                               : cutFamily(boxes[i], photograph.width, photograph.height));
        for (std::size_t k = 0; k < families.back().size(); ++k) cuts.push_back({i, k});
    }
    const int count = static_cast<int>(std::count_if(cuts.begin(), cuts.end(), [&](const FamilyCut& c) {
        return verdicts[c.box].cut != WedgeCut::none;
    }));
    auto measureCut = [&](std::size_t i, ProgressPort& bar, ShellState& shell, const CutSource& from, int index) {
        const FamilyCut& c = cuts[i];
        return cutAndMeasure(catalogue, from, photograph, families[c.box][c.member], verdicts[c.box],
                             location.chartHeight, bar, shell, index, count, nullptr);
    };
    std::vector<ChartWedge> measured;
    if (request.jobs > 1) {
        // Each cut with a quiet bar, a shell and a work folder of its own.
        const CutFolders folders(cut.workFolder, "cut", cuts.size());
        auto quietCut = [&](std::size_t i) {
            CutSource own = cut;
            own.workFolder = folders.paths[i];
            RecordingHost quiet(catalogue);
            ShellState shell;
            return measureCut(i, quiet, shell, own, 0);
        };
        if (request.watched) {
            const std::size_t total = std::max<std::size_t>(cuts.size(), 1);
            measured = runWatched<ChartWedge>(cuts.size(), request.jobs, quietCut, [&](std::size_t finished) {
                // Every cut made: a Cancel from now on is the caller's to take, for what comes next.
                if (finished >= cuts.size()) return true;
                progress.setProgressValue(static_cast<int>(100 * finished / total));
                progress.pumpEvents();
                if (outerShell.abortRequested != 1) return true;
                outerShell.abortRequested = 0;
                chart.cancelled = true;
                return false;
            });
        } else {
            measured = runInOrder<ChartWedge>(cuts.size(), request.jobs, quietCut);
        }
    } else {
        int index = 0;
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            measured.push_back(measureCut(i, progress, outerShell, cut, index));
            if (measured.back().cut != WedgeCut::none) ++index;
            if (measured.back().reading.cancelled) {
                chart.cancelled = true;
                break;
            }
        }
    }
    std::size_t first = 0;
    for (std::size_t i = 0; i < boxes.size() && first < measured.size(); ++i) {
        const std::size_t size = families[i].size();
        const std::size_t last = std::min(first + size, measured.size());
        // Cancel stopped this family: its wedge is left out, as one stopped in its cut is.
        if (chart.cancelled && (last < first + size || measured[last - 1].reading.cancelled)) break;
        FamilyAgreement agreement = familyAgreement(valuesOf(measured.begin() + static_cast<std::ptrdiff_t>(first),
                                                             measured.begin() + static_cast<std::ptrdiff_t>(last)));
        const auto measuredIn = [](auto begin, auto end) {
            return static_cast<int>(std::count_if(begin, end, [](const ChartWedge& m) { return m.measured(); }));
        };
        // The cuts reported instead of the family's, when they are cut again below.
        std::vector<ChartWedge> cleaned;
        // A value the family can stand by: most of its cuts give it, and the lines do not hold again
        // after its limit (recovered: the limit lay at something in the first rows, not where they merge).
        const auto standsBy = [](const FamilyAgreement& a, auto begin, int measuredCuts) {
            if (a.chosen < 0 || weakAgreement(a.agreed, measuredCuts)) return false;
            const std::vector<TrustCode>& flags = (begin + a.chosen)->flags;
            return std::find(flags.begin(), flags.end(), TrustCode::recovered) == flags.end();
        };
        // A central 45-degree family that gives no value it can stand by is cut again as the family of
        // its box with the top brought to shortPaperRows rows before the lines (shortPaperBox): on a JPEG
        // copy the ringing before the wide end passes for the wedge's top in the located box's cuts.
        // These are drags, each with a work folder of its own, kept when the family stands by their
        // value; else the family stands as it was. Not where the chart is large enough for averaged cuts:
        // there the box holds far more rows of paper than the ringing spans, and what breaks its first
        // rows is the lines' staggered tips, which the shorter box holds as well (on the printed chart at
        // 9000 rows and the photograph enlarged to 13500 x 9000 its family gave nothing, in 6 % more time).
        const int factor = averagingFactorOf(boxes[i], location);
        const auto plainBegin = measured.begin() + static_cast<std::ptrdiff_t>(first);
        const auto plainEnd = measured.begin() + static_cast<std::ptrdiff_t>(last);
        const bool plainAgreed = standsBy(agreement, plainBegin, measuredIn(plainBegin, plainEnd));
        // A family cut again is reported in place of the cuts so far where it stands by its value.
        const auto keptWhereStoodBy = [&](std::vector<ChartWedge>& again) {
            const FamilyAgreement againAgreement = familyAgreement(valuesOf(again.begin(), again.end()));
            if (!standsBy(againAgreement, again.begin(), measuredIn(again.begin(), again.end()))) return false;
            agreement = againAgreement;
            cleaned = std::move(again);
            return true;
        };
        const std::optional<WedgeBox> shorter =
            verdicts[i].cut == WedgeCut::none || chart.cancelled || plainAgreed || factor > 1
                ? std::nullopt
                : shortPaperBox(boxes[i], photograph);
        bool shortPaper = false;
        if (shorter) {
            const std::vector<WedgeBox> members = cutFamily(*shorter, photograph.width, photograph.height);
            const CutFolders folders(cut.workFolder, "short", members.size());
            std::vector<ChartWedge> again =
                runInOrder<ChartWedge>(members.size(), std::max(request.jobs, 1u), [&](std::size_t k) {
                    CutSource own = cut;
                    own.workFolder = folders.paths[k];
                    RecordingHost quiet(catalogue);
                    ShellState shell;
                    return cutAndMeasure(catalogue, own, photograph, members[k], verdicts[i], location.chartHeight,
                                         quiet, shell, 0, 1, nullptr);
                });
            shortPaper = keptWhereStoodBy(again);
        }
        // Without a value anywhere in the family, the family is cut again with the paper beside its lines
        // clean; a family that gives none that way either is reported by its located box, which says why.
        // Still without one, and where the chart is far larger than the wedge needs, its cuts are averaged.
        // These cuts are along the axis, in memory (no buffer file): they share the jobs of the reading.
        const auto measureMembers = [&](const std::vector<WedgeBox>& members, const auto& measureMember) {
            return runInOrder<ChartWedge>(members.size(), std::max(request.jobs, 1u), [&](std::size_t k) {
                RecordingHost quiet(catalogue);
                ShellState shell;
                return measureMember(members[k], quiet, shell);
            });
        };
        const auto averageMember = [&](const WedgeBox& member, RecordingHost& quiet, ShellState& shell) {
            return averageAndMeasure(catalogue, cut, photograph, member, location, factor, quiet, shell, nullptr);
        };
        // A family on a chart large enough for averaged cuts that gives a value it cannot stand by is
        // averaged too, and the averaged family is kept where it stands by its value; else the family
        // stands as it was. On the shared photograph enlarged to 8000 x 5333, D9's cuts run into the
        // staggered tips of the lines at the wide end: most of them stopped at 502 to 850 (recovered),
        // while the averaged cuts, where the tips lie within a row, agree on the photograph's value.
        if (agreement.chosen >= 0 && !plainAgreed && !shortPaper && factor > 1 && verdicts[i].cut != WedgeCut::none &&
            !chart.cancelled) {
            std::vector<ChartWedge> again =
                measureMembers(averagedFamily(boxes[i], factor, photograph.width, photograph.height), averageMember);
            if (keptWhereStoodBy(again)) {
                for (ChartWedge& member : cleaned) {
                    if (member.recut) member.recutNote = MessageKey::chartNoteAveragedDisagreed;
                }
            }
        }
        auto cutAgain = [&](const std::vector<WedgeBox>& members, const auto& measureMember) {
            cleaned = measureMembers(members, measureMember);
            const FamilyAgreement again = familyAgreement(valuesOf(cleaned.begin(), cleaned.end()));
            if (again.chosen >= 0) {
                agreement = again;
            } else {
                cleaned.clear();
            }
        };
        if (agreement.chosen < 0 && verdicts[i].cut != WedgeCut::none && !chart.cancelled) {
            cutAgain(families[i], [&](const WedgeBox& member, RecordingHost& quiet, ShellState& shell) {
                return cleanAndMeasure(catalogue, cut, photograph, member, location, quiet, shell, nullptr);
            });
        }
        if (agreement.chosen < 0 && verdicts[i].cut != WedgeCut::none && !chart.cancelled && factor > 1) {
            cutAgain(averagedFamily(boxes[i], factor, photograph.width, photograph.height), averageMember);
        }
        std::vector<ChartWedge>& from = cleaned.empty() ? measured : cleaned;
        const std::size_t begin = cleaned.empty() ? first : 0;
        const std::size_t end = cleaned.empty() ? last : cleaned.size();
        ChartWedge wedge = std::move(from[begin + static_cast<std::size_t>(std::max(agreement.chosen, 0))]);
        wedge.member = static_cast<std::size_t>(std::max(agreement.chosen, 0));
        wedge.shortPaper = shortPaper;
        wedge.family = measuredIn(from.begin() + static_cast<std::ptrdiff_t>(begin),
                                  from.begin() + static_cast<std::ptrdiff_t>(end));
        if (agreement.chosen >= 0) {
            wedge.agreed = agreement.agreed;
            wedge.spread = std::array<int, 2>{agreement.low, agreement.high};
            // A value most of the family does not give depends on where the box lies.
            if (wedge.valued() && !wedge.outOfRange && weakAgreement(wedge.agreed, wedge.family)) {
                wedge.flags.push_back(TrustCode::agreement);
            }
        }
        (wedge.located() ? chart.found : chart.missing).push_back(wedge.box.name);
        if (request.keepEvidence && wedge.measured()) {
            // The reported cut once more, its rows recorded: the same cut gives the same reading.
            EvidenceRecorder recorder;
            RecordingHost quiet(catalogue);
            ShellState shell;
            ChartWedge again =
                wedge.averaged > 1
                    ? averageAndMeasure(catalogue, cut, photograph, wedge.box, location, wedge.averaged, quiet, shell,
                                        &recorder)
                : wedge.cleanBeside
                    ? cleanAndMeasure(catalogue, cut, photograph, wedge.box, location, quiet, shell, &recorder)
                    : cutAndMeasure(catalogue, cut, photograph, wedge.box, verdicts[i], location.chartHeight, quiet,
                                    shell, 0, 1, &recorder);
            wedge.reading = std::move(again.reading);
            wedge.evidence = completeEvidence(recorder.rows(), wedge.reading.measure);
        }
        chart.wedges.push_back(std::move(wedge));
        first += size;
    }
    if (chart.cancelled) return chart;
    judgeSiblings(chart.wedges, location.chartHeight);
    for (const std::string& name : request.wedgeNames) {
        const bool listed = std::any_of(boxes.begin(), boxes.end(), [&](const WedgeBox& box) { return box.name == name; });
        if (!listed) chart.missing.push_back(name);
    }
    return chart;
}

namespace {

// The central wedge whose values an arm's are held against: the same lines, running the same way.
std::string centralOfArm(const std::string& arm) {
    const std::size_t dash = arm.find('-');
    if (dash == std::string::npos) return {};
    const std::string side = arm.substr(dash + 1);
    if (side.size() != 2) return {};
    const char way = side[0] == 'N' || side[0] == 'S' ? 'V' : side[0] == 'E' || side[0] == 'W' ? 'H' : '\0';
    if (way == '\0') return {};
    return std::string(1, way) + side[1];
}

void raiseSiblings(ChartWedge& wedge) {
    if (std::find(wedge.flags.begin(), wedge.flags.end(), TrustCode::siblings) == wedge.flags.end()) {
        wedge.flags.push_back(TrustCode::siblings);
    }
}

}  // namespace

void judgeSiblings(std::vector<ChartWedge>& wedges, double chartHeight) {
    auto named = [&](const std::string& name) -> ChartWedge* {
        for (ChartWedge& wedge : wedges) {
            if (wedge.box.name == name && wedge.valued()) return &wedge;
        }
        return nullptr;
    };
    auto valueOf = [](const ChartWedge& w) { return static_cast<double>(w.reading.measure.resolutionValue); };
    // The chart's frequencies in the values' LW/PH.
    // An averaged cut was measured with the photograph's height divided by its factor.
    auto chartToValues = [&](const ChartWedge& w) {
        return chartHeight > 0 ? w.reading.measure.pictureHeight * w.averaged / chartHeight : 1.0;
    };
    // More than a quarter apart, where a lower bound contradicts only a value a quarter below it.
    auto apart = [&](const ChartWedge* a, const ChartWedge* b) {
        if (a == nullptr || b == nullptr) return false;
        const ChartWedge* high = valueOf(*a) >= valueOf(*b) ? a : b;
        const ChartWedge* low = high == a ? b : a;
        return valueOf(*high) > siblingsApart * valueOf(*low) && !low->lowerBound();
    };
    for (const char* way : {"V", "H", "D"}) {
        ChartWedge* five = named(std::string(way) + "5");
        ChartWedge* nine = named(std::string(way) + "9");
        if (five == nullptr || nine == nullptr) continue;
        const double scale = chartToValues(*five);
        const bool fiveLow = valueOf(*five) < fiveLineLimitBelow * scale && !five->lowerBound() &&
                             valueOf(*nine) > nineLineAbove * scale;
        // The reverse: a 9-line limit below 500 while the 5-line wedge reads above 600, or is resolved to
        // its end beyond 500 (the camera resolves at least that).
        const bool fiveBeyond = valueOf(*five) > nineLineAbove * scale ||
                                (five->lowerBound() && valueOf(*five) > fiveLineLimitBelow * scale);
        // Or a 9-line limit below the value the 5-line wedge is resolved to, by more than the reading's
        // accuracy: the camera resolves those lines. The photograph enlarged to 8000 x 5333 by a Lanczos
        // filter read D9 506 (its limit 15 rows into the wedge, at the lines' ringing tips) with D5 589.
        const bool belowResolvedFive =
            five->lowerBound() && valueOf(*nine) < (1 - agreementShare) * valueOf(*five);
        const bool nineLow = (valueOf(*nine) < fiveLineLimitBelow * scale && fiveBeyond) || belowResolvedFive;
        if (fiveLow || nineLow) {
            raiseSiblings(*five);
            raiseSiblings(*nine);
        }
    }
    for (const char* lines : {"5", "9"}) {
        ChartWedge* vertical = named(std::string("V") + lines);
        ChartWedge* horizontal = named(std::string("H") + lines);
        if (apart(vertical, horizontal)) {
            raiseSiblings(*vertical);
            raiseSiblings(*horizontal);
        }
    }
    // An arm is judged by its central wedge, never the other way: one soft corner says nothing of the
    // centre.
    for (ChartWedge& arm : wedges) {
        const ModelWedge* model = chartModel().wedge(arm.box.name);
        if (model == nullptr || model->central || !arm.valued()) continue;
        if (apart(&arm, named(centralOfArm(arm.box.name)))) raiseSiblings(arm);
    }
}

namespace {

// An empty note leaves no stray separator: "a", "" and "b" become "a; b".
void addNote(std::string& notes, std::string_view note) {
    if (!note.empty()) notes += (notes.empty() ? "" : "; ") + std::string(note);
}

}  // namespace

std::string valueText(const Catalogue& catalogue, const ChartWedge& wedge) {
    if (!wedge.valued()) return {};
    const std::string value = std::to_string(wedge.reading.measure.resolutionValue);
    return wedge.lowerBound() ? filledText(catalogue.text(MessageKey::chartLowerBound), {value}) : value;
}

std::string spreadText(const Catalogue& catalogue, const ChartWedge& wedge) {
    if (!wedge.spread || !wedge.valued()) return {};
    return filledText(catalogue.text(MessageKey::chartSpread),
                      {std::to_string((*wedge.spread)[0]), std::to_string((*wedge.spread)[1]),
                       std::to_string(wedge.agreed), std::to_string(wedge.family)});
}

std::string flagsText(const Catalogue& catalogue, const ChartWedge& wedge) {
    if (!wedge.valued() || wedge.flags.empty()) return {};
    std::string codes;
    for (TrustCode code : wedge.flags) codes += (codes.empty() ? "" : ", ") + std::string(trustCodeName(code));
    return filledText(catalogue.text(MessageKey::chartFlagsNote), {codes});
}

std::string outOfRangeText(const Catalogue& catalogue, const ChartWedge& wedge) {
    if (!wedge.outOfRange) return {};
    return filledText(catalogue.text(MessageKey::chartOutOfRange),
                      {std::to_string(*wedge.outOfRange), std::to_string(wedge.range[0]), std::to_string(wedge.range[1])});
}

SavedResult resultOf(const Catalogue& catalogue, const ChartWedge& wedge) {
    SavedResult row;
    row.wedge = wedge.box.name;
    row.lines = wedge.box.lines;
    row.direction = directionTextFor(catalogue, wedge.box);
    if (wedge.recut) {
        row.notes = catalogue.text(wedge.recutNote);
    } else if (wedge.cut == WedgeCut::axis) {
        row.notes = catalogue.text(MessageKey::chartNoteAxisCut);
    } else if (wedge.cutFailed && wedge.cut == WedgeCut::none) {
        // The photograph could not be read again: nothing to cut from.
        row.notes = catalogue.text(MessageKey::chartNoteAxisCut);
        addNote(row.notes, catalogue.text(MessageKey::msgOpenAborted));
    } else {
        for (MessageKey note : wedge.notes) addNote(row.notes, catalogue.text(note));
    }
    if (wedge.shortPaper) addNote(row.notes, catalogue.text(MessageKey::chartNoteShortPaper));
    if (wedge.cut == WedgeCut::none) {
        if (!wedge.cutFailed) row.value = catalogue.text(MessageKey::chartNotMeasured);
        return row;
    }
    row.measured = wedge.measured();
    for (TrustCode code : wedge.flags) {
        row.flags += (row.flags.empty() ? "" : " / ") + std::string(catalogue.text(trustMessage(code)));
    }
    row.valued = wedge.valued();
    row.spread = spreadText(catalogue, wedge);
    if (row.valued) {
        row.value = valueText(catalogue, wedge);
        return row;
    }
    if (wedge.outOfRange) {
        addNote(row.notes, outOfRangeText(catalogue, wedge));
        return row;
    }
    // Without a value the cell stays empty and the notes say why: the window's result or first message,
    // then what the scan itself found.
    std::string said = wedge.reading.result;
    for (const std::string& message : wedge.reading.messages) {
        if (said.empty()) said = message;
    }
    addNote(row.notes, said);
    std::string why;
    for (const std::string& detail : wedge.reading.diagnostics) why += (why.empty() ? "" : "; ") + detail;
    if (!why.empty()) {
        std::string reason(catalogue.text(MessageKey::detailReason));
        const std::size_t mark = reason.find("%1");
        if (mark != std::string::npos) reason.replace(mark, 2, why);
        addNote(row.notes, reason);
    }
    return row;
}

ChartReading readChart(const Catalogue& catalogue, const CutSource& cut, const PictureSource& photograph,
                       const ChartRequest& request, ProgressPort& progress, ShellState& outerShell) {
    // The photograph is held whole: its rows can be reduced on every job at once.
    SearchEffort effort;
    effort.jobs = jobsFor(request.jobs);
    const ChartLocation location = locateChart(photograph, request.wedgeNames, effort);
    if (!location.found) {
        ChartReading chart;
        chart.location = location;
        chart.pictureHeight = photograph.height;
        return chart;
    }
    return measureChart(catalogue, cut, photograph, location, location.wedges, request, progress, outerShell);
}

namespace {

// Pixels a measured box's tiles reach beyond its outline, besides a share of its size: its family's
// drags reach a few rows and pixels beyond it, and its cuts along the axis a few pixels more.
constexpr int boxReach = 16;
constexpr double boxReachShare = 0.05;

// Plans the tiles around each box for the cuts that measure it (a cut that reaches further misses, and
// the measurement is made again with what it missed).
struct Bounds {
    double minX, minY, maxX, maxY;
};

// The box's outline's bounds, widened by what its cuts reach beyond it.
Bounds reachedBy(const WedgeBox& box) {
    Bounds b{box.outline[0].x, box.outline[0].y, box.outline[0].x, box.outline[0].y};
    for (const PixelPoint& p : box.outline) {
        b.minX = std::min(b.minX, p.x);
        b.maxX = std::max(b.maxX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxY = std::max(b.maxY, p.y);
    }
    const double reach = boxReach + boxReachShare * std::max(b.maxX - b.minX, b.maxY - b.minY);
    return {b.minX - reach, b.minY - reach, b.maxX + reach, b.maxY + reach};
}

// Plans the tiles around each box for the cuts that measure it (a cut that reaches further misses, and
// the measurement is made again with what it missed).
void planBoxes(PictureTiles& tiles, const std::vector<WedgeBox>& boxes) {
    for (const WedgeBox& box : boxes) {
        const Bounds b = reachedBy(box);
        tiles.plan(static_cast<int>(std::floor(b.minX)), static_cast<int>(std::floor(b.minY)),
                   static_cast<int>(std::ceil(b.maxX)), static_cast<int>(std::ceil(b.maxY)));
    }
}

// Lets go of every tile but the boxes': what the location alone looked at is not cut.
void keepBoxesOnly(PictureTiles& tiles, const std::vector<WedgeBox>& boxes) {
    for (const WedgeBox& box : boxes) {
        const Bounds b = reachedBy(box);
        tiles.keep(static_cast<int>(std::floor(b.minX)), static_cast<int>(std::floor(b.minY)),
                   static_cast<int>(std::ceil(b.maxX)), static_cast<int>(std::ceil(b.maxY)));
    }
    tiles.letGoOfTheRest();
}

// The jobs whose cuts at once stay within the budget: each cut takes about cutBytesPerPixel bytes for
// every pixel its box reaches, and no cut is larger than the largest box's.
unsigned jobsWithin(unsigned jobs, const std::vector<WedgeBox>& boxes, std::uint64_t budget) {
    double largest = 0;
    for (const WedgeBox& box : boxes) {
        const Bounds b = reachedBy(box);
        largest = std::max(largest, (b.maxX - b.minX) * (b.maxY - b.minY));
    }
    const double perCut = cutBytesPerPixel * largest;
    if (perCut <= 0) return jobs;
    const double within = std::floor(static_cast<double>(budget) / perCut);
    return static_cast<unsigned>(std::clamp(within, 1.0, static_cast<double>(std::max(jobs, 1u))));
}

}  // namespace

std::optional<ChartReading> readChartInBands(const Catalogue& catalogue, const CutSource& cut,
                                             BandedPhotograph& photograph, const ChartRequest& request,
                                             ProgressPort& progress, ShellState& outerShell, int locating,
                                             int measuring) {
    PictureTiles& tiles = photograph.tiles();
    const PictureSource source = PictureSource::of(tiles);
    ChartLocation location;
    if (photograph.sketch()) {
        // The chart located on the sketch alone, every read a stand-in from it, plans the first pass: the
        // tiles around what it read (the location on the photograph's own values lies a pixel or two
        // away) and its boxes. Its location is never taken: a pass follows whatever it found.
        // The sketch's rows come in any order: its location runs on a few jobs (on more, their threads'
        // memory grows more than their time shrinks).
        SearchEffort effort;
        effort.jobs = std::min(jobsFor(request.jobs), sketchLocatingJobs);
        tiles.startSketchPass(sketchReadReach);
        location = locateChart(source, request.wedgeNames, effort);
        tiles.finishPass();
        tiles.takeMissed(0);
        planBoxes(tiles, location.wedges);
    }
    for (int pass = 0;; ++pass) {
        if (pass == locating || !photograph.startPass()) return std::nullopt;
        location = locateChart(source, request.wedgeNames);
        if (!photograph.finishPass()) return std::nullopt;
        // The first passes' reads, led by stand-ins, are planned as read; after them a read that misses
        // lies where the location now only moves a little, and the tiles around it are planned with it.
        const bool missed = tiles.takeMissed(pass < exactPasses ? 0 : missedTileReach);
        // The boxes found so far are planned for the measurement already (they rarely move again).
        planBoxes(tiles, location.wedges);
        if (!missed) break;
    }
    if (!location.found) {
        ChartReading chart;
        chart.location = location;
        chart.pictureHeight = source.height;
        return chart;
    }
    keepBoxesOnly(tiles, location.wedges);
    // The cuts read their boxes' tiles only: the sketch's memory goes to them.
    tiles.dropSketch();
    // The cuts at once take no more than what half the photograph's decoded size leaves beside the tiles
    // and the rest of the reading.
    ChartRequest bounded = request;
    const std::uint64_t decoded = static_cast<std::uint64_t>(source.width) * static_cast<std::uint64_t>(source.height) *
                                  static_cast<std::uint64_t>(tiles.pixelBytes());
    const std::uint64_t taken = tiles.heldBytes() + restOfTheReading;
    const std::uint64_t left = decoded / 2 > taken ? decoded / 2 - taken : 0;
    bounded.jobs = jobsWithin(request.jobs, location.wedges, std::max(left, leastCutsBudget));
    for (int pass = 0;; ++pass) {
        if (tiles.wanted() && (pass == measuring || !photograph.pass())) return std::nullopt;
        ChartReading reading =
            measureChart(catalogue, cut, source, location, location.wedges, bounded, progress, outerShell);
        const bool missed = tiles.takeMissed(missedTileReach);
        if (!missed) return reading;
        if (reading.cancelled) return std::nullopt;
    }
}

}  // namespace lumik::chart
