/*
 * Builds three modal-style editors and moves their values between the controls and the server.
 * Each constructor creates its controls, connects the buttons, fills the combo boxes and then, for
 * a non-zero number, requests the stored entry and selects its values in the lists just filled. In
 * the emitent and service editors, saving gathers the controls into form fields, stops if a
 * required one is empty, sends either an add or a change command, and closes the dialog only on a
 * good answer. The service editor also keeps an ordered grid of fields, whose row order is what
 * gets sent.
 */
#include "cards/pins/PinEditors.h"

#include "cards/pins/PinCommon.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/Named.h"
#include "shell/Pickers.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The row is created without a parent, so the caller must add it to a layout, which then takes
// ownership.
QHBoxLayout* SaveCancel(QPushButton* save, QPushButton* cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(save);
    row->addWidget(cancel);
    // Enter presses Save, unless another auto-default button of the dialog has the focus at that
    // moment.
    save->setDefault(true);
    return row;
}

// The list filled from an older answer's first table by column names.
void FillByNames(QComboBox* combo, const uCMD_::TResultCMD& answer, const QString& text, const QString& value)
{
    // Holds back the combo's signals until the function returns, so clearing, filling and
    // selecting don't reach connected slots as if the user had made a choice.
    const QSignalBlocker blocker(combo);
    combo->clear();
    // An answer may carry no table: the loop then doesn't run and the combo stays empty.
    const uCMD_::TResultFields* table = answer.Table.get();
    for (int r = 0; table && r < table->RowCount; ++r)
        ComboAddItem(combo, table->GetFieldValue(text, r), table->GetFieldValue(value, r));
    // The first entry is preselected, so a new service starts with the first emitent and group of
    // the lists. An empty list gets -1, meaning no selection.
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

} // namespace

// ---------------------------------------------------------------- emitent

