/*
 * Plays the windows' part for the core: each call builds its own Session and FakeHost, so no state
 * but the buffer files outlasts it. The host carries data both ways: its box texts are set before
 * the photograph is opened, and what the core wrote into it is read back at the end.
 */
#include "tests/support/core_road.h"

#include <stdexcept>

#include "core/measurement/measurement.h"
#include "core/trimming/selection.h"
#include "core/trimming/trim_open.h"
#include "core/trimming/trimming.h"
#include "tests/support/fake_host.h"

namespace lumik::testing {

CoreOutcome measureWithCore(const std::string& photograph, const synth::SheetWedge& wedge, std::string_view wedgeType,
                            std::string_view direction, const TempFolder& folder) {
    Session session(englishCatalogue());
    FakeHost fake(session);
    Host host = fake.host();
    session.shell.trimmedPicturePath = folder.file("core-trimmed.bmp");
    session.shell.convertedPicturePath = folder.file("core-converted.bmp");
    fake.trimDirection = std::string(direction);
    fake.trimWedge = std::string(wedgeType);
    // A refused photograph gives the default outcome: opened is false and the texts are empty,
    // even if the host recorded messages.
    if (!openTrimSource(session, host, photograph, fake.trimDirectionSetting())) {
        return {};
    }
    AreaSelection selection(session, host);
    selection.press(wedge.x1, wedge.y1);
    selection.move(fake.trimDirectionSetting(), wedge.x2, wedge.y2);
    selection.release(fake.trimDirectionSetting(), wedge.x2, wedge.y2);
    Trimming(session, host, fake.trimSettings()).executeTrim();
    // The settings are read from the host's boxes only now, because the trim's hand-over has to
    // fill them first.
    Measurement(session, host).executeMeasurement(fake.measureSettings());
    std::string messages;
    for (const std::string& message : fake.messages) {
        messages += message + "; ";
    }
    return {true, fake.result, fake.measureDirection, fake.measureHeight, messages};
}

CoreOutcome measureWithCore(const std::string& photograph, const synth::SheetWedge& wedge, const TempFolder& folder) {
    const Catalogue& english = englishCatalogue();
    // Type 5 takes wedge item 0 and any other type item 1; a slanted type 5 wedge gives items 0
    // and 1.
    return measureWithCore(photograph, wedge, english.wedgeItems.at(wedge.wedgeType == 5 ? 0 : 1),
                           english.directionItems.at(wedge.slant ? 1 : 0), folder);
}

chart::CutSource openedSource(const std::string& photo, const TempFolder& folder) {
    Session session(englishCatalogue());
    FakeHost fake(session);
    Host host = fake.host();
    // These names differ from measureWithCore's, so both can use one folder without overwriting
    // each other's buffers.
    session.shell.trimmedPicturePath = folder.file("open-trimmed.bmp");
    session.shell.convertedPicturePath = folder.file("open-converted.bmp");
    fake.trimDirection = "Horz,Vert";
    if (!openTrimSource(session, host, photo, fake.trimDirectionSetting())) throw std::runtime_error("cannot open " + photo);
    return {session.trimSource, fake.trimFileName, fake.trimHeight, folder.path().string()};
}

}  // namespace lumik::testing
