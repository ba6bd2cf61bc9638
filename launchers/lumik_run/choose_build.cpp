#include "launchers/lumik_run/choose_build.h"

namespace lumik::launchers {

std::string chooseBuild(std::string_view countryName) {
    // Case counts: "japan" is not Japan.
    return countryName.starts_with("Japan") ? "LumikJ" : "LumikE";
}

}  // namespace lumik::launchers
