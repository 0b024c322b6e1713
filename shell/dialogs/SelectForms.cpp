/*
 * Lets the user choose transaction forms and returns their numbers as one string. GetDictForms
 * builds the dialog, has LoadForms fill it and only then runs it, so a failed load shows no
 * window. The rows come from a table kept in dmApi, requested when missing or empty, and are
 * copied into the dialog's own TMemTable, which the grid and the tick delegate share. btnOkClick
 * reads the result from that copy: the current row in single mode, the ticked rows in multiple
 * mode.
 */
#include "shell/dialogs/SelectForms.h"

#include "core/answers/GridTableCopy.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/WaitWindow.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "shell/dialogs/PickListSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kEditParam = QStringLiteral("edit_param");

// A Boolean field the user ticks in place: a check box in every row (an empty cell unticked),
// toggled by a click or the space key.
class TTickDelegate : public QStyledItemDelegate
{
public:
    TTickDelegate(TMemTable* table, int field, QObject* parent)
        : QStyledItemDelegate(parent), FTable(table), FField(field)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base paint is not called, so the cell's value does not show as text; the background,
        // selected or not, must therefore be filled here.
        painter->fillRect(option.rect, option.state & QStyle::State_Selected ? TFace::SelectedCellColor()
                                                                            : option.palette.color(QPalette::Base));
        QStyleOptionButton box;
        box.rect = checkRect(option);
        box.state = QStyle::State_Enabled | (ticked(index.row()) ? QStyle::State_On : QStyle::State_Off);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&,
                     const QModelIndex& index) override
    {
        const bool click = event->type() == QEvent::MouseButtonRelease &&
                           static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool key = event->type() == QEvent::KeyPress &&
                         static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        // A left release anywhere in the cell counts, not only on the box. A double click is
        // reported as handled, so the view does not go on to open an editor.
        if (!click && !key)
            return event->type() == QEvent::MouseButtonDblClick;
        Toggle(index.row());
        return true;
    }

    bool ticked(int row) const
    {
        const QVariant v = FTable->Cell(row, FField);
        return v.isValid() && v.toBool();
    }

    void Toggle(int row)
    {
        if (row < 0 || row >= FTable->RecordCount())
            return;
        const bool next = !ticked(row);
        // The edit that follows works on the current record, so the clicked row has to be made
        // current first.
        FTable->SetRecNo(row);
        FTable->Edit();
        FTable->SetValue(FField, next);
        FTable->Post();
    }

private:
    static QRect checkRect(const QStyleOptionViewItem& option)
    {
        // Integer halves keep the box centred: with the centre at x = 19 the left edge is 19 - 6 =
        // 13 and the 13 pixels end at 25.
        const int side = 13;
        return QRect(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
    }

    TMemTable* FTable;
    int FField;
};

} // namespace

