// The trimming window's open flow without the window: the photograph taken in (a JPEG, PNG or TIFF
// converted into the buffer file first), shown, and its header checked into the trimming source.
#pragma once

#include <cstdint>
#include <string>

#include "core/measurement/wedge_geometry.h"
#include "core/picture/bmp_header.h"
#include "core/session/session.h"
#include "core/shell/host.h"

namespace lumik {

// File > Open of the trimming window after the dialog returned path (an empty path: the dialog was
// cancelled, "Aborted the file opening"). In the order the window's user sees it: the file name, the
// loading box, the JPEG conversion, the photograph shown (its size limits the selections), the
// direction and an empty selection, then the header check (a refused photograph stays on the screen with the check's message), the check that
// the file holds the pixels its header claims, and the photograph's height. Any other failure ends with "Aborted the file opening". True when the
// photograph can be trimmed: trimSourceHeader then describes it.
// direction is the trimming window's: the cursor shows it. The name and height shown are kept in the
// trimming source as well.
bool openTrimSource(Session& session, Host& host, const std::string& path,
                    Direction direction = Direction::straight);

// openTrimSource for a photograph its caller has decoded into memory already: rows laid out as the
// buffer file's would be (bottom row first), header the one that file would be read with. The name
// shown is that of path; nothing is converted, written or read from a file, and the rows are cut in
// place (the caller keeps them while the session trims). The direction, the empty selection and the
// height as openTrimSource leaves them; the header's checks throw FileError as the file's would.
void openHeldTrimSource(Session& session, Host& host, const std::string& path, const BmpHeader& header,
                        const std::uint8_t* rows, Direction direction = Direction::straight);
// The same for the tiles of such a photograph that its reading looks at (a cut that reaches a tile not
// held is noted there, for the reading to be done again).
void openHeldTrimSource(Session& session, Host& host, const std::string& path, const BmpHeader& header,
                        const PictureTiles& tiles, Direction direction = Direction::straight);

// For a JPEG, PNG or TIFF photograph (told by its content; content of no kind named ".jpg" or ".JPG"
// counts as JPEG): deletes convertedPicturePath, converts the photograph into it, shows "Aborted by
// JPEG file opening trouble" (or its PNG or TIFF sibling) when that fails, and takes
// convertedPicturePath as trimSourcePath either way. Other paths are taken as they are, after the
// message that lists the formats taken when the content is of no kind. Returns trimSourcePath, the file the
// window loads and shows.
std::string takeTrimSource(Session& session, Host& host, const std::string& chosenPath);

// The header check of trimSourcePath into trimSourceHeader; the file is closed afterwards. True on
// success, when the window shows trimSourceHeader.height. A header whose pixels the file does not hold
// (or that claims a size the planes cannot take) throws FileError.
bool checkTrimSource(Session& session, Host& host);

}  // namespace lumik
