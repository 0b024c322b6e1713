// Every window a user reaches from the main window on the demo set, two levels down, with every command granted,
// and each page of its tabs, shows its texts whole: no label, button or group box caption wider than the room it
// has, no column caption narrower than its section with the sort mark beside it, no cell of the first rows whose
// text its cell cuts (wider than a one-line cell, or wrapped into more lines than its row holds), and no "None"
// where a value would stand. A text the program shortens on purpose ends in "…" and is whole in its tip. The few
// texts that read as their forms fix them are named here, each with its reason.
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoMainWindow.h"
#include "tests/support/EveryWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyleOptionGroupBox>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "tests/testmain/QtTestRegistry.h"

namespace tst_WholeTexts {

namespace {

// How many windows the walk reads at least on the demo set: fewer means it lost its way.
constexpr int kWindowsRead = 430;
// The first rows of a list are the ones a user reads before scrolling.
constexpr int kFirstRows = 20;
// A pixel of rounding between a text's measure and the room drawn for it.
constexpr int kSlack = 1;

// Texts shown as their forms fix them, by "window class/control": the walk reads them as they are.
const QMap<QString, const char*> kFixedTexts = {
    {QStringLiteral("TFmRegData/mnCheckPassports"), "draws its long caption itself, wrapped over the lines of its height"},
    {QStringLiteral("TfmSubList/sgList [Наименование]"),
     "the subdealers list starts with the column widths its form gives (60, 133, 80, 83, 120, 153, 157)"},
    {QStringLiteral("TfmSubList/sgList [E-mail]"),
     "the subdealers list starts with the column widths its form gives (60, 133, 80, 83, 120, 153, 157)"},
    // Its form stores the widths of the ATM list and of the terminals list under the one grid key
    // "getlist_payterm": the terminals list opens with the widths the ATM list, met first, left there.
    {QStringLiteral("TfmListPayterm/sgList [Адрес]"), "the widths the ATM list stored under the shared grid key"},
    {QStringLiteral("TfmListPayterm/sgList [Номер терминала]"), "the widths the ATM list stored under the shared grid key"},
};

// The object that names a place: a window or a tab screen and a control in it.
QString Place(const QWidget& window, const QWidget& control, const QString& detail = {})
{
    QString place = QString::fromLatin1(window.metaObject()->className()) + u'/'
                    + (control.objectName().isEmpty() ? QString::fromLatin1(control.metaObject()->className())
                                                      : control.objectName());
    if (!detail.isEmpty())
        place += QStringLiteral(" [") + detail + u']';
    return place;
}

// A text the program shortens on purpose to the room it has ends in "…", and its tip holds it whole.
bool ShortenedWithTip(const QString& shown, const QWidget& control)
{
    return shown.endsWith(QChar(0x2026)) && control.toolTip().startsWith(shown.chopped(1)) && control.toolTip() != shown;
}

bool IsNone(const QString& text)
{
    static const QRegularExpression none(QStringLiteral("\\bNone\\b"));
    return none.match(text).hasMatch();
}

// The protected option builders Qt's own controls measure their texts with.
struct GroupBoxOption : QGroupBox
{
    using QGroupBox::initStyleOption;
};
struct ViewOption : QAbstractItemView
{
    using QAbstractItemView::initViewItemOption;
};
struct DelegateOption : QStyledItemDelegate
{
    using QStyledItemDelegate::initStyleOption;
};

class TextReader
{
public:
    QMap<QString, QString> faults;  // by place, what is cut and on which road
    QString road;                   // the road to the window being read
    QSet<QString> fixedMet;
    int labels = 0, buttons = 0, boxes = 0, headers = 0, cells = 0;

