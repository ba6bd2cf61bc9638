// What a photograph's own data says about how it was taken: camera, lens, focal length, aperture,
// ISO, exposure time and date, each only when the file names it. A lens test groups and plots its
// photographs by these.
#pragma once

#include <optional>
#include <string>

namespace lumik {

struct PhotoFacts {
    std::optional<std::string> make;          // "Canon"
    std::optional<std::string> model;         // "Canon EOS 10D"
    std::optional<std::string> lens;          // "EF50mm f/1.8 II"
    std::optional<double> focalLengthMm;
    std::optional<double> fNumber;            // 8 for f/8
    std::optional<int> iso;
    std::optional<std::string> exposureText;  // "1/250", "2", as the file's reader gives it
    std::optional<double> exposureSeconds;
    std::optional<std::string> date;          // as the camera wrote it, "2026:12:18 13:40:02"

    // The camera as one name: the model, with the make before it when the model does not start with it.
    std::optional<std::string> camera() const {
        if (!model) return make;
        if (!make || model->compare(0, make->size(), *make) == 0) return model;
        return *make + " " + *model;
    }
    bool empty() const {
        return !make && !model && !lens && !focalLengthMm && !fNumber && !iso && !exposureText && !exposureSeconds && !date;
    }
    bool operator==(const PhotoFacts&) const = default;
};

// The facts are read by readExif of core/picture/photo_intake.h.

}  // namespace lumik
