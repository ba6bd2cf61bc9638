/*
 * Turns the box texts of the trimming and measuring windows into one TrimSettings value, matching
 * direction items against the catalogue's own texts.
 */
#include "core/trimming/trim_settings.h"

#include "core/shell/recording_host.h"

namespace lumik {

MessageKey directionItemOf(const Catalogue& catalogue, std::string_view text) {
    MessageKey item = MessageKey::dirHorz;
    for (const MessageKey key : {MessageKey::dirHorz, MessageKey::dirVert, MessageKey::dirSlant}) {
        // No early exit: if two items shared a text, the later one would win.
        if (text == catalogue.text(key)) item = key;
    }
    return item;
}

TrimSettings trimSettingsOf(const Catalogue& catalogue, std::string_view wedgeTypeText, std::string_view directionText,
                            std::string_view measuringDirectionText) {
    // The wedge type is copied unparsed, so a non-number fails only during the trim, as in a
    // straight cut 40 wide and 30 high.
    return {std::string(wedgeTypeText), directionFromText(catalogue, directionText),
            directionItemOf(catalogue, measuringDirectionText)};
}

TrimSettings trimSettingsOf(const Catalogue& catalogue, const RecordingHost& windows) {
    return trimSettingsOf(catalogue, windows.trimWedge, windows.trimDirection, windows.measureDirection);
}

}  // namespace lumik