    // Reads what `window` shows, or of it only what stands in `part` (a page of its tabs).
    void Read(QWidget& window, QWidget* part = nullptr)
    {
        const QList<QWidget*> all = (part ? *part : window).findChildren<QWidget*>();
        for (QWidget* w : all) {
            if (!w->isVisible() || w->window() != window.window())
                continue;
            if (auto* label = qobject_cast<QLabel*>(w))
                readLabel(window, *label);
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                readButton(window, *button);
            else if (auto* box = qobject_cast<QGroupBox*>(w))
                readGroupBox(window, *box);
            else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && !qobject_cast<QHeaderView*>(w))
                readView(window, *view);
            else if (auto* line = qobject_cast<QLineEdit*>(w); line && IsNone(line->text()))
                fault(Place(window, *line), QStringLiteral("shows \"%1\"").arg(line->text()));
            else if (auto* combo = qobject_cast<QComboBox*>(w); combo && IsNone(combo->currentText()))
                fault(Place(window, *combo), QStringLiteral("shows \"%1\"").arg(combo->currentText()));
        }
    }

private:
    void fault(const QString& place, const QString& what)
    {
        if (kFixedTexts.contains(place)) {
            fixedMet << place;
            return;
        }
        faults.insert(place, what + QStringLiteral(" (") + road + u')');
    }

    void readLabel(QWidget& window, QLabel& label)
    {
        const QString text = label.text();
        if (text.isEmpty() || !label.pixmap().isNull())
            return;
        ++labels;
        if (IsNone(text))
            fault(Place(window, label), QStringLiteral("shows \"%1\"").arg(text));
        const QSize hint = label.sizeHint();
        if (label.wordWrap()) {
            const int needed = label.heightForWidth(label.width());
            if (needed > label.height() + kSlack)
                fault(Place(window, label), QStringLiteral("\"%1\" wraps into %2 px, the label is %3 px high")
                                                .arg(text.left(60))
                                                .arg(needed)
                                                .arg(label.height()));
        } else if (hint.width() > label.width() + kSlack && !ShortenedWithTip(text, label)) {
            fault(Place(window, label), QStringLiteral("\"%1\" needs %2 px, the label is %3 px wide")
                                            .arg(text.left(60))
                                            .arg(hint.width())
                                            .arg(label.width()));
        }
    }

