/*
 * Fills the screenless windows' boxes from the catalogue's first texts, and replaces showing a
 * picture with merely opening its file for reading, so the path still gets tried.
 */
#include "core/shell/recording_host.h"

#include "core/shell/binary_file.h"

namespace lumik {

RecordingHost::RecordingHost(const Catalogue& catalogue)
    : measureWedge(catalogue.wedgeInitial),
      measureDirection(catalogue.directionInitial),
      measureHeight(catalogue.heightInitial),
      trimWedge(catalogue.wedgeInitial),
      trimDirection(catalogue.directionInitial),
      trimFileName(catalogue.text(MessageKey::trimNoData)) {}

void RecordingHost::showPicture(const std::string& path) { BinaryFile file(path, BinaryFile::Mode::read); }

}  // namespace lumik
