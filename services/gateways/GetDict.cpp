/*
 * Lets the user choose a dictionary type and name operators, then sends the refresh request for
 * one gateway. DoUpdateDict creates the dialog, has Prepare load the types, and shows it only if
 * that worked. The OK button sends the request and closes the dialog only on success, so a true
 * result means the command went through, not merely that the button was pressed.
 */
#include "services/gateways/GetDict.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "services/gateways/Multiprocessing.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFmGetDict::TFmGetDict(const QString& how, QWidget* parent) : QDialog(parent), FHow(how)
{
    setObjectName(QStringLiteral("FmGetDict"));
    setWindowTitle(QStringLiteral("Получение справочника"));
    lblHeader = CreateHeaderBand(QStringLiteral("Для получения справочника можно указать список\n"
                                                "операторов к обновлению, через запятую.\n"
                                                "Если этот список задан, все остальные операторы будут "
                                                "проигнорированы."),
                                 this);
    lblType = new QLabel(QStringLiteral("Тип справочника:"), this);
    lblType->setObjectName(QStringLiteral("lblType"));
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    // The form's own entries; the keyword list replaces them.
    ComboAddItem(cbType, QStringLiteral("Обычный справочник согласно протокола"), QStringLiteral("1"));
    ComboAddItem(cbType, QStringLiteral("Универсальный справочник"), QStringLiteral("2"));
    ComboAddItem(cbType, QStringLiteral("Справочник денежных переводов"), QStringLiteral("0"));
    lblOperators = new QLabel(QStringLiteral("Операторы:"), this);
    lblOperators->setObjectName(QStringLiteral("lblOperators"));
    mOperators = new QPlainTextEdit(this);
    mOperators->setObjectName(QStringLiteral("mOperators"));
    btnOk = new QPushButton(QStringLiteral("Ок"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* type = new QHBoxLayout;
    type->addWidget(lblType);
    type->addWidget(cbType, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addLayout(type);
    layout->addWidget(lblOperators);
    layout->addWidget(mOperators, 1);
    layout->addLayout(buttons);
    resize(480, 300);
}

// A false return and an exception from the loader end in the same error box. The balance entry is
// removed by walking from the last index down: removing an item moves the later ones up by one, so
// an upward walk would skip the item after each removal.
bool TFmGetDict::Prepare()
{
    QString err;
    bool loaded = false;
    try {
        loaded = TLocalData::LoadToComboBox(cbType, QStringLiteral("how_info_update"), false, err,
                                            QStringLiteral("update"));
    } catch (const std::exception& e) {
        // Here loaded is still false, so the exception's text is reported by the check below.
        err = QString::fromUtf8(e.what());
    }
    if (!loaded) {
        ShowError(err);
        return false;
    }
    // "0" is the balance request, not a dictionary.
    for (int i = cbType->count() - 1; i >= 0; --i)
        if (cbType->itemData(i).toString() == QLatin1String("0"))
            cbType->removeItem(i);
    // Selects the first entry that is left. An empty list is no failure: the dialog still opens,
    // with nothing selected.
    if (cbType->count() > 0)
        cbType->setCurrentIndex(0);
    return true;
}

void TFmGetDict::btnOkClick()
{
    IHybridArrayPtr bag = CreateHybridArray();
    bag->SetItems(QStringLiteral("update"), ComboGetValue(cbType));
    bag->SetItems(QStringLiteral("how"), FHow);
    // The operator list goes out exactly as typed, including blanks and line breaks; nothing here
    // checks or splits it.
    bag->SetItems(QStringLiteral("operator_id"), mOperators->toPlainText());
    IResultCMDPtr res;
    QString err;
    // The missing connection is tested first, and the error text below makes the same distinction,
    // because err is filled only by a call that took place. Returning without accept keeps the
    // dialog open with the user's input.
    if (!dmApi || !dmApi->SendCMDUI(QStringLiteral("Обновление информации о шлюзе"), QStringLiteral("how_info_update"),
                                    QStringLiteral("semtra/module.py"), bag, 2, 100, res, err)) {
        ShowError(dmApi ? err : QStringLiteral("CMD is empty"));
        return;
    }
    accept();
}

// Prepare has to run before the dialog is shown, as it replaces the built-in types. Cancelling and
// a failed load both return false, so the caller cannot tell them apart.
bool DoUpdateDict(const QString& how, QWidget* parent)
{
    TFmGetDict dialog(how, parent);
    if (!dialog.Prepare())
        return false;
    return ExecModal(dialog) == QDialog::Accepted;
}
