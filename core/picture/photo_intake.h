// Photograph intake: which reader a photograph needs, told by its first bytes, and its conversion into
// the BMP buffer file through the imgctl library.
#pragma once

#include <string>

#include "text/message_key.h"

namespace lumik {

enum class PhotoKind { unreadable, unknown, bmp, jpeg, png, tiff };

// The kind by the file's signature, never by its name: "BM" for BMP, FF D8 FF for JPEG, the eight bytes
// of PNG, "II*\0" or "MM\0*" for TIFF. unreadable when the file cannot be opened or is no plain file
// (a folder, a FIFO, a device: it is not opened), unknown for any other content (an empty file too).
PhotoKind photoKind(const std::string& path);

// "BMP", "JPEG", "PNG", "TIFF"; an empty text for the other kinds.
const char* photoKindName(PhotoKind kind);

// The photograph at source decoded by its kind's reader and written as a BMP at destination (24-bit,
// or 8-bit grey for a grey photograph), upright as an orientation tag says. True when the BMP was
// written; otherwise nothing is left at destination and diagnostic says why, for developers. No error
// leaves here. Takes JPEG, PNG and TIFF; other kinds are refused.
bool convertPhotographToBmp(const std::string& destination, const std::string& source, std::string& diagnostic);

// The photographs that are converted first (JPEG, PNG, TIFF).
inline bool needsConversion(PhotoKind kind) {
    return kind == PhotoKind::jpeg || kind == PhotoKind::png || kind == PhotoKind::tiff;
}

// How the trimming window's open takes a photograph: by the kind of its content alone, whatever
// its name says.
PhotoKind takenKind(const std::string& path);

// The message of a failed conversion of kind: "Aborted by JPEG file opening trouble" and its PNG and
// TIFF siblings.
MessageKey conversionTrouble(PhotoKind kind);

}  // namespace lumik
