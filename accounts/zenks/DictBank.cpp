/*
 * Shows a grid of bank accounts with commands on the current one, and a second dialog for a single
 * account. Grid row 0 is not data; editing and deleting find their account through CurrentDataRow
 * and take its bank code from column 1. Adding and editing both go through OpenElem, an empty code
 * meaning a new account. The account dialog must be prepared before it is run: Prepare fills its
 * lists and, for an existing account, its values. The requisite fields depend on the country, so
 * they are rebuilt from a server answer, and FitHeight then resizes the dialog around them.
 */
#include "accounts/zenks/DictBank.h"

#include "core/Abort.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/RequiredInput.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString Lang(const char* name)
{
    return dmApi ? dmApi->LangMsg.GetMessage(QLatin1String(name)) : QString::fromLatin1(name);
}

// The size is relative to the given font: 10 pt becomes 12 pt.
QFont HeaderFont(const QFont& base)
{
    QFont bold = base;
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    return bold;
}

// Where the requisite rows go inside their group.
constexpr int kLabelLeft = 8;
constexpr int kEditLeft = 148;
constexpr int kEditWidth = 234;
constexpr int kEditHeight = 21;
constexpr int kRowTop = 24;
constexpr int kRowStep = 24;
constexpr int kEmptyGroupHeight = 50;
// Room under the group: 20 down to the buttons, 27 for them, 38 left below.
constexpr int kBelowGroup = 85;
// The account's own fields, right of captions wider than the requisites' ones.
constexpr int kFieldLeft = 190;

} // namespace

// ---- the dictionary ------------------------------------------------------------------------------

