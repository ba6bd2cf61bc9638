#include "gui/shell/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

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
    return QFileDialog::getOpenFileName(parent, title, lastPath.isEmpty() ? Remembered::lastFolder() : lastPath, filter);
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
