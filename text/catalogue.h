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

struct Catalogue {
    Language language = Language::english;
    std::array<std::string_view, messageKeyCount> texts{};
    std::vector<std::string_view> wedgeItems;
    std::string_view wedgeInitial;
    std::vector<std::string_view> directionItems;
    std::string_view directionInitial;
    std::vector<std::string_view> heightItems;
    std::string_view heightInitial;

    std::string_view text(MessageKey key) const { return texts[static_cast<std::size_t>(key)]; }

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

// The English build's catalogue.
const Catalogue& englishCatalogue();

}  // namespace lumik
