// The Japanese build's windows: its direction keyword and wedge items at work in both windows, a whole
// measurement ending in its own result text, its fonts, and captions that fit (checked in both builds).
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRawFont>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTextLayout>
#include <QTranslator>

#include <cmath>
#include <string>

#include "core/measurement/measurement.h"
#include "core/trimming/selection.h"
#include "core/trimming/trim_open.h"
#include "core/trimming/trimming.h"
#include "gui/measurement/evidence_view.h"
#include "gui/measurement/measuring_window.h"
#include "gui/shell/fitting_label.h"
#include "gui/shell/help_window.h"
#include "gui/shell/pointer_status.h"
#include "gui/shell/progress_dialog.h"
#include "gui/shell/qt_texts.h"
#include "gui/shell/qt_translations.h"
#include "gui/shell/widget_kit.h"
#include "gui/trimming/selection_dialog.h"
#include "gui/trimming/trimming_window.h"
#include "synth/wedge_renderer.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/core_road.h"
#include "tests/support/fake_host.h"

namespace lumik::testing {
namespace {

using synth::SheetLook;
using synth::WedgeSheet;
using synth::SheetWedge;
using synth::renderWedgeSheet;

QString qt(std::string_view text) { return gui::qtText(text); }

const Catalogue& japanese() { return japaneseCatalogue(); }

// The Japanese build's result text for the English build's result of the same measurement.
std::string inJapanese(const std::string& english) {
    const Catalogue& en = englishCatalogue();
    const std::string_view allResolved = en.text(MessageKey::resultAllResolvedBefore);
    if (english.ends_with(en.text(MessageKey::resultLinesUnit))) {
        return japanese().resultLines(std::stoi(english));
    }
    if (english.starts_with(allResolved)) {
        return japanese().resultAllResolved(std::stoi(english.substr(allResolved.size())));
    }
    return "<no value: " + english + ">";
}

QImage iconImage(const char* name) {
    return QPixmap(QStringLiteral(LUMIK_TEST_START_DIRECTORY "/tools/") + QLatin1String(name))
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

QImage cursorImage(const gui::PictureSurface* surface) {
    return surface->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The four windows of one run: the main window, the measuring and trimming windows (made by showing
// the trimming window) and the progress dialog.
QList<QWidget*> windowsOf(ProgramRun& run) {
    run.main->showTrimming();
    return {run.main.get(), &run.main->measuringWindow(), &run.main->trimmingWindow(), &run.main->progressDialog()};
}

// A window's own labels, buttons and lists: not those of the windows inside it.
QList<QWidget*> ownControls(QWidget* window) {
    static const QStringList windows{"MDIForm1", "Form1", "Form3", "Form4"};
    QList<QWidget*> controls;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!qobject_cast<QLabel*>(child) && !qobject_cast<QAbstractButton*>(child) && !qobject_cast<QComboBox*>(child)) {
            continue;
        }
        QWidget* owner = child->parentWidget();
        while (owner != nullptr && !windows.contains(owner->objectName())) {
            owner = owner->parentWidget();
        }
        if (owner == window && !child->objectName().isEmpty()) {
            controls << child;
        }
    }
    return controls;
}

QString captionOf(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        return button->text();
    }
    return {};
}

// The controls whose captions the user reads: labels, buttons and the check box, with a caption.
// Form1's Command2 is never shown.
QList<QWidget*> captionedControls(QWidget* window) {
    QList<QWidget*> controls;
    for (QWidget* control : ownControls(window)) {
        if (!captionOf(control).isEmpty() && !(window->objectName() == "Form1" && control->objectName() == "Command2")) {
            controls << control;
        }
    }
    return controls;
}

// Where a control draws its caption, and how the caption is aligned there.
QRect captionArea(QWidget* control, int* alignment, bool* wraps) {
    *wraps = false;
    if (auto* label = qobject_cast<QLabel*>(control)) {
        *alignment = static_cast<int>(label->alignment());
        *wraps = label->wordWrap();
        QRect area = label->contentsRect().marginsRemoved(QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
        if (label->frameWidth() > 0 && label->indent() < 0 && !(label->alignment() & Qt::AlignHCenter)) {
            // A framed label keeps half an "x" free on its aligned side.
            const int indent = QFontMetrics(label->font()).horizontalAdvance(QLatin1Char('x')) / 2;
            area.adjust(label->alignment() & Qt::AlignRight ? 0 : indent, 0, label->alignment() & Qt::AlignRight ? -indent : 0, 0);
        }
        return area;
    }
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // The edit field (also of a window not yet shown), less the line edit's own margin of two
        // pixels on each side.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = true;
        option.frame = combo->hasFrame();
        *alignment = Qt::AlignLeft | Qt::AlignVCenter;
        return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).adjusted(2, 0, -2, 0);
    }
    QStyleOptionButton option;
    option.initFrom(control);
    option.text = static_cast<QAbstractButton*>(control)->text();
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        *alignment = Qt::AlignLeft | Qt::AlignVCenter;
        return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    }
    *alignment = Qt::AlignCenter;
    return control->style()->subElementRect(QStyle::SE_PushButtonContents, &option, control);
}

