/*
 * Builds the editor of one cash-collection order together with its two small entry dialogs, one
 * for a cassette and one for a card. The order's rows live in two memory tables, FCassettes and
 * FCards, which the click handlers change after a dialog is accepted and the grids show. FOrder
 * decides what saving means: empty adds a new order, otherwise the order of that number is
 * changed. LoadOrderParams fills the widgets and tables from the server before the editor is
 * shown, and SaveClick turns them back into named parameters of one command. The declared card
 * count drives the card area and must equal the number of card rows when saving.
 */
#include "network/incass/IncassOrder.h"

#include "core/answers/GridTableCopy.h"
#include "core/answers/HybridArray.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "network/incass/Incass2CollectorsList.h"
#include "network/incass/IncassKit.h"
#include "platform/grid/Grid.h"
#include "shell/Openers.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// LoadAtmCombo, InstallAtmRefresh and ChosenAtm must all get this same value. With a different one
// ChosenAtm would not recognise the refresh item and would return its value as an ATM number.
const QString kRefreshValue = QStringLiteral("-100");
// The two keys under which the grids' column widths are stored. Loading and saving must use the
// same key, or the widths the user set are not found again.
const QString kCassettesKey = QStringLiteral("getparams_incass_atm_order_moneys");
const QString kCardsKey = QStringLiteral("getparams_incass_atm_order_cards");
const QString kNoAtm = QStringLiteral("ОШИБКА: Банкомат должен быть выбран !");

using incass::CellText;

// The cassette's values into the appended or edited record, then posted.
void PostCassette(TMemTable& cassettes, const QString& id, const QString& nominal, const QString& count,
                  const QString& comment)
{
    // The caller must have called Append or Edit first. Values go in by field name, so the column
    // order of a table copied from the server does not matter, but all four names must exist in
    // it.
    cassettes.SetValue(QStringLiteral("cassette_id"), id);
    cassettes.SetValue(QStringLiteral("cassette_nominal"), nominal);
    cassettes.SetValue(QStringLiteral("cassette_count"), count);
    cassettes.SetValue(QStringLiteral("cassette_comment"), comment);
    cassettes.Post();
}

// A nominal of the program's list.
bool WholeNumber(const QString& text, qint64& value)
{
    // Spaces around the digits are accepted: " 500 " gives 500. On empty or other text toLongLong
    // leaves 0 in value and the result is false.
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}

// The whole number a count field holds, 0 when left empty; false while it holds no whole number.
bool OrderCountOf(const TAmountField& field, qint64& value)
{
    // The field is read first and Value() is used only when it holds a number. On false each
    // caller reacts in its own way: UpdateSum counts it as 0, ApplyCardCount leaves the card area
    // as it is, SaveClick stops.
    QString wire, error;
    if (!field.Read(wire, error))
        return false;
    // raw() is the amount multiplied by Decimal::Scale, so the division brings back the plain
    // number: a typed 250 is held as 250 × Scale and comes out as 250.
    value = wire.isEmpty() ? 0 : field.Value()->raw() / Decimal::Scale;
    return true;
}

// The parent owns the memo, so nobody deletes it. The height is fixed so that the comment boxes do
// not take space from the grids when the window grows.
QPlainTextEdit* Memo(QWidget* parent, const QString& name, int height = 48)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setFixedHeight(height);
    return m;
}

// The parent passed in decides which box the button belongs to, and it also deletes the button.
QPushButton* Button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// ---- Add-cassette dialog -------------------------------------------------------------------------------

TfmIncass2AddCasset::TfmIncass2AddCasset(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmIncass2AddCasset"));
    setWindowTitle(QStringLiteral("Кассета"));
    lblAtm = new QLabel(this);
    cbSlot = new QComboBox(this);
    cbSlot->setObjectName(QStringLiteral("cbSlot"));
    cbSlot->addItems(incass::CassetteSlots());
    cbNominal = new QComboBox(this);
    cbNominal->setObjectName(QStringLiteral("cbNominal"));
    // The choice is limited to the current model's nominals. A nominal from outside this list
    // cannot be shown, see Prepare.
    for (int n : incass::CurrentNominals())
        cbNominal->addItem(QString::number(n));
    // A count of notes: a whole number.
    edtCount = NewAmountField(this, "edtCount", QStringLiteral("Количество"), TAmountField::TKind::Whole);
    edtSum = new QLineEdit(this);
    edtSum->setObjectName(QStringLiteral("edtSum"));
    edtSum->setReadOnly(true);
    edtComment = new QLineEdit(this);
    edtComment->setObjectName(QStringLiteral("edtComment"));
    const incass::TApplyCancel buttons =
        incass::ApplyCancelRow(this, QStringLiteral("Применить"), QStringLiteral("Отмена"));
    btnApply = buttons.Apply;
    btnCancel = buttons.Cancel;

    auto* idRow = new QHBoxLayout;
    idRow->addWidget(lblAtm);
    idRow->addWidget(cbSlot, 1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ID Кассеты:"), idRow);
    form->addRow(QStringLiteral("Номинал:"), cbNominal);
    form->addRow(QStringLiteral("Количество:"), edtCount);
    form->addRow(QStringLiteral("Сумма:"), edtSum);
    form->addRow(QStringLiteral("Комментарий:"), edtComment);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.Row);

    // Either part of the product may change the sum, so both signals lead to UpdateSum. Prepare
    // triggers them as well when it changes the fields.
    connect(cbNominal, &QComboBox::currentIndexChanged, this, [this] { UpdateSum(); });
    connect(edtCount, &QLineEdit::textChanged, this, [this] { UpdateSum(); });
    // The dialog closes as accepted only after Check has passed, so GetCassetParam can read the
    // getters without checking again. A refusal leaves the dialog open with the typed values.
    connect(btnApply, &QPushButton::clicked, this, [this] {
        if (Check())
            accept();
    });
}

