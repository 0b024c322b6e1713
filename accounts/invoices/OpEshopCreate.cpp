/*
 * Registers a new e-shop or edits an existing one in a modal dialog with four tabs.
 * ShowEshopDialog sets NumShop, lets Prepare fetch the data and then runs the dialog; an empty
 * NumShop means registration, and the same test later picks the command to send. ShowShop and
 * SaveFields mirror each other over one set of wire names, so a field changed in one has to change
 * in the other. Check boxes switch their dependent inputs through UpdateDependents. Saving passes
 * CheckFailed and the amount fields' own checks first, and a failed or refused send leaves the
 * dialog open with its input.
 */
#include "accounts/invoices/OpEshopCreate.h"

#include "accounts/payments/PaymentKit.h"
#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OrderInput.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"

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
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One number serves three places that must agree: the shortest key CheckFailed accepts, the length
// btnGenerateClick asks for, and the start of the countdown beside the key.
constexpr int kKeyLength = 30;

// The wire form of a yes/no field; ShowShop reads the same "1" back.
QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The parent owns the edit, so callers keep a plain pointer and delete nothing.
QLineEdit* Edit(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// A port is digits from 0 to 65535, shown and sent as typed; an empty one goes out empty.
TAmountField* Port(QWidget* parent, const char* name)
{
    auto* port = NewAmountField(parent, name, QStringLiteral("Порт"), TAmountField::TKind::Code);
    port->SetRange(Decimal(), Decimal::fromInt(65535));
    port->SetOptional(true);
    return port;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// The item texts are wire values as well as captions: SaveFields sends currentText() and ShowShop
// finds the item by the server's text, so translating them would break both directions. LINK is
// offered for the success and fail pages, not for the result and script addresses.
QComboBox* Methods(QWidget* parent, const char* name, bool withLink)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItem(QStringLiteral("GET"));
    c->addItem(QStringLiteral("POST"));
    if (withLink)
        c->addItem(QStringLiteral("LINK"));
    c->setCurrentIndex(0);
    return c;
}

QLineEdit* Secret(QWidget* parent, const char* name)
{
    QLineEdit* e = Edit(parent, name);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

// NumShop is still empty while this runs, so everything that depends on new or edit mode waits for
// Prepare. SetFormLang comes after build because the widgets have to exist by then.
TfmOpEshopCreate::TfmOpEshopCreate(QWidget* parent) : QDialog(parent)
{
    build();
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Creates each widget with its starting value, tab by tab, and connects the signals last, so that
// setting the starting values triggers no handler. The starting values are what a new shop is
// registered with unless the user changes them.
void TfmOpEshopCreate::build()
{
    setObjectName(QStringLiteral("fmOpEshopCreate"));
    setWindowTitle(QStringLiteral("Регистрация электронного магазина"));
    lblHeader = NewDialogHeader(QStringLiteral("Регистрация электронного магазина"), this);

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));

    // ---- "Общая информация"
    auto* tsInfo = new QWidget(pcMain);
    auto* gbInfo = new QGroupBox(QStringLiteral(" Общие сведения "), tsInfo);
    edtName = Edit(gbInfo, "edtName");
    edtAddress = Edit(gbInfo, "edtAddress");
    rbModeWork = new QRadioButton(QStringLiteral("Рабочий"), gbInfo);
    rbModeWork->setObjectName(QStringLiteral("rbModeWork"));
    rbModeTest = new QRadioButton(QStringLiteral("Тестовый"), gbInfo);
    rbModeTest->setObjectName(QStringLiteral("rbModeTest"));
    rbModeWork->setChecked(true);
    // Radio buttons exclude each other among children of one parent. Adding the mode pair to this
    // box's layout moves it out of gbInfo before the commission pair is created there, and that
    // pair then gets a box of its own. With all four left in gbInfo, checking rbComissPay would
    // uncheck rbModeWork.
    auto* modeBox = new QWidget(gbInfo);
    auto* mode = new QHBoxLayout(modeBox);
    mode->setContentsMargins(0, 0, 0, 0);
    mode->addWidget(rbModeWork);
    mode->addWidget(rbModeTest);
    mode->addStretch();
    mDescription = new QPlainTextEdit(gbInfo);
    mDescription->setObjectName(QStringLiteral("mDescription"));
    mDescription->setFixedHeight(64);
    rbComissShop = new QRadioButton(QStringLiteral("магазина"), gbInfo);
    rbComissShop->setObjectName(QStringLiteral("rbComissShop"));
    rbComissPay = new QRadioButton(QStringLiteral("плательщика"), gbInfo);
    rbComissPay->setObjectName(QStringLiteral("rbComissPay"));
    rbComissPay->setChecked(true);
    auto* comissBox = new QWidget(gbInfo);
    auto* comiss = new QHBoxLayout(comissBox);
    comiss->setContentsMargins(0, 0, 0, 0);
    comiss->addWidget(rbComissShop);
    comiss->addWidget(rbComissPay);
    comiss->addStretch();
    auto* info = new QFormLayout(gbInfo);
    info->addRow(QStringLiteral("Ваше название, имя или торговая марка компании"), edtName);
    MarkRequired(edtName);
    info->addRow(QStringLiteral("Адрес магазина в формате URL"), edtAddress);
    MarkRequired(edtAddress);
    info->addRow(QStringLiteral("Режим работы магазина"), modeBox);
    MarkRequired(modeBox);
    info->addRow(QStringLiteral("Краткое описание магазина"), mDescription);
    MarkRequired(mDescription);
    info->addRow(QStringLiteral("Взимание комиссии с"), comissBox);
    MarkRequired(comissBox);

    auto* gbMore = new QGroupBox(QStringLiteral(" Дополнительные варианты приема платежей "), tsInfo);
    auto* note = new QLabel(QStringLiteral("Вам необходимо получить акцепт системы Ulvenor для приема платежей в "
                                           "терминалах моментальной оплаты! "),
                            gbMore);
    note->setWordWrap(true);
    chTerminal = Check(gbMore, "chTerminal", QStringLiteral("Разрешить прием платежей через терминалы моментальной оплаты"));
    edtComissTerm = NewAmountField(gbMore, "edtComissTerm", QStringLiteral("Комиссия для терминала"));
    // The commission starts at zero, and the field stays disabled until chTerminal is ticked.
    edtComissTerm->SetValue(Decimal());
    edtComissTerm->setMaximumWidth(100);
    chMirvex = Check(gbMore, "chMirvex", QStringLiteral("Разрешить прием платежей через Mirvex в режиме выставленного счета"));
    auto* more = new QVBoxLayout(gbMore);
    more->addWidget(note);
    more->addWidget(chTerminal);
    auto* term = new QHBoxLayout;
    auto* termCaption = new QLabel(QStringLiteral("Комиссия для терминала"), gbMore);
    term->addWidget(termCaption);
    term->addWidget(edtComissTerm);
    MarkRequired(edtComissTerm, true, termCaption);
    term->addWidget(new QLabel(QStringLiteral("%"), gbMore));
    term->addStretch();
    more->addLayout(term);
    more->addWidget(chMirvex);
    chActive = Check(tsInfo, "chActive", QStringLiteral("Активность магазина"));
    chActive->setChecked(true);
    auto* infoPage = new QVBoxLayout(tsInfo);
    infoPage->addWidget(gbInfo);
    infoPage->addWidget(gbMore);
    infoPage->addWidget(chActive);
    infoPage->addStretch();
    pcMain->addTab(tsInfo, QStringLiteral("Общая информация"));

    // ---- "Tavrix"
    auto* tsTavrix = new QScrollArea(pcMain);
    tsTavrix->setObjectName(QStringLiteral("tsTavrix"));
    // Created without a parent because setWidget below hands its ownership to the scroll area. The
    // layout is put in place before that call, as QScrollArea requires.
    auto* tavrixPage = new QWidget;
    // This group gets no layout: FillPaySystems places the boxes by coordinates, which is why the
    // height has to be set by hand. The starting height of 48 equals what FillPaySystems computes
    // for one row.
    grpTavrix = new QGroupBox(QStringLiteral(" Разрешить дополнительные способы приема платежей "), tavrixPage);
    grpTavrix->setObjectName(QStringLiteral("grpTavrix"));
    // The group follows the tab's width (no sideways bar); only its height is the boxes' own.
    grpTavrix->setFixedHeight(48);
    auto* tavrixLayout = new QVBoxLayout(tavrixPage);
    tavrixLayout->setContentsMargins(8, 8, 8, 8);
    tavrixLayout->addWidget(grpTavrix);
    tavrixLayout->addStretch();
    tsTavrix->setWidget(tavrixPage);
    tsTavrix->setWidgetResizable(true);   // the page fills the tab; bars only when the boxes do not fit
    pcMain->addTab(tsTavrix, QStringLiteral("Tavrix"));

    // ---- "Адреса"
    auto* tsUrls = new QWidget(pcMain);
    auto* gbSign = new QGroupBox(QStringLiteral(" Контрольная подпись "), tsUrls);
    edtSKeys = Edit(gbSign, "edtSKeys");
    // Letters and digits only: the key signs the payment forms byte for byte.
    edtSKeys->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z]*")), edtSKeys));
    // With auto-default off, a focused btnGenerate does not take over the Enter key, which stays
    // with btnOk and cannot replace the key by accident.
    btnGenerate = new QPushButton(QStringLiteral("Сгенерировать"), gbSign);
    btnGenerate->setObjectName(QStringLiteral("btnGenerate"));
    btnGenerate->setAutoDefault(false);
    // A read-only countdown of the characters still needed, starting at 30 for the empty key.
    edtWidthSKeys = Edit(gbSign, "edtWidthSKeys", QString::number(kKeyLength));
    edtWidthSKeys->setReadOnly(true);
    edtWidthSKeys->setMaximumWidth(40);
    chAutopay = Check(gbSign, "chAutopay",
                      QStringLiteral("Разрешить автовыплаты (используется в основном в обменных пунктах валют)"));
    auto* sign = new QGridLayout(gbSign);
    sign->addWidget(new QLabel(QStringLiteral("Секретный ключ, не менее 30 знаков\n"
                                              "(допустимые символы: англ.алфавит, цифры)"),
                               gbSign),
                    0, 0, 1, 4);
    sign->addWidget(edtSKeys, 1, 0);
    MarkRequired(edtSKeys);
    sign->addWidget(btnGenerate, 1, 1);
    sign->addWidget(new QLabel(QStringLiteral("Осталось"), gbSign), 1, 2);
    sign->addWidget(edtWidthSKeys, 1, 3);
    sign->addWidget(chAutopay, 2, 0, 1, 4);
    sign->setColumnStretch(0, 1);

    auto* gbPay = new QGroupBox(QStringLiteral(" Сведения об оплате "), tsUrls);
    chResultUrl = Check(gbPay, "chResultUrl",
                        QStringLiteral("Посылать результаты платежа на скрипт\n(Адрес, на который поступают результаты\nоплаты)"));
    edtResultUrl = Edit(gbPay, "edtResultUrl");
    cbResultMethod = Methods(gbPay, "cbResultMethod", false);
    chResultEmail = Check(gbPay, "chResultEmail", QStringLiteral("Посылать результаты платежа на E-mail"));
    edtResultEmail = Edit(gbPay, "edtResultEmail");
    edtResultEmail->setToolTip(QStringLiteral("Укажите адрес электронной почты"));
    chOnlyOk = Check(gbPay, "chOnlyOk", QStringLiteral("Только\nуспешные"));
    edtSuccessUrl = Edit(gbPay, "edtSuccessUrl");
    cbSuccessMethod = Methods(gbPay, "cbSuccessMethod", true);
    edtFailUrl = Edit(gbPay, "edtFailUrl");
    cbFailMethod = Methods(gbPay, "cbFailMethod", true);
    chIpProtect = Check(gbPay, "chIpProtect", QStringLiteral("Включить защиту по IP-адресу"));
    edtIpProtect = Edit(gbPay, "edtIpProtect", QStringLiteral("0.0.0.0"));
    auto* pay = new QGridLayout(gbPay);
    pay->addWidget(chResultUrl, 0, 0);
    pay->addWidget(edtResultUrl, 0, 1);
    pay->addWidget(cbResultMethod, 0, 2);
    pay->addWidget(chResultEmail, 1, 0);
    pay->addWidget(edtResultEmail, 1, 1);
    pay->addWidget(chOnlyOk, 1, 2);
    pay->addWidget(new QLabel(QStringLiteral("Адрес страницы, которая открывается при\nуспешном платеже"), gbPay), 2, 0);
    pay->addWidget(edtSuccessUrl, 2, 1);
    MarkRequired(edtSuccessUrl);
    pay->addWidget(cbSuccessMethod, 2, 2);
    pay->addWidget(new QLabel(QStringLiteral("Адрес страницы, которая открывается при НЕ\nуспешном платеже"), gbPay),
                   3, 0);
    pay->addWidget(edtFailUrl, 3, 1);
    MarkRequired(edtFailUrl);
    pay->addWidget(cbFailMethod, 3, 2);
    pay->addWidget(chIpProtect, 4, 0);
    pay->addWidget(edtIpProtect, 4, 1);
    pay->setColumnStretch(1, 1);
    auto* urlsPage = new QVBoxLayout(tsUrls);
    urlsPage->addWidget(gbSign);
    urlsPage->addWidget(gbPay);
    urlsPage->addStretch();
    pcMain->addTab(tsUrls, QStringLiteral("Адреса"));

    // ---- "Настройка реестров"
    auto* tsRegistry = new QWidget(pcMain);
    // Creates the box, stores it in the member passed by reference and returns its form layout. It
    // has to run before the group's edits are made, since they take the box as their parent.
    auto group = [&](QGroupBox*& box, const char* name) {
        box = new QGroupBox(tsRegistry);
        box->setObjectName(QLatin1String(name));
        return new QFormLayout(box);
    };
    // The check box is a child of the tab, not of gbFTP. UpdateDependents disables the whole
    // group, and a box inside it would be disabled too and could not be ticked again. The script
    // and MySQL boxes follow the same pattern.
    chFtpNeed = Check(tsRegistry, "chFtpNeed", QStringLiteral("Передавать данные на сервер FTP"));
    QFormLayout* ftp = group(gbFTP, "gbFTP");
    edtFtpHost = Edit(gbFTP, "edtFtpHost", QStringLiteral("ftp://"));
    edtFtpPort = Port(gbFTP, "edtFtpPort");
    edtFtpLogin = Edit(gbFTP, "edtFtpLogin");
    edtFtpPassword = Secret(gbFTP, "edtFtpPassword");
    ftp->addRow(QStringLiteral("Адрес хоста"), edtFtpHost);
    ftp->addRow(QStringLiteral("Порт"), edtFtpPort);
    ftp->addRow(QStringLiteral("Логин"), edtFtpLogin);
    ftp->addRow(QStringLiteral("Пароль"), edtFtpPassword);
    chUrlNeed = Check(tsRegistry, "chUrlNeed", QStringLiteral("Посылать сведения на скрипт"));
    QFormLayout* script = group(gbURL, "gbURL");
    edtScriptUrl = Edit(gbURL, "edtScriptUrl");
    cbScriptMethod = Methods(gbURL, "cbScriptMethod", false);
    edtScriptLogin = Edit(gbURL, "edtScriptLogin");
    edtScriptPassword = Secret(gbURL, "edtScriptPassword");
    script->addRow(QStringLiteral("URL-адрес"), edtScriptUrl);
    script->addRow(QStringLiteral("Метод"), cbScriptMethod);
    script->addRow(QStringLiteral("Логин"), edtScriptLogin);
    script->addRow(QStringLiteral("Пароль"), edtScriptPassword);
    chMysqlNeed = Check(tsRegistry, "chMysqlNeed", QStringLiteral("Вставлять данные в базу данных"));
    QFormLayout* mysql = group(gbMysql, "gbMysql");
    edtMysqlHost = Edit(gbMysql, "edtMysqlHost");
    edtMysqlPort = Port(gbMysql, "edtMysqlPort");
    edtMysqlLogin = Edit(gbMysql, "edtMysqlLogin");
    edtMysqlPassword = Secret(gbMysql, "edtMysqlPassword");
    edtMysqlDB = Edit(gbMysql, "edtMysqlDB");
    mysql->addRow(QStringLiteral("Адрес хоста"), edtMysqlHost);
    mysql->addRow(QStringLiteral("Порт"), edtMysqlPort);
    mysql->addRow(QStringLiteral("Логин"), edtMysqlLogin);
    mysql->addRow(QStringLiteral("Пароль"), edtMysqlPassword);
    mysql->addRow(QStringLiteral("Название базы данных"), edtMysqlDB);
    auto* registry = new QVBoxLayout(tsRegistry);
    // The element type is spelled out because the list mixes check boxes and group boxes, from
    // which no common type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{chFtpNeed, gbFTP, chUrlNeed, gbURL, chMysqlNeed, gbMysql})
        registry->addWidget(w);
    registry->addStretch();
    pcMain->addTab(tsRegistry, QStringLiteral("Настройка реестров"));

    btnOk = new QPushButton(QStringLiteral("Сохранить"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblHeader);
    root->addWidget(pcMain, 1);
    root->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TfmOpEshopCreate::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnGenerate, &QPushButton::clicked, this, &TfmOpEshopCreate::btnGenerateClick);
    // Runs for typed text and for setText alike, so loading a shop updates the countdown too. A
    // key of 12 characters shows 18 and one of 30 shows 0; a longer key leaves the text as it was,
    // so no negative number appears.
    connect(edtSKeys, &QLineEdit::textChanged, this, [this](const QString& key) {
        if (key.size() <= kKeyLength)
            edtWidthSKeys->setText(QString::number(kKeyLength - key.size()));
    });
    // These are the boxes UpdateDependents reads. A new box that enables other inputs has to be
    // added both here and there.
    for (QCheckBox* c : {chTerminal, chResultUrl, chResultEmail, chIpProtect, chFtpNeed, chUrlNeed, chMysqlNeed})
        connect(c, &QCheckBox::toggled, this, &TfmOpEshopCreate::UpdateDependents);
    // No box has been toggled yet, so without this call the dependent inputs would start enabled
    // beside unticked boxes.
    UpdateDependents();
}

