// Which build of the measuring program LumikRun starts.
#pragma once

#include <string>
#include <string_view>

namespace lumik::launchers {

// "LumikJ" when the English country name begins with exactly "Japan", else "LumikE".
std::string chooseBuild(std::string_view countryName);

}  // namespace lumik::launchers
