/*
 * Puts up the program's modal dialogs through Qt: messages, questions, and choosers for opening
 * and saving files. The open choosers widen their photograph filter and start from the caller's
 * last path, else the remembered folder, else a folder picked for a first run. A cancelled chooser
 * comes back as an empty string or list, so callers test for emptiness. A second set of dialogs
 * wraps an inner one, passing each call on and then running a callback before the answer reaches
 * the caller.
 */
#include "gui/shell/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QMessageBox>
#include <QStringList>

#include "gui/shell/remembered.h"

namespace lumik::gui {
namespace {

// The normal pointer over a dialog, also while an operation shows the busy one.
class NormalPointer {
public:
    // Qt stacks override cursors, so a single restore could uncover another busy one. The loop
    // pops until none is left and counts the levels for the destructor.
    NormalPointer() {
        while (QApplication::overrideCursor() != nullptr) {
            QApplication::restoreOverrideCursor();
            ++busy_;
        }
    }
    ~NormalPointer() {
        // Pushes back as many levels as were popped, so restore calls still owed by the running
        // operation find their match: two popped, two pushed. Each returns as the wait cursor,
        // whatever shape it had before.
        for (int i = 0; i < busy_; ++i) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
    // A copy would push the same levels a second time on destruction.
    NormalPointer(const NormalPointer&) = delete;
    NormalPointer& operator=(const NormalPointer&) = delete;

private:
    int busy_ = 0;
};

}  // namespace

// Widens only the filter entries that already offer *.jpg; others, such as a plain "(*.bmp)", pass
// through unchanged. "Image (*.bmp *.jpg)" becomes "Image (*.bmp *.jpg *.jpeg *.jpe ...)", with
// the description before the last bracket kept as written.
QString withPhotographSuffixes(const QString& filter) {
    static const QStringList others{QStringLiteral("*.jpeg"), QStringLiteral("*.jpe"), QStringLiteral("*.png"),
                                    QStringLiteral("*.tif"),  QStringLiteral("*.tiff"), QStringLiteral("*.dng"),
                                    QStringLiteral("*.cr2"),  QStringLiteral("*.cr3"),  QStringLiteral("*.nef"),
                                    QStringLiteral("*.arw"),  QStringLiteral("*.rw2"),  QStringLiteral("*.orf"),
                                    QStringLiteral("*.raf"),  QStringLiteral("*.pef"),  QStringLiteral("*.heic"),
                                    QStringLiteral("*.heif")};
    QStringList entries = filter.split(QStringLiteral(";;"));
    for (QString& entry : entries) {
        // The patterns are the last group in brackets: "ImageFile(*.bmp, *.jpg) (*.bmp *.jpg)".
        const qsizetype open = entry.lastIndexOf(QLatin1Char('('));
        const qsizetype close = entry.lastIndexOf(QLatin1Char(')'));
        // An entry without a closed bracket group has no patterns to extend and stays as it is.
        if (open < 0 || close < open) {
            continue;
        }
        QStringList patterns = entry.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!patterns.contains(QStringLiteral("*.jpg"))) {
            continue;
        }
        for (const QString& other : others) {
            // Patterns the caller already listed are not repeated.
            if (!patterns.contains(other)) {
                patterns << other;
            }
        }
        // The left part still ends with the opening bracket and the right part begins with the
        // closing one, so only the patterns between them are replaced.
        entry = entry.left(open + 1) + patterns.join(QLatin1Char(' ')) + entry.mid(close);
    }
    return entries.join(QStringLiteral(";;"));
}

void QtDialogs::message(QWidget* parent, const QString& text) {
    // Declared before the box, so the busy pointer returns only after the box is destroyed.
    const NormalPointer pointer;
    QMessageBox box(QMessageBox::NoIcon, caption_, text, QMessageBox::Ok, parent);
    box.exec();
}

void QtDialogs::messageWithReason(QWidget* parent, const QString& text, const QString& reason) {
    const NormalPointer pointer;
    QMessageBox box(QMessageBox::NoIcon, caption_, text, QMessageBox::Ok, parent);
    // Shown under the message at once: a reason behind a "Show Details" button is one nobody reads.
    box.setInformativeText(reason);
    box.exec();
}

bool QtDialogs::question(QWidget* parent, const QString& text) {
    const NormalPointer pointer;
    QMessageBox box(QMessageBox::Question, caption_, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Anything but Yes counts as no, including closing the box with Escape.
    return box.exec() == QMessageBox::Yes;
}

QString QtDialogs::openFile(QWidget* parent, const QString& title, const QString& filter, const QString& lastPath) {
    // The last file of this window, else the folder last used in any dialog, also of an earlier run;
    // the very first time the user's pictures folder, where photographs are, never the program's own.
    QString start = lastPath.isEmpty() ? Remembered::lastFolder() : lastPath;
    if (start.isEmpty()) {
        start = firstOpenFolder();
    }
    return QFileDialog::getOpenFileName(parent, title, start, withPhotographSuffixes(filter));
}

namespace {

// The series' open dialog: Open with one folder chosen takes the folder, where the plain dialog would
// go into it.
class SeriesDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    // Calling QDialog::accept directly skips QFileDialog's own handling, which would enter the
    // folder. The folder being shown does not count as a choice, and files or several entries take
    // Qt's usual path.
    void accept() override {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && QFileInfo(chosen.constFirst()).isDir() && chosen.constFirst() != directory().absolutePath()) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

}  // namespace

QStringList QtDialogs::openSeries(QWidget* parent, const QString& title, const QString& filter, const QString& lastPath) {
    // Starts in the folder that holds the last file, whereas openFile passes on the whole path.
    QString start = lastPath.isEmpty() ? Remembered::lastFolder() : QFileInfo(lastPath).absolutePath();
    if (start.isEmpty()) {
        start = firstOpenFolder();
    }
    SeriesDialog dialog(parent, title, start, withPhotographSuffixes(filter));
    // Qt's own dialog: the desktop's may not hand a folder back from a dialog for files.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Lets several files be marked at once; the result may instead be the single folder that
    // SeriesDialog accepts, so callers must be ready for either.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    const NormalPointer pointer;
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

QString QtDialogs::saveFile(QWidget* parent, const QString& title, const QString& filter, const QString& suffix,
                           const QString& proposed) {
    // A proposed path is split in two: "/a/b/wedge.bmp" opens the dialog in /a/b, and the name
    // "wedge.bmp" is filled in further down.
    QFileDialog dialog(parent, title, proposed.isEmpty() ? Remembered::lastFolder() : QFileInfo(proposed).absolutePath(),
                       filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix is saved (and checked for overwriting) with the dialog's own.
    dialog.setDefaultSuffix(suffix);
    if (!proposed.isEmpty()) {
        dialog.selectFile(QFileInfo(proposed).fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

// The pictures location may be named by the system without existing on disk, hence the isDir check
// before the home folder is used.
QString firstOpenFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) {
        return pictures;
    }
    return QDir::homePath();
}

// Only the part after the last dot is compared, ignoring case: with "txt", "a.TXT" stays as it is,
// while "a.v2" becomes "a.v2.txt". An empty path stays empty, so a cancelled choice is not turned
// into a file name.
QString withSuffix(const QString& chosen, const QString& suffix) {
    if (chosen.isEmpty() || suffix.isEmpty() || QFileInfo(chosen).suffix().compare(suffix, Qt::CaseInsensitive) == 0) {
        return chosen;
    }
    return chosen + QLatin1Char('.') + suffix;
}

// The inner call returns once its dialog has closed, so the focus callback must come after it; run
// earlier, the dialog would take the focus again.
void FocusReturningDialogs::message(QWidget* parent, const QString& text) {
    inner_.message(parent, text);
    returnFocus_();
}

void FocusReturningDialogs::messageWithReason(QWidget* parent, const QString& text, const QString& reason) {
    inner_.messageWithReason(parent, text, reason);
    returnFocus_();
}

bool FocusReturningDialogs::question(QWidget* parent, const QString& text) {
    // The answer is held while the callback runs, so focus is back before the caller acts on it,
    // for a no as well as a yes.
    const bool yes = inner_.question(parent, text);
    returnFocus_();
    return yes;
}

QString FocusReturningDialogs::openFile(QWidget* parent, const QString& title, const QString& filter,
                                        const QString& lastPath) {
    // A cancelled choice also runs the callback, as the empty result is not looked at here.
    QString chosen = inner_.openFile(parent, title, filter, lastPath);
    returnFocus_();
    return chosen;
}

QStringList FocusReturningDialogs::openSeries(QWidget* parent, const QString& title, const QString& filter,
                                              const QString& lastPath) {
    QStringList chosen = inner_.openSeries(parent, title, filter, lastPath);
    returnFocus_();
    return chosen;
}

QString FocusReturningDialogs::saveFile(QWidget* parent, const QString& title, const QString& filter,
                                        const QString& suffix, const QString& proposed) {
    QString chosen = inner_.saveFile(parent, title, filter, suffix, proposed);
    returnFocus_();
    return chosen;
}

}  // namespace lumik::gui
