/*
 * Turns the raw demosaic option into a method and a photograph's camera facts into JSON. Parsing
 * writes the option's text into the caller's string, which must therefore outlive the parse; only
 * then can rawDemosaicOption look it up. An empty result means the error has already been printed.
 */
#include "cli/camera_options.h"

#include <cmath>
#include <iostream>

namespace lumik::cli {

void addRawDemosaicOption(CLI::App* command, std::string& name) {
    command->add_option("--raw-demosaic", name,
                        "how a camera raw photograph is demosaiced: " + rawDemosaicNames() + " (default: " +
                            rawDemosaicName(defaultRawDemosaic) + ")");
}

std::optional<RawDemosaic> rawDemosaicOption(const std::string& name) {
    if (name.empty()) return defaultRawDemosaic;
    const std::optional<RawDemosaic> method = rawDemosaicNamed(name);
    if (!method) {
        std::cerr << "error: --raw-demosaic: \"" << name << "\" is no demosaic method: give one of " << rawDemosaicNames()
                  << "\n";
    }
    return method;
}

namespace {

// A camera's number as it writes it; a float's last bits (5.599999904 for f/5.6) are no part of it.
double significant(double value, double parts) { return std::round(value * parts) / parts; }

}  // namespace

nlohmann::ordered_json exifJson(const PhotoFacts& facts) {
    // Starting from an object makes a photograph without facts come out as {} and not as null.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    if (facts.make) j["make"] = *facts.make;
    if (facts.model) j["model"] = *facts.model;
    if (facts.lens) j["lens"] = *facts.lens;
    if (facts.focalLengthMm) j["focalLength"] = significant(*facts.focalLengthMm, 100);
    if (facts.fNumber) j["fNumber"] = significant(*facts.fNumber, 100);
    if (facts.iso) j["iso"] = *facts.iso;
    if (facts.exposureText) j["exposure"] = *facts.exposureText;
    // Nine decimals are kept here because at 100 parts an exposure of 1/250 s (0.004) would round
    // to 0.
    if (facts.exposureSeconds) j["exposureSeconds"] = significant(*facts.exposureSeconds, 1e9);
    if (facts.date) j["date"] = *facts.date;
    return j;
}

}  // namespace lumik::cli