// Derives the enabled state of the dependent inputs from the check boxes alone, so it can run
// again at any time with the same outcome. Disabling keeps the text: unticking and ticking again
// brings the typed values back. It also means that SaveFields still sends the result address,
// e-mail, IP and commission of unticked boxes, while it leaves out the FTP, script and MySQL
// details.
void TfmOpEshopCreate::UpdateDependents()
{
    edtComissTerm->setEnabled(chTerminal->isChecked());
    edtResultUrl->setEnabled(chResultUrl->isChecked());
    // An address to send the results to is asked for once the sending is ticked.
    MarkRequired(edtResultUrl, chResultUrl->isChecked(), chResultUrl);
    MarkRequired(edtResultEmail, chResultEmail->isChecked(), chResultEmail);
    cbResultMethod->setEnabled(chResultUrl->isChecked());
    edtResultEmail->setEnabled(chResultEmail->isChecked());
    chOnlyOk->setEnabled(chResultEmail->isChecked());
    edtIpProtect->setEnabled(chIpProtect->isChecked());
    gbFTP->setEnabled(chFtpNeed->isChecked());
    gbURL->setEnabled(chUrlNeed->isChecked());
    gbMysql->setEnabled(chMysqlNeed->isChecked());
}

// Replaces whatever key is in the edit. The change runs the countdown handler first, and the
// explicit zero then stands whatever that handler left.
void TfmOpEshopCreate::btnGenerateClick()
{
    edtSKeys->setText(RandomPwd(kKeyLength));
    edtWidthSKeys->setText(QStringLiteral("0"));
}

