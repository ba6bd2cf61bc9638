// Counting the black lines that cross scanRow, as the measuring window's procedure.
#include "core/measurement/measurement.h"
#include "core/measurement/scan_kernel.h"

namespace lumik {

void Measurement::detectBlackLines() { lumik::detectBlackLines(state_.luminance, session_.picture.lastColumn, state_); }

}  // namespace lumik
