#include "users/operations/AdmSetComiss.h"

#include "platform/MemTable.h"
#include "shell/dialogs/PickListSupport.h"
#include "users/UserDialogSupport.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TCommissSet TCommissSet::Defaults(const QString& uid)
{
    return {QStringLiteral("7589"), uid, QStringLiteral("0.60"), QStringLiteral("0.0"), QStringLiteral("30.00"),
            QStringLiteral("10000.00"), QStringLiteral("0.00")};
}

TCommissSet TCommissSet::FromRow(const TMemTable& table, int row)
{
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
    params->SetItems(QStringLiteral("removed"), removed);
    return params;
}

TfmAdmSetComiss::TfmAdmSetComiss(TOperationType operationType, const TCommissSet& values, QWidget* parent)
    : TEditorDialog(operationType, parent)
{
    setObjectName(QStringLiteral("fmAdmSetComiss"));
    setWindowTitle(QStringLiteral("Комиссии..."));

    auto* form = new QFormLayout;
    const auto field = [this, form](const char* name, const QString& label, const QString& value) {
        auto* edit = new QLineEdit(value, this);
        edit->setObjectName(QLatin1String(name));
        form->addRow(label, edit);
        return edit;
    };
    edtForm = field("edtForm", QStringLiteral("Номер формы: *"), values.Form);
    edtUid = field("edtUid", QStringLiteral("ID пользователя: *"), values.Uid);
    edtPersent = field("edtPersent", QStringLiteral("Системная комиссия (sys_pay_present): *"), values.Persent);
    edtPlusMoney = field("edtPlusMoney", QStringLiteral("(sys_pay_plusmoney): *"), values.PlusMoney);
    edtMinLimit = field("edtMinLimit", QStringLiteral("Минимальная сумма (sys_pay_minlimit): *"), values.MinLimit);
    edtMaxLimit = field("edtMaxLimit", QStringLiteral("Максимальная сумма (sys_pay_maxlimit): *"), values.MaxLimit);
    edtFromDealer = field("edtFromDealer", QStringLiteral("Комиссия дилера (comiss_from_diler): *"), values.FromDealer);

    QHBoxLayout* buttons = userdlg::ButtonRow(this, btnApply, QStringLiteral("btnApply"), QStringLiteral("Применить"),
                                              btnCancel, QStringLiteral("Отмена"), true);
    connect(btnApply, &QPushButton::clicked, this, &TfmAdmSetComiss::btnApplyClick);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(420, sizeHint().height());
}

TCommissSet TfmAdmSetComiss::Values() const
{
    return {edtForm->text(),     edtUid->text(),      edtPersent->text(),   edtPlusMoney->text(),
            edtMinLimit->text(), edtMaxLimit->text(), edtFromDealer->text()};
}

void TfmAdmSetComiss::btnApplyClick()
{
    GuardedAction([this] {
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
    TfmAdmSetComiss dialog(otEdit, TCommissSet::FromRow(table, table.RecNo()), parent);
    return dialog.Edit();
}
