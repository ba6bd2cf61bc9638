/*
 * Converts strings between the core's form and Qt's without keeping state; the catalogue overload
 * looks a text up and hands it to the string_view one.
 */
#include "gui/shell/qt_texts.h"

#include <QStringList>

namespace lumik::gui {

QString qtText(std::string_view text) {
    QString converted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Each carriage return is replaced by itself, so a "\r\n" pair would come out as two line
    // breaks.
    converted.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return converted;
}

std::string coreText(const QString& text) {
    QString converted = text;
    converted.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return converted.toStdString();
}

QString qtText(const Catalogue& catalogue, MessageKey key) { return qtText(catalogue.text(key)); }

QString qtFileFilter(std::string_view filter) {
    const QStringList parts = QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size())).split(QLatin1Char('|'));
    QStringList entries;
    // Descriptions sit at even places and patterns at odd ones; a last description without
    // patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

}  // namespace lumik::gui
