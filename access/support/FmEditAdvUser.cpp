/*
 * Lets the user pick a responsible employee from a list fetched from the server.
 * EditAdvUserAccessNum() is the way in: it creates the dialog, calls Load() to fill the combo, and
 * only then shows it modally. The chosen number goes back through a reference that is written only
 * on success.
 */
#include "access/support/FmEditAdvUser.h"

#include "access/support/SupportModel.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFmEditAdvUser::TFmEditAdvUser(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmEditAdvUser"));
    setWindowTitle(QStringLiteral("Выбор ответственного сотрудника"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Ответственные сотрудники"), this);
    label->setObjectName(QStringLiteral("lblAdvUser"));
    layout->addWidget(label);
    cbAdvUser = new QComboBox(this);
    cbAdvUser->setObjectName(QStringLiteral("cbAdvUser"));
    cbAdvUser->setMinimumWidth(320);
    layout->addWidget(cbAdvUser);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("Выбрать"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Must succeed before the dialog is shown. Each check depends on the one before, and the first to
// fail supplies the error text; a missing dmApi gives false without a message.
bool TFmEditAdvUser::Load()
{
    if (!dmApi)
        return false;
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    if (!dmApi->SendCMDUI(QStringLiteral("Получение списка пользователей"), QStringLiteral("getlist_advuser"),
                          support::kNotfinScript, CreateHybridArray(), 1, 0, res, err)
        || !listload::FirstTable(res, table, err)
        || !listload::HasColumns(table, {QStringLiteral("num"), QStringLiteral("name"), QStringLiteral("rights")},
                                 err)) {
        ShowError(err);
        return false;
    }
    // An empty list counts as failure, so past this point row 0 exists and can be preselected.
    if (table->GetRowCount() == 0) {
        ShowError(QStringLiteral("Table is empty"));
        return false;
    }
    const int cNum = listload::Column(table, QStringLiteral("num"));
    const int cName = listload::Column(table, QStringLiteral("name"));
    const int cRights = listload::Column(table, QStringLiteral("rights"));
    cbAdvUser->clear();
    // The entry reads "name (rights)", while the value behind it is "num", which Value() returns.
    for (int row = 0; row < table->GetRowCount(); ++row)
        ComboAddItem(cbAdvUser,
                     listload::Cell(table, row, cName) + QStringLiteral(" (") + listload::Cell(table, row, cRights)
                         + u')',
                     listload::Cell(table, row, cNum));
    cbAdvUser->setCurrentIndex(0);
    return true;
}

QString TFmEditAdvUser::Value() const
{
    return ComboGetValue(cbAdvUser);
}

bool EditAdvUserAccessNum(QString& accessNum, QWidget* parent)
{
    TFmEditAdvUser dialog(parent);
    if (!dialog.Load())
        return false;
    // Accepting with an empty value is treated like cancelling, so a caller that gets true always
    // has a non-empty number.
    if (ExecModal(dialog) != QDialog::Accepted || dialog.Value().isEmpty())
        return false;
    accessNum = dialog.Value();
    return true;
}
