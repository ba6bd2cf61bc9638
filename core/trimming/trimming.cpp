#include "core/trimming/trimming.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/measurement/measure_open.h"
#include "core/measurement/measure_settings.h"
#include "core/measurement/wedge_geometry.h"
#include "core/numeric/numeric.h"
#include "core/trimming/cut_shape.h"
#include "core/picture/bmp_reader.h"
#include "core/picture/bmp_writer.h"
#include "core/shell/row_loop.h"
#include "core/trimming/provenance.h"

namespace lumik {
namespace {

// The trimming planes are larger than the area they receive: an upright area by three columns and rows,
// a 45-degree one by five, so that the rounding of its diagonals never writes past a plane's edge.
constexpr int straightPlaneMargin = 3;
constexpr int slantPlaneMargin = 5;

int clampTo(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

// The wedge type as a number; a text that does not begin with one (after leading blanks) is an error.
std::int16_t wedgeTypeNumber(const std::string& text) {
    const WedgeTypeSetting wedgeType = parseWedgeType(text);
    if (!wedgeType.numeric) {
        throw ArithmeticError("the wedge type \"" + text + "\" is not a number");
    }
    return wedgeType.lines();
}

void requireArea(const BytePlane& plane, int lastColumn, int lastRow) {
    if (lastColumn < 0 || lastRow < 0 || !plane.contains(lastColumn, lastRow)) {
        throw IndexError("an area up to plane cell (" + std::to_string(lastColumn) + ", " + std::to_string(lastRow) +
                         ") does not lie in planes of " + std::to_string(plane.columns()) + " x " +
                         std::to_string(plane.rows()) + " cells");
    }
}

}  // namespace

TrimCell writtenCell(TrimRotation rotation, int areaLastColumn, int areaLastRow, int x, int y) {
    switch (rotation) {
        case TrimRotation::clockwise:
            return {y, areaLastRow - x};
        case TrimRotation::counterclockwise:
            return {areaLastColumn - y, x};
        case TrimRotation::none:
            break;
    }
    return {x, y};
}

SlantSpan slantRowSpan(int s, int p, int q, int v) { return {std::abs(v - p), std::min(p + v, s + q - v)}; }

TrimCell slantCell(TrimRotation turn, int p, int u, int v) {
    if (turn == TrimRotation::counterclockwise) {
        return {u + v - p, v - u + p};
    }
    return {p + u - v, u + v - p};
}

// The photograph's rows as trimming reads them: only the bytes asked for, straight from the file in
// the slot (or from the rows its owner holds in memory), so the cost follows the area and not the
// photograph's size.
class PhotographRows {
public:
    PhotographRows(BinaryFile& file, const BmpHeader& header) : PhotographRows(&file, nullptr, header) {}
    // The rows held in memory, laid out as the file's (bottom row first) from `rows` on.
    PhotographRows(const std::uint8_t* rows, const BmpHeader& header) : PhotographRows(nullptr, rows, header) {}
    // The tiles of it that are held.
    PhotographRows(const PictureTiles& tiles, const BmpHeader& header) : PhotographRows(nullptr, nullptr, header) {
        tiles_ = &tiles;
    }