// How a caption is cut off in its control: empty when it shows whole. The caption is laid out as the
// control draws it (its lines, wrapped where the control wraps, aligned in its area): the ink of each
// line must be no wider than the area, and the ink of all lines must lie within its height.
QString cutOff(QWidget* control, const QString& text) {
    int alignment = 0;
    bool wraps = false;
    const QRect area = captionArea(control, &alignment, &wraps);
    QTextLayout layout(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), control->font());
    QTextOption option;
    option.setWrapMode(wraps ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    double top = area.top();
    if (alignment & Qt::AlignBottom) {
        top += area.height() - height;
    } else if (!(alignment & Qt::AlignTop)) {
        top += (area.height() - height) / 2;
    }
    QStringList faults;
    QRectF ink;
    for (int i = 0; i < layout.lineCount(); ++i) {
        QRectF lineInk;
        for (const QGlyphRun& run : layout.lineAt(i).glyphRuns()) {
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size(); ++g) {
                const QRectF glyph = run.rawFont().boundingRect(glyphs[g]).translated(positions[g]);
                lineInk = glyph.isEmpty() ? lineInk : lineInk.united(glyph);  // blanks have no ink
            }
        }
        // Text aligned left begins at the area's left edge, leading blanks included; centred text
        // needs only the width of its ink.
        const bool fromLeft = !(alignment & (Qt::AlignHCenter | Qt::AlignRight));
        const double across = fromLeft ? lineInk.right() : lineInk.width();
        if (!lineInk.isEmpty() && across > area.width() + 0.5) {
            faults << QStringLiteral("line %1 needs %2 px across, has %3").arg(i + 1).arg(across).arg(area.width());
        }
        ink |= lineInk;
    }
    const QRectF inside(area);
    if (!ink.isEmpty() && (top + ink.top() < inside.top() - 0.5 || top + ink.bottom() > inside.bottom() + 0.5)) {
        faults << QStringLiteral("ink from %1 to %2 px, area from %3 to %4")
                      .arg(top + ink.top())
                      .arg(top + ink.bottom())
                      .arg(inside.top())
                      .arg(inside.bottom());
    }
    return faults.join(QStringLiteral(", "));
}

// Where a label's caption puts ink, in its window's coordinates: its lines laid out as the label
// draws them (wrapped where it wraps), each placed by the label's alignment.
QRectF placedInk(QLabel* label, QWidget* window) {
    int alignment = 0;
    bool wraps = false;
    const QRect area = captionArea(label, &alignment, &wraps);
    QTextLayout layout(QString(label->text()).replace(QLatin1Char('\n'), QChar::LineSeparator), label->font());
    QTextOption option;
    option.setWrapMode(wraps ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    double top = area.top();
    if (alignment & Qt::AlignBottom) {
        top += area.height() - height;
    } else if (!(alignment & Qt::AlignTop)) {
        top += (area.height() - height) / 2;
    }
    QRectF ink;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        double left = area.left();
        if (alignment & Qt::AlignHCenter) {
            left += (area.width() - line.naturalTextWidth()) / 2;
        } else if (alignment & Qt::AlignRight) {
            left += area.width() - line.naturalTextWidth();
        }
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size(); ++g) {
                const QRectF glyph = run.rawFont().boundingRect(glyphs[g]).translated(positions[g]).translated(left, top);
                ink = glyph.isEmpty() ? ink : ink.united(glyph);
            }
        }
    }
    return ink.translated(label->mapTo(window, QPoint(0, 0)));
}

// A control the eye sees as a box: a list, a button, or a label with a frame or its own background.
bool isBox(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->autoFillBackground() || label->frameShape() != QFrame::NoFrame;
    }
    return qobject_cast<QComboBox*>(control) != nullptr || qobject_cast<QAbstractButton*>(control) != nullptr;
}

// The least room between a caption's ink and a neighbouring box, in pixels.
constexpr double captionClearance = 2;