// Rebuilds the boxes from the table, one for each row. PaySystems lists the current boxes for
// SaveFields, so it is emptied together with the widgets; a pointer left behind would dangle. A
// null or empty table leaves no boxes and the group's height as it was. With withActive false the
// "active" column is ignored and every box starts unticked.
void TfmOpEshopCreate::FillPaySystems(const uCMD_::TResultFields* table, bool withActive)
{
    qDeleteAll(PaySystems);
    PaySystems.clear();
    if (!table || table->RowCount == 0)
        return;
    for (int row = 0; row < table->RowCount; ++row) {
        auto* box = new QCheckBox(table->GetFieldValue(QStringLiteral("name"), row), grpTavrix);
        box->setObjectName(QStringLiteral("chPaySystem%1").arg(row));
        // The code travels with its box as a property, so SaveFields needs no table later. Text
        // that is not a number becomes 0.
        box->setProperty("code", table->GetFieldValue(QStringLiteral("code"), row).trimmed().toInt());
        // Rows are 24 pixels apart below a 24 pixel margin for the group's title: row 0 sits at 24
        // and row 2 at 72.
        box->setGeometry(16, 24 + 24 * row, 550, 20);
        box->setChecked(withActive && table->GetFieldValue(QStringLiteral("active"), row) == QLatin1String("1"));
        // A child added to a parent that is already on screen stays hidden until it is shown
        // explicitly.
        box->show();
        PaySystems.append(box);
    }
    // Five rows give 24 + 96 + 24 = 144. The last box starts at 120 and is 20 high, so it ends at
    // 140, inside the group. The spacing must match the geometry above, or the last boxes are cut
    // off.
    const int height = 24 + 24 * (table->RowCount - 1) + 24;
    grpTavrix->setFixedHeight(height);
}