    // Pixels first..last of row y (y from the top) as blue-green-red triples. Pixels outside the
    // photograph take the nearest edge pixel: nothing is read from the header, the padding or a
    // neighbouring row.
    const std::uint8_t* read(int y, int first, int last) {
        const int row = clampTo(y, 0, height_ - 1);
        const int low = clampTo(first, 0, width_ - 1);
        const int high = clampTo(last, 0, width_ - 1);
        // Rows are stored bottom-up.
        const std::int64_t offset = stride_ * (static_cast<std::int64_t>(height_) - 1 - row) +
                                    static_cast<std::int64_t>(low) * bytesPerPixel_;
        // Colour rows held in memory already are such triples where the pixels lie in the photograph.
        if (rows_ != nullptr && bytesPerPixel_ == 3 && low == first && high == last) {
            return rows_ + offset;
        }
        raw_.resize(static_cast<std::size_t>(high - low + 1) * static_cast<std::size_t>(bytesPerPixel_));
        if (tiles_ != nullptr) {
            tiles_->pixelSpan(row, low, high - low + 1, raw_.data());
        } else if (rows_ != nullptr) {
            std::memcpy(raw_.data(), rows_ + offset, raw_.size());
        } else {
            file_->readAt(dataOffset_ + offset, raw_.data(), raw_.size());
        }
        bgr_.resize(3 * static_cast<std::size_t>(last - first + 1));
        std::uint8_t* out = bgr_.data();
        for (int x = first; x <= last; ++x, out += 3) {
            const std::uint8_t* pixel =
                raw_.data() + static_cast<std::size_t>(clampTo(x, low, high) - low) * static_cast<std::size_t>(bytesPerPixel_);
            if (bytesPerPixel_ == 3) {
                out[0] = pixel[0];
                out[1] = pixel[1];
                out[2] = pixel[2];
            } else {
                // An 8-bit photograph holds grey levels: the palette index is the level.
                out[0] = out[1] = out[2] = pixel[0];
            }
        }
        return bgr_.data();
    }

private:
    PhotographRows(BinaryFile* file, const std::uint8_t* rows, const BmpHeader& header)
        : file_(file),
          rows_(rows),
          width_(header.width),
          height_(header.height),
          bytesPerPixel_(header.bitCount / 8),
          dataOffset_(header.dataOffset),
          stride_(rowStride(header.width, header.bitCount)) {
        if (header.bitCount != 24 && header.bitCount != 8) {
            throw FileError("header bit count " + std::to_string(header.bitCount) + "; only 24 or 8 can be trimmed");
        }
        checkPictureSize(header);
        if (header.dataOffset < 0) {
            throw FileError("header puts the pixel data at byte " + std::to_string(header.dataOffset));
        }
    }

