// The measuring window's two ways in, without the window: a BMP opened directly, and the hand-over from trimming.
#pragma once

#include <string>

#include "core/session/session.h"
#include "core/shell/host.h"

namespace lumik {

// File > Open after the dialog returned path (an empty path: the dialog was cancelled).
// Failures end with "Aborted the file opening"; a BMP that acquisition rejects shows the
// rejection's own message. Returns true when the picture was read whole.
bool openMeasuringPicture(Session& session, Host& host, const std::string& path);

// The hand-over after a trim: the measuring window comes to the front, takes the three texts of
// the trimming window, locks its settings and acquires the trimmed picture. Errors reach the caller.
void receiveTrimmedPicture(Session& session, Host& host, const std::string& sourceNameText,
                           const std::string& wedgeTypeText, const std::string& sourceHeightText);

// The same two ways in for a cut already in the session's picture planes (a trim kept in memory, a cut
// along a wedge's axis): the window's texts set as those ways set them, the picture taken as read, a
// Cancel at that moment aborting as it would abort the reading. nameText is the file name label's
// text. True when the picture was taken.
bool receiveTrimmedPlanes(Session& session, Host& host, const std::string& sourceNameText,
                          const std::string& wedgeTypeText, const std::string& sourceHeightText);
bool openMeasuringPlanes(Session& session, Host& host, const std::string& nameText);

// The file's name without its folder, framed by one blank on each side.
std::string framedFileName(const std::string& path);

}  // namespace lumik
