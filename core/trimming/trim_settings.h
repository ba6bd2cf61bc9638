// The trimming window's settings as plain values, read once where they are read (the window's lists,
// the command line's options) and given to the trim.
#pragma once

#include <string>
#include <string_view>

#include "core/measurement/wedge_geometry.h"
#include "text/catalogue.h"
#include "text/message_key.h"

namespace lumik {

class RecordingHost;

struct TrimSettings {
    // The wedge type as its box shows it: the trim reads its number, the hand-over shows it as it stands.
    std::string wedgeTypeText;
    // The direction the selection cuts in.
    Direction direction = Direction::straight;
    // The measuring window's direction item (Horz, Vert or Slant45d): the trim sets it, and a saved
    // cut's provenance names it.
    MessageKey measuringDirection = MessageKey::dirHorz;
};

// The direction item a box's text names, character for character; dirHorz for any other text.
MessageKey directionItemOf(const Catalogue& catalogue, std::string_view text);

// The trimming window's wedge type and direction and the measuring window's direction, each read by
// its parser.
TrimSettings trimSettingsOf(const Catalogue& catalogue, std::string_view wedgeTypeText, std::string_view directionText,
                            std::string_view measuringDirectionText);
// The same, of the boxes a recording host plays.
TrimSettings trimSettingsOf(const Catalogue& catalogue, const RecordingHost& windows);

}  // namespace lumik
