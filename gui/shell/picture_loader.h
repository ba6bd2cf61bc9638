// The picture loader of the windows: a picture file read for display, one pixel per picture pixel.
#pragma once

#include <QImage>
#include <QString>

#include <functional>

namespace lumik::gui {

// Reads a picture file for display. Uncompressed 24-bit BMP files become Format_RGB888 and 8-bit
// ones Format_Grayscale8 (a grey palette) or Format_Indexed8, read row by row into the image so
// that a 100-megapixel photograph takes its decoded size and no more. Other files go through
// QImageReader. Returns a null image when the file cannot be read; problem then says why.
// betweenRows, when given, runs every few rows of a BMP (the window lets its event loop run there).
QImage loadPicture(const QString& path, QString* problem = nullptr, const std::function<void()>& betweenRows = {});

}  // namespace lumik::gui