// Every caption of the trimming and measuring windows whose ink comes closer than the clearance
// to another control's box, one line each.
QStringList captionsTouchingBoxes(ProgramRun& run) {
    QStringList found;
    run.main->showTrimming();
    for (QWidget* window : QList<QWidget*>{&run.main->trimmingWindow(), &run.main->measuringWindow()}) {
        const QList<QWidget*> controls = ownControls(window);
        for (QWidget* control : controls) {
            auto* label = qobject_cast<QLabel*>(control);
            if (label == nullptr || label->text().isEmpty() || isBox(label) || !label->isVisibleTo(window)) {
                continue;
            }
            const QRectF ink = placedInk(label, window);
            const QRectF reach = ink.adjusted(-captionClearance, -captionClearance, captionClearance, captionClearance);
            for (QWidget* other : controls) {
                if (other == control || !isBox(other) || !other->isVisibleTo(window)) {
                    continue;
                }
                const QRect box(other->mapTo(window, QPoint(0, 0)), other->size());
                if (reach.intersects(QRectF(box))) {
                    found << QStringLiteral("%1.%2 \"%3\" ink %4,%5 to %6,%7 touches %8 at %9,%10 to %11,%12")
                                 .arg(window->objectName(), label->objectName(), label->text())
                                 .arg(ink.left(), 0, 'f', 1)
                                 .arg(ink.top(), 0, 'f', 1)
                                 .arg(ink.right(), 0, 'f', 1)
                                 .arg(ink.bottom(), 0, 'f', 1)
                                 .arg(other->objectName())
                                 .arg(box.left())
                                 .arg(box.top())
                                 .arg(box.right() + 1)
                                 .arg(box.bottom() + 1);
                }
            }
        }
    }
    return found;
}

// Every cut-off caption or list item of a run's windows, one line each.
QStringList cutOffCaptions(ProgramRun& run) {
    QStringList found;
    const auto check = [&found](QWidget* window, QWidget* control, const QString& text) {
        const QString fault = cutOff(control, text);
        if (!fault.isEmpty()) {
            found << window->objectName() + "." + control->objectName() + " \"" + text + "\": " + fault;
        }
    };
    for (QWidget* window : windowsOf(run)) {
        for (QWidget* control : captionedControls(window)) {
            check(window, control, captionOf(control));
        }
        for (QWidget* control : ownControls(window)) {
            if (auto* combo = qobject_cast<QComboBox*>(control)) {
                for (int i = 0; i < combo->count(); ++i) {
                    check(window, combo, combo->itemText(i));
                }
            }
        }
    }
    return found;
}

// Glyphs that a font has no drawing for (tofu), and the faces that drew the Japanese characters.
struct Glyphs {
    QStringList missing;
    QSet<QString> japaneseFaces;
};

void collectGlyphs(const QString& text, const QFont& font, const QString& where, Glyphs& glyphs) {
    QTextLayout layout(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        if (run.glyphIndexes().contains(0u)) {
            glyphs.missing << where + " \"" + text + "\" in " + run.rawFont().familyName();
        }
    }
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Han || c.script() == QChar::Script_Hiragana || c.script() == QChar::Script_Katakana) {
            QTextLayout single(QString(c), font);
            single.beginLayout();
            single.createLine();
            single.endLayout();
            for (const QGlyphRun& run : single.glyphRuns()) {
                glyphs.japaneseFaces << run.rawFont().familyName();
            }
        }
    }
}

}  // namespace

class JapaneseBuildTest : public QObject {
    Q_OBJECT

    TempFolder shared_;
    WedgeSheet chart_;
    std::string chartPath_;

    static void openIn(ProgramRun& run, const std::string& path) {
        run.main->showTrimming();
        run.dialogs.openAnswers.push_back(qt(path));
        run.main->trimmingWindow().ImageOpen->trigger();
    }

private slots:
    void initTestCase() {
        chart_ = renderWedgeSheet(SheetLook{});
        chartPath_ = shared_.file("chart.bmp");
        writeFile(chartPath_, bmpBytes(chart_.picture));
    }

