// SelectionHandles: a finished selection in the trimming window keeps grips. A drag on a corner or an
// edge moves it, a drag inside moves the whole box; the arrow keys move the box by one pixel (ten with
// Shift), and with Alt they move one corner: the bottom-right corner of an upright box, the point
// where the drag ended of a 45-degree one. Every change ends as the selection data that a mouse drag
// over the same corners makes (AreaSelection::select), so Trim Execute cuts exactly the same.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>

#include <functional>
#include <optional>

#include "core/session/session.h"
#include "core/shell/host.h"
#include "core/trimming/selection.h"

class QKeyEvent;

namespace lumik::gui {

class PictureSurface;

class SelectionHandles : public QObject {
    Q_OBJECT
public:
    // windowDirection reads the trimming window's direction list.
    SelectionHandles(Session& session, Host& host, PictureSurface* surface, std::function<Direction()> windowDirection,
                     QObject* parent = nullptr);

    // The finished selection as the corners of a drag, if there is one.
    std::optional<Selection> current() const;
    // Shows the grips of the current selection (none while a drag runs or without a selection).
    void refresh();

    // The mouse on the picture: true when the press took a grip or the inside of the box; the
    // following moves and the release then adjust it instead of starting a new selection.
    bool press(QPointF at);
    bool move(QPointF at);
    bool release(QPointF at);
    bool adjusting() const { return part_ != Part::none; }
    // Ends an adjustment whose release will not come, leaving the selection as it is.
    void abandon() { part_ = Part::none; }

    // An arrow key (with Shift, Alt): true when it changed the selection.
    bool key(int key, Qt::KeyboardModifiers modifiers);

signals:
    // The selection was set anew by a grip, a move or a key.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Part { none, topLeft, topRight, bottomLeft, bottomRight, top, bottom, left, right, anchor, end, inside };

    Direction direction() const { return windowDirection_(); }
    Part partAt(QPointF at) const;
    // The selection moved by (dx, dy) as the part says, kept inside the picture.
    Selection adjusted(const Selection& from, Part part, int dx, int dy) const;
    void apply(const Selection& selection);

    Session& session_;
    Host& host_;
    PictureSurface* surface_;
    std::function<Direction()> windowDirection_;
    Part part_ = Part::none;
    QPointF pressedAt_;
    bool moved_ = false;  // a press that never moves leaves the selection exactly as it was
    Selection pressedSelection_;
};

}  // namespace lumik::gui
