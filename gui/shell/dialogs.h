// Dialogs: the message boxes and file dialogs of the windows, behind one small interface so that
// tests answer them from a script.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QWidget;

namespace lumik::gui {

// An open filter as the real dialog shows it: an entry whose patterns hold "*.jpg" offers the other
// suffixes of the photographs the trimming window reads too ("*.jpeg", "*.jpe", PNG, TIFF, the camera
// raws and HEIF). The entries' descriptions stay as they are.
QString withPhotographSuffixes(const QString& filter);

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box with the OK button only.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // The same box with the reason behind the message under it (a developer's words, as the command
    // line prints them); the message itself stays the build's own text.
    virtual void messageWithReason(QWidget* parent, const QString& text, const QString& reason) {
        (void)reason;
        message(parent, text);
    }
    // A message box with Yes and No and the question icon; true for Yes.
    virtual bool question(QWidget* parent, const QString& text) = 0;
    // The open dialog (filter in Qt's form); it offers lastPath. Empty when cancelled.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& filter, const QString& lastPath) = 0;
    // The open dialog of a series: several files, or one folder chosen with Open. Empty when cancelled.
    // Unless a dialog offers more, the one file of openFile.
    virtual QStringList openSeries(QWidget* parent, const QString& title, const QString& filter, const QString& lastPath) {
        const QString chosen = openFile(parent, title, filter, lastPath);
        return chosen.isEmpty() ? QStringList() : QStringList{chosen};
    }
    // The save dialog. A name typed without a suffix gets suffix; the dialog starts at proposed (a
    // full path: folder and name), or in the folder last used when proposed is empty. Empty when
    // cancelled.
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& filter, const QString& suffix,
                             const QString& proposed) = 0;
};

// Where the first open dialog of all starts: the user's pictures folder, else the home folder.
QString firstOpenFolder();

// chosen with ".suffix" added unless it already ends so (in any case): the file a save writes, also
// when the name came without the dialog's own suffix.
QString withSuffix(const QString& chosen, const QString& suffix);

// Dialogs that hand the focus back once each dialog is over: a dialog takes the keyboard, and the
// keys of the window underneath (zoom, Ctrl+F) must work again without a click on the picture.
class FocusReturningDialogs : public Dialogs {
public:
    FocusReturningDialogs(Dialogs& inner, std::function<void()> returnFocus)
        : inner_(inner), returnFocus_(std::move(returnFocus)) {}
    void message(QWidget* parent, const QString& text) override;
    void messageWithReason(QWidget* parent, const QString& text, const QString& reason) override;
    bool question(QWidget* parent, const QString& text) override;
    QString openFile(QWidget* parent, const QString& title, const QString& filter, const QString& lastPath) override;
    QStringList openSeries(QWidget* parent, const QString& title, const QString& filter, const QString& lastPath) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& filter, const QString& suffix,
                     const QString& proposed) override;

private:
    Dialogs& inner_;
    std::function<void()> returnFocus_;
};

// The real dialogs; caption is the message boxes' title.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QString caption) : caption_(std::move(caption)) {}
    void message(QWidget* parent, const QString& text) override;
    void messageWithReason(QWidget* parent, const QString& text, const QString& reason) override;
    bool question(QWidget* parent, const QString& text) override;
    QString openFile(QWidget* parent, const QString& title, const QString& filter, const QString& lastPath) override;
    QStringList openSeries(QWidget* parent, const QString& title, const QString& filter, const QString& lastPath) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& filter, const QString& suffix,
                     const QString& proposed) override;

private:
    QString caption_;
};

}  // namespace lumik::gui
