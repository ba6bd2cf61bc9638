// What the command line adds for photographs of cameras: --raw-demosaic, and the facts of a shot as JSON.
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "core/picture/photo_intake.h"

namespace lumik::cli {

// Adds --raw-demosaic NAME to the command, its text kept in name.
void addRawDemosaicOption(CLI::App* command, std::string& name);

// The method of --raw-demosaic's text (the default when none was given), or none after a message on
// stderr naming the methods taken.
std::optional<RawDemosaic> rawDemosaicOption(const std::string& name);

// The facts that the photograph tells, each field only when it is known: make, model, lens,
// focalLength, fNumber, iso, exposure, exposureSeconds, date.
nlohmann::ordered_json exifJson(const PhotoFacts& facts);

}  // namespace lumik::cli
