/*
 * Runs a modal picker over the caller's table and hands back the chosen rows as comma-joined
 * texts. The table is shared, not copied, so the picker's marks are made in the caller's object;
 * the constructor puts the caller's own marks aside and the destructor restores them. EditListCMD
 * and EditListPoints build the form, run it and read the results that btnSelectClick stored before
 * accepting. Column widths are loaded when the form is shown and saved when it closes.
 */
#include "shell/dialogs/AdmCmdList.h"

#include "core/service/Face.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "shell/dialogs/DialogLayout.h"
#include "shell/dialogs/PickGrid.h"
#include "shell/dialogs/PickListSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace {

const QString kGridKey = QStringLiteral("getlist_cmd");

// The pictures of the state columns: 10 "off", 11 "active", 43 "financial".
QPixmap StateIcon(int index)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 10:
        p.setPen(QPen(QColor(200, 40, 40), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case 11: {
        p.setPen(QPen(QColor(30, 150, 50), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(3, 8.5);
        tick.lineTo(6.5, 12);
        tick.lineTo(13, 4);
        p.drawPath(tick);
        break;
    }
    // Every index other than 10 and 11 gets the coin, 43 among them.
    default:
        p.setPen(QPen(QColor(150, 110, 0), 1));
        p.setBrush(QColor(240, 190, 40));
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.setPen(QColor(120, 80, 0));
        p.setFont(QFont(p.font().family(), 7, QFont::Bold));
        p.drawText(QRectF(2, 2, 12, 12), Qt::AlignCenter, QStringLiteral("$"));
        break;
    }
    return pixmap;
}

// "active" and "fin" show a picture instead of their text, on alternating row colours.
class TStateIconDelegate : public QStyledItemDelegate
{
public:
    TStateIconDelegate(TMemTable* table, int field, bool fin, QObject* parent)
        : QStyledItemDelegate(parent), FTable(table), FField(field), FFin(fin)
    {
    }

    // Paints the whole cell without calling the base class, so the background, including that of a
    // selected row, has to be filled here.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Odd rows counted from 1 are tinted.
        const QColor background = option.state & QStyle::State_Selected ? TFace::SelectedCellColor()
                                  : index.row() % 2 == 0                ? QColor(245, 245, 255)
                                                                        : QColor(Qt::white);
        painter->fillRect(option.rect, background);
        // An empty or invalid cell keeps just its background.
        const QVariant value = FTable->Cell(index.row(), FField);
        const QString text = value.toString();
        if (!value.isValid() || text.isEmpty())
            return;
        // "0" gives the cross in both columns. Any other text, such as "1", gives the coin in
        // "fin" and the tick in "active".
        const QPixmap icon = StateIcon(text == QLatin1String("0") ? 10 : FFin ? 43 : 11);
        // The 16-pixel icon is moved 8 pixels left and up from the centre, which puts its middle
        // there.
        painter->drawPixmap(option.rect.center() - QPoint(icon.width() / 2, icon.height() / 2), icon);
    }

private:
    TMemTable* FTable;
    int FField;
    bool FFin;
};

} // namespace