// Reads NumShop, so that has to be set first. A new shop needs just the list of payment systems;
// for an edited one the same answer carries both the fields and the payment system table.
bool TfmOpEshopCreate::Prepare()
{
    try {
        if (NumShop.isEmpty()) {
            // A null answer is passed on as a null table: the dialog still opens, with no payment
            // system boxes.
            uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD({}, QStringLiteral("getlist_paysystems"), false);
            FillPaySystems(answer ? answer->Table.get() : nullptr, false);
            return true;
        }
        uCMD_::TResultCMDPtr answer =
            SessionOlderCmd().SendCMD({{QStringLiteral("num_eshop"), NumShop}}, QStringLiteral("getparams_eshop"), false);
        if (answer)
            ShowShop(*answer);
        // Replaces the registration caption set in build, in the window title and the header
        // alike.
        const QString title = picklists::LangText(QStringLiteral("edit_shop_info")) + NumShop;
        setWindowTitle(title);
        lblHeader->setText(title);
        return true;
    } catch (const EAbort&) {
        return false;
    }
}

// Copies the server's answer into the widgets. Two choices fall back to the starting values of
// build: the mode is working unless the server sends "0", and the payer bears the commission
// unless "comiss_shop" is "1".
void TfmOpEshopCreate::ShowShop(const uCMD_::TResultCMD& a)
{
    auto value = [&](const char* name) { return a.GetAnswerValue(QLatin1String(name)); };
    // Just the exact text "1" ticks a box; any other value unticks it.
    auto check = [&](QCheckBox* box, const char* name) { box->setChecked(value(name) == QLatin1String("1")); };
    // A text that is not among the items gives index -1, which leaves the combo box with nothing
    // selected instead of silently keeping GET. "LINK" as the result method does this, since that
    // box was built without it. CheckFailed looks for this index.
    auto method = [&](QComboBox* box, const char* name) { box->setCurrentIndex(box->findText(value(name))); };

    edtName->setText(value("name"));
    edtAddress->setText(value("address"));
    (value("mode") == QLatin1String("0") ? rbModeTest : rbModeWork)->setChecked(true);
    mDescription->setPlainText(value("description"));
    (value("comiss_shop") == QLatin1String("1") ? rbComissShop : rbComissPay)->setChecked(true);
    check(chTerminal, "terminal");
    edtComissTerm->SetWireText(value("terminal_comiss"));
    check(chMirvex, "mirvex");
    check(chActive, "active");
    edtSKeys->setText(value("skeys"));
    check(chAutopay, "autopay");
    check(chResultUrl, "is_result_url");
    edtResultUrl->setText(value("result_url"));
    method(cbResultMethod, "result_method");
    check(chResultEmail, "is_result_email");
    edtResultEmail->setText(value("result_email"));
    check(chOnlyOk, "result_email_only_ok");
    edtSuccessUrl->setText(value("success_url"));
    method(cbSuccessMethod, "success_method");
    edtFailUrl->setText(value("fail_url"));
    method(cbFailMethod, "fail_method");
    check(chIpProtect, "ip_protect_need");
    edtIpProtect->setText(value("ip_protect"));
    check(chFtpNeed, "ftp_need");
    edtFtpHost->setText(value("ftp_host"));
    edtFtpPort->SetWireText(value("ftp_port"));
    edtFtpLogin->setText(value("ftp_login"));
    edtFtpPassword->setText(value("ftp_password"));
    check(chUrlNeed, "script_need");
    edtScriptUrl->setText(value("script_url"));
    method(cbScriptMethod, "script_method");
    edtScriptLogin->setText(value("script_login"));
    edtScriptPassword->setText(value("script_password"));
    check(chMysqlNeed, "mysql_need");
    edtMysqlHost->setText(value("mysql_host"));
    edtMysqlPort->SetWireText(value("mysql_port"));
    edtMysqlLogin->setText(value("mysql_login"));
    edtMysqlPassword->setText(value("mysql_password"));
    edtMysqlDB->setText(value("mysql_db"));
    // Long addresses in short edits: their beginning is what tells them apart.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->setCursorPosition(0);
    // toggled fires just when a box changes, so this call settles the dependent inputs whatever
    // mix of values was loaded.
    UpdateDependents();
    // The answer keeps the table; the pointer is read during this call and not stored.
    FillPaySystems(a.Table.get(), true);
}