TfmDictBank::TfmDictBank(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDictBank"));
    setWindowTitle(QStringLiteral("Справочник банковских счетов"));
    resize(760, 420);

    btnRefresh = new QPushButton(QStringLiteral("Обновить"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnAdd = new QPushButton(QStringLiteral("Добавить"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnEdit = new QPushButton(QStringLiteral("Редактировать"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnDelete = new QPushButton(QStringLiteral("Удалить"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    // Push buttons in a QDialog are auto-default, so Enter could press one of them and start a
    // command such as deletion.
    for (QPushButton* b : {btnRefresh, btnAdd, btnEdit, btnDelete})
        b->setAutoDefault(false);

    sgShow = new QTableWidget(2, 20, this);
    sgShow->setObjectName(QStringLiteral("sgShow"));
    sgShow->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgShow->setSelectionMode(QAbstractItemView::SingleSelection);
    sgShow->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgShow->horizontalHeader()->hide();
    sgShow->verticalHeader()->hide();
    sgShow->setContextMenuPolicy(Qt::CustomContextMenu);
    TFace::InstallDrawCell(*sgShow);

    pmShow = new QMenu(this);
    pmShow->setObjectName(QStringLiteral("pmShow"));
    miAdd = pmShow->addAction(QStringLiteral("Добавить"));
    pmShow->addSeparator();
    miEdit = pmShow->addAction(QStringLiteral("Редактировать"));
    pmShow->setDefaultAction(miEdit);
    miDelete = pmShow->addAction(QStringLiteral("Удалить"));
    pmShow->addSeparator();
    miRefresh = pmShow->addAction(QStringLiteral("Обновить"));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnRefresh, btnAdd, btnEdit, btnDelete})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* root = new QVBoxLayout(this);
    root->addLayout(buttons);
    root->addWidget(sgShow, 1);

    connect(btnRefresh, &QPushButton::clicked, this, &TfmDictBank::Refresh);
    connect(miRefresh, &QAction::triggered, this, &TfmDictBank::Refresh);
    connect(btnAdd, &QPushButton::clicked, this, &TfmDictBank::Add);
    connect(miAdd, &QAction::triggered, this, &TfmDictBank::Add);
    connect(btnEdit, &QPushButton::clicked, this, &TfmDictBank::Edit);
    connect(miEdit, &QAction::triggered, this, &TfmDictBank::Edit);
    connect(sgShow, &QTableWidget::cellDoubleClicked, this, [this](int, int) { Edit(); });
    connect(btnDelete, &QPushButton::clicked, this, &TfmDictBank::Delete);
    connect(miDelete, &QAction::triggered, this, &TfmDictBank::Delete);
    // The position comes in viewport coordinates, which indexAt expects and which the viewport
    // maps to the screen. A right click first selects the data row under it, since the menu
    // commands act on the current row; over row 0 or empty space the selection stays and the menu
    // still opens.
    connect(sgShow, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex at = sgShow->indexAt(pos);
        if (at.isValid() && at.row() > 0)
            sgShow->setCurrentCell(at.row(), at.column());
        pmShow->popup(sgShow->viewport()->mapToGlobal(pos));
    });

    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmDictBank::Refresh()
{
    // The server offers no list of these accounts yet.
    ShowError(QStringLiteral("Код не реализован"));
}

// Returns a grid row, or -1 when the current one is row 0, out of range or without a bank code. A
// result of 1 or more guarantees that the item in column 1 exists, which Edit and Delete rely on
// when they read its text unchecked.
int TfmDictBank::CurrentDataRow() const
{
    const int row = sgShow->currentRow();
    if (row < 1 || row >= sgShow->rowCount())
        return -1;
    const QTableWidgetItem* code = sgShow->item(row, 1);
    return code && !code->text().isEmpty() ? row : -1;
}

void TfmDictBank::OpenElem(const QString& bankCode)
{
    // Cleared on each opening, so that a refresh asked for during an earlier run does not count
    // for this one.
    needUpdate = false;
    TfmDictBankElem elem(bankCode, this);
    if (!elem.Prepare())
        return;
    ExecModal(elem);
    if (needUpdate)
        Refresh();
}

void TfmDictBank::Add()
{
    OpenElem(QString());
}

void TfmDictBank::Edit()
{
    const int row = CurrentDataRow();
    if (row < 0)
        return;  // nothing listed, nothing to edit
    OpenElem(sgShow->item(row, 1)->text());
}

// Asks for confirmation with the account number and bank name, then sends the bank code. An
// aborted exchange returns at once; otherwise Refresh follows, even when the answer is null and
// there is no text to show.
void TfmDictBank::Delete()
{
    const int row = CurrentDataRow();
    if (row < 0 || !dmApi || !dmApi->GetCMD_())
        return;
    QString account, bank;
    if (ResShow && ResShow->Table) {
        // The answer's table counts from 0 and has no header row, so grid row 3 is table row 2.
        account = ResShow->Table->GetFieldValue(QStringLiteral("settlaccount"), row - 1);
        bank = ResShow->Table->GetFieldValue(QStringLiteral("bank_name"), row - 1);
    }
    if (!AskYesNo(Lang("message670") + account + QStringLiteral(" (") + bank + QStringLiteral(")"), QString(),
                  TMsgDlgType::mtConfirmation, this))
        return;
    try {
        uCMD_::TResultCMDPtr res = dmApi->GetCMD_()->SendCMD(
            {{QStringLiteral("bank_code"), sgShow->item(row, 1)->text()}}, QStringLiteral("delete_bankself"));
        if (res)
            ShowInfo(res->result_text);
    } catch (const EAbort&) {
        return;
    }
    Refresh();
}

// ---- one account ----------------------------------------------------------------------------------

TfmDictBankElem::TfmDictBankElem(const QString& bankCode, QWidget* parent) : QDialog(parent), bank_code(bankCode)
{
    setObjectName(QStringLiteral("fmDictBankElem"));
    setWindowTitle(QStringLiteral("Добавление / редактирование банковского счета"));

    lblHeader = new QLabel(QStringLiteral("Добавление банковского расчетного счета"), this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setFont(HeaderFont(lblHeader->font()));
    lblHeader->setGeometry(8, 8, 400, 22);
    lblNote = new QLabel(QStringLiteral("После регистрации банковского расчетного счета Вы сможете указывать\n"
                                        "его при поступлении средств от субдилеров в основании платежа,\n"
                                        "а также избежите многократного заполнения банковских реквизитов\n"
                                        "при выводе средств из системы на свой расчетный счет в банке"),
                         this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->adjustSize();
    lblNote->move(8, 34);

    // Positions are absolute: top carries the vertical position from row to row, while FitHeight
    // places the buttons and sets the window size.
    int top = lblNote->y() + lblNote->height() + 10;
    // Places a caption and its control at top, then moves top down by 27: a control is 23 high,
    // which leaves 4 between rows. Captions start at 16 and are 190 - 8 - 12 = 170 wide, ending 4
    // before the field.
    auto row = [this, &top](const QString& caption, QWidget* control, int width, bool required = true) {
        auto* label = new QLabel(caption, this);
        if (required)
            MarkRequired(control, true, label);
        label->setGeometry(kLabelLeft + 8, top + 3, kFieldLeft - kLabelLeft - 12, 17);
        control->setGeometry(kFieldLeft, top, width, kEditHeight + 2);
        top += 27;
    };
    auto edit = [this](const char* name, const char* keyword) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setProperty(kHelpKeywordProperty, QLatin1String(keyword));
        return e;
    };
    auto tool = [this](const char* name, const QString& hint, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        // Enter stays with btnSave, the dialog's default button, even while one of these has the
        // focus.
        b->setAutoDefault(false);
        return b;
    };
    edtBankName = edit("edtBankName", "bank_name");
    row(QStringLiteral("Название банка:"), edtBankName, kEditWidth + 30);
    edtBankCity = edit("edtBankCity", "bank_city");
    row(QStringLiteral("Город банка:"), edtBankCity, kEditWidth + 30);
    edtOrgName = edit("edtOrgName", "org_name");
    row(QStringLiteral("Название организации:"), edtOrgName, kEditWidth + 30);
    edtSettlAccount = edit("edtSettlAccount", "settlaccount");
    row(QStringLiteral("Расчетный счет:"), edtSettlAccount, kEditWidth + 30);

    cbCurr = new QComboBox(this);
    cbCurr->setObjectName(QStringLiteral("cbCurr"));
    cbCurr->setProperty(kHelpKeywordProperty, QStringLiteral("curr"));
    btnUpdateCurr = tool("btnUpdateCurr", QStringLiteral("Обновить список валют с сервера"), QStringLiteral("↻"));
    btnAllCurr = tool("btnAllCurr", QStringLiteral("Показать все валюты"), QStringLiteral("..."));
    // Placed before the row call, which advances top past this line. The box ends at 190 + 182 =
    // 372, so the two buttons start at 376 and 404, each 24 wide with 4 between them.
    btnUpdateCurr->setGeometry(kFieldLeft + kEditWidth - 52 + 4, top, 24, kEditHeight + 2);
    btnAllCurr->setGeometry(kFieldLeft + kEditWidth - 52 + 32, top, 24, kEditHeight + 2);
    row(QStringLiteral("Валюта:"), cbCurr, kEditWidth - 52);

    cbCountry = new QComboBox(this);
    cbCountry->setObjectName(QStringLiteral("cbCountry"));
    cbCountry->setProperty(kHelpKeywordProperty, QStringLiteral("country"));
    btnAllCountries = tool("btnAllCountries", QStringLiteral("Показать все страны"), QStringLiteral("..."));
    btnUpdateCountries =
        tool("btnUpdateCountries", QStringLiteral("Обновить список стран с сервера"), QStringLiteral("↻"));
    btnAllCountries->setGeometry(kFieldLeft + kEditWidth - 52 + 4, top, 24, kEditHeight + 2);
    btnUpdateCountries->setGeometry(kFieldLeft + kEditWidth - 52 + 32, top, 24, kEditHeight + 2);
    row(QStringLiteral("Страна:"), cbCountry, kEditWidth - 52);

    chkActive = new QCheckBox(QStringLiteral("Счет активен"), this);
    chkActive->setObjectName(QStringLiteral("chkActive"));
    chkActive->setChecked(true);
    chkActive->setGeometry(kFieldLeft, top, 200, 20);
    top += 28;

    gbParams = new QGroupBox(QStringLiteral("Дополнительные параметры счета"), this);
    gbParams->setObjectName(QStringLiteral("gbParams"));
    // At least 148 + 234 + 20 = 402 wide, so that a requisite edit fits, and as wide as the note
    // if that is wider.
    gbParams->setGeometry(8, top, qMax(kEditLeft + kEditWidth + 20, lblNote->width()), kEmptyGroupHeight);

    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    connect(btnSave, &QPushButton::clicked, this, [] {
        // The server offers no command to save these accounts yet.
        ShowError(QStringLiteral("Код не реализован."));
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAllCountries, &QPushButton::clicked, this, &TfmDictBankElem::ShowAllCountries);
    connect(btnAllCurr, &QPushButton::clicked, this, &TfmDictBankElem::ShowAllCurrencies);
    connect(btnUpdateCountries, &QPushButton::clicked, this, &TfmDictBankElem::UpdateCountries);
    connect(btnUpdateCurr, &QPushButton::clicked, this, &TfmDictBankElem::UpdateCurrencies);

    if (dmApi)
        dmApi->SetFormLang(this);
    // Needs the group, the note and both buttons, so it comes last; it runs again after each
    // rebuild of the requisites.
    FitHeight();
}

// Call before running the dialog. An empty bank_code means a new account: mini lists, captions for
// adding, and requisites asked for the selected country. Otherwise the lists of the show-all
// buttons are loaded and the stored account fills the fields; false when it cannot be read.
bool TfmDictBankElem::Prepare()
{
    const bool add = bank_code.isEmpty();
    const QString title = Lang(add ? "message671" : "message673");
    setWindowTitle(title);
    lblHeader->setText(title);
    btnSave->setText(Lang(add ? "message672" : "message315"));
    {
        // Filling a list changes its current index. Were Prepare run again, with the handler below
        // already connected, unblocked signals would send requests for countries selected in
        // passing.
        const QSignalBlocker countries(cbCountry);
        const QSignalBlocker currencies(cbCurr);
        if (add) {
            TLocalData::LoadCountriesMini(cbCountry, false, QString());
            TLocalData::LoadCurrMini(cbCurr, false, QString());
        } else {
            TLocalData::LoadCountries(cbCountry, false, QString());
            TLocalData::LoadCurr(cbCurr, false, QString());
        }
    }
    if (add) {
        LoadRequisites();
    } else {
        if (!dmApi || !dmApi->GetCMD_())
            return false;
        uCMD_::TResultCMDPtr res;
        try {
            res = dmApi->GetCMD_()->SendCMD({{QStringLiteral("bank_code"), bank_code}},
                                            QStringLiteral("getparams_bankself"));
        } catch (const EAbort&) {
            return false;  // shown; an account that cannot be read is not edited
        }
        {
            // The account's own values, not the country's defaults, fill the requisites.
            const QSignalBlocker countries(cbCountry);
            GridFill::SetComponentsValuesByField(res.get(), this, true);
        }
        // The same answer also supplies the requisite rows, so no second request is sent.
        BuildRequisites(res.get());
    }
    // Connected after everything is filled, so that from here on a change of country fetches the
    // requisites. UniqueConnection keeps a second Prepare from doubling the request.
    connect(cbCountry, &QComboBox::currentIndexChanged, this, &TfmDictBankElem::LoadRequisites,
            Qt::UniqueConnection);
    return true;
}

// Asks for the requisites of the selected country and rebuilds the group from the answer. A failed
// request passes null on, which empties the group.
void TfmDictBankElem::LoadRequisites()
{
    if (!dmApi || !dmApi->GetCMD_())
        return;
    uCMD_::TResultCMDPtr res;
    try {
        res = dmApi->GetCMD_()->SendCMD(
            {{QStringLiteral("country"), ComboGetValue(cbCountry)}, {QStringLiteral("mini"), QStringLiteral("1")}},
            QStringLiteral("getlist_bankout_requisite"));
    } catch (const EAbort&) {
        res.reset();  // shown; the previous country's requisites do not stay
    }
    BuildRequisites(res.get());
}

// Replaces the requisite rows by those of the answer; null, or an answer without a table, leaves
// the group empty at its minimum height. The answer is only read here and stays the caller's.
// RequisiteEdits ends up with the new edits in row order.
void TfmDictBankElem::BuildRequisites(uCMD_::TResultCMD* answer)
{
    // Direct children only: deleting a widget deletes its own children too, so a list that
    // included them would hold pointers already freed.
    for (QWidget* child : gbParams->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    RequisiteEdits.clear();
    int bottom = -1;
    const uCMD_::TResultFields* table = answer ? answer->Table.get() : nullptr;
    for (int i = 0; table && i < table->RowCount; ++i) {
        // Row 2 has its top at 24 + 24 * 2 = 72 and its bottom at 72 + 21 = 93, so three rows make
        // the group 103 high.
        const int top = kRowTop + kRowStep * i;
        auto* label = new QLabel(table->GetFieldValue(QStringLiteral("r_param"), i) + u':', gbParams);
        label->setGeometry(kLabelLeft, top + 3, kEditLeft - kLabelLeft - 4, 17);
        auto* edit = new QLineEdit(table->GetFieldValue(QStringLiteral("value"), i), gbParams);
        edit->setObjectName(QStringLiteral("edtParam") + QString::number(i));
        edit->setProperty(kHelpKeywordProperty, table->GetFieldValue(QStringLiteral("param"), i));
        edit->setGeometry(kEditLeft, top, kEditWidth, kEditHeight);
        MarkRequired(edit, true, label);
        // Children added to a parent already on screen stay hidden until shown, as happens when
        // the country changes while the dialog is open.
        label->show();
        edit->show();
        RequisiteEdits.append(edit);
        bottom = top + kEditHeight;
    }
    gbParams->resize(gbParams->width(), bottom < 0 ? kEmptyGroupHeight : bottom + 10);
    FitHeight();
}

// Puts the buttons under the group and fixes the window size, so it must run after each change of
// the group's height. The buttons align with the group's right edge: btnCancel takes the last 90,
// btnSave 120 more after a gap of 8. The width also covers the note if it reaches further than the
// group.
void TfmDictBankElem::FitHeight()
{
    const int height = gbParams->y() + gbParams->height() + kBelowGroup;
    const int buttonsTop = gbParams->y() + gbParams->height() + 20;
    const int right = gbParams->x() + gbParams->width();
    btnCancel->setGeometry(right - 90, buttonsTop, 90, 27);
    btnSave->setGeometry(right - 90 - 8 - 120, buttonsTop, 120, 27);
    setFixedSize(qMax(right, lblNote->x() + lblNote->width()) + 8, height);
}

void TfmDictBankElem::ShowAllCountries()
{
    // Refilling the list moves its index; unblocked, that would fetch requisites and discard those
    // already typed.
    const QSignalBlocker blocker(cbCountry);
    TLocalData::LoadCountries(cbCountry, false, QString());
}

void TfmDictBankElem::ShowAllCurrencies()
{
    TLocalData::LoadCurr(cbCurr, false, QString());
}

void TfmDictBankElem::UpdateCountries()
{
    QString err;
    if (!TLocalData::UpdateCountries(err)) {
        ShowError(err);
        return;
    }
    ShowAllCountries();
}

void TfmDictBankElem::UpdateCurrencies()
{
    QString err;
    // On failure the list in the box is left as it was.
    if (!TLocalData::UpdateCurr(err)) {
        ShowError(err);
        return;
    }
    ShowAllCurrencies();
}

// True is returned however the dialog was closed, so it says nothing about changes made.
bool ShowDictBank(QWidget* parent)
{
    TfmDictBank dialog(parent);
    dialog.Refresh();
    ExecModal(dialog);
    return true;
}