// The table must outlive the form, because the destructor still writes marks into it.
TfmAdmCmdList::TfmAdmCmdList(const QString& fmType, bool multiSelect, TMemTable& table, QWidget* parent)
    : QDialog(parent), FFmType(fmType), FIsMultySelect(multiSelect), FDataSet(&table)
{
    setObjectName(QStringLiteral("fmAdmCmdList"));
    setWindowTitle(fmType == QLatin1String("Points") ? QStringLiteral("Список точек") : QStringLiteral("Список команд"));
    resize(640, 480);

    pnlInfo = new QWidget(this);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    pnlInfo->setAutoFillBackground(true);
    QPalette infoPalette = pnlInfo->palette();
    infoPalette.setColor(QPalette::Window, QColor(255, 255, 225));
    pnlInfo->setPalette(infoPalette);
    auto* infoLayout = new QHBoxLayout(pnlInfo);
    lblInfo = new QLabel(QStringLiteral("Здесь можно выбрать одну или несколько команд"), pnlInfo);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    infoLayout->addWidget(lblInfo, 1);

    // The caller's marks belong to the caller's screen: kept aside while the picker uses them.
    for (int row : table.MarkedRows())
        FCallerMarks.push_back(table.StorageRow(row));
    // The picker starts with no marks, so the ones read on "Выбрать" were made by SelectCodes or
    // by the user.
    table.SetAllMarked(false);

    // FMarking goes along to the grid helper; SelectCodes raises it for as long as it sets marks
    // from code.
    DBGridEh1 = picklists::NewPickGrid(this, table, FIsMultySelect, FMarking);

    btnSelect = new QPushButton(QStringLiteral("Выбрать"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setDefault(true);
    connect(btnSelect, &QPushButton::clicked, this, &TfmAdmCmdList::btnSelectClick);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // An auto-default button would take over the Enter key while it has the focus.
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    LayOutPanelGridButtons(this, pnlInfo, DBGridEh1, {btnSelect, btnCancel});
}

TfmAdmCmdList::~TfmAdmCmdList()
{
    // The grid is a child widget and lives on until the base destructor runs, so it is taken off
    // the table before the marks change.
    DBGridEh1->SetTable(nullptr);
    // The picker's marks are removed first, or they would mix with the caller's.
    FDataSet->SetAllMarked(false);
    // Kept by storage row, since a title click in the picker may have sorted the table.
    for (int row = 0; row < FDataSet->RecordCount(); ++row)
        if (std::find(FCallerMarks.begin(), FCallerMarks.end(), FDataSet->StorageRow(row)) != FCallerMarks.end())
            FDataSet->SetMarked(row, true);
}

void TfmAdmCmdList::SelectCodes(const QString& codes)
{
    // "5, 7,,9" gives the codes 5, 7 and 9: empty pieces are skipped and blanks are trimmed. A
    // code that no row has is ignored.
    QStringList wanted = codes.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& code : wanted)
        code = code.trimmed();
    FMarking = true;
    for (int row = 0; row < FDataSet->RecordCount(); ++row)
        if (wanted.contains(picklists::CellText(*FDataSet, row, QStringLiteral("code"))))
            FDataSet->SetMarked(row, true);
    FMarking = false;
}

void TfmAdmCmdList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimized window is
    // restored; the widths and delegates are already in place then.
    if (event->spontaneous())
        return;
    TFace::LoadStringWidth(*DBGridEh1, kGridKey);
    QTableView* view = DBGridEh1->View();
    // A table without one of these fields just skips it: FindField gives a negative number and no
    // delegate is set.
    for (const QString& name : {QStringLiteral("active"), QStringLiteral("fin")})
        if (const int field = FDataSet->FindField(name); field >= 0)
            view->setItemDelegateForColumn(TMemTableModel::ColumnOfField(field),
                                           new TStateIconDelegate(FDataSet, field, name == QLatin1String("fin"), view));
}

// Accepting, cancelling and closing the window all end here, so the widths are saved whatever the
// outcome. A failed save does not hold up the closing.
void TfmAdmCmdList::done(int result)
{
    QString reason;
    TFace::SaveStringWidth(*DBGridEh1, kGridKey, reason);
    QDialog::done(result);
}

// Points yield "num_point" values and no texts, commands yield "code" and "cmd". With rows 5 and 7
// marked, the codes become "5,7" in the table's row order as MarkedRows gives it.
void TfmAdmCmdList::btnSelectClick()
{
    const bool points = FFmType == QLatin1String("Points");
    const QString codeField = points ? QStringLiteral("num_point") : QStringLiteral("code");
    QStringList codes, texts;
    if (FIsMultySelect) {
        // With nothing marked the button does nothing and the dialog stays open.
        if (FDataSet->MarkedCount() == 0)
            return;
        for (int row : FDataSet->MarkedRows()) {
            codes.append(picklists::CellText(*FDataSet, row, codeField));
            if (!points)
                texts.append(picklists::CellText(*FDataSet, row, QStringLiteral("cmd")));
        }
    } else {
        // In single mode the current row decides, not the check boxes; a negative number means
        // there is none.
        const int row = FDataSet->RecNo();
        if (row < 0)
            return;
        codes.append(picklists::CellText(*FDataSet, row, codeField));
        if (!points)
            texts.append(picklists::CellText(*FDataSet, row, QStringLiteral("cmd")));
    }
    FCodes = codes.join(QLatin1Char(','));
    FTextValues = texts.join(QLatin1Char(','));
    accept();
}

bool EditListCMD(TMemTable& table, QString& codes, QString& commands, bool multiSelect, QString& description,
                 QWidget* parent)
{
    TfmAdmCmdList form(QStringLiteral("CMD"), multiSelect, table, parent);
    // `codes` is both input and output: it is read here and overwritten only after acceptance.
    form.SelectCodes(codes);
    if (form.exec() != QDialog::Accepted)
        return false;
    codes = form.Codes();
    commands = form.TextValues();
    // Comes from the current row even when several are marked, so it may belong to just one of the
    // returned codes or to an unmarked row.
    description = picklists::CellText(table, table.RecNo(), QStringLiteral("description"));
    return true;
}

// Unlike the command picker, it ignores the incoming `codes` and opens with nothing checked.
bool EditListPoints(TMemTable& table, QString& codes, QString& name, bool multiSelect, QWidget* parent)
{
    TfmAdmCmdList form(QStringLiteral("Points"), multiSelect, table, parent);
    if (form.exec() != QDialog::Accepted)
        return false;
    codes = form.Codes();
    name = picklists::CellText(table, table.RecNo(), QStringLiteral("name"));
    return true;
}