// Collects the form without checking it, so btnOkClick runs its checks beforehand. Amount fields
// go out through Wire(), the counterpart of SetWireText in ShowShop.
uCMD_::TFormFields TfmOpEshopCreate::SaveFields() const
{
    uCMD_::TFormFields f;
    auto add = [&f](const char* name, const QString& value) { f.AddFormField(QLatin1String(name), value); };
    add("name", edtName->text());
    add("address", edtAddress->text());
    // The working mode is "1" and the test mode "0", the value ShowShop compares with.
    add("mode", Flag(rbModeWork->isChecked()));
    add("description", mDescription->toPlainText());
    add("comiss_shop", Flag(rbComissShop->isChecked()));
    add("terminal", Flag(chTerminal->isChecked()));
    add("terminal_comiss", edtComissTerm->Wire());
    add("mirvex", Flag(chMirvex->isChecked()));
    add("active", Flag(chActive->isChecked()));
    add("skeys", edtSKeys->text());
    add("autopay", Flag(chAutopay->isChecked()));
    add("is_result_url", Flag(chResultUrl->isChecked()));
    add("result_url", edtResultUrl->text());
    add("result_method", cbResultMethod->currentText());
    add("is_result_email", Flag(chResultEmail->isChecked()));
    add("result_email", edtResultEmail->text());
    add("result_email_only_ok", Flag(chOnlyOk->isChecked()));
    add("success_url", edtSuccessUrl->text());
    add("success_method", cbSuccessMethod->currentText());
    add("fail_url", edtFailUrl->text());
    add("fail_method", cbFailMethod->currentText());
    add("ip_protect_need", Flag(chIpProtect->isChecked()));
    add("ip_protect", edtIpProtect->text());
    add("ftp_need", Flag(chFtpNeed->isChecked()));
    // With the box unticked the server gets "ftp_need" as "0" and none of the connection fields.
    // The script and MySQL blocks below work the same way.
    if (chFtpNeed->isChecked()) {
        add("ftp_host", edtFtpHost->text());
        add("ftp_port", edtFtpPort->Wire());
        add("ftp_login", edtFtpLogin->text());
        add("ftp_password", edtFtpPassword->text());
    }
    add("script_need", Flag(chUrlNeed->isChecked()));
    if (chUrlNeed->isChecked()) {
        add("script_url", edtScriptUrl->text());
        add("script_method", cbScriptMethod->currentText());
        add("script_login", edtScriptLogin->text());
        add("script_password", edtScriptPassword->text());
    }
    add("mysql_need", Flag(chMysqlNeed->isChecked()));
    if (chMysqlNeed->isChecked()) {
        add("mysql_host", edtMysqlHost->text());
        add("mysql_port", edtMysqlPort->Wire());
        // The database name goes before the login here, although the form shows it last.
        add("mysql_db", edtMysqlDB->text());
        add("mysql_login", edtMysqlLogin->text());
        add("mysql_password", edtMysqlPassword->text());
    }
    // The codes of the ticked boxes in row order, joined by commas: with codes 3, 7 and 12 and the
    // middle box unticked the field is "3,12". With nothing ticked it is sent empty, not left out.
    QStringList codes;
    for (const QCheckBox* box : PaySystems)
        if (box->isChecked())
            codes << QString::number(box->property("code").toInt());
    add("pay_systems", codes.join(u','));
    // Sent just when editing. btnOkClick chooses "setparams_eshop" by the same test, so the
    // command and this field stay in step.
    if (!NumShop.isEmpty())
        add("num_eshop", NumShop);
    return f;
}