    void readButton(QWidget& window, QAbstractButton& button)
    {
        const QString text = testsupport::everywindow::Caption(button.text());
        if (text.isEmpty())
            return;
        // A tool button of a view, a tab bar or a spin box is part of that control.
        if (qobject_cast<QAbstractItemView*>(button.parentWidget()) || button.objectName().startsWith(QLatin1String("qt_")))
            return;
        int needed = 0;
        if (auto* tool = qobject_cast<QToolButton*>(&button)) {
            if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
                return;
            // The tool button's hint adds three pixels of air on each side.
            needed = tool->sizeHint().width() - 6;
        } else if (qobject_cast<QCheckBox*>(&button) || qobject_cast<QRadioButton*>(&button)) {
            // The hint of a check box or a radio button adds its focus frame's margins around the text.
            needed = button.sizeHint().width()
                     - 2 * button.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &button) - 4;
        } else {
            const QFontMetrics fm = button.fontMetrics();
            needed = fm.horizontalAdvance(text) + 2 * button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
            if (!button.icon().isNull())
                needed += button.iconSize().width() + 4;
            if (auto* push = qobject_cast<QPushButton*>(&button); push && push->menu())
                needed += button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, &button);
        }
        ++buttons;
        if (needed > button.width() + kSlack && !ShortenedWithTip(text, button))
            fault(Place(window, button), QStringLiteral("\"%1\" needs %2 px, the button is %3 px wide")
                                             .arg(text)
                                             .arg(needed)
                                             .arg(button.width()));
    }

    void readGroupBox(QWidget& window, QGroupBox& box)
    {
        if (box.title().isEmpty())
            return;
        ++boxes;
        QStyleOptionGroupBox option;
        (box.*(&GroupBoxOption::initStyleOption))(&option);
        const QRect label = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
        if (label.right() > box.rect().right() + kSlack)
            fault(Place(window, box), QStringLiteral("\"%1\" ends at %2 px, the box is %3 px wide")
                                          .arg(box.title())
                                          .arg(label.right())
                                          .arg(box.width()));
        if (IsNone(box.title()))
            fault(Place(window, box), QStringLiteral("captioned \"%1\"").arg(box.title()));
    }

    static bool ColumnHidden(const QAbstractItemView& view, int column)
    {
        if (auto* table = qobject_cast<const QTableView*>(&view))
            return table->isColumnHidden(column);
        if (auto* tree = qobject_cast<const QTreeView*>(&view))
            return tree->isColumnHidden(column);
        return false;
    }

    static QHeaderView* Header(const QAbstractItemView& view)
    {
        if (auto* table = qobject_cast<const QTableView*>(&view))
            return table->horizontalHeader();
        if (auto* tree = qobject_cast<const QTreeView*>(&view))
            return tree->header();
        return nullptr;
    }

    static bool Wraps(const QAbstractItemView& view)
    {
        if (auto* table = qobject_cast<const QTableView*>(&view))
            return table->wordWrap();
        if (auto* tree = qobject_cast<const QTreeView*>(&view))
            return tree->wordWrap();
        return view.property("wordWrap").toBool();
    }

    // A column by its caption: the header's, or row 0's where a string grid holds its captions there.
    QString columnName(const QAbstractItemView& view, int column) const
    {
        const QHeaderView* header = Header(view);
        QString caption = header && header->isHidden() ? view.model()->index(0, column, view.rootIndex()).data().toString()
                                                       : view.model()->headerData(column, Qt::Horizontal).toString();
        return caption.isEmpty() ? QString::number(column) : caption;
    }

    // The room a cell's text takes as the item painter draws it: the text as the delegate shows it, in its font,
    // with the painter's margin on both sides. A cell with an icon or a check box beside its text is measured by
    // its delegate's whole hint.
    static int TextWidth(const QAbstractItemView& view, QAbstractItemDelegate& delegate,
                         const QStyleOptionViewItem& option, const QModelIndex& index, int hint)
    {
        auto* styled = qobject_cast<QStyledItemDelegate*>(&delegate);
        if (!styled)
            return hint;
        QStyleOptionViewItem shown = option;
        (styled->*(&DelegateOption::initStyleOption))(&shown, index);
        if (shown.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator))
            return hint;
        const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
        // A painter that draws an icon for the code asks for the icon's room in its hint.
        return qMin(hint, QFontMetrics(shown.font).horizontalAdvance(shown.text) + 2 * margin);
    }

    void readView(QWidget& window, QAbstractItemView& view)
    {
        const QAbstractItemModel* model = view.model();
        if (!model)
            return;
        QHeaderView* header = Header(view);
        if (header && header->isVisible()) {
            for (int section = 0; section < header->count(); ++section) {
                if (header->isSectionHidden(section) || header->sectionSize(section) <= 0)
                    continue;
                const QString caption = model->headerData(section, Qt::Horizontal).toString();
                if (caption.isEmpty())
                    continue;
                ++headers;
                // A user sorts by any column: its caption has room beside the sort mark.
                const int needed = header->sectionSizeHint(section);
                if (needed > header->sectionSize(section) + kSlack)
                    fault(Place(window, view, caption), QStringLiteral("caption needs %1 px, its column is %2 px")
                                                            .arg(needed)
                                                            .arg(header->sectionSize(section)));
            }
        }
        const QModelIndex root = view.rootIndex();
        const int rows = qMin(model->rowCount(root), kFirstRows);
        const bool wraps = Wraps(view);
        for (int column = 0; column < model->columnCount(root); ++column) {
            if (ColumnHidden(view, column))
                continue;
            for (int row = 0; row < rows; ++row) {
                const QModelIndex index = model->index(row, column, root);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                const QRect cell = view.visualRect(index);
                if (cell.width() <= 0 || cell.height() <= 0)
                    continue;
                ++cells;
                if (IsNone(text))
                    fault(Place(window, view, columnName(view, column)), QStringLiteral("row %1 shows \"%2\"")
                                                                              .arg(row + 1)
                                                                              .arg(text));
                QStyleOptionViewItem option;
                (view.*(&ViewOption::initViewItemOption))(&option);
                option.rect = cell;
                if (wraps)
                    option.features |= QStyleOptionViewItem::WrapText;
                QAbstractItemDelegate* delegate = view.itemDelegateForIndex(index);
                const QSize needed = delegate->sizeHint(option, index);
                // A wrapping view breaks a long text into lines: only a word wider than the cell is cut sideways.
                const int width = wraps ? needed.width() : TextWidth(view, *delegate, option, index, needed.width());
                QString why;
                if (width > cell.width() + kSlack)
                    why = QStringLiteral("needs %1 px, the cell is %2 px").arg(width).arg(cell.width());
                // A text of two lines or more (wrapped, or broken by the server) in a row of one.
                else if (needed.height() > cell.height() + kSlack
                         && needed.height() >= 2 * option.fontMetrics.lineSpacing())
                    why = QStringLiteral("needs %1 px of height, the row is %2 px").arg(needed.height()).arg(cell.height());
                if (!why.isEmpty())
                    fault(Place(window, view, columnName(view, column)),
                          QStringLiteral("row %1 \"%2\" %3").arg(row + 1).arg(text.left(60), why));
            }
        }
    }
};

