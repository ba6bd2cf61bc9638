// The road of one measurement through the core alone, without windows: the photograph opened for
// trimming, a wedge of the chart dragged over, trimmed with the save question answered No, handed
// over and measured. The window tests compare what the windows show with it.
#pragma once

#include <string>
#include <string_view>

#include "core/chart/wedge_road.h"
#include "synth/wedge_renderer.h"
#include "tests/support/bmp_builder.h"

namespace lumik::testing {

struct CoreOutcome {
    bool opened = false;    // false: the photograph was refused, nothing else ran
    std::string result;     // the result label's text
    std::string direction;  // the measuring window's direction text after the hand-over
    std::string height;     // the measuring window's height text after the hand-over
    std::string messages;   // every message shown, each followed by "; "
};

// The drag of `wedge` over `photograph` with the given texts in the trimming window's wedge type and
// direction boxes, in the English build. The buffer files go into `folder`.
CoreOutcome measureWithCore(const std::string& photograph, const synth::SheetWedge& wedge, std::string_view wedgeType,
                            std::string_view direction, const TempFolder& folder);

// The same with the English build's list items for the wedge's type and direction.
CoreOutcome measureWithCore(const std::string& photograph, const synth::SheetWedge& wedge, const TempFolder& folder);

// Opens a photograph for trimming as the window would, for the cut source of a chart reading; the
// buffer files go into `folder`. A photograph the window refuses throws std::runtime_error.
chart::CutSource openedSource(const std::string& photo, const TempFolder& folder);

}  // namespace lumik::testing
