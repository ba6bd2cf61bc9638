// Catalogue: one build's table of texts, its list items and the texts it composes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/message_key.h"

namespace lumik {

enum class Language { english, japanese };

// The controls that name a font of their own, one role per distinct font of the English windows.
enum class FontRole : std::uint8_t {
    mainTitleUpper,        // main window, title panel Label1
    mainTitleLower,        // main window, title panel Label2
    mainWindow,            // main window itself, toolbar, Command1, Command3
    measureWedgeList,      // measuring window Combo1
    measureDirectionList,  // measuring window Combo2
    measureHeightList,     // measuring window Combo3
    measureExecute,        // measuring window Command3
    measureWedgeTitle,     // measuring window Label3
    measureTitles,         // measuring window Label4, Label9
    measureHeightTitle,    // measuring window Label5
    measureSmallTitles,    // measuring window Label6, Label8
    measureWindow,         // measuring window itself
    measureSmallControls,  // measuring window Check1, Command5
    measureRegenerate,     // measuring window Command1
    trimWedgeList,         // trimming window Combo1
    trimDirectionList,     // trimming window Combo2
    trimExecute,           // trimming window Command3
    trimHeight,            // trimming window Label6
    trimWedgeTitle,        // trimming window Label3
    trimTitles,            // trimming window Label4, Label9
    trimSelectionSize,     // trimming window Label7, Label8
    trimFileNameTitle,     // trimming window Label11
    trimWindow,            // trimming window itself
    trimSmallLabels,       // trimming window Label1, Label2
    trimHeightTitle,       // trimming window Label5
    progressWindow,        // progress dialog itself
    progressLoading,       // progress dialog Label3
    progressSmall,         // progress dialog Command1, Label1, Label2
};
inline constexpr std::size_t fontRoleCount = static_cast<std::size_t>(FontRole::progressSmall) + 1;

// A control's font in one build. An empty family leaves the control on the system's default font.
struct FontChoice {
    std::string_view family;
    double points = 9;
    bool bold = false;
    bool italic = false;
    // An installed face of the same kind, for systems that lack the family ("IPAPMincho" for a
    // proportional Mincho face).
    std::string_view substitute;
};

// A control that this build places differently from the English windows, so that its caption fits:
// the window's and the control's names and what is added to the control's left, top, width and
// height, in twips.
struct ControlShift {
    std::string_view window;
    std::string_view control;
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
};
// The most that a build moves or resizes a control, in twips.
inline constexpr std::int16_t controlShiftLimit = 300;

struct Catalogue {
    Language language = Language::english;
    std::array<std::string_view, messageKeyCount> texts{};
    std::vector<std::string_view> wedgeItems;
    std::string_view wedgeInitial;
    std::vector<std::string_view> directionItems;
    std::string_view directionInitial;
    std::vector<std::string_view> heightItems;
    std::string_view heightInitial;
    std::array<FontChoice, fontRoleCount> fonts{};
    std::vector<ControlShift> shifts;  // none in the English build

    std::string_view text(MessageKey key) const { return texts[static_cast<std::size_t>(key)]; }
    const FontChoice& font(FontRole role) const { return fonts[static_cast<std::size_t>(role)]; }

    // The result label for a resolution n: "588 lines (LW/PH)".
    std::string resultLines(std::int32_t n) const;
    // The result label when the lines were resolved to within three rows of the wedge bottom.
    std::string resultAllResolved(std::int32_t n) const;
    // The result label when no value can be given: the current text, a carriage return, the text.
    std::string resultIncapable(std::string_view currentText) const;
    // The question after a trim (the Japanese build keeps the English line below its own).
    std::string saveQuestion() const;
    // The product caption of the title panel, lines separated by carriage returns.
    std::string titleCaption() const;
    // The credit caption of the title panel.
    std::string creditCaption() const;
    // True when a direction text names the 45-degree direction in this build.
    bool isSlant(std::string_view directionText) const { return directionText == text(MessageKey::dirSlant); }
};

// A catalogue text with %1, %2, ... replaced in order.
std::string filledText(std::string_view pattern, const std::vector<std::string>& values);

// The English build's catalogue.
const Catalogue& englishCatalogue();

// The Japanese build's catalogue.
const Catalogue& japaneseCatalogue();

}  // namespace lumik
