// The evidence of a measurement as two files, for callers that include no Qt header (the command line).
#pragma once

#include <string>

#include "core/measurement/evidence.h"
#include "core/raster/luminance_rows.h"
#include "core/session/session.h"
#include "text/catalogue.h"

namespace lumik::report {

// The luminance of the picture a session holds, row by row.
LuminanceRows pictureLuminance(const PictureState& picture);

// Writes the evidence rows as CSV to csvPath and the plot as PNG to plotPath, headed by title when one
// is given. False with a reason when a file cannot be written. Needs a running QGuiApplication (see
// PaintingSession).
bool saveEvidence(const Evidence& evidence, const LuminanceRows& luminance, const Catalogue& catalogue,
                  const std::string& csvPath, const std::string& plotPath, std::string& problem,
                  const std::string& title = std::string());

}  // namespace lumik::report
