// Vertical inversion through the buffer file, Regenerate, and the detection record.
#include <algorithm>
#include <exception>

#include "core/measurement/measurement.h"
#include "core/numeric/numeric.h"
#include "core/picture/bmp_reader.h"
#include "core/picture/bmp_writer.h"
#include "core/shell/row_loop.h"

namespace lumik {

void Measurement::invertVertically() {
    const PictureState& picture = session_.picture;
    FileSlot& slot = session_.shell.fileSlot;
    SlotGuard guard(slot);
    try {
        const int lastRow = picture.lastRow;
        const int width = picture.lastColumn + 1;
        // The second half of the bar; the acquisition that follows shows the dialog.
        host_.progress.setProgressMaximum(checked16(2 * lastRow));
        // The written row's length is a 16-bit number too: at most 10922 pixels wide.
        checked16(3 * width);
        if (picture.planeRed.columns() < width || picture.planeRed.rows() < lastRow + 1) {
            throw IndexError("no picture to invert");
        }
        Bmp24Writer writer(slot, session_.shell.trimmedPicturePath, width, lastRow + 1);
        std::vector<std::uint8_t>& row = writer.rowBuffer();
        for (int y = lastRow; y >= 0; --y) {
            // Written row y holds plane row lastRow - y: the picture's former top is stored first.
            const int source = lastRow - y;
            const std::uint8_t* r = picture.planeRed.rowData(source);
            const std::uint8_t* g = picture.planeGreen.rowData(source);
            const std::uint8_t* b = picture.planeBlue.rowData(source);
            for (int x = 0; x < width; ++x) {
                row[static_cast<std::size_t>(3 * x)] = b[x];
                row[static_cast<std::size_t>(3 * x + 1)] = g[x];
                row[static_cast<std::size_t>(3 * x + 2)] = r[x];
            }
            writer.writeRowBuffer();
            if (rowDone(session_, host_.progress, 2 * lastRow - y)) {
                slot.close();
                host_.progress.hideProgress();
                host_.dialogs.showMessage(session_.catalogue.text(MessageKey::aborted));
                return;
            }
        }
        slot.close();
    } catch (const std::exception& failure) {
        slot.close();
        host_.progress.hideProgress();
        host_.dialogs.diagnose(std::string("inversion failed: ") + failure.what());
        host_.dialogs.showMessage(session_.catalogue.text(MessageKey::error));
    }
}

void Measurement::regenerate(bool invertTicked) {
    OperationGuard operation(session_.shell);
    const Catalogue& catalogue = session_.catalogue;
    if (invertTicked) {
        invertVertically();
        session_.picture.picturePath = session_.shell.trimmedPicturePath;
        try {
            acquirePicture(session_, host_);
        } catch (const std::exception& failure) {
            host_.dialogs.diagnose(std::string("acquisition after the inversion failed: ") + failure.what());
            host_.dialogs.showMessage(catalogue.text(MessageKey::msgOpenAborted));
        }
        host_.measuring.setInvertTicked(false);
    }
    try {
        host_.measuring.showPicture(session_.picture.picturePath);
    } catch (const std::exception& failure) {
        host_.dialogs.diagnose(std::string("the picture cannot be shown: ") + failure.what());
        host_.dialogs.showMessage(catalogue.text(MessageKey::msgOpenAborted));
    }
    host_.measuring.clearDrawing();
}

// The record shows the edges of at most ten lines a row: a 9-line wedge has ten edges to mark, and
// rows that counted more are noise whose points would hide the picture.
constexpr int recordedSlots = 10;

void Measurement::showDetectionRecord() {
    const int lastRow = std::min<int>(session_.picture.lastRow, state_.lineEdges.rows() - 1);
    for (int row = std::max<int>(state_.wedgeTop, 0); row <= lastRow; ++row) {
        for (int slot = 1; slot <= recordedSlots; ++slot) {
            const std::int16_t column = state_.lineEdges.at(slot, row);
            if (column > 0) {
                host_.measuring.setPoint(column, row, orange);
            }
        }
    }
}

}  // namespace lumik