    BinaryFile* file_;
    const std::uint8_t* rows_;
    const PictureTiles* tiles_ = nullptr;
    int width_;
    int height_;
    int bytesPerPixel_;
    std::int64_t dataOffset_;
    std::int64_t stride_;
    std::vector<std::uint8_t> raw_;
    std::vector<std::uint8_t> bgr_;
};

Trimming::Trimming(Session& session, Host& host, TrimSettings settings)
    : session_(session), host_(host), settings_(std::move(settings)) {}

void Trimming::fail(const char* what, const std::exception& failure) {
    session_.shell.fileSlot.close();
    host_.progress.hideProgress();
    host_.dialogs.diagnose(std::string(what) + ": " + failure.what());
    host_.dialogs.showMessage(session_.catalogue.text(MessageKey::error));
}

void Trimming::writeTrimmedPicture(TrimRotation rotation, std::int16_t areaLastColumn, std::int16_t areaLastRow) {
    FileSlot& slot = session_.shell.fileSlot;
    SlotGuard guard(slot);
    outcome_ = {};
    try {
        const bool turned = rotation != TrimRotation::none;
        const int width = (turned ? areaLastRow : areaLastColumn) + 1;
        const int height = (turned ? areaLastColumn : areaLastRow) + 1;
        const int last = height - 1;
        host_.progress.setProgressMaximum(checked16(2 * last));
        const TrimPlanes& planes = session_.trimPlanes;
        requireArea(planes.trimRed, areaLastColumn, areaLastRow);
        requireArea(planes.trimGreen, areaLastColumn, areaLastRow);
        requireArea(planes.trimBlue, areaLastColumn, areaLastRow);

        // Row y of the written picture, its cells laid in by rotation: the blue, green and red values of
        // a pixel `step` bytes from the previous pixel's. The cells of a written row lie on a line
        // through the planes (along a plane row, or down a plane column when turned): from its first
        // cell, each the same number of cells on from the one before.
        auto layRow = [&](int y, std::uint8_t* blues, std::uint8_t* greens, std::uint8_t* reds, int step) {
            const TrimCell first = writtenCell(rotation, areaLastColumn, areaLastRow, 0, y);
            const TrimCell second = writtenCell(rotation, areaLastColumn, areaLastRow, 1, y);
            auto lay = [&](const BytePlane& plane, std::uint8_t* out) {
                const std::uint8_t* cells = plane.rowData(first.row) + first.column;
                const std::ptrdiff_t advance = static_cast<std::ptrdiff_t>(second.row - first.row) * plane.columns() +
                                               (second.column - first.column);
                if (advance == 1 && step == 1) {
                    std::copy_n(cells, width, out);
                    return;
                }
                for (int x = 0; x < width; ++x) out[x * step] = cells[x * advance];
            };
            lay(planes.trimBlue, blues);
            lay(planes.trimGreen, greens);
            lay(planes.trimRed, reds);
        };
        // Into the buffer file, or kept in memory as the picture's planes.
        std::optional<Bmp24Writer> writer;
        BytePlane trimmedRed, trimmedGreen, trimmedBlue;
        if (inMemory_) {
            trimmedRed.reset(width, height);
            trimmedGreen.reset(width, height);
            trimmedBlue.reset(width, height);
        } else {
            writer.emplace(slot, session_.shell.trimmedPicturePath, width, height);
        }
        // Rows are stored bottom-up.
        for (int y = last; y >= 0; --y) {
            if (writer) {
                std::uint8_t* out = writer->rowBuffer().data();
                layRow(y, out, out + 1, out + 2, 3);
                writer->writeRowBuffer();
            } else {
                layRow(y, trimmedBlue.rowData(y), trimmedGreen.rowData(y), trimmedRed.rowData(y), 1);
            }
            if (rowDone(session_, host_.progress, 2 * last - y)) {
                slot.close();
                host_.progress.hideProgress();
                host_.dialogs.showMessage(session_.catalogue.text(MessageKey::aborted));
                return;
            }
        }
        slot.close();
        if (inMemory_) {
            takePicturePlanes(session_.picture, std::move(trimmedRed), std::move(trimmedGreen), std::move(trimmedBlue));
        }
        outcome_ = {true, width, height};
    } catch (const std::exception& failure) {
        fail("writing the trimmed picture failed", failure);
    }
}

bool Trimming::readPass(int planeLastColumn, int planeLastRow, int lastRow, const RowFill& fill) {
    ShellState& shell = session_.shell;
    FileSlot& slot = shell.fileSlot;
    SlotGuard guard(slot);
    if (shell.abortRequested == 1) {
        shell.abortRequested = 0;
    }
    try {
        const int columns = checked16(planeLastColumn) + 1;
        const int rows = checked16(planeLastRow) + 1;
        TrimPlanes& planes = session_.trimPlanes;
        planes.trimRed.reset(columns, rows);
        planes.trimGreen.reset(columns, rows);
        planes.trimBlue.reset(columns, rows);
        host_.progress.setProgressMaximum(checked16(2 * lastRow));
        host_.progress.showProgress();

        const TrimSource& source = session_.trimSource;
        std::optional<PhotographRows> held;
        if (source.heldTiles != nullptr) {
            held.emplace(*source.heldTiles, source.trimSourceHeader);
        } else if (source.heldRows != nullptr) {
            held.emplace(source.heldRows, source.trimSourceHeader);
        } else {
            held.emplace(slot.file.emplace(source.trimSourcePath, BinaryFile::Mode::read), source.trimSourceHeader);
        }
        PhotographRows& photograph = *held;
        // The bottom row of the area first: the order of the rows in the file.
        for (int row = lastRow; row >= 0; --row) {
            fill(photograph, row);
            if (rowDone(session_, host_.progress, lastRow - row)) {
                slot.close();
                host_.progress.hideProgress();
                host_.dialogs.showMessage(session_.catalogue.text(MessageKey::aborted));
                return false;
            }
        }
        slot.close();
        return true;
    } catch (const std::exception& failure) {
        fail("reading the photograph failed", failure);
        return false;
    }
}

void Trimming::trimStraight() {
    outcome_ = {};
    const SelectionState& selection = session_.selection;
    const int left = selection.trimLeft;
    const int top = selection.trimTop;
    const int lastColumn = selection.trimWidth;
    const int lastRow = selection.trimHeight;
    TrimPlanes& planes = session_.trimPlanes;
    const auto fill = [&](PhotographRows& photograph, int j) {
        const std::uint8_t* bgr = photograph.read(top + j, left, left + lastColumn);
        std::uint8_t* redRow = planes.trimRed.rowData(j);
        std::uint8_t* greenRow = planes.trimGreen.rowData(j);
        std::uint8_t* blueRow = planes.trimBlue.rowData(j);
        for (int i = 0; i <= lastColumn; ++i, bgr += 3) {
            blueRow[i] = bgr[0];
            greenRow[i] = bgr[1];
            redRow[i] = bgr[2];
        }
    };
    if (lastColumn < 0 || lastRow < 0) {
        fail("trimming failed", IndexError("a selection of negative size cannot be trimmed"));
        return;
    }
    if (!readPass(lastColumn + straightPlaneMargin, lastRow + straightPlaneMargin, lastRow, fill)) {
        return;
    }

    MessageKey direction = MessageKey::dirHorz;
    try {
        if (lastColumn < lastRow) {
            writeTrimmedPicture(TrimRotation::none, selection.trimWidth, selection.trimHeight);
        } else {
            // Turned so that the lines run downwards: the wedge type tells which way.
            const std::int16_t wedgeType = wedgeTypeNumber(settings_.wedgeTypeText);
            if (wedgeType == 5) {
                writeTrimmedPicture(TrimRotation::clockwise, selection.trimWidth, selection.trimHeight);
            } else if (wedgeType == 9) {
                writeTrimmedPicture(TrimRotation::counterclockwise, selection.trimWidth, selection.trimHeight);
            }
            direction = MessageKey::dirVert;
        }
    } catch (const std::exception& failure) {
        fail("trimming failed", failure);
        return;
    }
    showMeasuringDirection(direction);
    host_.progress.hideProgress();
}

void Trimming::showMeasuringDirection(MessageKey item) {
    settings_.measuringDirection = item;
    host_.measuring.setDirectionText(session_.catalogue.text(item));
}

void Trimming::trimSlantCounterclockwise() { trimSlant(TrimRotation::counterclockwise); }

void Trimming::trimSlantClockwise() { trimSlant(TrimRotation::clockwise); }

void Trimming::trimSlant(TrimRotation turn) {
    outcome_ = {};
    const SelectionState& selection = session_.selection;
    const int left = selection.trimLeft;
    const int top = selection.trimTop;
    const int s = selection.trimWidth;
    const int p = selection.slantOffset;
    const int q = selection.slantRest;
    const bool counterclockwise = turn == TrimRotation::counterclockwise;
    TrimPlanes& planes = session_.trimPlanes;
    const auto fill = [&](PhotographRows& photograph, int v) {
        const SlantSpan span = slantRowSpan(s, p, q, v);
        if (span.first > span.last) {
            return;
        }
        const std::uint8_t* bgr = photograph.read(top + v, left + span.first, left + span.last);
        // The span's cells lie on a diagonal of the planes: when both its ends lie inside them, so does
        // every cell between, and the cells are written without a check each.
        const TrimCell start = slantCell(turn, p, span.first, v), end = slantCell(turn, p, span.last, v);
        bool inside = true;
        for (const BytePlane* plane : {&planes.trimBlue, &planes.trimGreen, &planes.trimRed}) {
            inside = inside && plane->contains(start.column, start.row) && plane->contains(end.column, end.row);
        }
        auto put = [&](auto cellOf) {
            for (int u = span.first; u <= span.last; ++u, bgr += 3) {
                const TrimCell cell = slantCell(turn, p, u, v);
                cellOf(planes.trimBlue, cell.column, cell.row) = bgr[0];
                cellOf(planes.trimGreen, cell.column, cell.row) = bgr[1];
                cellOf(planes.trimRed, cell.column, cell.row) = bgr[2];
                // The turned lattice has a gap above every pixel: it takes a copy of the pixel.
                if (cell.row > 0) {
                    cellOf(planes.trimBlue, cell.column, cell.row - 1) = bgr[0];
                    cellOf(planes.trimGreen, cell.column, cell.row - 1) = bgr[1];
                    cellOf(planes.trimRed, cell.column, cell.row - 1) = bgr[2];
                }
            }
        };
        if (inside) {
            put([](BytePlane& plane, int column, int row) -> std::uint8_t& { return plane.rowData(row)[column]; });
        } else {
            put([](BytePlane& plane, int column, int row) -> std::uint8_t& { return plane.at(column, row); });
        }
    };
    if (s < 0 || p < 0 || q < 0) {
        fail("trimming failed", IndexError("a tilted selection of negative size cannot be trimmed"));
        return;
    }
    const int planeLastColumn = 2 * (counterclockwise ? q : p) + slantPlaneMargin;
    const int planeLastRow = 2 * (counterclockwise ? p : q) + slantPlaneMargin;
    if (!readPass(planeLastColumn, planeLastRow, s, fill)) {
        return;
    }
    try {
        // The row below the area's last row holds no pixel, so the picture is one row shorter.
        if (counterclockwise) {
            writeTrimmedPicture(TrimRotation::none, checked16(2 * q), checked16(2 * p - 1));
        } else {
            writeTrimmedPicture(TrimRotation::none, checked16(2 * p), checked16(2 * q - 1));
        }
    } catch (const std::exception& failure) {
        fail("trimming failed", failure);
        return;
    }
    showMeasuringDirection(MessageKey::dirSlant);
    host_.progress.hideProgress();
}

bool Trimming::trimSelection() {
    const Catalogue& catalogue = session_.catalogue;
    TrimSource& source = session_.trimSource;
    const SelectionState& selection = session_.selection;
    outcome_ = {};
    if (source.trimSourcePath.empty()) {
        host_.dialogs.showMessage(catalogue.text(MessageKey::msgNoSelection));
        return false;
    }
    // The header is checked again: a source whose check failed would be cut by a mix of old and new
    // header fields. Rows held in memory come with their own header, which no file can change.
    BmpHeader header = source.trimSourceHeader;
    try {
        if (source.heldRows != nullptr || source.heldTiles != nullptr) {
            checkPictureSize(header);
        } else {
            if (!readBmpHeader(session_, host_.dialogs, source.trimSourcePath, header)) {
                return false;
            }
            // Nothing is allocated for pixels that the file does not hold.
            checkPixelData(header, session_.shell.fileSlot.file->size());
        }
    } catch (const std::exception& failure) {
        fail("the trimming source cannot be read", failure);
        return false;
    }
    session_.shell.fileSlot.close();
    source.trimSourceHeader = header;

    if (selection.trimWidth == 0 || selection.trimHeight == 0) {
        host_.dialogs.showMessage(catalogue.text(MessageKey::msgNoSelection));
        return false;
    }
    if (settings_.direction == Direction::straight) {
        trimStraight();
    } else if (slantTurn(cutAreaOf(selection)) == TrimRotation::counterclockwise) {
        // The rising side is the longer one.
        trimSlantCounterclockwise();
    } else {
        trimSlantClockwise();
    }
    return true;
}

void Trimming::offerSave() {
    if (host_.dialogs.askYesNo(session_.catalogue.saveQuestion())) {
        savePicture();
    }
}

void Trimming::executeTrim() {
    OperationGuard operation(session_.shell);
    if (!trimSelection()) {
        return;
    }
    // Whatever the trim's outcome, the question is asked and the picture handed over.
    offerSave();
    try {
        receiveTrimmedPicture(session_, host_, session_.trimSource.nameText, settings_.wedgeTypeText,
                              session_.trimSource.heightText);
    } catch (const std::exception& failure) {
        session_.shell.fileSlot.close();
        host_.progress.hideProgress();
        host_.dialogs.diagnose(std::string("the hand-over failed: ") + failure.what());
        host_.dialogs.showMessage(session_.catalogue.text(MessageKey::msgOpenAborted));
    }
}

void Trimming::savePicture() {
    const std::string target = host_.dialogs.askSavePath(session_.catalogue.text(MessageKey::saveTitle));
    try {
        if (target.empty()) {
            throw FileError("the save dialog returned no name");
        }
        // Byte for byte, under the name as typed; an existing file of that name is replaced.
        std::filesystem::copy_file(session_.shell.trimmedPicturePath, target,
                                   std::filesystem::copy_options::overwrite_existing);
    } catch (const std::exception& failure) {
        host_.dialogs.diagnose(std::string("saving the trimmed picture failed: ") + failure.what());
        host_.dialogs.showMessage(session_.catalogue.text(MessageKey::msgNotSaved));
        return;
    }
    // The picture is saved; its provenance beside it lets a later open take the right settings. A
    // provenance that cannot be written costs only that convenience.
    try {
        writeProvenance(provenancePath(target), trimProvenance(session_, settings_));
    } catch (const std::exception& failure) {
        host_.dialogs.diagnose(std::string("writing the provenance of the saved picture failed: ") + failure.what());
    }
}

}  // namespace lumik
