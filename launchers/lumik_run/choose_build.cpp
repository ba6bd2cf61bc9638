/*
 * Turns a country name into a build name by a case-sensitive prefix test; an empty name gives
 * "LumikE".
 */
#include "launchers/lumik_run/choose_build.h"

namespace lumik::launchers {

bool startsWithJapanMatchingCase(std::string_view countryName) { return countryName.starts_with("Japan"); }

std::string chooseBuild(std::string_view countryName) {
    return startsWithJapanMatchingCase(countryName) ? "LumikJ" : "LumikE";
}

}  // namespace lumik::launchers
