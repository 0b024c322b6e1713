/*
 * Shows the discounts on PINs in a list and changes one at a time in a dialog. Both list
 * constructors go through build(), which adds the buttons and menu; editing and deleting wait for
 * a first fetch. The chosen row's "num" ties the two classes together: it is handed to the dialog,
 * where 0 stands for a new discount. The dialog loads the nominals, then the discount's own
 * values, and on saving checks its fields one by one before a single command goes out.
 */
#include "cards/pins/PinDiscount.h"

#include "cards/pins/PinCommon.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "shell/ModalRunner.h"
#include "shell/Named.h"
#include "shell/dialogs/CellAmount.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/lists/ColumnFit.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Names the list to the base class in both constructors and is the command of each fetch.
const QString kListKey = QStringLiteral("getlist_pin_discount");

} // namespace

TfmPinDiscount::TfmPinDiscount(QWidget* owner, QWidget* tabSheet)
    : TOlderListScreen(owner, tabSheet, kListKey, LangMessage(QStringLiteral("message254")), QStringLiteral("Действия"))
{
    build();
}

TfmPinDiscount::TfmPinDiscount(QWidget* owner)
    : TOlderListScreen(owner, kListKey, LangMessage(QStringLiteral("message254")), QStringLiteral("Действия"))
{
    build();
}

