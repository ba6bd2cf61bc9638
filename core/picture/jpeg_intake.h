// JPEG intake: a JPEG photograph converted into a BMP buffer file through the imgctl library.
#pragma once

#include <string>

#include "imgctl/imgctl.h"

namespace lumik {

// Decodes source and writes it as a BMP at destination. True when the BMP was written. Nothing is
// written after a failed decode, the decoded picture is always freed, and no error leaves here.
// Binds libimgctl.so at the first call; without the library every call returns false.
bool convertJpegToBmp(const std::string& destination, const std::string& source);

// The routines of an imgctl library; a routine that was not found is null.
struct ImgctlRoutines {
    decltype(&::JPGtoDIB) jpgToDib = nullptr;
    decltype(&::DIBtoBMP) dibToBmp = nullptr;
    decltype(&::DeleteDIB) deleteDib = nullptr;
    decltype(&::PNGtoDIB) pngToDib = nullptr;
    decltype(&::TIFtoDIB) tifToDib = nullptr;
    decltype(&::DIBError) dibError = nullptr;
};

// Loads the shared library libraryName (searched for as the system searches for shared libraries) and
// binds the routines by name. A library that is missing gives no routines; it stays loaded for
// the rest of the process once found.
ImgctlRoutines bindImgctl(const char* libraryName);

// The conversion with the given routines: JPGtoDIB; when it gave a picture, DIBtoBMP and then DeleteDIB
// whatever DIBtoBMP gave. A missing routine counts as a call that failed.
bool convertJpegToBmp(const ImgctlRoutines& routines, const std::string& destination, const std::string& source);

}  // namespace lumik
