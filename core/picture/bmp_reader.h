// The BMP header check and acquisition of a picture into the colour planes.
#pragma once

#include <functional>
#include <string>

#include "core/picture/bmp_header.h"
#include "core/session/session.h"
#include "core/shell/host.h"

namespace lumik {

// What the header check found.
struct HeaderVerdict {
    bool accepted = false;
    MessageKey message = MessageKey::msgNotBmp;  // the rejection's message when not accepted
    std::string detail;                          // what the file claims, for developers
};

// The checks in their order, on an open file; fills header with the fields read. A field that lies
// beyond the end of the file throws FileError.
HeaderVerdict checkBmpHeader(BinaryFile& file, BmpHeader& header);

// Opens path in the session's file slot and checks it. On success the file stays open in the slot;
// on rejection the message is shown, the slot is closed and false is returned. File-system errors
// (a missing file, a header cut short) are not caught here.
bool readBmpHeader(Session& session, DialogPort& dialogs, const std::string& path, BmpHeader& header);

// Throws FileError when the picture's size is not one the planes can hold: width or height 0,
// negative (rows stored top-down), or above 32768.
void checkPictureSize(const BmpHeader& header);

// Throws FileError when the pixel data that header describes does not fit a file of fileSize bytes
// (a missing padding after the very last row is tolerated), or when checkPictureSize fails. Nothing
// is allocated before this passes.
void checkPixelData(const BmpHeader& header, std::int64_t fileSize);

// Reads the pixels of an open file whose header passed checkPixelData into three fresh planes, row by row
// from the bottom. rowRead, when given, is told each row (y from the top) as it is filled and stops the
// reading by returning true. Errors of the file throw.
void readPixelRows(BinaryFile& file, const BmpHeader& header, BytePlane& redPlane, BytePlane& greenPlane,
                   BytePlane& bluePlane, const std::function<bool(int)>& rowRead);

// A picture read from a BMP file without a window or a session: its header and colour planes, or the
// message and detail of the header check that refused it.
struct PictureReading {
    bool accepted = false;
    BmpHeader header;
    BytePlane red;
    BytePlane green;
    BytePlane blue;
    MessageKey refusal = MessageKey::msgNotBmp;
    std::string detail;
};

// Reads path whole. A file that cannot be read, or whose header claims pixels it does not hold, throws
// FileError; nothing is allocated for the planes before the header and the file's size agree.
PictureReading readBmpPicture(const std::string& path);

// The size that the 54 header bytes of the file at path lay out (rows counted whether stored bottom-up or
// top-down), or 0 x 0 when they lay out no picture read here. A file that cannot be opened throws.
PictureSize laidOutSize(const std::string& path);

// Takes colour planes made in memory (a cut) as the picture, as acquirePicture would have read them
// from a 24-bit BMP of their size; the picture then has no file.
void takePicturePlanes(PictureState& picture, BytePlane redPlane, BytePlane greenPlane, BytePlane bluePlane);

// Reads session.picture.picturePath into the colour planes, under the progress dialog.
// Errors (of the file system, or a size that does not fit) close the files, hide the progress
// dialog and reach the caller as exceptions; the planes then keep the previous picture.
// Tells the caller how it ended: the header rejected (its message shown), cancelled, or read whole.
enum class Acquisition { rejected, aborted, acquired };
Acquisition acquirePicture(Session& session, Host& host);

}  // namespace lumik
