// A label that always shows its whole text: when the text, wrapped at its blanks, does not fit the
// label at the label's font, it is drawn with the font stepped down until it does. font() stays the
// size asked for; shownFont() is the size drawn.
#pragma once

#include <QFont>
#include <QLabel>

namespace lumik::gui {

class FittingLabel : public QLabel {
    Q_OBJECT
public:
    explicit FittingLabel(QWidget* parent = nullptr);

    // The font the text is drawn with: font() when the text fits at it, else the largest smaller
    // size (in half points, down to 4 points) at which every line fits the width and all lines the
    // height.
    QFont shownFont() const;
    // Whether text laid out in font fits area, wrapped at its blanks when wraps.
    static bool fits(const QString& text, const QFont& font, const QRect& area, bool wraps);
    // Where the text is laid out: the contents less the margin and the framed label's indent.
    QRect textArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace lumik::gui
