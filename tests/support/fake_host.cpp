/*
 * Turns event-loop passes into a scripted Cancel through the session's abort flag, and records
 * shown pictures.
 */
#include "tests/support/fake_host.h"

#include <stdexcept>

#include "core/picture/bmp_reader.h"

namespace lumik::testing {

FakeHost::FakeHost(Session& session) : RecordingHost(session.catalogue), session_(session) {}

void FakeHost::pumpEvents() {
    ++passes;
    if (passes == cancelAtPass) {
        session_.shell.abortRequested = 1;  // what the Cancel button does
    }
}

void FakeHost::showPicture(const std::string& path) {
    if (showPictureFails) {
        throw std::runtime_error("the picture box cannot show " + path);
    }
    shownPictures.push_back(path);
}

PictureSize FakeHost::showPhotograph(const std::string& path) {
    // Goes first so that a forced failure throws before shownPhotograph changes.
    showPicture(path);
    shownPhotograph = path;
    return laidOutSize(path);
}

}  // namespace lumik::testing
