#include "gui/shell/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "gui/shell/remembered.h"

namespace lumik::gui {
namespace {

// The normal pointer over a dialog, also while an operation shows the busy one.
class NormalPointer {
public:
    NormalPointer() {
        while (QApplication::overrideCursor() != nullptr) {
            QApplication::restoreOverrideCursor();
            ++busy_;
        }
    }
    ~NormalPointer() {
        for (int i = 0; i < busy_; ++i) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
    NormalPointer(const NormalPointer&) = delete;
    NormalPointer& operator=(const NormalPointer&) = delete;

private:
    int busy_ = 0;
};

}  // namespace

QString withPhotographSuffixes(const QString& filter) {
    static const QStringList others{QStringLiteral("*.jpeg"), QStringLiteral("*.jpe"), QStringLiteral("*.png"),
                                    QStringLiteral("*.tif"), QStringLiteral("*.tiff")};
    QStringList entries = filter.split(QStringLiteral(";;"));
    for (QString& entry : entries) {
        // The patterns are the last group in brackets: "ImageFile(*.bmp, *.jpg) (*.bmp *.jpg)".
        const qsizetype open = entry.lastIndexOf(QLatin1Char('('));
        const qsizetype close = entry.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close < open) {
            continue;
        }
        QStringList patterns = entry.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!patterns.contains(QStringLiteral("*.jpg"))) {
            continue;
        }
        for (const QString& other : others) {
            if (!patterns.contains(other)) {
                patterns << other;
            }
        }
        entry = entry.left(open + 1) + patterns.join(QLatin1Char(' ')) + entry.mid(close);
    }
    return entries.join(QStringLiteral(";;"));
}

void QtDialogs::message(QWidget* parent, const QString& text) {
    const NormalPointer pointer;
    QMessageBox box(QMessageBox::NoIcon, caption_, text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtDialogs::question(QWidget* parent, const QString& text) {
    const NormalPointer pointer;
    QMessageBox box(QMessageBox::Question, caption_, text, QMessageBox::Yes | QMessageBox::No, parent);
    return box.exec() == QMessageBox::Yes;
}

QString QtDialogs::openFile(QWidget* parent, const QString& title, const QString& filter, const QString& lastPath) {
    // The last file of this window, else the folder last used in any dialog, also of an earlier run.
    return QFileDialog::getOpenFileName(parent, title, lastPath.isEmpty() ? Remembered::lastFolder() : lastPath,
                                        withPhotographSuffixes(filter));
}

QString QtDialogs::saveFile(QWidget* parent, const QString& title, const QString& filter) {
    QFileDialog dialog(parent, title, Remembered::lastFolder(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix is saved (and checked for overwriting) with ".bmp".
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace lumik::gui
