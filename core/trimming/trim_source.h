// The photograph side of the trimming window's open flow, without the window.
#pragma once

#include <string>

#include "core/shell/host.h"
#include "core/shell/session.h"

namespace lumik {

// For a JPEG, PNG or TIFF photograph (told by its content; content of no kind named ".jpg" or ".JPG"
// counts as JPEG): deletes convertedPicturePath, converts the photograph into it, shows "Aborted by
// JPEG file opening trouble" (or its PNG or TIFF sibling) when that fails, and takes
// convertedPicturePath as trimSourcePath either way. Other paths are taken as they are, after the
// message that lists the formats taken when the content is of no kind. Returns trimSourcePath, the file the
// window loads and shows.
std::string takeTrimSource(Session& session, Host& host, const std::string& chosenPath);

// The header check of trimSourcePath into trimSourceHeader; the file is closed afterwards. True on
// success, when the window shows trimSourceHeader.height.
bool checkTrimSource(Session& session, Host& host);

}  // namespace lumik