// Must run before the dialog is shown. The table is kept as a pointer for the duplicate check and
// has to outlive the dialog; with a null table that check is skipped. editedRow is -1 when a
// cassette is added.
void TfmIncass2AddCasset::Prepare(const TMemTable* table, int editedRow, const QString& id, const QString& nominal,
                                  const QString& count, const QString& comment)
{
    FTable = table;
    FEditedRow = editedRow;
    QString slot;
    // An edited cassette brings a full ID: "1234.05" gives ATM "1234" and slot "05". A new one
    // brings just the ATM number, which has no dot, so the whole text becomes the ATM and the slot
    // stays empty.
    if (!incass::SplitCassetteId(id, FAtm, slot))
        FAtm = id;
    lblAtm->setText(FAtm + QLatin1Char('.'));
    // findText returns -1 for a value that is not in the list, which leaves nothing chosen. That
    // is the normal start for a new cassette, and it also happens to a stored nominal outside the
    // current list. Check then asks the user to choose.
    cbSlot->setCurrentIndex(cbSlot->findText(slot));
    cbNominal->setCurrentIndex(cbNominal->findText(nominal.trimmed()));
    edtCount->setText(count);
    edtComment->setText(comment);
    // Setting a field to the value it already has sends no change signal, so the sum is worked out
    // once more here.
    UpdateSum();
}

void TfmIncass2AddCasset::UpdateSum()
{
    // A part that is missing or unreadable counts as 0, and WholeAmountText shows "-" for a 0. The
    // box therefore shows "-" until both parts are known; 500 with 20 notes then shows 10000 with
    // the locale's group separator.
    qint64 nominal = 0, count = 0;
    if (!WholeNumber(cbNominal->currentText(), nominal))
        nominal = 0;
    if (!OrderCountOf(*edtCount, count))
        count = 0;
    edtSum->setText(incass::WholeAmountText(nominal, count));
}

// Stops at the first problem, in the order slot, duplicate, nominal, count. The slot comes first
// because the duplicate check needs a complete ID.
bool TfmIncass2AddCasset::Check()
{
    if (cbSlot->currentIndex() < 0) {
        RefuseTypedField(cbSlot, QStringLiteral("Не выбран ID Кассеты"));
        return false;
    }
    // Checked on edits too: the order's parameters are named by the slot, so two cassettes of one slot would
    // go out under one name and one of them would be lost.
    const QString id = GetId();
    // The edited row is left out, otherwise a cassette saved under its own ID would collide with
    // itself. With -1 no row is left out. Example: with "1234.01" in row 0, moving row 1 from slot
    // 02 to slot 01 is refused.
    if (FTable && FTable->Active())
        for (int row = 0; row < FTable->RecordCount(); ++row)
            if (row != FEditedRow && CellText(*FTable, row, QStringLiteral("cassette_id")).startsWith(id, Qt::CaseInsensitive)) {
                ShowError(QStringLiteral("Такой ID Кассеты уже существует"));
                return false;
            }
    if (cbNominal->currentIndex() < 0) {
        RefuseTypedField(cbNominal, QStringLiteral("Не выбран номинал"));
        return false;
    }
    // An empty count gets its own message here; anything else typed is left to Take, whose result
    // decides whether the dialog may close.
    if (edtCount->text().trimmed().isEmpty()) {
        RefuseTypedField(edtCount, QStringLiteral("Не указано количество купюр"));
        return false;
    }
    QString wire;
    return edtCount->Take(wire);
}

// The ATM part comes from Prepare and cannot be changed in the dialog, just the slot can: ATM
// "1234" with slot "05" gives "1234.05".
QString TfmIncass2AddCasset::GetId() const { return incass::CassetteId(FAtm, cbSlot->currentText()); }
QString TfmIncass2AddCasset::GetNominal() const { return cbNominal->currentText(); }
QString TfmIncass2AddCasset::GetCount() const { return edtCount->Wire(); }
QString TfmIncass2AddCasset::GetComment() const { return edtComment->text(); }

// The text parameters work both ways: they fill the dialog, and they receive the new values only
// when it is accepted. After a cancel they are unchanged and the result is false. The table itself
// is not written here; the caller appends or edits the record.
bool GetCassetParam(const TMemTable& table, QString& id, QString& nominal, const QString& mode, QString& comment,
                    QString& count, int editedRow, QWidget* parent)
{
    TfmIncass2AddCasset d(parent);
    // Any mode other than "edit" passes -1, so the new ID is compared with every row.
    d.Prepare(&table, mode == QLatin1String("edit") ? editedRow : -1, id, nominal, count, comment);
    if (d.exec() != QDialog::Accepted)
        return false;
    id = d.GetId();
    nominal = d.GetNominal();
    count = d.GetCount();
    comment = d.GetComment();
    return true;
}

// ---- Add-card dialog -----------------------------------------------------------------------------------