TFmSelectForms::TFmSelectForms(bool multiSelect, QWidget* parent)
    : QDialog(parent), FDataSet(std::make_unique<TMemTable>()), FMultiSelect(multiSelect)
{
    setObjectName(QStringLiteral("FmSelectForms"));
    setWindowTitle(QStringLiteral("Формы транзакций"));
    resize(420, 480);

    DBGridEh1 = new TGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetTable(FDataSet.get());
    DBGridEh1->SetSearchPanelVisible(true);

    btnOk = new QPushButton(QStringLiteral("Ок"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &TFmSelectForms::btnOkClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);
}

TFmSelectForms::~TFmSelectForms()
{
    // FDataSet is a member and dies before the QDialog base deletes the child widgets, so the grid
    // must let go of the table while it still exists.
    DBGridEh1->SetTable(nullptr);
}

bool TFmSelectForms::LoadForms()
{
    QString err;
    IDataSetPtr table = dmApi ? dmApi->TableFormsTransact : nullptr;
    // An empty table counts as not loaded, so an answer without rows is asked for again at the
    // next opening.
    if (!table || table->GetRowCount() == 0) {
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("group"), QStringLiteral("-1"));
        params->SetItems(QStringLiteral("only_work_gate"), QStringLiteral("0"));
        params->SetItems(QStringLiteral("only_active_gate"), QStringLiteral("0"));
        params->SetItems(QStringLiteral("only_work_operator"), QStringLiteral("0"));
        IResultCMDPtr res;
        if (!picklists::Send(QStringLiteral("Получение списка операторов для настройки шлюзов"),
                             QStringLiteral("getlist_how_operators"), QStringLiteral("semtra/module.py"), params, 1, 0,
                             res, err) ||
            !(table = picklists::AnswerTable(res, QStringLiteral("how_operators"), err))) {
            ShowError(err);
            return false;
        }
        dmApi->TableFormsTransact = table;
    }

    TfmWaitMini* wait = dmApi ? dmApi->fmWaitMiniApi.data() : nullptr;
    if (wait)
        wait->FormWaitMiniStart(QStringLiteral("Подождите пожалуйста"));
    QStringList columns{QStringLiteral("num"), QStringLiteral("name"), QStringLiteral("how")};
    if (FMultiSelect) {
        // The column goes into the table kept in dmApi, so a later opening can find it already
        // there; the user's ticks are written to FDataSet instead.
        if (!table->FindField(kEditParam))
            table->AddColumn(kEditParam, ctBoolean, true, QString());
        columns.append(kEditParam);
    }
    const bool copied = CopyTo(table, *FDataSet, CreateStringCollection(columns), err);
    if (wait)
        wait->FormWaitMiniHide();
    if (!copied) {
        ShowError(err);
        return false;
    }

    struct TColumn
    {
        QString Name, Caption;
        int Width;
    };
    for (const TColumn& c : {TColumn{QStringLiteral("num"), QStringLiteral("№ формы"), 30},
                             TColumn{QStringLiteral("name"), QStringLiteral("Название"), 120},
                             TColumn{QStringLiteral("how"), QStringLiteral("Шлюз"), 100},
                             TColumn{kEditParam, QStringLiteral("Ред."), 40}}) {
        const int field = DBGridEh1->FindColumn(c.Name);
        if (field < 0)
            continue;
        DBGridEh1->SetColumnCaption(field, c.Caption);
        DBGridEh1->SetColumnWidth(field, c.Width);
    }
    // Absent in single mode, where edit_param is not copied. The view is the delegate's parent and
    // deletes it, since setItemDelegateForColumn takes no ownership.
    if (const int field = FDataSet->FindField(kEditParam); field >= 0)
        DBGridEh1->View()->setItemDelegateForColumn(TMemTableModel::ColumnOfField(field),
                                                    new TTickDelegate(FDataSet.get(), field, DBGridEh1->View()));
    // Single mode returns the current row, so confirming at once yields the first form.
    FDataSet->First();
    return true;
}

void TFmSelectForms::btnOkClick()
{
    if (!FMultiSelect) {
        // CellText gives an empty string for a row outside the table, so OK on an empty list
        // accepts with no form.
        FStrForms = picklists::CellText(*FDataSet, FDataSet->RecNo(), QStringLiteral("num"));
        accept();
        return;
    }
    QStringList chosen;
    const int tick = FDataSet->FindField(kEditParam);
    for (int row = 0; tick >= 0 && row < FDataSet->RecordCount(); ++row)
        if (const QVariant v = FDataSet->Cell(row, tick); v.isValid() && v.toBool())
            chosen.append(picklists::CellText(*FDataSet, row, QStringLiteral("num")));
    if (chosen.isEmpty()) {
        // An answer other than 1 goes back to the list with the dialog still open.
        if (ShowConfirm(QStringLiteral("Ни одной формы не выбрано, желаете завершить работу с формами?")) != 1)
            return;
        FStrForms.clear();
        accept();
        return;
    }
    // Numbers follow the table's row order: ticked forms 3 and 7 give "3,7".
    FStrForms = chosen.join(QLatin1Char(','));
    accept();
}

QString GetDictForms(bool multiSelect, QWidget* parent)
{
    TFmSelectForms form(multiSelect, parent);
    // A failed load, a closed dialog and a confirmed empty choice all give an empty string, so the
    // caller cannot tell them apart.
    if (!form.LoadForms())
        return QString();
    return form.exec() == QDialog::Accepted ? form.StrForms() : QString();
}
