/*
 * Edits one commission set of a user in a form of seven number fields and sends it to the server.
 * The two functions at the end choose the starting figures, the defaults or a table row, and pass
 * them as a TCommissSet to the dialog, whose constructor puts each into its field. Applying goes
 * the other way: the fields are checked, read back into a TCommissSet, turned into named
 * parameters and handed to Save.
 */
#include "users/operations/AdmSetComiss.h"

#include "platform/MemTable.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"
#include "users/UserDialogSupport.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TCommissSet TCommissSet::Defaults(const QString& uid)
{
    // The values fill the struct by position: 0.60 lands in Persent, 30.00 in MinLimit and
    // 10000.00 in MaxLimit. All seven members are strings, so a swapped pair would still compile
    // and go out under the wrong name.
    return {QStringLiteral("7589"), uid, QStringLiteral("0.60"), QStringLiteral("0.0"), QStringLiteral("30.00"),
            QStringLiteral("10000.00"), QStringLiteral("0.00")};
}

TCommissSet TCommissSet::FromRow(const TMemTable& table, int row)
{
    // The cells below must follow the order of the struct's members, as in Defaults; the column
    // names play no part in the matching.
    const auto cell = [&](const char* field) { return picklists::CellText(table, row, QLatin1String(field)); };
    return {cell("form"),         cell("id"),         cell("sys_pay_persent"),   cell("sys_pay_plusmoney"),
            cell("sys_pay_minlimit"), cell("sys_pay_maxlimit"), cell("comiss_from_dealer")};
}

IHybridArrayPtr TCommissSet::Params(const QString& removed) const
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("form"), Form);
    params->SetItems(QStringLiteral("uid"), Uid);
    params->SetItems(QStringLiteral("sys_pay_persent"), Persent);
    params->SetItems(QStringLiteral("sys_pay_plusmoney"), PlusMoney);
    params->SetItems(QStringLiteral("sys_pay_minlimit"), MinLimit);
    params->SetItems(QStringLiteral("sys_pay_maxlimit"), MaxLimit);
    params->SetItems(QStringLiteral("comiss_from_dealer"), FromDealer);
    // The flag stands outside the struct because it tells what to do with the set, not what is in
    // it.
    params->SetItems(QStringLiteral("removed"), removed);
    return params;
}

TfmAdmSetComiss::TfmAdmSetComiss(TOperationType operationType, const TCommissSet& values, QWidget* parent)
    : TEditorDialog(operationType, parent)
{
    setObjectName(QStringLiteral("fmAdmSetComiss"));
    setWindowTitle(QStringLiteral("Комиссии..."));

    auto* form = new QFormLayout;
    // Every commission figure is a number by the program's rule, the form number and the user ID codes of digits.
    const auto number = [this, form](const char* name, const QString& caption, const QString& label,
                                     const QString& value, TAmountField::TKind kind = TAmountField::TKind::Amount) {
        TAmountField* edit = NewAmountField(this, name, caption, kind);
        edit->SetDecimals(4);
        // What the dialog is given, a default or the row's figure, goes back as it is unless the user changes it.
        edit->SetPreset(value);
        form->addRow(label, edit);
        // Pairs with RequiredFilled in btnApplyClick, which is given the dialog and no list of
        // fields, so a field added without this helper would go unmarked.
        MarkRequired(edit);
        return edit;
    };
    edtForm = number("edtForm", QStringLiteral("Номер формы"), QStringLiteral("Номер формы:"), values.Form,
                     TAmountField::TKind::Code);
    edtUid = number("edtUid", QStringLiteral("ID пользователя"), QStringLiteral("ID пользователя:"), values.Uid,
                    TAmountField::TKind::Code);
    edtPersent = number("edtPersent", QStringLiteral("Системная комиссия"),
                        QStringLiteral("Системная комиссия (sys_pay_present):"), values.Persent);
    // The label is the wire name, as the other labels carry theirs; a refusal names the field in words.
    edtPlusMoney = number("edtPlusMoney", QStringLiteral("Фиксированная комиссия"),
                          QStringLiteral("(sys_pay_plusmoney):"), values.PlusMoney);
    edtMinLimit = number("edtMinLimit", QStringLiteral("Минимальная сумма"),
                         QStringLiteral("Минимальная сумма (sys_pay_minlimit):"), values.MinLimit);
    edtMaxLimit = number("edtMaxLimit", QStringLiteral("Максимальная сумма"),
                         QStringLiteral("Максимальная сумма (sys_pay_maxlimit):"), values.MaxLimit);
    edtFromDealer = number("edtFromDealer", QStringLiteral("Комиссия дилера"),
                           QStringLiteral("Комиссия дилера (comiss_from_diler):"), values.FromDealer);

    // Both pointers are null until this call creates the buttons, so the connect below cannot move
    // above it.
    QHBoxLayout* buttons = userdlg::ButtonRow(this, btnApply, QStringLiteral("btnApply"), QStringLiteral("Применить"),
                                              btnCancel, QStringLiteral("Отмена"), true);
    connect(btnApply, &QPushButton::clicked, this, &TfmAdmSetComiss::btnApplyClick);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The height comes from the layout's hint, so it is asked for only after the rows and buttons
    // are in place.
    resize(420, sizeHint().height());
}

// Makes no check of its own; btnApplyClick calls it only after each field has passed Take and
// RequiredFilled has agreed.
TCommissSet TfmAdmSetComiss::Values() const
{
    return {edtForm->Wire(),     edtUid->Wire(),      edtPersent->Wire(),   edtPlusMoney->Wire(),
            edtMinLimit->Wire(), edtMaxLimit->Wire(), edtFromDealer->Wire()};
}

void TfmAdmSetComiss::btnApplyClick()
{
    GuardedAction([this] {
        QString wire;
        // Stops at the first field that refuses, in the order of the form, and nothing is sent.
        // The text left in `wire` is overwritten on each pass and not used: what is sent is read
        // again by Values.
        for (TAmountField* field : {edtForm, edtUid, edtPersent, edtPlusMoney, edtMinLimit, edtMaxLimit, edtFromDealer})
            if (!field->Take(wire))
                return;
        if (!RequiredFilled(this))
            return;
        // Adding and editing send the same command with the same parameters; "0" keeps the set.
        Save({kCommissCaption, QStringLiteral("adm_set_s_fin_individual"), QStringLiteral("semtra/admin.py"),
              Values().Params(QStringLiteral("0"))});
    });
}

bool DoSetNewCommiss(const QString& uid, QWidget* parent)
{
    TfmAdmSetComiss dialog(otAdd, TCommissSet::Defaults(uid), parent);
    return dialog.Edit();
}

bool DoSetCommiss(const TMemTable& table, QWidget* parent)
{
    // The figures are copied out of the current row before the dialog opens, so a later move in
    // the table does not change which set is edited.
    TfmAdmSetComiss dialog(otEdit, TCommissSet::FromRow(table, table.RecNo()), parent);
    return dialog.Edit();
}