TfmIncass2AddCard::TfmIncass2AddCard(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmIncass2AddCard"));
    setWindowTitle(QStringLiteral("Карта"));
    edtNumber = new QLineEdit(this);
    edtNumber->setObjectName(QStringLiteral("edtNumber"));
    edtNumber->setMaxLength(16);
    chkDiapason = new QCheckBox(QStringLiteral("Добавить диапазон карт:"), this);
    chkDiapason->setObjectName(QStringLiteral("chkDiapason"));
    lblLast = new QLabel(QStringLiteral("Последний номер диапазона"), this);
    edtLastNumber = new QLineEdit(this);
    edtLastNumber->setObjectName(QStringLiteral("edtLastNumber"));
    edtLastNumber->setMaxLength(16);
    const incass::TApplyCancel buttons =
        incass::ApplyCancelRow(this, QStringLiteral("Применить"), QStringLiteral("Отмена"));
    btnApply = buttons.Apply;
    btnCancel = buttons.Cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Номер карты (16 цифр):"), this));
    layout->addWidget(edtNumber);
    layout->addWidget(chkDiapason);
    layout->addWidget(lblLast);
    layout->addWidget(edtLastNumber);
    layout->addLayout(buttons.Row);
    // The last number has a meaning only for a range, so its label and field follow the check box.
    // The direct call below sets the starting state, because toggled is not sent until the box
    // changes.
    const auto sync = [this] {
        lblLast->setEnabled(chkDiapason->isChecked());
        edtLastNumber->setEnabled(chkDiapason->isChecked());
    };
    connect(chkDiapason, &QCheckBox::toggled, this, sync);
    sync();
    // Accepts without a check of its own. A single number is stored as typed; the two ends of a
    // range are examined later by ExpandCardRange in CardAddClick.
    connect(btnApply, &QPushButton::clicked, this, &QDialog::accept);
}

void TfmIncass2AddCard::SetNumber(const QString& number) { edtNumber->setText(number); }
bool TfmIncass2AddCard::Execute() { return exec() == QDialog::Accepted; }
bool TfmIncass2AddCard::GetDiapason() const { return chkDiapason->isChecked(); }
QString TfmIncass2AddCard::GetNumber() const { return edtNumber->text(); }
QString TfmIncass2AddCard::GetLastNumber() const { return edtLastNumber->text(); }

// ---- Order editor --------------------------------------------------------------------------------------

void TfmIncass2Order::DefineCassettes(TMemTable& table)
{
    // Opens the table empty but with its fields, so that a new order can take rows before anything
    // is loaded. PostCassette and SaveClick find the fields by these names, so a renamed field
    // must be changed there too.
    table.SetFieldDefs({{QStringLiteral("cassette_nominal"), TFieldType::String, 4, QStringLiteral("Номинал")},
                        {QStringLiteral("cassette_count"), TFieldType::String, 5, QStringLiteral("Загружено")},
                        {QStringLiteral("cassette_comment"), TFieldType::String, 50, QStringLiteral("Комментарий")},
                        {QStringLiteral("cassette_id"), TFieldType::String, 10, QStringLiteral("ID кассеты (название)")}});
    table.Open();
}

void TfmIncass2Order::DefineCards(TMemTable& table)
{
    // CardEditClick, AddCardRow and SaveClick all use this one field name, and LoadOrderParams
    // refuses a server table that lacks it.
    table.SetFieldDefs({{QStringLiteral("card_number"), TFieldType::String, 25, QStringLiteral("Номер карты")}});
    table.Open();
}

