#include "gui/shell/picture_loader.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QVector>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "core/shell/binary_file.h"
#include "format/bmp_layout.h"
#include "imgctl/picture_limits.h"

namespace lumik::gui {
namespace {

enum class Direct { loaded, failed, notMine };

// The BMP kinds the program measures, read straight into a compact image. Anything else is left
// to QImageReader (notMine).
Direct loadPlainBmp(QFile& file, QImage& image, QString& problem, const std::function<void()>& betweenRows) {
    std::array<std::uint8_t, bmp::headerSize> head{};
    if (file.read(reinterpret_cast<char*>(head.data()), head.size()) != static_cast<qint64>(head.size())) {
        return Direct::notMine;
    }
    const bmp::LayoutReading reading = bmp::readLayout(head);
    if (!reading.laidOut) {
        return Direct::notMine;
    }
    const bmp::Layout& layout = reading.layout;
    const std::uint32_t dataOffset = layout.dataOffset;
    const std::uint32_t infoSize = layout.infoSize;
    const std::int32_t width = layout.width;
    const std::int64_t height = layout.height;
    const bool topDown = layout.topDown;
    const int bitCount = layout.bitCount;
    const std::int64_t rowBytes = layout.rowBytes;
    const std::int64_t stride = layout.stride;
    std::uint32_t coloursUsed = layout.coloursUsed;
    // The very last stored row may lack its padding; anything shorter is a broken file.
    if (layout.pixelEnd() > file.size()) {
        problem = QStringLiteral("the pixel data ends before the %1 x %2 picture it claims").arg(width).arg(height);
        return Direct::failed;
    }

    QVector<QRgb> palette;
    bool grey = true;
    if (bitCount == 8) {
        if (coloursUsed == 0 || coloursUsed > 256) {
            coloursUsed = 256;
        }
        std::vector<unsigned char> entries(static_cast<std::size_t>(coloursUsed) * 4);
        if (!file.seek(14 + static_cast<qint64>(infoSize)) ||
            file.read(reinterpret_cast<char*>(entries.data()), static_cast<qint64>(entries.size())) !=
                static_cast<qint64>(entries.size())) {
            problem = QStringLiteral("the palette lies beyond the end of the file");
            return Direct::failed;
        }
        for (std::uint32_t i = 0; i < coloursUsed; ++i) {
            const unsigned char* entry = &entries[static_cast<std::size_t>(i) * 4];
            palette.push_back(qRgb(entry[2], entry[1], entry[0]));
            grey = grey && entry[0] == i && entry[1] == i && entry[2] == i;
        }
        grey = grey && coloursUsed == 256;
        while (palette.size() < 256) {
            palette.push_back(qRgb(0, 0, 0));
        }
    }

    const QImage::Format format =
        bitCount == 24 ? QImage::Format_RGB888 : (grey ? QImage::Format_Grayscale8 : QImage::Format_Indexed8);
    image = QImage(width, static_cast<int>(height), format);
    if (image.isNull()) {
        problem = QStringLiteral("no memory for a %1 x %2 picture").arg(width).arg(height);
        return Direct::failed;
    }
    if (format == QImage::Format_Indexed8) {
        image.setColorTable(palette);
    }
    if (!file.seek(dataOffset)) {
        problem = QStringLiteral("cannot reach the pixel data");
        return Direct::failed;
    }
    std::vector<unsigned char> row(static_cast<std::size_t>(stride));
    for (std::int64_t stored = 0; stored < height; ++stored) {
        const qint64 wanted = stored + 1 == height ? rowBytes : stride;
        if (file.read(reinterpret_cast<char*>(row.data()), wanted) != wanted) {
            problem = QStringLiteral("the file ends inside row %1").arg(stored);
            return Direct::failed;
        }
        // Rows are stored bottom-up unless the height is negative.
        const int y = static_cast<int>(topDown ? stored : height - 1 - stored);
        uchar* line = image.scanLine(y);
        if (bitCount == 24) {
            for (std::int64_t x = 0; x < width; ++x) {
                line[3 * x] = row[static_cast<std::size_t>(3 * x + 2)];
                line[3 * x + 1] = row[static_cast<std::size_t>(3 * x + 1)];
                line[3 * x + 2] = row[static_cast<std::size_t>(3 * x)];
            }
        } else {
            std::memcpy(line, row.data(), static_cast<std::size_t>(width));
        }
        if (betweenRows && stored % 64 == 63) {
            betweenRows();
        }
    }
    return Direct::loaded;
}

}  // namespace

QImage loadPicture(const QString& path, QString* problem, const std::function<void()>& betweenRows) {
    QString why;
    QImage image;
    // A folder, a FIFO or a device is refused before it is opened: opening a FIFO for reading waits
    // for a writer, and the window would hang.
    const std::string irregular = irregularFileReason(path.toStdString());
    if (!irregular.empty()) {
        if (problem != nullptr) {
            *problem = QString::fromStdString(irregular);
        }
        return {};
    }
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (problem != nullptr) {
                *problem = file.errorString();
            }
            return {};
        }
        const Direct direct = loadPlainBmp(file, image, why, betweenRows);
        if (direct == Direct::loaded) {
            return image;
        }
        if (direct == Direct::failed) {
            if (problem != nullptr) {
                *problem = why;
            }
            return {};
        }
    }
    QImageReader reader(path);
    // Photographs are large, but a few bytes may not claim a huge picture: the readers fill what the
    // data does not hold with made-up pixels (an arithmetic-coded JPEG of 210 bytes would become 2 GB
    // of zeros). The rule of the photograph intake holds here too: beyond the first megapixel, at most
    // pixelsPerFileByte pixels for each byte of the file, at the 4 bytes a pixel that Qt's pictures take.
    const auto fileBytes = static_cast<std::uint64_t>(std::max<qint64>(QFileInfo(path).size(), 0));
    const std::uint64_t pixels = imgctl::pixelsWithoutBytes + fileBytes * imgctl::pixelsPerFileByte;
    const std::uint64_t megabytes = (pixels * 4 >> 20) + 1;
    // The limit is the process's, not the reader's: it is set for this read only.
    const int limitBefore = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(static_cast<int>(std::min<std::uint64_t>(megabytes, std::numeric_limits<int>::max())));
    image = reader.read();
    QImageReader::setAllocationLimit(limitBefore);
    if (image.isNull() && problem != nullptr) {
        *problem = reader.errorString();
    }
    return image;
}

}  // namespace lumik::gui
