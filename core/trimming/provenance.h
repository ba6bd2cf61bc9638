// The provenance of a saved trimmed wedge: a small JSON file beside it (the same name plus ".json")
// that tells which photograph it was cut from, that photograph's height, the direction and the wedge
// type, and where the selection lay. Opening the wedge later takes the three settings from it instead
// of whatever the boxes hold.
#pragma once

#include <array>
#include <string>

#include "core/session/session.h"
#include "core/trimming/trim_settings.h"
#include "text/message_key.h"

namespace lumik {

struct Provenance {
    std::string photograph;  // the photograph's file name, without its folder
    int height = 0;          // the photograph's height in pixels
    // What trimming wrote into the direction box: dirHorz, dirVert or dirSlant.
    MessageKey direction = MessageKey::dirHorz;
    int wedgeType = 5;
    // The selection's corners in photograph pixels, clockwise from the top-left (upright) or from the
    // top corner (45 degrees).
    std::array<std::array<int, 2>, 4> corners{};
    friend bool operator==(const Provenance&, const Provenance&) = default;
};

// A provenance file larger than this is no provenance file.
inline constexpr std::size_t provenanceSizeLimit = 64 * 1024;

// The provenance file of a picture: its path plus ".json".
std::string provenancePath(const std::string& picturePath);

// The provenance of the trim that just ended: the trimming window's photograph and settings and the
// direction trimming wrote into the measuring window.
Provenance trimProvenance(const Session& session, const TrimSettings& settings);

// The file's text; writes it to path and throws FileError when it cannot.
std::string provenanceJson(const Provenance& provenance);
void writeProvenance(const std::string& path, const Provenance& provenance);

enum class ProvenanceFound { absent, read, corrupt };
struct ProvenanceRead {
    ProvenanceFound found = ProvenanceFound::absent;
    Provenance provenance;
    std::string problem;  // for a corrupt file: what is wrong with it
};

// Reads the provenance file at path; a file that is missing is absent, one that is not exactly what
// writeProvenance writes (unreadable, too large, not JSON, a field missing or out of range) is corrupt.
ProvenanceRead readProvenance(const std::string& path);

// The measuring window's three settings from a provenance, in the build's own texts.
void applyProvenance(const Catalogue& catalogue, const Provenance& provenance, MeasuringView& view);

}  // namespace lumik
