// The work of a sitting kept in a file (".lumik", JSON): the photograph with a fingerprint of its
// bytes, the chart found in it, every box (found or drawn), the trimming window's settings and the
// results of Measure all wedges, so that a tester can come back to them or pass them on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/chart/chart_locator.h"

namespace lumik::chart {

// A box as the windows held it: a located wedge's box, or the selection drawn by hand.
struct SavedBox {
    bool found = true;      // located by Find wedges; false for a box drawn by hand
    bool selected = false;  // the trimming window's selection when the session was saved
    WedgeBox box;           // a drawn box has no name, its drag in select and its bounding box in outline
};

// One row of the results, as the results window shows it.
struct SavedResult {
    std::string wedge;
    int lines = 5;
    std::string direction;
    std::string value;
    std::string flags;  // the flags' messages, as the Flags column shows them
    std::string notes;
    bool measured = false;
    bool valued = false;
    std::string spread;  // the family of cuts' spread, as the Spread column shows it
    friend bool operator==(const SavedResult&, const SavedResult&) = default;
};

struct SavedChart {
    bool found = false;
    double chartHeight = 0;
    double rotation = 0;
    double score = 0;
    double framing = 0;
    friend bool operator==(const SavedChart&, const SavedChart&) = default;
};

// The trimming window's settings: its direction and wedge type boxes, the photograph's height.
struct SavedSettings {
    Direction direction = Direction::straight;
    int wedgeType = 5;
    int height = 0;
    friend bool operator==(const SavedSettings&, const SavedSettings&) = default;
};

struct SessionRecord {
    std::string photograph;   // the photograph's path as the user chose it
    std::string fingerprint;  // photographFingerprint of its bytes when saved
    SavedChart chart;
    std::vector<SavedBox> boxes;
    SavedSettings settings;
    std::vector<SavedResult> results;
};

// A session file larger than this is no session file (a chart holds some forty boxes).
inline constexpr std::size_t sessionSizeLimit = 4 * 1024 * 1024;

// The fingerprint of a file's bytes: "fnv1a64:" and the 64-bit FNV-1a hash of them in 16 hex digits.
// It tells a changed photograph from the one saved, not a forgery; empty when the file cannot be read.
std::string photographFingerprint(const std::string& path);

// Whether the photograph a session names is still the one it was saved with.
enum class PhotographState { same, missing, changed };
PhotographState photographState(const SessionRecord& record);

// The file's text; writeSession writes it to path and throws FileError when it cannot.
std::string sessionJson(const SessionRecord& record);
void writeSession(const std::string& path, const SessionRecord& record);

struct SessionRead {
    bool read = false;
    SessionRecord record;
    std::string problem;  // when not read: what is wrong with the file
};
// Reads a session file; one that cannot be read, is too large, is not JSON or lacks a field or holds
// one out of range is not read, with the reason.
SessionRead readSession(const std::string& path);

}  // namespace lumik::chart
