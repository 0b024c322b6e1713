/*
 * Lets the user view and change the percentages paid to one subdealer, one grid row per form of
 * payment, and saves them from a chosen date. A complete ID in edtId leads to loadList, which
 * fills the grid; typing in cells or the quick setting then changes rows, and btnOkClick sends the
 * marked ones. WasShow and the grid's HasData keep the colouring and the quick setting off until a
 * list is there. The search keeps its text in findStr and its hit in findRow, which CellColor also
 * reads. The button and menu handlers run through guarded.
 */
#include "network/subdealers/AdmIdCompensation.h"

#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LoadDB.h"
#include "core/local/ConfigColor.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/CellAmount.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/DlgSelectSubdealerOne.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/dialogs/SubdealerIdEdit.h"
#include "shell/export/Excel.h"
#include "shell/lists/EditableStringGrid.h"

#include <QAction>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace {

// Colours as the legend names them, written $00BBGGRR.
const quint32 kNotSet = 0xEEEEEE, kAboveTariff = 0xC4FFC4, kBelowTariff = 0xC4FFFF, kAboveMax = 0x9797FF,
              kFound = 0xF0CAA6;

// A percentage cell: "." is the separator; an empty cell, and one that is no number, count 0.
double Percent(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QString Shortest(double v)
{
    if (v == 0)
        v = 0; // no "-0"
    // Writes the fewest digits that read back as the same number, so 1.5 becomes "1.5" and not
    // "1.50" or a long binary tail.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString NoText()
{
    return dmApi ? dmApi->no_text : picklists::LangText(QStringLiteral("message642"));
}

QWidget* Swatch(quint32 colour, QWidget* parent)
{
    auto* s = new QLabel(parent);
    s->setFixedSize(28, 14);
    s->setAutoFillBackground(true);
    s->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid #808080;").arg(ColorToQColor(colour).name()));
    return s;
}

} // namespace

TfmAdmIdCompensation::TfmAdmIdCompensation(QWidget* parent) : QDialog(parent)
{
    build();
}

TfmAdmIdCompensation::~TfmAdmIdCompensation() = default;

// Keeps exceptions from leaving a slot. EAbort ends the action silently; any other standard
// exception is shown in the error box.
void TfmAdmIdCompensation::guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TfmAdmIdCompensation::build()
{
    setObjectName(QStringLiteral("fmAdmIdCompensation"));
    setWindowTitle(QStringLiteral("Внутреннее вознаграждение субдилеров"));

    // ---- top panel
    edtId = new TSubdealerIdEdit(this);
    edtId->setObjectName(QStringLiteral("edtId"));
    edtId->setMinimumWidth(edtId->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000000")) + 16);
    btnPickId = new QToolButton(this);
    btnPickId->setObjectName(QStringLiteral("btnPickId"));
    btnPickId->setText(QStringLiteral("..."));
    btnPickId->setToolTip(QStringLiteral("Выбор субдилера"));
    lblId = new QLabel(u'<' + picklists::LangText(QStringLiteral("Select ID")) + u'>', this);
    lblId->setObjectName(QStringLiteral("lblId"));
    lblId->setStyleSheet(QStringLiteral("color: #800000;"));
    // Auto-default is switched off for every button made here, so Enter in a field or in the grid
    // does not press one, least of all the one that saves.
    auto button = [this](const char* name, const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setAutoDefault(false);
        return b;
    };
    btnFind = button("btnFind", QStringLiteral("Найти"), QStringLiteral("Найти"));
    btnFindNext = button("btnFindNext", QStringLiteral("Далее"), QStringLiteral("Найти далее"));
    btnFindNext->setEnabled(false);
    btnExcel = button("btnExcel", QStringLiteral("Экспорт в Excel"), QStringLiteral("Экспортировать в Excel"));
    auto* top = new QHBoxLayout;
    auto* idCaption = new QLabel(QStringLiteral("ID"), this);
    top->addWidget(idCaption);
    auto* idBox = new QHBoxLayout;
    idBox->setSpacing(0);
    idBox->addWidget(edtId);
    MarkRequired(edtId, true, idCaption);
    idBox->addWidget(btnPickId);
    top->addLayout(idBox);
    top->addWidget(lblId, 1);
    top->addWidget(btnFind);
    top->addWidget(btnFindNext);
    top->addWidget(btnExcel);

    // ---- grid
    sgForm = new TEditableStringGrid(this);
    sgForm->setObjectName(QStringLiteral("sgForm"));
    sgForm->FirstEditColumn = ColPersent;
    sgForm->MarkColumn = ColFlag;
    sgForm->Rules = TCellAmount{QStringLiteral("Процент"), TAmountField::TKind::Amount, 2, true};
    sgForm->CellColor = [this](int row, int col) { return CellColor(row, col); };
    sgForm->setContextMenuPolicy(Qt::CustomContextMenu);
    pmGrid = new QMenu(this);
    miFind = pmGrid->addAction(QStringLiteral("Найти..."));
    miFind->setObjectName(QStringLiteral("miFind"));
    miFindNext = pmGrid->addAction(QStringLiteral("Найти далее"));
    miFindNext->setObjectName(QStringLiteral("miFindNext"));
    // The menu item and btnFindNext start disabled together; setFindText keeps them in step
    // afterwards.
    miFindNext->setEnabled(false);
    connect(sgForm, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmGrid->popup(sgForm->viewport()->mapToGlobal(pos)); });

    // ---- quick setting
    auto* quick = new QGroupBox(QStringLiteral(" Быстрая настройка для всех "), this);
    auto* persentBox = new QGroupBox(QStringLiteral(" Процент "), quick);
    grpPersent = new QButtonGroup(this);
    auto* persentGrid = new QGridLayout(persentBox);
    const QStringList persentItems{QStringLiteral("Фиксированный"), QStringLiteral("Тарифный"),
                                   QStringLiteral("Максимальный"), QStringLiteral("% от максимального")};
    // Both are percents of a payment: a share above the whole of it is a typing slip.
    edtFixed = NewAmountField(persentBox, "edtFixed", QStringLiteral("Фиксированный"));
    edtPersentFromMax = NewAmountField(persentBox, "edtPersentFromMax", QStringLiteral("% от максимального"));
    for (TAmountField* e : {edtFixed, edtPersentFromMax})
        e->SetRange(Decimal(), Decimal::fromInt(100));
    edtFixed->SetWireText(QStringLiteral("0.00"));
    edtPersentFromMax->SetWireText(QStringLiteral("70.00"));
    // Both fields start disabled to match the tariff choice ticked below. That setChecked raises
    // no idClicked, so grpPersentClick does not run for it.
    for (QLineEdit* e : {edtFixed, edtPersentFromMax}) {
        e->setFixedWidth(70);
        e->setEnabled(false);
    }
    // The position in persentItems becomes the button's ID, which is later compared with pFixed,
    // pTariff, pMax and pFromMax. The order of the texts must therefore follow those constants.
    for (int i = 0; i < persentItems.size(); ++i) {
        auto* rb = new QRadioButton(persentItems.at(i), persentBox);
        rb->setObjectName(QStringLiteral("rbPersent%1").arg(i));
        grpPersent->addButton(rb, i);
        // Here the field stands before its button, so that the row reads as one phrase: "70.00 %
        // от максимального".
        if (i == pFromMax) {
            auto* share = new QHBoxLayout;
            share->addWidget(edtPersentFromMax);
            share->addWidget(rb);
            share->addStretch();
            persentGrid->addLayout(share, i, 0, 1, 2);
        } else {
            // The fixed choice takes one column and leaves the second one for edtFixed, added
            // after the loop; the other choices span both.
            persentGrid->addWidget(rb, i, 0, 1, i == pFixed ? 1 : 2);
        }
    }
    persentGrid->addWidget(edtFixed, pFixed, 1);
    grpPersent->button(pTariff)->setChecked(true);

    auto* forBox = new QGroupBox(QStringLiteral(" Установить для ... "), quick);
    grpFor = new QButtonGroup(this);
    auto* forLayout = new QVBoxLayout(forBox);
    const QStringList forItems{QStringLiteral("Всех"), QStringLiteral("Где процент не установлен"),
                               QStringLiteral("Где % меньше тарифного"), QStringLiteral("Где % больше максимального")};
    // As above, the position is the ID: forItems has to keep the order of fAll, fNotSet,
    // fBelowTariff and fAboveMax.
    for (int i = 0; i < forItems.size(); ++i) {
        auto* rb = new QRadioButton(forItems.at(i), forBox);
        rb->setObjectName(QStringLiteral("rbFor%1").arg(i));
        grpFor->addButton(rb, i);
        forLayout->addWidget(rb);
    }
    grpFor->button(fNotSet)->setChecked(true);
    btnSetAll = button("btnSetAll", QStringLiteral("Установить"), QString());
    auto* quickLayout = new QHBoxLayout(quick);
    quickLayout->addWidget(persentBox);
    quickLayout->addWidget(forBox);
    quickLayout->addWidget(btnSetAll, 0, Qt::AlignBottom);

    // ---- save, legend
    dtpBegin = NewDateField(this, "dtpBegin", QStringLiteral("Установить с"));
    dtpBegin->setDate(QDate::currentDate());
    dtpBegin->setCalendarPopup(true);
    btnOk = button("btnOk", QStringLiteral("Сохранить"), QString());
    btnCancel = button("btnCancel", QStringLiteral("Отмена"), QString());
    auto* save = new QGridLayout;
    save->addWidget(new QLabel(QStringLiteral("Установить с"), this), 0, 0);
    save->addWidget(dtpBegin, 0, 1);
    save->addWidget(btnOk, 1, 0);
    save->addWidget(btnCancel, 1, 1);
    save->setRowStretch(2, 1);

    auto* legend = new QGridLayout;
    const QList<std::pair<quint32, QString>> legendItems{
        {kNotSet, QStringLiteral("Процентная ставка не установлена и исчисляется\nсогласно тарифу")},
        {kAboveTariff, QStringLiteral("Процентная ставка выше тарифного процента")},
        {kBelowTariff, QStringLiteral("Процентная ставка ниже тарифного процента")},
        {kAboveMax, QStringLiteral("Процентная ставка выше максимального")}};
    // Two by two under the settings, so that the dialog fits a small screen.
    for (int i = 0; i < legendItems.size(); ++i) {
        // Each item takes two columns, a swatch and its text. Item 3, for instance, lands in row
        // 1, columns 2 and 3.
        legend->addWidget(Swatch(legendItems.at(i).first, this), i / 2, (i % 2) * 2, Qt::AlignTop);
        legend->addWidget(new QLabel(legendItems.at(i).second, this), i / 2, (i % 2) * 2 + 1);
    }
    legend->setColumnStretch(1, 1);
    legend->setColumnStretch(3, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(quick);
    bottom->addLayout(save);
    bottom->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(sgForm, 1);
    layout->addLayout(bottom);
    layout->addLayout(legend);
    resize(980, 620);

    connect(edtId, &TSubdealerIdEdit::IdComplete, this, [this](const QString& id) { guarded([&] { loadList(id); }); });
    connect(btnPickId, &QToolButton::clicked, this, [this] { guarded([this] { edtIdButtonClick(); }); });
    connect(btnFind, &QPushButton::clicked, this, [this] { guarded([this] { btnFindClick(); }); });
    connect(miFind, &QAction::triggered, this, [this] { guarded([this] { btnFindClick(); }); });
    connect(btnFindNext, &QPushButton::clicked, this, [this] { guarded([this] { btnFindNextClick(); }); });
    connect(miFindNext, &QAction::triggered, this, [this] { guarded([this] { btnFindNextClick(); }); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { guarded([this] { btnExcelClick(); }); });
    connect(btnSetAll, &QPushButton::clicked, this, [this] { guarded([this] { btnSetAllClick(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { guarded([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grpPersent, &QButtonGroup::idClicked, this, [this](int) { grpPersentClick(); });

    if (dmApi)
        dmApi->SetFormLang(this);
}

// At most one of the two fields is enabled, the one that belongs to the ticked choice; the tariff
// and the maximum take their values from the grid and need none.
void TfmAdmIdCompensation::grpPersentClick()
{
    edtFixed->setEnabled(grpPersent->checkedId() == pFixed);
    edtPersentFromMax->setEnabled(grpPersent->checkedId() == pFromMax);
}

void TfmAdmIdCompensation::loadList(const QString& id)
{
    // The name is not looked up while edtIdButtonClick has the flag down, because that method
    // writes the label from the picker's own data.
    if (NeedUpdateName && dmApi && dmApi->LoadDB)
        lblId->setText(id + QStringLiteral(" (") + dmApi->LoadDB->GetSubName(id) + u')');
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("subdealer"), id);
    // The answer is kept in a member because the grid is given a bare pointer to its table, which
    // has to outlive this method.
    ResShow = SessionOlderCmd().SendCMD(fields, QStringLiteral("sub_getlist_idcompensation"), false);
    // A refused list shows nothing of an earlier subdealer.
    const bool refused = ResShow->result != 0;
    sgForm->ShowTable(refused ? nullptr : ResShow->Table.get());
    const int widths[] = {30, 30, 53, 220, 120};
    // The widths are set for the first five columns at most; a table with fewer columns, or none
    // after a refusal, ends the loop earlier.
    for (int c = 0; c < 5 && c < sgForm->columnCount(); ++c)
        sgForm->setColumnWidth(c, widths[c]);
    // The row found in the previous list means nothing in the new one and would colour a wrong
    // cell.
    findRow = -1;
    WasShow = true;
    if (refused)
        ShowError(ResShow->result_text);
}

void TfmAdmIdCompensation::edtIdButtonClick()
{
    // Lowered before setText below, which can lead to loadList through IdComplete; with the flag
    // down the load does not fetch a name that the picker has already given.
    NeedUpdateName = false;
    struct Restore
    {
        bool& flag;
        // The destructor raises the flag again on each way out: a cancelled picker, a normal end
        // or an exception. Left down, it would stop later typed IDs from getting their names.
        ~Restore() { flag = true; }
    } restore{NeedUpdateName};
    TfmDlgSelectSubdealerOne& picker = SharedSubdealerPicker();
    if (ExecModal(picker) != QDialog::Accepted || !picker.ok)
        return;
    const QString id = picker.id, name = picker.name;
    edtId->setText(id);
    lblId->setText(id + QStringLiteral(" (") + name + u')');
}

// The tests run from the strongest reason to the weakest and the first match decides. An empty
// result means that this method sets no colour for the cell.
std::optional<QColor> TfmAdmIdCompensation::CellColor(int row, int col) const
{
    if (row == 0)
        return ColorToQColor(kNotSet);
    if (col == 0 || !WasShow || !sgForm->HasData())
        return std::nullopt;
    // A hit is one cell, the found row in the current column, so moving to another column moves
    // the highlight along that row.
    if (row == findRow && col == sgForm->currentColumn())
        return ColorToQColor(kFound);
    const QString persent = sgForm->Cell(row, ColPersent);
    // Has to come before the numbers are compared: Percent turns an empty cell into 0, which would
    // then pass for a rate below the tariff.
    if (persent.isEmpty())
        return ColorToQColor(kNotSet);
    const double p = Percent(persent), t = Percent(sgForm->Cell(row, ColTariff)), m = Percent(sgForm->Cell(row, ColMax));
    // With a tariff of 2 and a maximum of 3, a rate of 3.5 is above the maximum, 2.5 is above the
    // tariff and 1.5 is below it. A rate of exactly 2 fails both tests and gets the above-tariff
    // colour; exactly 3 does too.
    if (p > m)
        return ColorToQColor(kAboveMax);
    if (p < t)
        return ColorToQColor(kBelowTariff);
    return ColorToQColor(kAboveTariff);
}

// Goes over the rows with two independent choices: grpFor decides which rows are changed,
// grpPersent which value they get. Changed rows are marked and nothing is sent; that is left to
// btnOkClick.
void TfmAdmIdCompensation::btnSetAllClick()
{
    if (!WasShow || !sgForm->HasData())
        return;
    const QString no = NoText();
    const int persentMode = grpPersent->checkedId();
    const int forMode = grpFor->checkedId();
    // The boxes are read once, before any row changes, so that a refused one leaves the grid as it was.
    QString fixed, shareWire;
    if (persentMode == pFixed && !edtFixed->Take(fixed))
        return;
    if (persentMode == pFromMax && !edtPersentFromMax->Take(shareWire))
        return;
    // The decimal is turned into a plain number of percent, so "70.00" gives 70. In the other
    // modes the value is not used.
    const double share =
        persentMode == pFromMax ? double(edtPersentFromMax->Value().value_or(Decimal()).raw()) / Decimal::Scale : 0;
    // Row 0 is the title row, so the data rows run from 1 to DataRowCount() inclusive.
    for (int row = 1; row <= sgForm->DataRowCount(); ++row) {
        // A row whose flag cell holds the "no" text is left out, whatever the two choices say.
        if (sgForm->Cell(row, ColFlag) == no)
            continue;
        const double p = Percent(sgForm->Cell(row, ColPersent)), t = Percent(sgForm->Cell(row, ColTariff)),
                     m = Percent(sgForm->Cell(row, ColMax));
        bool chosen = false;
        switch (forMode) {
        case fAll: chosen = true; break;
        // Counts a written zero as not set, like an empty cell. In the next case an empty cell is
        // 0 too, so with a tariff of 2 it is chosen as below the tariff.
        case fNotSet: chosen = p == 0; break;
        case fBelowTariff: chosen = p < t; break;
        case fAboveMax: chosen = p > m; break;
        default: break;
        }
        if (!chosen)
            continue;
        QString value;
        switch (persentMode) {
        case pFixed: value = fixed; break;
        case pTariff: value = Shortest(t); break;
        case pMax: value = Shortest(m); break;
        // The product is in hundredths of a percent, so rounding it to a whole number and dividing
        // by 100 keeps two decimals. For a share of 70 and a maximum of 1.75 it is 122.5, rounded
        // to 123, and the cell gets "1.23".
        case pFromMax: value = Shortest(std::round(share * m) / 100.0); break;
        // This continue belongs to the loop over the rows, so without a known mode the row is
        // neither marked nor changed.
        default: continue;
        }
        sgForm->MarkRow(row);
        sgForm->SetCell(row, ColPersent, value);
    }
    // The colour of a whole row depends on its percentage, so the entire view is repainted and not
    // just the changed cells.
    sgForm->viewport()->update();
}

// Collects what btnOkClick sends. Only marked rows go into "compensation", each with its form of
// payment and its percentage as they stand in the grid; the ID and the date are read from their
// fields at this moment.
uCMD_::TFormFields TfmAdmIdCompensation::SaveFields() const
{
    uCMD_::TFormFields fields;
    const QString compensation = sgForm->MarkedRowRequest([this](int row) {
        return TRowAttributes{{QStringLiteral("payform"), sgForm->Cell(row, ColPayform)},
                              {QStringLiteral("persent"), sgForm->Cell(row, ColPersent)}};
    });
    fields.AddFormField(QStringLiteral("compensation"), compensation);
    fields.AddFormField(QStringLiteral("subdealers"), edtId->text());
    fields.AddFormField(QStringLiteral("dt"), WireDate(dtpBegin->date()));
    return fields;
}

// The date, the marked cells and the required fields are checked in this order, and the first
// refusal ends the save before SaveFields reads anything. A successful save does not close the
// dialog, so further rows can be changed and sent.
void TfmAdmIdCompensation::btnOkClick()
{
    if (!dtpBegin->Take())
        return;
    if (!sgForm->TakeMarkedCells())
        return;
    if (!RequiredFilled(this))
        return;
    const uCMD_::TResultCMDPtr answer =
        SessionOlderCmd().SendCMD(SaveFields(), QStringLiteral("sub_set_idcompensation"), false);
    // The marks stay either way, so the same rows can be sent again.
    if (answer->result != 0)
        ShowError(answer->result_text);
    else
        ShowMessage(answer->result_text, TMsgDlgType::mtInformation);
}

// The one place that changes findStr, so that both "find next" controls are enabled exactly while
// there is a text to look for.
void TfmAdmIdCompensation::setFindText(const QString& text)
{
    findStr = text;
    btnFindNext->setEnabled(!findStr.isEmpty());
    miFindNext->setEnabled(!findStr.isEmpty());
}

void TfmAdmIdCompensation::btnFindClick()
{
    setFindText(QString());
    // From the title row, so that the first data row is searched too.
    sgForm->setCurrentCell(0, qMax(1, sgForm->currentColumn()));
    btnFindNextClick();
}

// Also does the work of a new search, which btnFindClick starts by emptying the text.
// FindInStringGrid returns the text in found; an empty one clears the highlight and disables "find
// next", otherwise the grid's current row is taken as the hit.
void TfmAdmIdCompensation::btnFindNextClick()
{
    QString found;
    TFace::FindInStringGrid(*sgForm, findStr, found, {1, 2, 3});
    setFindText(found);
    findRow = found.isEmpty() ? -1 : sgForm->currentRow();
    sgForm->viewport()->update();
}

void TfmAdmIdCompensation::btnExcelClick()
{
    QList<QStringList> cells;
    QList<int> widths;
    // Column 0 is left out here and in the rows below alike, so that each width still belongs to
    // its column.
    for (int c = 1; c < sgForm->columnCount(); ++c)
        widths.append(sgForm->columnWidth(c));
    // Starts at the title row, so the column headings become the first line of the sheet. A cell
    // without an item is exported as an empty text, which keeps the later cells of its row in
    // their columns.
    for (int r = 0; r < sgForm->rowCount(); ++r) {
        QStringList row;
        // What the grid shows, so that the sheet reads its percents as the figures they are.
        for (int c = 1; c < sgForm->columnCount(); ++c)
            row.append(sgForm->item(r, c) ? sgForm->item(r, c)->text() : QString());
        cells.append(row);
    }
    TExcel excel(picklists::LangText(QStringLiteral("message546")));
    QString err;
    // An export that was stopped also fails, but it gets no error box.
    if (!excel.SaveAsExcelStringGrid(cells, widths, err) && !excel.Stopped())
        ShowError(err);
}

// The ID is set after the constructor has connected edtId, so the field's signal can already start
// loading the list before the dialog is shown.
bool ShowAdmIdCompensation(const QString& uid, QWidget* parent)
{
    TfmAdmIdCompensation form(parent);
    form.edtId->setText(uid);
    return ExecModal(form) == QDialog::Accepted;
}
