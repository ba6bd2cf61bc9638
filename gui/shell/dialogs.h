// Dialogs: the message boxes and file dialogs of the windows, behind one small interface so that
// tests answer them from a script.
#pragma once

#include <QString>

#include <utility>

class QWidget;

namespace lumik::gui {

// An open filter as the real dialog shows it: an entry whose patterns hold "*.jpg" offers the other
// suffixes of the photographs the trimming window reads too ("*.jpeg", "*.jpe", PNG and TIFF). The
// entries' descriptions stay as they are.
QString withPhotographSuffixes(const QString& filter);

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box with the OK button only.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // A message box with Yes and No and the question icon; true for Yes.
    virtual bool question(QWidget* parent, const QString& text) = 0;
    // The open dialog (filter in Qt's form); it offers lastPath. Empty when cancelled.
    virtual QString openFile(QWidget* parent, const QString& title, const QString& filter, const QString& lastPath) = 0;
    // The save dialog with an empty file name; empty when cancelled.
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& filter) = 0;
};

// The real dialogs; caption is the message boxes' title.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QString caption) : caption_(std::move(caption)) {}
    void message(QWidget* parent, const QString& text) override;
    bool question(QWidget* parent, const QString& text) override;
    QString openFile(QWidget* parent, const QString& title, const QString& filter, const QString& lastPath) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& filter) override;

private:
    QString caption_;
};

}  // namespace lumik::gui