// Closes a modal window that a tab page's first showing opens, beside the window being read.
class StrayModalCloser
{
public:
    explicit StrayModalCloser(QWidget& reading) : FReading(reading.window())
    {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w == FReading || testsupport::everywindow::IsWait(w) || ++FStill < 5)
                return;
            FStill = 0;
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            else
                w->close();
        });
        FTimer.start();
    }

private:
    QWidget* FReading;
    QTimer FTimer;
    int FStill = 0;
};

// Reads the window as it opened, then each page of its tab controls a click shows, and puts them back.
void ReadEveryPage(QWidget& window, TextReader& reader)
{
    reader.Read(window);
    QList<QPointer<QTabWidget>> tabs;
    for (QTabWidget* t : window.findChildren<QTabWidget*>())
        if (t->isVisible() && t->window() == window.window())
            tabs << t;
    if (tabs.isEmpty())
        return;
    StrayModalCloser closer(window);
    QPointer<QWidget> alive(&window);
    for (const QPointer<QTabWidget>& tab : tabs) {
        if (!alive || !tab || !tab->isVisible())
            continue;
        const int kept = tab->currentIndex();
        for (int i = 0; i < tab->count(); ++i) {
            if (i == kept || !tab->isTabEnabled(i) || !tab->isTabVisible(i))
                continue;
            tab->setCurrentIndex(i);
            QApplication::processEvents();
            if (!alive || !tab)
                return;
            if (QWidget* page = tab->widget(i))
                reader.Read(window, page);
        }
        if (tab)
            tab->setCurrentIndex(kept);
    }
    QApplication::processEvents();
}

} // namespace

class TestWholeTexts : public QObject
{
    Q_OBJECT

private slots:
    void everyWindowShowsItsTextsWhole()
    {
        testsupport::DemoSession demo;
        TfmMain window;
        QString why;
        // The main window as large as the smallest screen the program fits gives it, frame and title taken off:
        // a screen squeezed below its least size would cut what it never cuts on a real screen.
        QVERIFY2(testsupport::ShowDemoMainWindow(demo, window, QRect(0, 0, 1016, 730), why), qPrintable(why));

        TextReader reader;
        const testsupport::TWindowWalk walk =
            testsupport::WalkEveryWindow(window, 2, [&](QWidget& w, const QString& path) {
                reader.road = path;
                ReadEveryPage(w, reader);
            });
        qInfo("%lld windows read: %d labels, %d buttons, %d group boxes, %d column captions, %d cells",
              qlonglong(walk.Paths.size()), reader.labels, reader.buttons, reader.boxes, reader.headers, reader.cells);
        for (auto it = reader.faults.cbegin(); it != reader.faults.cend(); ++it)
            qWarning("%s: %s", qPrintable(it.key()), qPrintable(it.value()));
        QStringList unmet;
        for (auto it = kFixedTexts.cbegin(); it != kFixedTexts.cend(); ++it)
            if (!reader.fixedMet.contains(it.key()))
                unmet << it.key();
        QVERIFY2(reader.faults.isEmpty(), qPrintable(QString::number(reader.faults.size()) + QStringLiteral(" cut (above)")));
        // A named text the walk no longer meets was mended or moved: its name goes too.
        QVERIFY2(unmet.isEmpty(), qPrintable(QStringLiteral("named but not met: ") + unmet.join(QStringLiteral(", "))));
        QVERIFY2(walk.Paths.size() >= kWindowsRead,
                 qPrintable(QStringLiteral("%1 windows read, fewer than %2").arg(walk.Paths.size()).arg(kWindowsRead)));
        QVERIFY2(walk.Enough(why), qPrintable(why));
    }
};

BREVANTO_QTEST(TestWholeTexts)

} // namespace tst_WholeTexts

#include "tst_WholeTexts.moc"