// Empty required inputs are reported before the rules below are looked at, so an empty key is
// reported as missing, not as too short.
bool TfmOpEshopCreate::CheckFailed()
{
    const QString key = edtSKeys->text();
    // The inputs a box enables are asked for only while it is ticked: disabled, they are not asked for.
    if (!RequiredFilled(this))
        return true;
    // Each entry holds the failing condition, the key of its message and the input concerned; the
    // order sets which failure is reported first. A key of 29 characters fails and one of 30
    // passes, with no upper limit. An index of -1 comes from ShowShop meeting an unknown method.
    // The result method matters just while its box is ticked.
    return InputRuleFailed({
        {key.size() < kKeyLength, "incorrect_param_secret_length", edtSKeys},
        {chResultUrl->isChecked() && cbResultMethod->currentIndex() < 0, "incorrect_param_method_result",
         cbResultMethod},
        {cbSuccessMethod->currentIndex() < 0, "incorrect_param_method_success", cbSuccessMethod},
        {cbFailMethod->currentIndex() < 0, "incorrect_param_nethod_fail", cbFailMethod},
    });
}

// Each early return leaves the dialog open with the input as typed; accept() is reached after a
// zero result alone.
void TfmOpEshopCreate::btnOkClick()
{
    if (CheckFailed())
        return;
    // Take is called here for its verdict: false stops the saving. The strings it fills are not
    // used further, since SaveFields reads the same fields through Wire().
    QString commission, ftpPort, mysqlPort;
    if (chTerminal->isChecked() && !edtComissTerm->Take(commission))
        return;
    // A port is checked just while its group is ticked, because an unticked group's port is not
    // sent. If the FTP port fails, the MySQL port is not tried.
    if ((chFtpNeed->isChecked() && !edtFtpPort->Take(ftpPort)) || (chMysqlNeed->isChecked() && !edtMysqlPort->Take(mysqlPort)))
        return;
    uCMD_::TResultCMDPtr answer;
    try {
        answer = SessionOlderCmd().SendCMD(SaveFields(), NumShop.isEmpty() ? QStringLiteral("register_eshop")
                                                                           : QStringLiteral("setparams_eshop"),
                                           false);
    } catch (const EAbort&) {
        return;   // the delivery's failure was shown; the input stays
    }
    if (!answer)
        return;
    // A non-zero result is the server's refusal; its text explains why, and the user can correct
    // the form and save again.
    if (answer->result != 0) {
        ShowError(answer->result_text);
        return;
    }
    ui::messages().showMessage(ui::MessageKind::Information, picklists::LangText(QStringLiteral("message")),
                               answer->result_text, this);
    // Makes ExecModal return Accepted, which ShowEshopDialog reports as true.
    accept();
}

// NumShop has to be set before Prepare, which chooses its request by it. False covers both a
// failed fetch, where the dialog is not shown at all, and a cancelled dialog.
bool ShowEshopDialog(QWidget* parent, const QString& numShop)
{
    TfmOpEshopCreate dialog(parent);
    dialog.NumShop = numShop;
    if (!dialog.Prepare())
        return false;
    return ExecModal(dialog) == QDialog::Accepted;
}
