/*
 * Builds a dialog in which a radio button picks the archive database and a stacked widget shows
 * the matching page. The button ids, the page order and the index given to Choose are the same
 * numbers, 0 to 3, and must stay in step. A click reaches Choose, which settles the final choice,
 * keeps it in FChosen and brings both the buttons and the page in line with it.
 */
#include "access/rights/OptionsDB.h"

#include "access/rights/RightsCommon.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AmountField.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace rights;

namespace {

// Builds one database's page and hands its host and port fields back through the reference
// parameters. The login and password fields are not handed back; they belong to the page and are
// deleted with it.
QWidget* connectionPage(QWidget* parent, const QString& title, const QString& port, QLineEdit*& host,
                        TAmountField*& portEdit)
{
    auto* page = new QGroupBox(title, parent);
    auto* form = new QFormLayout(page);
    host = new QLineEdit(QStringLiteral("localhost"), page);
    portEdit = new TAmountField(QStringLiteral("Порт"), page, TAmountField::TKind::Code);
    // 65535 is the highest TCP port number.
    portEdit->SetRange(Decimal(), Decimal::fromInt(65535));
    portEdit->SetWireText(port);
    auto* password = new QLineEdit(page);
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Хост:"), host);
    form->addRow(QStringLiteral("Порт:"), portEdit);
    form->addRow(QStringLiteral("Логин:"), new QLineEdit(page));
    form->addRow(QStringLiteral("Пароль:"), password);
    return page;
}

} // namespace

TfmOptionsDB::TfmOptionsDB(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmOptionsDB"));
    setWindowTitle(QStringLiteral("Настройка локальной архивной базы данных"));
    auto* choice = new QGroupBox(QStringLiteral(" Выберите используемую базу данных "), this);
    auto* choiceLayout = new QVBoxLayout(choice);
    rgDatabase = new QButtonGroup(this);
    const char* const entries[] = {"PostgreSQL", "ORACLE", "MySQL", "Не использовать архив данных"};
    // The loop index becomes the button's id, so "MySQL" gets id 2 and opens the third page added
    // below. A new entry needs its page at the same place.
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(entries[i]), choice);
        rgDatabase->addButton(radio, i);
        choiceLayout->addWidget(radio);
    }
    grpParams = Named<QGroupBox>(this, "grpParams", QStringLiteral(" Параметры подключения к БД "));
    pcPages = Named<QStackedWidget>(grpParams, "pcPages");
    (new QVBoxLayout(grpParams))->addWidget(pcPages);
    pcPages->addWidget(connectionPage(pcPages, QStringLiteral("Настройки БД PostgreSQL"), QStringLiteral("5432"),
                                      edtPgHost, edtPgPort));
    pcPages->addWidget(connectionPage(pcPages, QStringLiteral("Параметры подключения к БД ORACLE"),
                                      QStringLiteral("1521"), edtOraHost, edtOraPort));
    pcPages->addWidget(connectionPage(pcPages, QStringLiteral("Настройки БД MySQL"), QStringLiteral("3306"), edtMyHost,
                                      edtMyPort));
    // The port fields exist only after connectionPage has run, so they are named here and not at
    // creation.
    edtPgPort->setObjectName(QStringLiteral("edtPgPort"));
    edtOraPort->setObjectName(QStringLiteral("edtOraPort"));
    edtMyPort->setObjectName(QStringLiteral("edtMyPort"));
    auto* none = new QLabel(
        QStringLiteral("Без архива данные ваших операций не передаются на локальный компьютер. Серверы системы хранят "
                       "их не дольше одной недели. Платёжная система не несёт ответственности за копии данных. "
                       "Нажимая «Сохранить», вы подтверждаете свой выбор."),
        pcPages);
    none->setWordWrap(true);
    pcPages->addWidget(none);
    // No choice has been made yet, so the page area stays hidden until Choose shows it.
    grpParams->hide();
    btnOk = Named<QPushButton>(this, "btnOk", QStringLiteral("OK"));
    btnCancel = Named<QPushButton>(this, "btnCancel", QStringLiteral("Отмена"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(choice);
    layout->addWidget(grpParams);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(460, 380);
    // idClicked reports clicks but not setChecked, so the button that Choose checks itself does
    // not call it again.
    connect(rgDatabase, &QButtonGroup::idClicked, this, [this](int id) { Choose(id); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

bool TfmOptionsDB::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

void TfmOptionsDB::Choose(int index)
{
    // ORACLE is answered with a message and replaced by the previous choice, or by PostgreSQL if
    // there was none. With FChosen at 2 the dialog returns to MySQL; with -1 it becomes 0. FChosen
    // therefore never holds 1.
    if (index == 1) {
        ShowMessage(Msg("message226"), TMsgDlgType::mtInformation);
        if (FChosen < 0)
            FChosen = 0;
        index = FChosen;
    }
    // An index outside 0 to 3 changes nothing, and the earlier choice stays.
    if (index < 0 || index > 3)
        return;
    FChosen = index;
    // After a refused ORACLE click that button is already checked; checking the kept one clears
    // it, as the group is exclusive.
    rgDatabase->button(index)->setChecked(true);
    grpParams->show();
    pcPages->setCurrentIndex(index);
}