TfmPinEmitentCreate::TfmPinEmitentCreate(QWidget* parent, int num) : QDialog(parent), FNum(num)
{
    setObjectName(QStringLiteral("fmPinEmitentCreate"));
    setWindowTitle(QStringLiteral("Добавление/редактирование эмитента"));
    edtName = Named(new QLineEdit(this), "edtName");
    cbCountry = Named(new QComboBox(this), "cbCountry");
    btnAllCountries = pins::Button(this, "btnAllCountries", QStringLiteral("Показать все страны"));
    btnSave = pins::Button(this, "btnSave", QStringLiteral("Сохранить"));
    btnCancel = pins::Button(this, "btnCancel", QStringLiteral("Отмена"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Название:"), edtName);
    MarkRequired(edtName);
    auto* country = new QHBoxLayout;
    country->addWidget(cbCountry, 1);
    country->addWidget(btnAllCountries);
    form->addRow(QStringLiteral("Страна:"), country);
    MarkRequired(country);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(SaveCancel(btnSave, btnCancel));
    // The width is fixed and the height comes from the layout, so this has to follow the adding of
    // all rows.
    resize(420, sizeHint().height());
    connect(btnAllCountries, &QPushButton::clicked, this, [this] { GuardedAction([this] { AllCountriesClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { SaveClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The list is loaded before the stored emitent is read, because ComboSetValue below has to
    // find the country among the entries.
    TLocalData::LoadCountriesMini(cbCountry, false, QString());
    if (FNum != 0)
        GuardedAction([this] {
            // Runs only when editing. The emitent's values are single answer values here, not rows
            // of a table.
            uCMD_::TResultCMDPtr a = SessionOlderCmd().SendCMD({{QStringLiteral("num_emitent"), QString::number(FNum)}},
                                                               QStringLiteral("getparams_pin_emitent"));
            edtName->setText(a->GetAnswerValue(QStringLiteral("name")));
            ComboSetValue(cbCountry, a->GetAnswerValue(QStringLiteral("country")));
        });
    // Comes last, when all the controls exist. Without dmApi the captions set above stay as they
    // are.
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmPinEmitentCreate::AllCountriesClick()
{
    // The choice is read before the list is loaded again and restored by value afterwards, since
    // its position in the longer list may differ.
    const QString kept = pins::Value(cbCountry);
    TLocalData::LoadCountries(cbCountry, false, QString());
    ComboSetValue(cbCountry, kept);
}

void TfmPinEmitentCreate::SaveClick()
{
    uCMD_::TFormFields fields{{QStringLiteral("name"), edtName->text()}, {QStringLiteral("country"), pins::Value(cbCountry)}};
    // The number goes along only for an existing emitent. With FNum 7 the request is
    // change_pin_emitent with num_emitent=7; with FNum 0 it is add_pin_emitent without a number.
    if (FNum != 0)
        fields.AddFormField(QStringLiteral("num_emitent"), QString::number(FNum));
    // Nothing has been sent up to here, so an unfilled required field just leaves the dialog open.
    if (!RequiredFilled(this))
        return;
    uCMD_::TResultCMDPtr a =
        SessionOlderCmd().SendCMD(fields, FNum != 0 ? QStringLiteral("change_pin_emitent") : QStringLiteral("add_pin_emitent"), false);
    if (pins::ReportAnswer(*a))
        accept();
}

// ---------------------------------------------------------------- service

TfmPinServiceCreate::TfmPinServiceCreate(QWidget* parent, int num) : QDialog(parent), FNum(num)
{
    setObjectName(QStringLiteral("fmPinServiceCreate"));
    setWindowTitle(QStringLiteral("Добавление/редактирование сервиса"));
    gbMain = Named(new QGroupBox(QStringLiteral(" Основные параметры "), this), "gbMain");
    edtName = Named(new QLineEdit(gbMain), "edtName");
    cbEmitent = Named(new QComboBox(gbMain), "cbEmitent");
    cbGroup = Named(new QComboBox(gbMain), "cbGroup");
    auto* form = new QFormLayout(gbMain);
    form->addRow(QStringLiteral("Название:"), edtName);
    MarkRequired(edtName);
    form->addRow(QStringLiteral("Эмитент:"), cbEmitent);
    MarkRequired(cbEmitent);
    form->addRow(QStringLiteral("Группа:"), cbGroup);
    MarkRequired(cbGroup);

    gbFields = Named(new QGroupBox(QStringLiteral(" Поля "), this), "gbFields");
    sgFields = Named(new QTableWidget(0, 3, gbFields), "sgFields");
    sgFields->setHorizontalHeaderLabels({QStringLiteral("№ п/п"), QStringLiteral("Код поля"), QStringLiteral("Название поля")});
    sgFields->verticalHeader()->hide();
    // Cells can't be typed into: the grid changes only through AppendField, SwapRows and
    // DeleteFieldClick, which keep its rows complete.
    sgFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgFields->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgFields->setSelectionMode(QAbstractItemView::SingleSelection);
    sgFields->horizontalHeader()->setStretchLastSection(true);
    btnAddField = pins::Button(gbFields, "btnAddField", QStringLiteral("Добавить поле"));
    btnUp = pins::Button(gbFields, "btnUp", QStringLiteral("Вверх"));
    btnDown = pins::Button(gbFields, "btnDown", QStringLiteral("Вниз"));
    btnDeleteField = pins::Button(gbFields, "btnDeleteField", QStringLiteral("Удалить"));
    auto* fieldButtons = new QVBoxLayout;
    for (QPushButton* b : {btnAddField, btnUp, btnDown, btnDeleteField})
        fieldButtons->addWidget(b);
    fieldButtons->addStretch();
    auto* fieldsLayout = new QHBoxLayout(gbFields);
    fieldsLayout->addWidget(sgFields, 1);
    fieldsLayout->addLayout(fieldButtons);

    btnSave = pins::Button(this, "btnSave", QStringLiteral("Сохранить"));
    btnCancel = pins::Button(this, "btnCancel", QStringLiteral("Отмена"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbMain);
    layout->addWidget(gbFields, 1);
    layout->addLayout(SaveCancel(btnSave, btnCancel));
    resize(520, 440);

    connect(btnAddField, &QPushButton::clicked, this, [this] { GuardedAction([this] { AddFieldClick(); }); });
    // Moving and deleting rows touches only the grid and sends nothing to the server; the new
    // order reaches it with SaveClick.
    connect(btnUp, &QPushButton::clicked, this, [this] { UpClick(); });
    connect(btnDown, &QPushButton::clicked, this, [this] { DownClick(); });
    connect(btnDeleteField, &QPushButton::clicked, this, [this] { DeleteFieldClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { SaveClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The order of the requests matters: both lists must be filled before the service's own
    // emitent and group can be selected in them.
    GuardedAction([this] {
        // Only the emitents of the country that pins::Country() gives are requested, not those of
        // all countries.
        uCMD_::TResultCMDPtr emitents = SessionOlderCmd().SendCMD({{QStringLiteral("country"), pins::Country()}},
                                                                  QStringLiteral("getlist_pin_emitent"));
        FillByNames(cbEmitent, *emitents, QStringLiteral("name"), QStringLiteral("num"));
        uCMD_::TResultCMDPtr groups =
            SessionOlderCmd().SendCMD({{QStringLiteral("visible"), QStringLiteral("1")}}, QStringLiteral("getlist_group"));
        FillByNames(cbGroup, *groups, QStringLiteral("name"), QStringLiteral("num"));
        // Leaves only the lambda, not the constructor: for a new service the language step below
        // still runs.
        if (FNum == 0)
            return;
        uCMD_::TResultCMDPtr a = SessionOlderCmd().SendCMD({{QStringLiteral("num_service"), QString::number(FNum)}},
                                                           QStringLiteral("getparams_pin_service"));
        edtName->setText(a->GetAnswerValue(QStringLiteral("name")));
        ComboSetValue(cbEmitent, a->GetAnswerValue(QStringLiteral("emitent")));
        ComboSetValue(cbGroup, a->GetAnswerValue(QStringLiteral("group")));
        // The table is tested on every pass, so a service whose answer has no table simply gets an
        // empty grid.
        for (int r = 0; a->Table && r < a->Table->RowCount; ++r) {
            AppendField(a->Table->GetFieldValue(QStringLiteral("field"), r), a->Table->GetFieldValue(QStringLiteral("name"), r));
            // AppendField has just numbered the row by its position; the server's own sort value
            // replaces that number for loaded rows.
            sgFields->item(r, 0)->setText(a->Table->GetFieldValue(QStringLiteral("sort"), r));
        }
        // Disabling a group box disables everything inside it, so neither the main values nor the
        // field buttons respond. Any answer other than "1", a missing one included, takes the
        // other branch. Either message is called for from the constructor, before the editor
        // itself is shown.
        if (a->GetAnswerValue(QStringLiteral("only_view")) == QLatin1String("1")) {
            gbMain->setEnabled(false);
            gbFields->setEnabled(false);
            ShowMessage(LangMessage(QStringLiteral("message291")), TMsgDlgType::mtInformation);
        } else {
            ShowMessage(LangMessage(QStringLiteral("message292")), TMsgDlgType::mtWarning);
        }
    });
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Adds a row at the end and gives all three cells an item, which the table then owns. FieldCodes
// and SwapRows use item() without a null test and rely on this. With two rows present, the new one
// gets index 2 and the number 3.
void TfmPinServiceCreate::AppendField(const QString& code, const QString& name)
{
    const int row = sgFields->rowCount();
    sgFields->insertRow(row);
    sgFields->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
    sgFields->setItem(row, 1, new QTableWidgetItem(code));
    sgFields->setItem(row, 2, new QTableWidgetItem(name));
}

QStringList TfmPinServiceCreate::FieldCodes() const
{
    QStringList codes;
    // Reads the code column by row position; the number in column 0 plays no part in the order.
    for (int r = 0; r < sgFields->rowCount(); ++r)
        codes << sgFields->item(r, 1)->text();
    return codes;
}

void TfmPinServiceCreate::AddFieldClick()
{
    QString number, name;
    // When the picker returns false, the grid stays unchanged.
    if (pickers::SelectField(number, name, this))
        AppendField(number, name);
}

// Exchanges the texts, not the items, and leaves the current cell where it was, so a caller that
// wants the selection to follow the moved field must move it too.
void TfmPinServiceCreate::SwapRows(int a, int b)
{
    for (int c = 1; c <= 2; ++c) {
        const QString t = sgFields->item(a, c)->text();
        sgFields->item(a, c)->setText(sgFields->item(b, c)->text());
        sgFields->item(b, c)->setText(t);
    }
}

void TfmPinServiceCreate::UpClick()
{
    const int rows = sgFields->rowCount();
    if (rows == 0)
        return;
    const int row = sgFields->currentRow();
    // With no current row nothing is moved: the first press only selects the first row.
    if (row < 0) {
        sgFields->setCurrentCell(0, 1);
        return;
    }
    if (row == 0)
        return;
    SwapRows(row, row - 1);
    // The current cell follows the field, so repeated presses carry the same one further up. From
    // row 2 it swaps with row 1, and row 1 becomes current.
    sgFields->setCurrentCell(row - 1, sgFields->currentColumn());
}

void TfmPinServiceCreate::DownClick()
{
    const int rows = sgFields->rowCount();
    if (rows == 0)
        return;
    const int row = sgFields->currentRow();
    // The counterpart of UpClick: with no current row, the last one is selected and nothing moves.
    if (row < 0) {
        sgFields->setCurrentCell(rows - 1, 1);
        return;
    }
    if (row == rows - 1)
        return;
    SwapRows(row, row + 1);
    sgFields->setCurrentCell(row + 1, sgFields->currentColumn());
}

void TfmPinServiceCreate::DeleteFieldClick()
{
    const int rows = sgFields->rowCount();
    if (rows == 0)
        return;
    // With no current row, the last one is deleted.
    const int row = sgFields->currentRow() < 0 ? rows - 1 : sgFields->currentRow();
    // Swaps the doomed field down to the end and removes the last row, so the numbers of the
    // remaining rows keep their places. Deleting row 1 of A, B, C, D gives A, C, B, D, then A, C,
    // D, B, and row 3 goes. For the last row the loop doesn't run.
    for (int r = row; r < rows - 1; ++r)
        SwapRows(r, r + 1);
    sgFields->removeRow(rows - 1);
}

void TfmPinServiceCreate::SaveClick()
{
    // The fields travel as one comma-separated list in grid order, so codes 12 and 7 become
    // "12,7". The whole list is sent on a change as well, not just what was altered.
    uCMD_::TFormFields fields{{QStringLiteral("name"), edtName->text()},
                              {QStringLiteral("emitent"), pins::Value(cbEmitent)},
                              {QStringLiteral("group"), pins::Value(cbGroup)},
                              {QStringLiteral("fields"), FieldCodes().join(QLatin1Char(','))}};
    if (FNum != 0)
        fields.AddFormField(QStringLiteral("num_service"), QString::number(FNum));
    if (!RequiredFilled(this))
        return;
    uCMD_::TResultCMDPtr a =
        SessionOlderCmd().SendCMD(fields, FNum != 0 ? QStringLiteral("change_pin_service") : QStringLiteral("add_pin_service"), false);
    // The dialog closes only when ReportAnswer returns true; otherwise the grid and the inputs
    // remain for another try.
    if (pins::ReportAnswer(*a))
        accept();
}

// ---------------------------------------------------------------- nominal

TfmPinNominalCreate::TfmPinNominalCreate(QWidget* parent, int num, const QString& serviceNum, const QString& serviceName)
    : QDialog(parent)
{
    Q_UNUSED(serviceNum);
    setObjectName(QStringLiteral("fmPinNominalCreate"));
    setWindowTitle(QStringLiteral("Создание/редактирование номинала"));
    edtName = Named(new QLineEdit(this), "edtName");
    // Shows the name the caller passed; for an existing nominal the name from the server replaces
    // it below.
    edtService = Named(new QLineEdit(serviceName, this), "edtService");
    edtService->setReadOnly(true);
    edtNominal = pins::AmountEdit(this, "edtNominal", QStringLiteral("Номинал"));
    cbCurr = Named(new QComboBox(this), "cbCurr");
    btnAllCurr = pins::Button(this, "btnAllCurr", QStringLiteral("Показать все валюты"));
    btnRefreshCurr = pins::Button(this, "btnRefreshCurr", QStringLiteral("Обновить список валют с сервера"));
    btnSave = pins::Button(this, "btnSave", QStringLiteral("Сохранить"));
    btnCancel = pins::Button(this, "btnCancel", QStringLiteral("Отмена"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Название:"), edtName);
    MarkRequired(edtName);
    form->addRow(QStringLiteral("Сервис:"), edtService);
    MarkRequired(edtService);
    form->addRow(QStringLiteral("Номинал:"), edtNominal);
    MarkRequired(edtNominal);
    auto* curr = new QHBoxLayout;
    curr->addWidget(cbCurr, 1);
    curr->addWidget(btnAllCurr);
    form->addRow(QStringLiteral("Валюта:"), curr);
    MarkRequired(curr);
    form->addRow(QString(), btnRefreshCurr);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(SaveCancel(btnSave, btnCancel));
    connect(btnAllCurr, &QPushButton::clicked, this, [this] { GuardedAction([this] { AllCurrClick(); }); });
    connect(btnRefreshCurr, &QPushButton::clicked, this, [this] { GuardedAction([this] { RefreshCurrClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The currencies must be in the combo before the stored one is selected below.
    TLocalData::LoadCurrMini(cbCurr, false, QString());
    // The number is captured by value and used only for this request; unlike the other two
    // editors, this one doesn't keep it in a member.
    if (num != 0)
        GuardedAction([this, num] {
            uCMD_::TResultCMDPtr a = SessionOlderCmd().SendCMD({{QStringLiteral("num_nominal"), QString::number(num)}},
                                                               QStringLiteral("getparams_pin_nominal"));
            // Without a row the controls keep what the constructor gave them, the caller's service
            // name included. The return leaves only the lambda. Unlike the other two editors, this
            // one reads its values from the table's first row.
            if (!a->Table || a->Table->RowCount == 0)
                return;
            edtName->setText(a->Table->GetFieldValue(QStringLiteral("name"), 0));
            edtService->setText(a->Table->GetFieldValue(QStringLiteral("service_name"), 0));
            edtNominal->SetWireText(a->Table->GetFieldValue(QStringLiteral("nominal"), 0));
            ComboSetValue(cbCurr, a->Table->GetFieldValue(QStringLiteral("curr"), 0));
        });
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmPinNominalCreate::AllCurrClick()
{
    // Remembered by value, because loading the full list replaces the entries the selection refers
    // to.
    const QString kept = pins::Value(cbCurr);
    // The full list comes fresh from the server; when it cannot, the cached one is shown after the reason.
    QString err;
    if (!TLocalData::UpdateCurr(err))
        ShowError(err);
    TLocalData::LoadCurr(cbCurr, false, QString());
    ComboSetValue(cbCurr, kept);
}

// Updates only the stored currency list and reports a failure; the entries of cbCurr aren't
// reloaded here, as they are in AllCurrClick.
void TfmPinNominalCreate::RefreshCurrClick()
{
    QString err;
    if (!TLocalData::UpdateCurr(err))
        ShowError(err);
}

void TfmPinNominalCreate::SaveClick()
{
    ShowError(QStringLiteral("Код не реализован!"));
}
