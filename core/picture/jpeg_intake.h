// JPEG intake: a JPEG photograph converted into a BMP buffer file through the imgctl library.
#pragma once

#include <string>

#include "imgctl/imgctl.h"

namespace lumik {

// Decodes source and writes it as a BMP at destination. True when the BMP was written. Nothing is
// written after a failed decode, the decoded picture is always freed, and no error leaves here.
// Binds libimgctl.so at the first call; without the library every call returns false. When it gives
// false and reason is not null, *reason says why in one line (what the file claims and what is
// allowed, where its data breaks off, or that the BMP could not be written).
bool convertJpegToBmp(const std::string& destination, const std::string& source, std::string* reason = nullptr);

// The routines of an imgctl library; a routine that was not found is null. JPGtoDIBReason is a later
// addition that older libraries lack.
struct ImgctlRoutines {
    decltype(&::JPGtoDIB) jpgToDib = nullptr;
    decltype(&::DIBtoBMP) dibToBmp = nullptr;
    decltype(&::DeleteDIB) deleteDib = nullptr;
    decltype(&::JPGtoDIBReason) jpgToDibReason = nullptr;
    decltype(&::PNGtoDIB) pngToDib = nullptr;
    decltype(&::TIFtoDIB) tifToDib = nullptr;
    decltype(&::DIBError) dibError = nullptr;
    decltype(&::RAWIdentify) rawIdentify = nullptr;
    decltype(&::RAWtoDIB) rawToDib = nullptr;
    decltype(&::HEIFtoDIB) heifToDib = nullptr;
    decltype(&::PhotoFacts) photoFacts = nullptr;
    decltype(&::DIBView) dibView = nullptr;
    decltype(&::JPGRowsOpen) jpgRowsOpen = nullptr;
    decltype(&::JPGRowsOpenScaled) jpgRowsOpenScaled = nullptr;
    decltype(&::JPGRowsNext) jpgRowsNext = nullptr;
    decltype(&::JPGRowsClose) jpgRowsClose = nullptr;
    decltype(&::JPGtoDIBJobs) jpgToDibJobs = nullptr;
};

// Loads the shared library libraryName (searched for as the system searches for shared libraries) and
// binds the routines by name. A library that is missing gives no routines; it stays loaded for
// the rest of the process once found.
ImgctlRoutines bindImgctl(const char* libraryName);

// The imgctl library, bound once per process at the first use; a missing library binds nothing.
const ImgctlRoutines& imgctlLibrary();

// The conversion with the given routines: JPGtoDIB (JPGtoDIBReason when a reason is asked for and the
// library has it); when it gave a picture, DIBtoBMP and then DeleteDIB whatever DIBtoBMP gave. A
// missing routine counts as a call that failed.
bool convertJpegToBmp(const ImgctlRoutines& routines, const std::string& destination, const std::string& source,
                      std::string* reason = nullptr);

// Whether the trimming window takes path as a JPEG: its name ends exactly in ".jpg" or ".JPG".
bool namesJpegFile(const std::string& path);

}  // namespace lumik