TfmIncass2Order::TfmIncass2Order(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmIncass2Order"));
    setWindowTitle(QStringLiteral("Заявка на инкассацию"));

    edtOrder = new QLineEdit(this);
    edtOrder->setObjectName(QStringLiteral("edtOrder"));
    edtOrder->setReadOnly(true);
    edtDate = new QLineEdit(this);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    edtDate->setReadOnly(true);
    cbNumPoint = new QComboBox(this);
    cbNumPoint->setObjectName(QStringLiteral("cbNumPoint"));
    btnRefreshAtm = Button(this, QStringLiteral("btnRefreshAtm"), QStringLiteral("↻"));
    btnRefreshAtm->setFixedWidth(28);
    edtDateBankomat = new QLineEdit(this);
    edtDateBankomat->setObjectName(QStringLiteral("edtDateBankomat"));
    edtDateBankomat->setReadOnly(true);
    cbStatus = new QComboBox(this);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    // Hidden and disabled, so the user never sets the status here; SetEmpty and LoadOrderParams
    // do.
    cbStatus->setVisible(false);
    cbStatus->setEnabled(false);
    mComment = Memo(this, QStringLiteral("mComment"));
    chkSpecial = new QCheckBox(QStringLiteral("ЗАГРУЗКА ВНЕ ОЧЕРЕДИ"), this);
    chkSpecial->setObjectName(QStringLiteral("chkSpecial"));
    edtCollectors = new QLineEdit(this);
    edtCollectors->setObjectName(QStringLiteral("edtCollectors"));
    edtCollectors->setReadOnly(true);
    btnCollectors = Button(this, QStringLiteral("btnCollectors"), QStringLiteral("Выбрать"));

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Номер заявки:"), this), 0, 0);
    head->addWidget(edtOrder, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Дата заявки:"), this), 0, 2);
    head->addWidget(edtDate, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Банкомат:"), this), 1, 0);
    auto* atmRow = new QHBoxLayout;
    atmRow->addWidget(cbNumPoint, 1);
    atmRow->addWidget(btnRefreshAtm);
    head->addLayout(atmRow, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Дата исполнения на банкомате:"), this), 1, 2);
    head->addWidget(edtDateBankomat, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("Комментарий\nк инкассации:"), this), 2, 0);
    head->addWidget(mComment, 2, 1, 1, 3);
    head->addWidget(chkSpecial, 3, 1);
    head->addWidget(cbStatus, 3, 3);
    head->addWidget(new QLabel(QStringLiteral("Инкассаторы:"), this), 4, 0);
    auto* colRow = new QHBoxLayout;
    colRow->addWidget(edtCollectors, 1);
    colRow->addWidget(btnCollectors);
    head->addLayout(colRow, 4, 1, 1, 3);

    // Dispenser: cassettes and the Reject/Retract replacement.
    auto* gbDispenser = new QGroupBox(QStringLiteral(" Диспенсер "), this);
    grdCassettes = new TGrid(gbDispenser);
    grdCassettes->setObjectName(QStringLiteral("grdCassettes"));
    DefineCassettes(FCassettes);
    grdCassettes->SetTable(&FCassettes);
    grdCassettes->FitColumnsToContents();
    btnCasAdd = Button(gbDispenser, QStringLiteral("btnCasAdd"), QStringLiteral("Добавить"));
    btnCasEdit = Button(gbDispenser, QStringLiteral("btnCasEdit"), QStringLiteral("Изменить"));
    btnCasDelete = Button(gbDispenser, QStringLiteral("btnCasDelete"), QStringLiteral("Удалить"));
    chkRR = new QCheckBox(QStringLiteral("Заменить кассету Reject/Retract"), gbDispenser);
    chkRR->setObjectName(QStringLiteral("chkRR"));
    mRRComment = Memo(gbDispenser, QStringLiteral("mRRComment"), 36);
    auto* casButtons = new QHBoxLayout;
    casButtons->addWidget(btnCasAdd);
    casButtons->addWidget(btnCasEdit);
    casButtons->addWidget(btnCasDelete);
    casButtons->addStretch();
    auto* dispenser = new QVBoxLayout(gbDispenser);
    dispenser->addWidget(grdCassettes, 1);
    dispenser->addLayout(casButtons);
    dispenser->addWidget(chkRR);
    dispenser->addWidget(mRRComment);
    grdCassettes->setMinimumHeight(130);

    auto* gbValidator = new QGroupBox(QStringLiteral(" Купюроприемник "), this);
    chkValidator = new QCheckBox(QStringLiteral("Заменить кассету купюроприемника."), gbValidator);
    chkValidator->setObjectName(QStringLiteral("chkValidator"));
    mValidatorComment = Memo(gbValidator, QStringLiteral("mValidatorComment"), 36);
    auto* validator = new QVBoxLayout(gbValidator);
    validator->addWidget(chkValidator);
    validator->addWidget(mValidatorComment);

    gbCards = new QGroupBox(QStringLiteral(" Карты "), this);
    edtCardCount = NewAmountField(gbCards, "edtCardCount", QStringLiteral("Количество карт по заявке"),
                                  TAmountField::TKind::Whole);
    // An emptied box is allowed and OrderCountOf reads it as 0, which means an order without
    // cards.
    edtCardCount->SetOptional(true);
    // The change signal is connected further down, so this does not call ApplyCardCount while the
    // card grid and its buttons do not exist yet. showEvent makes up for it.
    edtCardCount->setText(QStringLiteral("0"));
    chkCardReject = new QCheckBox(QStringLiteral("Изъять все карты из кассеты Reject диспенсера карт"), gbCards);
    chkCardReject->setObjectName(QStringLiteral("chkCardReject"));
    chkTubeClear = new QCheckBox(QStringLiteral("Изъять все карты из тубы"), gbCards);
    chkTubeClear->setObjectName(QStringLiteral("chkTubeClear"));
    mCardComment = Memo(gbCards, QStringLiteral("mCardComment"), 36);
    grdCards = new TGrid(gbCards);
    grdCards->setObjectName(QStringLiteral("grdCards"));
    DefineCards(FCards);
    grdCards->SetTable(&FCards);
    grdCards->SetColumnWidth(0, 180);
    btnCardList = Button(gbCards, QStringLiteral("btnCardList"), QStringLiteral("Из списка"));
    btnCardAdd = Button(gbCards, QStringLiteral("btnCardAdd"), QStringLiteral("Добавить"));
    btnCardEdit = Button(gbCards, QStringLiteral("btnCardEdit"), QStringLiteral("Изменить"));
    btnCardDelete = Button(gbCards, QStringLiteral("btnCardDelete"), QStringLiteral("Удалить"));
    auto* cards = new QGridLayout(gbCards);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(QStringLiteral("Количество карт по заявке:"), gbCards));
    countRow->addWidget(edtCardCount);
    countRow->addStretch();
    cards->addLayout(countRow, 0, 0);
    cards->addWidget(chkCardReject, 1, 0);
    cards->addWidget(chkTubeClear, 2, 0);
    auto* commentRow = new QHBoxLayout;
    commentRow->addWidget(new QLabel(QStringLiteral("Комментарий\nк картам:"), gbCards));
    commentRow->addWidget(mCardComment, 1);
    cards->addLayout(commentRow, 3, 0);
    auto* cardButtons = new QVBoxLayout;
    cardButtons->addWidget(btnCardList);
    cardButtons->addWidget(btnCardAdd);
    cardButtons->addWidget(btnCardEdit);
    cardButtons->addWidget(btnCardDelete);
    cardButtons->addStretch();
    cards->addWidget(grdCards, 0, 1, 5, 1);
    cards->addLayout(cardButtons, 0, 2, 5, 1);
    cards->setColumnStretch(1, 1);

    const incass::TApplyCancel buttons =
        incass::ApplyCancelRow(this, QStringLiteral("Сохранить"), QStringLiteral("Отмена"), "btnSave");
    btnSave = buttons.Apply;
    btnCancel = buttons.Cancel;

    // The bill validator beside the dispenser, so that the whole order fits a 768 pixels high screen.
    auto* devices = new QHBoxLayout;
    devices->addWidget(gbDispenser, 2);
    auto* validatorColumn = new QVBoxLayout;
    validatorColumn->addWidget(gbValidator);
    validatorColumn->addStretch();
    devices->addLayout(validatorColumn, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(devices, 1);
    layout->addWidget(gbCards);
    layout->addLayout(buttons.Row);
    resize(820, 700);

    // Turns a member function into a click handler that runs inside GuardedAction. Both lambdas
    // take the function pointer by value because the click comes long after this helper's argument
    // is gone.
    const auto guarded = [this](void (TfmIncass2Order::*slot)()) {
        return [this, slot] { GuardedAction([this, slot] { (this->*slot)(); }); };
    };
    connect(btnCasAdd, &QPushButton::clicked, this, guarded(&TfmIncass2Order::CassetteAddClick));
    connect(btnCasEdit, &QPushButton::clicked, this, guarded(&TfmIncass2Order::CassetteEditClick));
    connect(btnCasDelete, &QPushButton::clicked, this, guarded(&TfmIncass2Order::CassetteDeleteClick));
    connect(btnCardAdd, &QPushButton::clicked, this, guarded(&TfmIncass2Order::CardAddClick));
    connect(btnCardEdit, &QPushButton::clicked, this, guarded(&TfmIncass2Order::CardEditClick));
    connect(btnCardDelete, &QPushButton::clicked, this, guarded(&TfmIncass2Order::CardDeleteClick));
    connect(btnCardList, &QPushButton::clicked, this, guarded(&TfmIncass2Order::CardListClick));
    connect(btnCollectors, &QPushButton::clicked, this, guarded(&TfmIncass2Order::CollectorsClick));
    connect(btnSave, &QPushButton::clicked, this, guarded(&TfmIncass2Order::SaveClick));
    connect(edtCardCount, &QLineEdit::textChanged, this, [this] { ApplyCardCount(); });
    // toggled also reports changes made by the program, so the tube box follows when
    // LoadOrderParams or ApplyCardCount sets this one. The tube box uses clicked, which only the
    // user causes, so UpdateRemovalBoxes does not call itself when it clears that box.
    connect(chkCardReject, &QCheckBox::toggled, this, [this] { UpdateRemovalBoxes(); });
    connect(chkTubeClear, &QCheckBox::clicked, this, [this] { UpdateRemovalBoxes(); });
    // The refilled list has nothing selected, so the user has to choose the ATM again after a
    // refresh.
    connect(btnRefreshAtm, &QPushButton::clicked, this, [this] { incass::LoadAtmCombo(cbNumPoint, kRefreshValue); });
    // Keeps the edit and delete buttons right when a table is replaced as a whole. The handlers
    // for single rows update the buttons themselves.
    connect(&FCassettes, &TMemTable::tableReset, this, [this] { UpdateActions(); });
    connect(&FCards, &TMemTable::tableReset, this, [this] { UpdateActions(); });

    FDate = QDateTime::currentDateTime();
    edtDate->setText(FDate.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    GuardedAction([this] {
        incass::LoadAtmCombo(cbNumPoint, kRefreshValue);
        incass::InstallAtmRefresh(cbNumPoint, kRefreshValue);
        incass::TIncassStatuses statuses;
        if (incass::LoadIncassStatuses(statuses))
            for (const incass::TIncassStatus& s : statuses)
                cbStatus->addItem(s.Name, s.Code);
        // A combo box selects its first item when it is filled from empty. Without this line the
        // first status would look chosen.
        cbStatus->setCurrentIndex(-1);
    });
    // Both boxes start unticked and have sent no signal yet, so the tube box is switched off here
    // explicitly.
    UpdateRemovalBoxes();
    UpdateActions();
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmIncass2Order::~TfmIncass2Order() = default;

// Empty both when nothing is chosen and when the refresh item is, so callers need just one test
// for a usable ATM.
QString TfmIncass2Order::Atm() const { return incass::ChosenAtm(cbNumPoint, kRefreshValue); }

void TfmIncass2Order::SelectAtm(const QString& atm) { incass::SelectAtm(cbNumPoint, atm); }

// Tells the user at once and returns false, so a handler simply leaves. Cassette and card rows are
// added only after this test; a cassette also needs the ATM number for its ID.
bool TfmIncass2Order::NeedAtm() const
{
    if (!Atm().isEmpty())
        return true;
    ShowInfo(kNoAtm);
    return false;
}

void TfmIncass2Order::LoadWidths()
{
    TFace::LoadStringWidth(*grdCassettes, kCassettesKey);
    TFace::LoadStringWidth(*grdCards, kCardsKey);
}

void TfmIncass2Order::SaveWidths()
{
    // The reason is not shown: column widths are a convenience and must not hold up closing the
    // editor or loading an order.
    QString reason;
    TFace::SaveStringWidth(*grdCassettes, kCassettesKey, reason);
    TFace::SaveStringWidth(*grdCards, kCardsKey, reason);
}

void TfmIncass2Order::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    GuardedAction([this] { LoadWidths(); });
    // Brings the card area in line with the count even when the text never changed, as with the
    // "0" set in the constructor.
    ApplyCardCount();
}

// Accepting, rejecting and closing the window all pass through done, so the widths are saved in
// one place whichever way the editor ends.
void TfmIncass2Order::done(int r)
{
    GuardedAction([this] { SaveWidths(); });
    QDialog::done(r);
}

// With isNew false the widgets are shown as they stand, so the caller fills them first, by
// LoadOrderParams or SelectAtm. The result is true only after SaveClick has succeeded.
bool TfmIncass2Order::Execute(bool isNew)
{
    if (isNew)
        SetEmpty();
    return exec() == QDialog::Accepted;
}

void TfmIncass2Order::SetEmpty()
{
    // An empty order number is what makes SaveClick send the adding command.
    FOrder.clear();
    edtOrder->clear();
    edtDate->clear();
    cbNumPoint->setCurrentIndex(-1);
    edtDateBankomat->clear();
    edtCardCount->setText(QStringLiteral("0"));
    // When the status list could not be loaded, findData gives -1 and no status is selected.
    cbStatus->setCurrentIndex(cbStatus->findData(QStringLiteral("10")));
    chkSpecial->setChecked(false);
    for (QPlainTextEdit* m : {mComment, mValidatorComment, mRRComment, mCardComment})
        m->clear();
    FCollectorIds.clear();
    edtCollectors->clear();
    chkRR->setChecked(false);
    chkValidator->setChecked(false);
    chkCardReject->setChecked(false);
    // Called directly because setting "0" over an existing "0" sends no signal, while the removal
    // boxes have just been changed.
    ApplyCardCount();
}

// Works in two stages: first the answer is fetched and checked on scratch copies, then the widgets
// and tables are filled. A failed request or an unusable table is reported and gives false with
// the shown fields and rows untouched, and the caller must then not open the editor.
bool TfmIncass2Order::LoadOrderParams(const QString& order)
{
    if (!dmApi)
        return false;
    // The widths are saved before the grids get new columns, because the fitting further down
    // would otherwise replace what the user has set.
    SaveWidths();
    FOrder = order;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("incass_atm"), order);
    IResultCMDPtr res;
    QString err;
    if (!dmApi->SendCMDUI(QStringLiteral("Получение параметров заявки на инкассацию"),
                          QStringLiteral("getparams_incass_atm_order"), QStringLiteral("semtra/incass.py"), params, 1, 0,
                          res, err)) {
        ShowError(err);
        return false;
    }
    // Without either table the editor would save the order without its cassettes or cards and wipe them on the
    // server: nothing is taken and the editor is not shown.
    IDataSetPtr cassettes, cards;
    if (!res->GetTableByName(QStringLiteral("cassette"), cassettes, err)
        || !res->GetTableByName(QStringLiteral("cards"), cards, err)) {
        ShowError(err);
        return false;
    }
    // Copying into scratch tables first shows whether both answers can be copied and have the
    // needed fields, before FCassettes or FCards is replaced.
    TMemTable cassetteCopy, cardCopy;
    if (!CopyTo(cassettes, cassetteCopy, nullptr, true, err) || !CopyTo(cards, cardCopy, nullptr, true, err)) {
        ShowError(err);
        return false;
    }
    // CellText gives empty text for a field that does not exist. A table lacking one of these
    // would open with blank values, and saving would send those blanks to the server.
    for (const QString& needed : {QStringLiteral("cassette_id"), QStringLiteral("cassette_nominal"),
                                  QStringLiteral("cassette_count"), QStringLiteral("cassette_comment")})
        if (cassetteCopy.FindField(needed) < 0) {
            ShowError(QStringLiteral("Нет поля ") + needed);
            return false;
        }
    if (cardCopy.FindField(QStringLiteral("card_number")) < 0) {
        ShowError(QStringLiteral("Нет поля card_number"));
        return false;
    }

    const auto value = [&res](const char* name) { return res->GetAnswerValue(QLatin1String(name)); };
    // "2024-03-05 14:07:00" is shown as "05.03.2024 14:07:00". A text that does not match the
    // format is shown just as the server sent it.
    FDate = QDateTime::fromString(value("date_create"), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    edtDate->setText(FDate.isValid() ? FDate.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : value("date_create"));
    edtDateBankomat->clear();
    const QString dateBankomat = value("date_bankomat").trimmed();
    // The server's "NONE", in any letter case, means no date, so the field stays empty instead of
    // showing the word.
    if (!dateBankomat.isEmpty() && dateBankomat.compare(QLatin1String("NONE"), Qt::CaseInsensitive) != 0)
        edtDateBankomat->setText(dateBankomat);
    edtOrder->setText(value("incass_atm"));
    SelectAtm(value("num_point"));
    cbStatus->setCurrentIndex(cbStatus->findData(value("group_status")));
    mComment->setPlainText(value("comment"));
    mCardComment->setPlainText(value("card_comment"));
    chkValidator->setChecked(value("validator_is") == QLatin1String("1"));
    chkRR->setChecked(value("rr_is") == QLatin1String("1"));
    chkCardReject->setChecked(value("card_reject_is") == QLatin1String("1"));
    chkTubeClear->setChecked(value("tube_clear") == QLatin1String("1"));
    chkSpecial->setChecked(value("special_loading") == QLatin1String("1"));
    mValidatorComment->setPlainText(value("validator_comment"));
    mRRComment->setPlainText(value("rr_comment"));

    // The result is not tested again, since the same data has just been copied successfully into
    // the scratch table.
    CopyTo(cassettes, FCassettes, nullptr, true, err);
    TFace::SetColumnsNames(*grdCassettes, QString(), cassettes);
    grdCassettes->FitColumnsToContents(300);
    // The stored widths are applied after the fit, so the user's own settings win over the
    // computed ones.
    TFace::LoadStringWidth(*grdCassettes, kCassettesKey, cassettes);
    SortCassettes();
    CopyTo(cards, FCards, nullptr, true, err);
    TFace::SetColumnsNames(*grdCards, QString(), cards);
    grdCards->FitColumnsToContents(300);
    TFace::LoadStringWidth(*grdCards, kCardsKey, cards);
    // The declared count starts equal to the rows, so an order saved without changes passes the
    // comparison in SaveClick. A changed text also runs ApplyCardCount.
    edtCardCount->setText(QString::number(FCards.RecordCount()));
    FCollectorIds = value("collectors");
    edtCollectors->setText(value("collectors_text"));
    // Needed when the count text did not change. An order without cards over an earlier "0" sends
    // no signal, yet the removal flags just loaded still have to be put in order: a tube flag
    // without the reject flag is cleared.
    ApplyCardCount();
    UpdateActions();
    return true;
}

// Switches the card area between its two states. With 0 cards the list is hidden and the removal
// boxes are the user's choice; with more, the list is shown and both removals are forced on.
// Hiding does not delete rows, so SaveClick still counts them.
void TfmIncass2Order::ApplyCardCount()
{
    qint64 count = 0;
    // A half-typed or unreadable count changes nothing, so the area does not jump while the user
    // is typing.
    if (!OrderCountOf(*edtCardCount, count))
        return;
    const bool none = count == 0;
    gbCards->setFixedHeight(none ? 140 : 215);
    for (QWidget* w : std::initializer_list<QWidget*>{grdCards, btnCardList, btnCardAdd, btnCardEdit, btnCardDelete})
        w->setVisible(!none);
    if (none) {
        // Going from 3 cards back to 0 frees the boxes but keeps both ticks, because
        // UpdateRemovalBoxes clears the tube box only when the reject box is unticked.
        chkCardReject->setEnabled(true);
        UpdateRemovalBoxes();
    } else {
        // The ticks are set before the boxes are disabled. Ticking the reject box runs
        // UpdateRemovalBoxes, which enables the tube box again, so disabling first would be
        // undone.
        chkCardReject->setChecked(true);
        chkTubeClear->setChecked(true);
        chkCardReject->setEnabled(false);
        chkTubeClear->setEnabled(false);
    }
    UpdateActions();
}

// Keeps the rule that the tube may be emptied only together with the reject cassette. While the
// reject box is disabled, ApplyCardCount has forced both ticks and nothing may be changed here.
void TfmIncass2Order::UpdateRemovalBoxes()
{
    if (!chkCardReject->isEnabled())
        return;
    if (chkCardReject->isChecked())
        chkTubeClear->setEnabled(true);
    else {
        chkTubeClear->setChecked(false);
        chkTubeClear->setEnabled(false);
    }
}

// Editing and deleting need at least one row. Adding stays enabled, and NeedAtm answers the click
// when no ATM is chosen.
void TfmIncass2Order::UpdateActions()
{
    const bool cassettes = FCassettes.Active() && FCassettes.RecordCount() > 0;
    btnCasEdit->setEnabled(cassettes);
    btnCasDelete->setEnabled(cassettes);
    const bool cards = FCards.Active() && FCards.RecordCount() > 0;
    btnCardEdit->setEnabled(cards);
    btnCardDelete->setEnabled(cards);
}

// Called after each cassette action, cancelled or not. It ends with UpdateActions, so the cassette
// handlers do not call that themselves.
void TfmIncass2Order::SortCassettes()
{
    const int field = FCassettes.FindField(QStringLiteral("cassette_id"));
    if (field >= 0)
        grdCassettes->SortByField(field, Qt::AscendingOrder);
    UpdateActions();
}

void TfmIncass2Order::CassetteAddClick()
{
    if (!NeedAtm())
        return;
    // Passing the bare ATM number as the ID tells Prepare that no slot is chosen yet.
    QString id = Atm(), nominal, comment, count;
    if (GetCassetParam(FCassettes, id, nominal, QStringLiteral("insert"), comment, count, -1, this)) {
        FCassettes.Append();
        PostCassette(FCassettes, id, nominal, count, comment);
    }
    SortCassettes();
}

void TfmIncass2Order::CassetteEditClick()
{
    // Without a current record there is nothing to edit, even when the button could be pressed.
    if (FCassettes.RecordCount() == 0 || FCassettes.RecNo() < 0)
        return;
    const int row = FCassettes.RecNo();
    QString id = CellText(FCassettes, row, QStringLiteral("cassette_id"));
    QString nominal = CellText(FCassettes, row, QStringLiteral("cassette_nominal"));
    QString comment = CellText(FCassettes, row, QStringLiteral("cassette_comment"));
    QString count = CellText(FCassettes, row, QStringLiteral("cassette_count"));
    if (GetCassetParam(FCassettes, id, nominal, QStringLiteral("edit"), comment, count, row, this)) {
        // Goes back to the row read before the dialog opened, so the new values land in the record
        // whose old values were shown and which the duplicate check left out.
        FCassettes.SetRecNo(row);
        FCassettes.Edit();
        PostCassette(FCassettes, id, nominal, count, comment);
    }
    SortCassettes();
}

void TfmIncass2Order::CassetteDeleteClick()
{
    if (FCassettes.RecordCount() == 0 || FCassettes.RecNo() < 0)
        return;
    FCassettes.Delete();
    SortCassettes();
}

// Leaves the declared count alone: the user states it separately, and SaveClick compares the two.
// Callers update the buttons once after their last row.
void TfmIncass2Order::AddCardRow(const QString& number)
{
    FCards.Append();
    FCards.SetValue(QStringLiteral("card_number"), number);
    FCards.Post();
}

void TfmIncass2Order::CardAddClick()
{
    if (!NeedAtm())
        return;
    TfmIncass2AddCard d(this);
    if (!d.Execute())
        return;
    if (!d.GetDiapason())
        AddCardRow(d.GetNumber());
    else {
        QStringList numbers;
        QString err;
        // A range from 100 to 102 adds the rows 100, 101 and 102. An empty range, such as 102 to
        // 100, adds nothing and shows no message; text that is no number and a range above
        // kMaxCardsPerRange are reported.
        const incass::TRangeResult r = incass::ExpandCardRange(d.GetNumber(), d.GetLastNumber(), numbers, err);
        if (r == incass::TRangeResult::NotANumber || r == incass::TRangeResult::TooLarge)
            ShowError(err);
        for (const QString& number : numbers)
            AddCardRow(number);
    }
    UpdateActions();
}

void TfmIncass2Order::CardEditClick()
{
    if (FCards.RecordCount() == 0 || FCards.RecNo() < 0)
        return;
    const int row = FCards.RecNo();
    TfmIncass2AddCard d(this);
    d.SetNumber(CellText(FCards, row, QStringLiteral("card_number")));
    // An edit changes exactly one row, so a range makes no sense here. The box is unticked from
    // the start, which also keeps the last number disabled.
    d.chkDiapason->setEnabled(false);
    if (!d.Execute())
        return;
    FCards.SetRecNo(row);
    FCards.Edit();
    FCards.SetValue(QStringLiteral("card_number"), d.GetNumber());
    FCards.Post();
}

void TfmIncass2Order::CardDeleteClick()
{
    if (FCards.RecordCount() == 0 || FCards.RecNo() < 0)
        return;
    FCards.Delete();
    UpdateActions();
}

void TfmIncass2Order::CardListClick()
{
    if (!NeedAtm())
        return;
    QString numbers;
    if (!ShowVarnelCardList(QStringLiteral("5"), numbers, this))
        return;
    // Empty parts are skipped, so a closing separator adds no blank card: "111;222;" gives two
    // rows.
    for (const QString& number : numbers.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        AddCardRow(number);
    UpdateActions();
}

void TfmIncass2Order::CollectorsClick()
{
    // The present IDs go into the list dialog and the picked ones come back. IDs and names are
    // replaced together, since SaveClick sends FCollectorIds while the box shows just the names.
    TfmIncass2CollectorsList d(this);
    if (!d.Execute(FCollectorIds))
        return;
    FCollectorIds = d.PickedIds();
    edtCollectors->setText(d.PickedNames());
}

// Checks first, then collects the parameters, then sends. Any refusal or failure returns with the
// editor still open and the entries kept, so the user can correct them and save again.
void TfmIncass2Order::SaveClick()
{
    QString wire;
    qint64 declared = 0;
    if (!edtCardCount->Take(wire) || !OrderCountOf(*edtCardCount, declared))
        return;
    const int cardRows = FCards.Active() ? FCards.RecordCount() : 0;
    // The count is a cross-check on the list: 3 declared cards with 2 rows are refused, and so is
    // a count of 0 while rows remain in the hidden table.
    if (cardRows != declared) {
        ShowError(QStringLiteral("Заявленное количество карт не соответствует\rфактическому количеству карт в таблице"));
        return;
    }
    if (!dmApi)
        return;
    const auto flag = [](const QCheckBox* box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("num_point"), Atm());
    params->SetItems(QStringLiteral("tube_clear"), flag(chkTubeClear));
    params->SetItems(QStringLiteral("card_count"), chkTubeClear->isChecked()
                                                       ? QStringLiteral("0")
                                                       : (declared > 0 ? QString::number(cardRows) : QStringLiteral("-1")));
    params->SetItems(QStringLiteral("comment"), mComment->toPlainText());
    params->SetItems(QStringLiteral("validator_is"), flag(chkValidator));
    params->SetItems(QStringLiteral("special_loading"), flag(chkSpecial));
    params->SetItems(QStringLiteral("rr_is"), flag(chkRR));
    for (int row = 0; row < FCassettes.RecordCount(); ++row) {
        const QString id = CellText(FCassettes, row, QStringLiteral("cassette_id"));
        // The parameter names come from the slot: "1234.05" gives "cassette5_id",
        // "cassette5_nominal" and so on. The duplicate check in the cassette dialog keeps these
        // names distinct.
        const QString prefix = incass::OrderCassettePrefix(id);
        // An ID without a usable slot number has no parameter name. Saving stops before anything
        // is sent, so the server never gets part of the cassettes.
        if (prefix.isEmpty()) {
            ShowError(QStringLiteral("Неверный ID кассеты: ") + id);
            return;
        }
        params->SetItems(prefix + QStringLiteral("_id"), id);
        params->SetItems(prefix + QStringLiteral("_nominal"), CellText(FCassettes, row, QStringLiteral("cassette_nominal")));
        params->SetItems(prefix + QStringLiteral("_count"), CellText(FCassettes, row, QStringLiteral("cassette_count")));
        params->SetItems(prefix + QStringLiteral("_comment"), CellText(FCassettes, row, QStringLiteral("cassette_comment")));
    }
    params->SetItems(QStringLiteral("card_reject_is"), flag(chkCardReject));
    params->SetItems(QStringLiteral("card_comment"), mCardComment->toPlainText());
    // Cards are named from 1, not 0: the first row goes out as "card1", the third as "card3".
    for (int row = 0; row < cardRows; ++row)
        params->SetItems(QStringLiteral("card") + QString::number(row + 1), CellText(FCards, row, QStringLiteral("card_number")));
    params->SetItems(QStringLiteral("validator_comment"), mValidatorComment->toPlainText());
    params->SetItems(QStringLiteral("rr_comment"), mRRComment->toPlainText());
    params->SetItems(QStringLiteral("collectors"), FCollectorIds);
    // The order number is sent only for an existing order; a new one has none yet.
    if (!FOrder.isEmpty())
        params->SetItems(QStringLiteral("incass_atm"), FOrder);

    const bool adding = FOrder.isEmpty();
    IResultCMDPtr res;
    QString err;
    if (!dmApi->SendCMDUI(adding ? QStringLiteral("Добавление заявки на инкассацию") : QStringLiteral("Настройка заявки на инкассацию"),
                          adding ? QStringLiteral("add_incass_atm_order") : QStringLiteral("setparams_incass_atm_order"),
                          QStringLiteral("semtra/incass.py"), params, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    // The server's own text is shown while the editor is still open; accept then closes it and
    // makes Execute return true.
    ShowInfo(res->GetResult_text());
    accept();
}

// Opens the editor with the ATM already chosen. Execute gets false because SetEmpty would clear
// that choice; FOrder is still empty, so saving adds a new order.
bool AddCassetInBancomat(const QString& atm, QWidget* parent)
{
    TfmIncass2Order d(parent);
    d.SelectAtm(atm);
    return d.Execute(false);
}