void TfmPinDiscount::build()
{
    setObjectName(QStringLiteral("fmPinDiscount"));
    setWindowTitle(QStringLiteral("Скидки на продажу пин-кодов дилерам"));
    btnShow->setText(QStringLiteral("Обновить"));
    btnAdd = pins::Button(this, "btnAdd", QStringLiteral("Добавить скидку"));
    btnEdit = pins::Button(this, "btnEdit", QStringLiteral("Редактировать"));
    btnDelete = pins::Button(this, "btnDelete", QStringLiteral("Удалить"));
    // Goes in before the last item of the row. The count grows with each pass, so the three keep
    // their order and that item stays at the end.
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete})
        ButtonArea->insertWidget(ButtonArea->count() - 1, b);

    // QMenu::clear() deletes the actions the menu itself owns. miExport, miPrint and miColumns are
    // put back below, so they must belong to another object.
    pmGrid->clear();
    miRefresh = pmGrid->addAction(QStringLiteral("Обновить"));
    miAdd = pmGrid->addAction(QStringLiteral("Добавить скидку"));
    miEdit = pmGrid->addAction(QStringLiteral("Редактировать"));
    miDelete = pmGrid->addAction(QStringLiteral("Удалить"));
    pmGrid->addAction(miExport);
    pmGrid->addAction(miPrint);
    pmGrid->addSeparator();
    pmGrid->addAction(miColumns);
    // Off until btnShowClick has fetched a list; before that there is no row to act on.
    for (QPushButton* b : {btnEdit, btnDelete})
        b->setEnabled(false);
    for (QAction* a : {miEdit, miDelete})
        a->setEnabled(false);
    connect(miRefresh, &QAction::triggered, this, [this] { Guarded([this] { btnShowClick(); }); });
    // Each button and its menu item share one handler. The member pointer is captured by value,
    // because the loop's variables are gone when the click comes.
    for (auto [button, action, handler] : {std::tuple{btnAdd, miAdd, &TfmPinDiscount::AddClick},
                                           std::tuple{btnEdit, miEdit, &TfmPinDiscount::EditClick},
                                           std::tuple{btnDelete, miDelete, &TfmPinDiscount::DeleteClick}}) {
        connect(button, &QPushButton::clicked, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        connect(action, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    }
    // A double-click reaches EditClick even while the button is off, so that method checks for
    // itself whether a list was shown.
    connect(sgList, &QTableWidget::cellDoubleClicked, this, [this] { Guarded([this] { EditClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
    // Columns nobody has sized yet fit their captions and texts.
    connect(this, &TOlderListScreen::listShown, this, [this] {
        // Without an answer that carries a table there are no column names to match with the
        // captions, and the widths stay.
        if (const uCMD_::TResultCMD* answer = Answer(); answer && answer->Table)
            FitUnstoredWidths(sgList, FieldsByCaption(sgList, answer->Table->ColName, answer->Table->ColRName),
                              GridKey());
    });
}

void TfmPinDiscount::btnShowClick()
{
    FetchList({}, kListKey);
    // Not reached if the fetch throws. An empty list enables the buttons too; the handlers then
    // stop at the empty "num".
    for (QPushButton* b : {btnEdit, btnDelete})
        b->setEnabled(true);
    for (QAction* a : {miEdit, miDelete})
        a->setEnabled(true);
}

void TfmPinDiscount::AddClick()
{
    // Number 0 opens the dialog for a new discount.
    TfmPinAddDiscount editor(this, 0);
    ExecModal(editor);
}

void TfmPinDiscount::EditClick()
{
    if (!WasShow())
        return;
    // Empty when no row gives a number; there is nothing to open then.
    const QString num = CurrentValue(QStringLiteral("num"));
    if (num.isEmpty())
        return;
    TfmPinAddDiscount editor(this, StrToInteger(num));
    ExecModal(editor);
}

void TfmPinDiscount::DeleteClick()
{
    if (!WasShow())
        return;
    const QString num = CurrentValue(QStringLiteral("num"));
    // The question is asked only when there is a row to delete, and any answer but 1 leaves it
    // alone.
    if (num.isEmpty() || ShowConfirm(LangMessage(QStringLiteral("message253"))) != 1)
        return;
    uCMD_::TResultCMDPtr a =
        SessionOlderCmd().SendCMD({{QStringLiteral("num_discount"), num}}, QStringLiteral("delete_pin_discount"), false);
    ShowMessage(a->result_text, TMsgDlgType::mtInformation);
    // Fetches the list again whichever way the server answered, so the rows match what it holds
    // now.
    btnShowClick();
}

// ---------------------------------------------------------------- editor

TfmPinAddDiscount::TfmPinAddDiscount(QWidget* parent, int num) : QDialog(parent), FNum(num)
{
    setObjectName(QStringLiteral("fmPinAddDiscount"));
    // The editor names what it does: a discount opened by its number is being changed, not added.
    setWindowTitle(num != 0 ? QStringLiteral("Редактирование скидки на пинкоды")
                            : QStringLiteral("Добавление скидки на пинкоды"));
    edtName = Named(new QLineEdit(this), "edtName");
    edtMinCount = pins::NumberEdit(this, "edtMinCount", QStringLiteral("При покупке не менее"));
    // A preset that SaveClick refuses, since the count must be above zero: the user has to enter
    // one.
    edtMinCount->setText(QStringLiteral("0"));
    edtPersent = pins::AmountEdit(this, "edtPersent", QStringLiteral("Установить скидку"));
    clbNominals = Named(new QListWidget(this), "clbNominals");
    btnCheckAll = pins::Button(this, "btnCheckAll", QStringLiteral("+"));
    btnCheckAll->setToolTip(QStringLiteral("Выделить все"));
    btnUncheckAll = pins::Button(this, "btnUncheckAll", QStringLiteral("−"));
    btnUncheckAll->setToolTip(QStringLiteral("Убрать выделение со всех"));
    auto* valid = Named(new QGroupBox(QStringLiteral(" Скидка действительна для: "), this), "gbValid");
    rbAll = Named(new QRadioButton(QStringLiteral("Действительна для всех"), valid), "rbAll");
    rbPersonal = Named(new QRadioButton(QStringLiteral("Персональная"), valid), "rbPersonal");
    // Chosen before toggled is connected, so no handler runs here; the ID label and box are
    // switched off by hand below to match. The two radio buttons exclude each other because they
    // share the group box as parent.
    rbAll->setChecked(true);
    lblIds = Named(new QLabel(QStringLiteral("Укажите ID пользователей (можно несколько, через запятую или с новой строки):"),
                              valid),
                   "lblIds");
    lblIds->setWordWrap(true);
    mIds = Named(new QPlainTextEdit(valid), "mIds");
    lblIds->setEnabled(false);
    mIds->setEnabled(false);
    auto* validLayout = new QVBoxLayout(valid);
    validLayout->addWidget(rbAll);
    validLayout->addWidget(rbPersonal);
    validLayout->addWidget(lblIds);
    validLayout->addWidget(mIds);
    btnSave = pins::Button(this, "btnSave", QStringLiteral("Сохранить"));
    btnCancel = pins::Button(this, "btnCancel", QStringLiteral("Отмена"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Название скидки:"), edtName);
    // Goes with RequiredFilled() at the start of SaveClick.
    MarkRequired(edtName);
    auto* count = new QHBoxLayout;
    count->addWidget(edtMinCount);
    count->addWidget(new QLabel(QStringLiteral("шт."), this));
    form->addRow(QStringLiteral("При покупке не менее:"), count);
    auto* persent = new QHBoxLayout;
    persent->addWidget(edtPersent);
    persent->addWidget(new QLabel(QStringLiteral("%"), this));
    form->addRow(QStringLiteral("Установить скидку:"), persent);
    auto* tick = new QVBoxLayout;
    tick->addWidget(btnCheckAll);
    tick->addWidget(btnUncheckAll);
    tick->addStretch();
    auto* nominals = new QHBoxLayout;
    nominals->addWidget(clbNominals, 1);
    nominals->addLayout(tick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(nominals, 1);
    layout->addWidget(valid);
    layout->addLayout(buttons);
    resize(480, 560);

    // Follows rbPersonal alone: the other button unchecks it, and that arrives here as false.
    connect(rbPersonal, &QRadioButton::toggled, this, [this](bool on) {
        lblIds->setEnabled(on);
        mIds->setEnabled(on);
    });
    connect(btnCheckAll, &QPushButton::clicked, this, [this] { SetAll(true); });
    connect(btnUncheckAll, &QPushButton::clicked, this, [this] { SetAll(false); });
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { SaveClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Loads under a guard after all controls and connections are in place, since it fills the
    // fields and relies on the toggled handler.
    GuardedAction([this] {
        uCMD_::TResultCMDPtr list = SessionOlderCmd().SendCMD({}, QStringLiteral("getlist_pin_nominal"));
        // Headers carry the number of their first nominal; only the nominal lines can be ticked.
        GridFill::ShowResInList(clbNominals, list.get(), FNominals, QString(), QString(), QStringLiteral("service_name"),
                                QStringLiteral("service_code"), QStringLiteral("num"), QStringLiteral("name"));
        // Line i of the list and entry i of FNominals describe the same nominal, so the list must
        // not be sorted or thinned out afterwards.
        for (int i = 0; i < clbNominals->count(); ++i) {
            QListWidgetItem* item = clbNominals->item(i);
            if (item->flags() & Qt::ItemIsSelectable) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            } else {
                // Zero marks a header. SetAll, TickedNominals and the ticking below skip such
                // lines, so a header's number is not sent as a nominal of its own.
                FNominals[i] = 0;
            }
        }
        // A new discount has nothing more to load and keeps the presets.
        if (FNum == 0)
            return;
        uCMD_::TResultCMDPtr a = SessionOlderCmd().SendCMD({{QStringLiteral("num_discount"), QString::number(FNum)}},
                                                           QStringLiteral("getparams_pin_discount"));
        // An answer without a table gives empty texts for all fields instead of a null access.
        auto cell = [&a](const char* name) {
            return a->Table ? a->Table->GetFieldValue(QLatin1String(name), 0) : QString();
        };
        // Numbers are compared as whole texts: "12,15" ticks the nominals 12 and 15, but not 1 or
        // 5.
        const QStringList ticked = cell("nominals").split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (int i = 0; i < clbNominals->count(); ++i)
            if (FNominals.value(i) != 0 && ticked.contains(QString::number(FNominals.at(i))))
                clbNominals->item(i)->setCheckState(Qt::Checked);
        edtName->setText(cell("name"));
        edtMinCount->SetWireText(cell("mincount"));
        edtPersent->SetWireText(cell("persent"));
        if (cell("personal") == QLatin1String("1")) {
            // Setting the button fires toggled, which enables the ID box before its text is filled
            // in.
            rbPersonal->setChecked(true);
            mIds->setPlainText(cell("personal_list"));
        }
    });
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmPinAddDiscount::SetAll(bool checked)
{
    // value(i) gives 0 past the end of FNominals, so a line without an entry is passed over like a
    // header. Setting a check state on a header would also give it a check box.
    for (int i = 0; i < clbNominals->count(); ++i)
        if (FNominals.value(i) != 0)
            clbNominals->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// The numbers come in the order of the list, not in the order of ticking.
QStringList TfmPinAddDiscount::TickedNominals() const
{
    QStringList out;
    for (int i = 0; i < clbNominals->count(); ++i)
        if (FNominals.value(i) != 0 && clbNominals->item(i)->checkState() == Qt::Checked)
            out << QString::number(FNominals.at(i));
    return out;
}

void TfmPinAddDiscount::SaveClick()
{
    // The checks run from the cheapest field down and stop at the first refusal, so the user is
    // told of one problem at a time and nothing is sent until all have passed.
    if (!RequiredFilled(this))
        return;
    QString count, persentWire;
    if (!edtMinCount->Take(count))
        return;
    // The field is optional and may be left empty; such a text does not parse as a number above
    // zero and is refused here, together with 0.
    if (!pins::Positive(count)) {
        RefuseTypedField(edtMinCount, LangMessage(QStringLiteral("message250")));
        return;
    }
    if (!edtPersent->Take(persentWire))
        return;
    // A text that does not parse becomes zero and gets the same refusal as a typed zero.
    const Decimal persent = Decimal::parse(persentWire).value_or(Decimal());
    if (persent.isZero()) {
        RefuseTypedField(edtPersent, LangMessage(QStringLiteral("message251")));
        return;
    }
    // A discount is a share of the price: above 100 % or below nothing it would pay the dealer to buy.
    if (persent < Decimal() || persent > *Decimal::fromInt(100)) {
        RefuseTypedField(edtPersent, QStringLiteral("Скидка должна быть больше 0 и не больше 100 %."));
        return;
    }
    const QStringList nominals = TickedNominals();
    if (nominals.isEmpty()) {
        RefuseTypedField(clbNominals, LangMessage(QStringLiteral("message252")));
        return;
    }
    // The wire texts taken from the fields are sent as they are; the parsed number served the
    // checks alone.
    uCMD_::TFormFields fields{{QStringLiteral("name"), edtName->text()},
                              {QStringLiteral("mincount"), count},
                              {QStringLiteral("persent"), persentWire},
                              {QStringLiteral("list_nominal"), nominals.join(QLatin1Char(','))}};
    // IDs left in the box are neither checked nor sent while the discount is for everyone.
    if (rbPersonal->isChecked()) {
        // IDs separated by commas or line breaks, joined by "," without blanks or empty entries.
        static const QRegularExpression separators(QStringLiteral("[,\\n]"));
        QString ids = mIds->toPlainText();
        // Blanks go first, so an entry made of them alone turns empty and is dropped by the split:
        // "12, 15", an empty line and "18" become "12,15,18". The carriage return goes too,
        // because the separators know only the comma and the line feed.
        ids.remove(QRegularExpression(QStringLiteral("[ \\t\\r]")));
        const QStringList uids = ids.split(separators, Qt::SkipEmptyParts);
        if (QString error; !ReadCodes(QStringLiteral("ID пользователей"), uids, error)) {
            RefuseTypedField(mIds, error);
            return;
        }
        fields.AddFormField(QStringLiteral("personal"), QStringLiteral("1"));
        fields.AddFormField(QStringLiteral("uids"), uids.join(QLatin1Char(',')));
    }
    // The number and the command below depend on the same test: a change names its discount, an
    // addition sends no number.
    if (FNum != 0)
        fields.AddFormField(QStringLiteral("num_discount"), QString::number(FNum));
    uCMD_::TResultCMDPtr a = SessionOlderCmd().SendCMD(
        fields, FNum != 0 ? QStringLiteral("setparams_pin_discount") : QStringLiteral("add_pin_discount"), false);
    // The dialog closes on success alone; after a refusal it stays open with everything typed,
    // ready for another try.
    if (pins::ReportAnswer(*a))
        accept();
}