    // LumikJ's Qt dialogs speak Japanese: Qt's own translations are loaded for it, not for LumikE.
    void qtsOwnTextsFollowTheBuild() {
        QCOMPARE(gui::installQtTranslations(Language::english), static_cast<QTranslator*>(nullptr));
        QTranslator* translator = gui::installQtTranslations(Language::japanese);
        QVERIFY2(translator != nullptr, "Qt's Japanese translations are missing (qt6-translations-l10n)");
        const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
        QMessageBox box(QMessageBox::Question, QStringLiteral("Lumik"), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No);
        const QString yes = box.button(QMessageBox::Yes)->text();
        const QString no = box.button(QMessageBox::No)->text();
        QCoreApplication::removeTranslator(translator);
        delete translator;
        QVERIFY2(lookIn != QStringLiteral("Look in:"), qPrintable(lookIn));
        QVERIFY2(!yes.contains(QStringLiteral("Yes")), qPrintable(yes));
        QVERIFY2(!no.contains(QStringLiteral("No")), qPrintable(no));
        // Gone again, the English texts are back.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    }

    // The result label shows its whole text in both builds, for the longest results a scan gives
    // (a five-digit value, the all-resolved sentence, "incapable" under a value) and at the sizes the
    // measurement asks for; a text that fits keeps the size asked for.
    void resultLabelNeverClips_data() {
        QTest::addColumn<bool>("japaneseBuild");
        QTest::addColumn<int>("kind");  // 0 value, 1 all resolved, 2 incapable under a value, 3 short value
        QTest::addColumn<double>("points");
        for (const bool build : {false, true}) {
            const char* name = build ? "LumikJ" : "LumikE";
            QTest::addRow("%s value", name) << build << 0 << 24.0;
            QTest::addRow("%s all resolved", name) << build << 1 << 9.0;
            QTest::addRow("%s all resolved at 24", name) << build << 1 << 24.0;
            QTest::addRow("%s incapable", name) << build << 2 << 24.0;
            QTest::addRow("%s short value", name) << build << 3 << 24.0;
        }
    }
    void resultLabelNeverClips() {
        QFETCH(bool, japaneseBuild);
        QFETCH(int, kind);
        QFETCH(double, points);
        const Catalogue& catalogue = japaneseBuild ? japanese() : englishCatalogue();
        ProgramRun run(catalogue);
        run.main->showMeasuring();
        gui::Form1& measuring = run.main->measuringWindow();
        const std::string text = kind == 0   ? catalogue.resultLines(17930)
                                 : kind == 1 ? catalogue.resultAllResolved(17930)
                                 : kind == 2 ? catalogue.resultIncapable(catalogue.resultLines(17930))
                                             : catalogue.resultLines(5);
        measuring.setResultFontSize(points);
        measuring.setResultText(text);
        QCOMPARE(measuring.Label10->font().pointSizeF(), points);
        const QFont shown = measuring.Label10->shownFont();
        // A plain label of the same place, frame and alignment, in the font drawn: nothing cut off.
        QLabel twin(measuring.Label10->text(), &measuring);
        twin.setFrameShape(measuring.Label10->frameShape());
        twin.setLineWidth(measuring.Label10->lineWidth());
        twin.setAlignment(measuring.Label10->alignment());
        twin.setWordWrap(measuring.Label10->wordWrap());
        twin.setFont(shown);
        twin.setGeometry(measuring.Label10->geometry());
        QVERIFY2(cutOff(&twin, twin.text()).isEmpty(), qPrintable(cutOff(&twin, twin.text())));
        // A text that fits at the size asked for is drawn at that size.
        QFont asked = measuring.Label10->font();
        twin.setFont(asked);
        if (gui::FittingLabel::fits(twin.text(), asked, measuring.Label10->textArea(), true)) {
            QCOMPARE(shown.pointSizeF(), points);
        } else {
            QVERIFY(shown.pointSizeF() < points);
        }
        // The label paints: some ink in the text colour lies inside it.
        const QImage painted = measuring.Label10->grab().toImage();
        bool ink = false;
        for (int y = 2; y < painted.height() - 2 && !ink; ++y) {
            for (int x = 2; x < painted.width() - 2 && !ink; ++x) {
                ink = qGray(painted.pixel(x, y)) < 100;
            }
        }
        QVERIFY(ink);
    }

    // "斜め45度" is the 45-degree direction of this build; the English keyword typed in is not.
    void slantKeywordIsTheBuildsOwn() {
        ProgramRun run(japanese());
        const std::string path = run.file("small.bmp");
        writeFile(path, bmpBytes(gradient(200, 150)));
        openIn(run, path);
        gui::Form3& trimming = run.main->trimmingWindow();
        QVERIFY(run.dialogs.messages.isEmpty());
        QCOMPARE(trimming.Combo2->currentText(), QStringLiteral("水平・垂直"));
        QCOMPARE(cursorImage(trimming.Picture2), iconImage("HVCross.ico"));

        chooseItem(trimming.Combo2, QStringLiteral("斜め45度"));
        QCOMPARE(directionFactor(run.session.measure.direction), slantFactor());
        QCOMPARE(directionFactor(run.session.measure.direction), static_cast<float>(std::sqrt(2.0)));
        QCOMPARE(cursorImage(trimming.Picture2), iconImage("45Cross.ico"));
        // A drag marks the tilted shape, and Trim Execute writes this build's keyword into the measuring window.
        drag(trimming.Picture2, QPointF(100, 20), QPointF(100, 120));
        QVERIFY(run.session.selection.slantOffset > 0);
        click(trimming.Command3);
        gui::Form1& measuring = run.main->measuringWindow();
        QCOMPARE(measuring.Combo2->currentText(), QStringLiteral("斜め45度"));
        QCOMPARE(run.dialogs.questions, QStringList{"切出した画像を保存しますか？\nDo you want to save the trimed picture?"});

        // The English keyword typed into the trimming window's list counts as horizontal/vertical.
        run.main->showTrimming();
        trimming.Combo2->setCurrentText(QStringLiteral("Slant45d"));
        trimming.directionClicked();
        QCOMPARE(directionFactor(run.session.measure.direction), 1.0f);
        QCOMPARE(cursorImage(trimming.Picture2), iconImage("HVCross.ico"));
        drag(trimming.Picture2, QPointF(100, 20), QPointF(130, 120));
        QCOMPARE(run.session.selection.slantOffset, std::int16_t(0));
        QCOMPARE(run.session.selection.trimWidth, std::int16_t(30));
        click(trimming.Command3);
        QCOMPARE(measuring.Combo2->currentText(), QStringLiteral("  水平  "));

        // And in the measuring window's list alike.
        measuring.setSettingsEnabled(true);
        measuring.Combo2->setCurrentText(QStringLiteral("Slant45d"));
        measuring.directionClicked();
        QCOMPARE(directionFactor(run.session.measure.direction), 1.0f);
        chooseItem(measuring.Combo2, QStringLiteral("斜め45度"));
        QCOMPARE(directionFactor(run.session.measure.direction), slantFactor());
        QVERIFY(run.dialogs.messages.isEmpty());
    }

    // "　9" is wedge type 9 for Trim Execute's turn: an area wider than tall turns counterclockwise.
    void ideographicNineTurnsTheTrimCounterclockwise() {
        ProgramRun run(japanese());
        const std::string path = run.file("small.bmp");
        writeFile(path, bmpBytes(gradient(200, 150)));
        openIn(run, path);
        gui::Form3& trimming = run.main->trimmingWindow();
        QCOMPARE(trimming.Combo1->itemText(1), QStringLiteral("\u30009"));
        chooseItem(trimming.Combo1, QStringLiteral("\u30009"));
        drag(trimming.Picture2, QPointF(20, 40), QPointF(80, 60));
        click(trimming.Command3);
        QVERIFY(run.dialogs.messages.isEmpty());
        const SelectionState& s = run.session.selection;
        const QImage trimmed(qt(run.session.shell.trimmedPicturePath));
        QCOMPARE(trimmed.size(), QSize(s.trimHeight + 1, s.trimWidth + 1));
        // The area's right column is the top row: the area turned counterclockwise.
        for (int y = 0; y < trimmed.height(); ++y) {
            for (int x = 0; x < trimmed.width(); ++x) {
                QCOMPARE(trimmed.pixelColor(x, y), QColor(s.trimLeft + s.trimWidth - y, s.trimTop + x, 200));
            }
        }
        gui::Form1& measuring = run.main->measuringWindow();
        QCOMPARE(measuring.Combo1->currentText(), QStringLiteral("\u30009"));
        QCOMPARE(measuring.Combo2->currentText(), QStringLiteral("  垂直  "));
    }

    // The whole road through the Japanese windows: every wedge of the chart, marked with this
    // build's list items, measures as in the English build and ends with " 本". The 9-line wedges
    // read "　9" in the trimming window's turn and in the measuring window's scan.
    void wholeMeasurementEndsWithTheJapaneseResult() {
        ProgramRun run(japanese());
        openIn(run, chartPath_);
        QVERIFY(run.dialogs.messages.isEmpty());
        gui::Form3& trimming = run.main->trimmingWindow();
        gui::Form1& measuring = run.main->measuringWindow();
        int values = 0;
        for (const SheetWedge& wedge : chart_.wedges) {
            run.dialogs.messages.clear();
            run.main->showTrimming();
            chooseItem(trimming.Combo1, wedge.wedgeType == 5 ? QStringLiteral("  5") : QStringLiteral("\u30009"));
            chooseItem(trimming.Combo2, wedge.slant ? QStringLiteral("斜め45度") : QStringLiteral("水平・垂直"));
            drag(trimming.Picture2, QPointF(wedge.x1, wedge.y1), QPointF(wedge.x2, wedge.y2));
            click(trimming.Command3);
            QVERIFY(measuring.isVisible());
            click(measuring.Command3);
            QCOMPARE(run.session.measure.wedgeType, static_cast<std::int16_t>(wedge.wedgeType));
            QCOMPARE(measuring.Combo2->currentText(), qt(japanese().text(wedge.direction)));
            const QString shown = qt(measuring.resultText());
            qInfo("%s: %s", wedge.name.c_str(), qPrintable(shown));
            QCOMPARE(shown, qt(inJapanese(measureWithCore(chartPath_, wedge, shared_).result)));
            QCOMPARE(measuring.Label11->text(), QStringLiteral("処理終了"));
            QVERIFY2(run.dialogs.messages.isEmpty(), qPrintable(run.dialogs.messages.join("; ")));
            if (shown.endsWith(QStringLiteral(" 本"))) {
                // The 24-point result shows whole.
                QVERIFY2(cutOff(measuring.Label10, shown).isEmpty(), qPrintable(cutOff(measuring.Label10, shown)));
                ++values;
            }
        }
        QVERIFY(values > 0);
    }

    // The flag line, the height note and the evidence view speak the build's language.
    void flagsAndEvidenceSpeakJapanese() {
        ProgramRun run(japanese());
        synth::WedgeLook look;
        look.blurSigma = 1.2;
        look.supersampling = 4;
        const std::string path = run.file("wedge.bmp");
        writeFile(path, bmpBytes(synth::renderWedge(look).picture));
        run.main->showMeasuring();
        gui::Form1& measuring = run.main->measuringWindow();
        run.dialogs.openAnswers.push_back(qt(path));
        measuring.openAction->trigger();
        QCOMPARE(measuring.heightNote->text(), qt(japanese().text(MessageKey::noteHeightNeeded)));
        // The chart of the 240-row wedge fills 800 rows; the text reads as 800 but is no plain number.
        measuring.Combo3->setCurrentText(QStringLiteral("800x"));
        click(measuring.Command3);
        QVERIFY(measuring.resultText().ends_with(" 本"));
        QCOMPARE(measuring.flagLabel->text(), qt(japanese().text(MessageKey::flagHeight)));
        QCOMPARE(measuring.flagLabel->toolTip(), qt(japanese().text(MessageKey::flagHeight)));
        QVERIFY(measuring.evidenceView() != nullptr);
        QVERIFY(measuring.evidenceView()->windowTitle().startsWith(qt(japanese().text(MessageKey::evidenceCaption)) +
                                                                    QStringLiteral(" - wedge.bmp   ")));
        QCOMPARE(measuring.saveEvidenceAction->text(), QStringLiteral("根拠を保存..."));
        QVERIFY(!measuring.evidenceView()->plot().isNull());
    }

    // The Japanese faces where the English build names Arial: an installed face of the same kind
    // when the named one is missing; the controls of the table's "system default" keep the
    // application's font. Checked for both builds.
    void fontsFollowTheBuildsTable_data() {
        QTest::addColumn<bool>("japaneseBuild");
        QTest::newRow("LumikE") << false;
        QTest::newRow("LumikJ") << true;
    }
    void fontsFollowTheBuildsTable() {
        QFETCH(bool, japaneseBuild);
        const Catalogue& catalogue = japaneseBuild ? japanese() : englishCatalogue();
        ProgramRun run(catalogue);
        run.main->showTrimming();
        gui::Form1& measuring = run.main->measuringWindow();
        gui::Form3& trimming = run.main->trimmingWindow();
        gui::Form4& progress = run.main->progressDialog();
        const struct {
            QWidget* control;
            FontRole role;
        } uses[] = {
            {run.main->Label1, FontRole::mainTitleUpper},
            {run.main->Command1, FontRole::mainWindow},
            {measuring.Combo1, FontRole::measureWedgeList},
            {measuring.Combo2, FontRole::measureDirectionList},
            {measuring.Combo3, FontRole::measureHeightList},
            {measuring.Command3, FontRole::measureExecute},
            {measuring.Label3, FontRole::measureWedgeTitle},
            {measuring.Label9, FontRole::measureTitles},
            {measuring.Label5, FontRole::measureHeightTitle},
            {measuring.Label8, FontRole::measureSmallTitles},
            {measuring.Command5, FontRole::measureSmallControls},
            {measuring.Command1, FontRole::measureRegenerate},
            {trimming.Combo1, FontRole::trimWedgeList},
            {trimming.Combo2, FontRole::trimDirectionList},
            {trimming.Command3, FontRole::trimExecute},
            {trimming.Label6, FontRole::trimHeight},
            {trimming.Label3, FontRole::trimWedgeTitle},
            {trimming.Label4, FontRole::trimTitles},
            {trimming.Label7, FontRole::trimSelectionSize},
            {trimming.Label11, FontRole::trimFileNameTitle},
            {trimming.Label5, FontRole::trimHeightTitle},
            {progress.Label3, FontRole::progressLoading},
            {progress.Command1, FontRole::progressSmall},
        };
        const QString systemFamily = QFontInfo(QApplication::font()).family();
        for (const auto& use : uses) {
            const FontChoice& choice = catalogue.font(use.role);
            const QFontInfo shown(use.control->font());
            const QString where = use.control->window()->objectName() + "." + use.control->objectName();
            if (choice.family.empty()) {
                QVERIFY2(shown.family() == systemFamily, qPrintable(where + ": " + shown.family()));
                QCOMPARE(use.control->font().pointSizeF(), QApplication::font().pointSizeF());
            } else {
                const QString named = qt(choice.family);
                const QString expected = QFontDatabase::hasFamily(named) ? named : qt(choice.substitute);
                QVERIFY2(shown.family() == expected, qPrintable(where + ": " + shown.family() + ", expected " + expected));
                if (use.role != FontRole::mainTitleUpper) {  // the title panel sizes its captions itself
                    QCOMPARE(use.control->font().pointSizeF(), choice.points);
                }
            }
            QCOMPARE(shown.bold(), choice.bold);
            QCOMPARE(shown.italic(), choice.italic);
        }
        if (japaneseBuild) {
            // The table's four kinds are told apart on this machine.
            QCOMPARE(QFontInfo(measuring.Combo1->font()).family(), QStringLiteral("IPAPGothic"));
            QCOMPARE(QFontInfo(progress.Label3->font()).family(), QStringLiteral("IPAGothic"));
            QCOMPARE(QFontInfo(measuring.Combo2->font()).family(), QStringLiteral("IPAPMincho"));
            QCOMPARE(QFontInfo(measuring.Combo3->font()).family(), QStringLiteral("IPAMincho"));
        }
    }

    // Every text of the Japanese windows (captions, list items, menu titles and items) is drawn
    // with real glyphs, the Japanese characters by a Japanese face.
    void japaneseTextsHaveGlyphs() {
        ProgramRun run(japanese());
        Glyphs glyphs;
        for (QWidget* window : windowsOf(run)) {
            for (QWidget* control : captionedControls(window)) {
                collectGlyphs(captionOf(control), control->font(), window->objectName() + "." + control->objectName(), glyphs);
            }
            for (QComboBox* combo : window->findChildren<QComboBox*>()) {
                for (int i = 0; i < combo->count(); ++i) {
                    collectGlyphs(combo->itemText(i), combo->font(), window->objectName() + "." + combo->objectName(), glyphs);
                }
            }
            for (QMenu* menu : window->findChildren<QMenu*>()) {
                collectGlyphs(menu->title(), run.main->menuBar()->font(), menu->objectName(), glyphs);
                for (QAction* action : menu->actions()) {
                    collectGlyphs(action->text(), menu->font(), menu->objectName(), glyphs);
                }
            }
        }
        QVERIFY2(glyphs.missing.isEmpty(), qPrintable(glyphs.missing.join("\n")));
        QVERIFY(!glyphs.japaneseFaces.isEmpty());
        // Japanese faces, not the Chinese or Korean forms of the same characters.
        for (const QString& face : std::as_const(glyphs.japaneseFaces)) {
            QVERIFY2(face.startsWith(QStringLiteral("IPA")) || face.endsWith(QStringLiteral(" JP")), qPrintable(face));
        }
    }

    // The status line speaks the build's language.
    void statusLineSpeaksJapanese() {
        QImage colour(4, 3, QImage::Format_RGB888);
        colour.fill(QColor(10, 20, 30));
        QCOMPARE(gui::pointerText(japanese(), colour, QPointF(2.5, 1.5)), QStringLiteral("位置 2, 1   R 10  G 20  B 30"));
        QImage grey(4, 3, QImage::Format_Grayscale8);
        grey.fill(QColor(77, 77, 77));
        QCOMPARE(gui::pointerText(japanese(), grey, QPointF(0, 0)), QStringLiteral("位置 0, 0   濃度 77"));
        QCOMPARE(gui::zoomText(japanese(), 2), QStringLiteral("倍率 200%"));
        QCOMPARE(gui::pointerText(japanese(), grey, QPointF(4, 0)), QString());
    }

    // The build's shifts name real controls and stay within 300 twips: every label, button and
    // list of the Japanese windows lies within 300 twips of its English place and size.
    void controlsShiftAtMost300Twips() {
        for (const ControlShift& shift : japanese().shifts) {
            QVERIFY(std::abs(shift.left) <= controlShiftLimit && std::abs(shift.top) <= controlShiftLimit);
            QVERIFY(std::abs(shift.width) <= controlShiftLimit && std::abs(shift.height) <= controlShiftLimit);
        }
        ProgramRun english(englishCatalogue());
        ProgramRun run(japanese());
        const QList<QWidget*> englishWindows = windowsOf(english);
        const QList<QWidget*> japaneseWindows = windowsOf(run);
        int shifted = 0;
        for (qsizetype w = 0; w < japaneseWindows.size(); ++w) {
            QWidget* window = japaneseWindows[w];
            const int limitX = gui::twipsX(window, controlShiftLimit);
            const int limitY = gui::twipsY(window, controlShiftLimit);
            for (const ControlShift& shift : japanese().shifts) {
                if (window->objectName() == qt(shift.window)) {
                    QVERIFY2(window->findChild<QWidget*>(qt(shift.control)) != nullptr, shift.control.data());
                }
            }
            for (QWidget* control : ownControls(window)) {
                const QString where = window->objectName() + "." + control->objectName();
                QWidget* counterpart = nullptr;
                for (QWidget* candidate : ownControls(englishWindows[w])) {
                    counterpart = candidate->objectName() == control->objectName() ? candidate : counterpart;
                }
                QVERIFY2(counterpart != nullptr, qPrintable(where));
                const QRect a = counterpart->geometry();
                const QRect b = control->geometry();
                QVERIFY2(std::abs(a.x() - b.x()) <= limitX && std::abs(a.width() - b.width()) <= limitX &&
                             std::abs(a.y() - b.y()) <= limitY && std::abs(a.height() - b.height()) <= limitY,
                         qPrintable(where));
                shifted += a != b ? 1 : 0;
            }
        }
        QVERIFY(shifted > 0);
    }

    // The Japanese captions of the trimming and measuring windows keep clear of their neighbouring
    // boxes. The checker sees a touch: a title moved onto its list's edge.
    void japaneseCaptionsKeepClearOfTheirNeighbours() {
        ProgramRun run(japanese());
        const QStringList touching = captionsTouchingBoxes(run);
        for (const QString& touch : touching) {
            qInfo("%s", qPrintable(touch));
        }
        QVERIFY2(touching.isEmpty(), qPrintable(touching.join("\n")));
        gui::Form3& trimming = run.main->trimmingWindow();
        trimming.Label4->move(trimming.Combo2->x() - trimming.Label4->width() / 2, trimming.Label4->y());
        QVERIFY(!captionsTouchingBoxes(run).isEmpty());
    }

    // F1's help and the Selection entry speak the build's language with real glyphs, and the help
    // names the controls by the texts the build shows on them.
    void helpAndSelectionSpeakTheBuildsLanguage_data() {
        QTest::addColumn<bool>("japaneseBuild");
        QTest::newRow("LumikE") << false;
        QTest::newRow("LumikJ") << true;
    }
    void helpAndSelectionSpeakTheBuildsLanguage() {
        QFETCH(bool, japaneseBuild);
        const Catalogue& c = japaneseBuild ? japanese() : englishCatalogue();
        ProgramRun run(c);
        run.main->showHelp();
        gui::HelpWindow* help = run.main->helpWindow();
        QVERIFY(help != nullptr && help->isVisible());
        QCOMPARE(help->windowTitle(), gui::qtText(c, MessageKey::helpTitle));
        const QString steps = help->steps->text();
        QCOMPARE(steps, gui::qtText(c, MessageKey::helpSteps));
        for (const MessageKey named : {MessageKey::trimExecute, MessageKey::openMenu, MessageKey::measureHistory,
                                       MessageKey::measureRegenerate}) {
            QVERIFY2(steps.contains(gui::qtText(c, named).trimmed()), keyName(named));
        }
        QVERIFY(steps.contains(gui::qtText(c, MessageKey::selectionMenu)));
        QVERIFY(steps.contains(gui::qtText(c, MessageKey::dirSlant).trimmed()));
        Glyphs glyphs;
        for (const QString& line : steps.split(QLatin1Char('\n'))) {
            collectGlyphs(line, help->steps->font(), QStringLiteral("help"), glyphs);
        }
        openIn(run, chartPath_);
        gui::Form3& form = run.main->trimmingWindow();
        form.selectionAction->trigger();
        gui::SelectionDialog* dialog = form.selectionDialog();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), gui::qtText(c, MessageKey::selectionTitle));
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            collectGlyphs(label->text(), label->font(), QStringLiteral("SelectionDialog"), glyphs);
        }
        QVERIFY2(glyphs.missing.isEmpty(), qPrintable(glyphs.missing.join("\n")));
        dialog->reject();
    }

    // No caption is cut off, in either build: each fits its control across, and its lines (wrapped
    // where the label wraps) show whole from the top of their ink to the bottom.
    void captionsFitTheirControls_data() {
        QTest::addColumn<bool>("japaneseBuild");
        QTest::newRow("LumikE") << false;
        QTest::newRow("LumikJ") << true;
    }
    void captionsFitTheirControls() {
        QFETCH(bool, japaneseBuild);
        ProgramRun run(japaneseBuild ? japanese() : englishCatalogue());
        const QStringList cut = cutOffCaptions(run);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("\n")));
        // The checker sees a cut: a caption three times as long does not fit the Execute button.
        gui::Form1& measuring = run.main->measuringWindow();
        QVERIFY(!cutOff(measuring.Command3, measuring.Command3->text().repeated(3)).isEmpty());
    }
};

}  // namespace lumik::testing

QTEST_MAIN(lumik::testing::JapaneseBuildTest)
#include "japanese_build_test.moc"
