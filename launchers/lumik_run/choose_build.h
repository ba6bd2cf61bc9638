// Which build of the measuring program LumikRun starts.
#pragma once

#include <string>
#include <string_view>

namespace lumik::launchers {

// True when the English country name begins with "Japan" in exactly that case ("japan" and "JAPAN"
// are not Japan). The installer's check (installer::isJapanIgnoringCase) ignores case instead; each
// program keeps its own rule, and both agree on the names the platform layer gives, which are always
// capitalised as "Japan".
bool startsWithJapanMatchingCase(std::string_view countryName);

// "LumikJ" when startsWithJapanMatchingCase(countryName), else "LumikE".
std::string chooseBuild(std::string_view countryName);

}  // namespace lumik::launchers
