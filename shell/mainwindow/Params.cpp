/*
 * Lets the user view and change the program's settings in a tabbed dialog. The constructor builds
 * the tabs and then FormCreate fills them from dmApi->ConfigKRV, so dmApi and its configuration
 * must exist before the dialog is created. Edits mostly stay in the controls until btnOKClick
 * copies them into the configuration. Two things act earlier: the processing version buttons write
 * their flag at the click, and a skin preview changes the whole application at once. For the
 * preview, SaveSkinState keeps the previous look and reject brings it back.
 */
#include "shell/mainwindow/Params.h"

#include "core/ThreadLog.h"
#include "core/channel/CMD.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigColor.h"
#include "core/local/ConfigKRV.h"
#include "core/local/LangFile.h"
#include "core/local/UserFolders.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/Codepage.h"
#include "platform/IniFile.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Skins.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/mainwindow/MainForm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QApplication>
#include <QToolButton>
#include <QVBoxLayout>

#include <cerrno>

namespace {

const QString kAll = QStringLiteral("==ВСЕ==");
// Appears in the caption of the recommended choice and is written to the configuration both when
// the dialog opens with that choice and on OK, so a change here reaches stored settings through
// either path.
const QString kRecommended = QStringLiteral("1.124.*.*");

// A value with anything in its top byte is not a plain colour triple, so the palette's button
// colour stands in for it. Other values are converted directly.
QColor ToQColor(TColor c)
{
    if (c & 0xFF000000u)
        return QPalette().color(QPalette::Button);
    return ColorToQColor(c);
}

// Packs red into the lowest byte, then green, then blue, and drops alpha. Red 255, green 128, blue
// 0 gives 0x000080FF.
TColor FromQColor(const QColor& c)
{
    return TColor(c.red()) | (TColor(c.green()) << 8) | (TColor(c.blue()) << 16);
}

// The "colour" property is the value that is read back later; the style sheet only displays it.
// Both must change together, so a panel's colour should be set through this function. The caption
// turns white on dark colours: (0, 0, 128) has a lightness of about 64, below 128, while white has
// 255 and gets black text.
void ShowColour(QPushButton* panel, const QColor& colour)
{
    panel->setProperty("colour", colour);
    const QColor text = colour.lightness() < 128 ? Qt::white : Qt::black;
    panel->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid #808080; "
                                        "padding: 4px; }")
                             .arg(colour.name(), text.name()));
}

// Relies on ColourPanel having stored the property when the button was made; without it the result
// would be an invalid colour.
QColor PanelColour(const QPushButton* panel) { return panel->property("colour").value<QColor>(); }

QLineEdit* Named(QLineEdit* edit, const char* name)
{
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Silently skips the line while dmApi or its log is absent, so callers need no check of their own.
void LogInfo(const QString& text)
{
    if (dmApi && dmApi->Log())
        dmApi->Log()->WriteInfo(text);
}

// A dictionary of the file cache, fetched from the server when the file is missing; false, with the error
// box shown, when that fails.
bool EnsureDictionary(const QString& file, bool (*update)(QString&), const QString& what)
{
    // Existence is the only test. A cached file is used whatever its age, and the "↻" buttons are
    // the way to fetch a newer one.
    if (QFileInfo::exists(file))
        return true;
    QString err;
    if (update(err))
        return true;
    ShowError(QStringLiteral("Ошибка при получении ") + what + QStringLiteral(": ") + err);
    return false;
}

// A field with its browse button on one row.
QWidget* WithButton(QLineEdit* edit, QToolButton* button)
{
    // The row has no parent yet; it gets one when the caller adds it to a layout. Through its own
    // layout it becomes the parent of both the field and the button, so disabling the row disables
    // the two together.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    button->setText(QStringLiteral("…"));
    layout->addWidget(button);
    return row;
}

} // namespace

// Replaceable, so that a colour can be supplied without opening the dialog. The colour passed in
// is the starting choice and is overwritten only when true is returned; a cancelled QColorDialog
// gives an invalid colour and leaves it alone.
std::function<bool(QColor&, QWidget*)> TfmParams::ChooseColour = [](QColor& colour, QWidget* parent) {
    const QColor chosen = QColorDialog::getColor(colour, parent);
    if (!chosen.isValid())
        return false;
    colour = chosen;
    return true;
};

// Looks for Cyrillic letters in the folder part of a path. A last name with a suffix counts as a
// file and is cut off first: "/home/Документы/key.cer" is tested as "/home/Документы", where "Д"
// is byte 196 in Windows-1251 and gives true. The letters "А" to "я" fill 192 to 255 there, hence
// the limit of 191. The cast is needed because a signed char would hold these bytes as negative
// numbers.
bool TfmParams::IsKirillitca(const QString& Path)
{
    const QFileInfo info(Path);
    const QString folder = info.suffix().isEmpty() ? Path : info.path();
    for (const char byte : Cp1251::fromUnicodeLossy(folder))
        if (uint8_t(byte) > 191)
            return true;
    return false;
}

TfmParams::TfmParams(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmParams"));
    setWindowTitle(QStringLiteral("Параметры"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    pcParams = new QTabWidget(this);
    pcParams->setObjectName(QStringLiteral("pcParams"));
    layout->addWidget(pcParams);
    // The tabs appear in the order of these calls. FormCreate touches controls on all five tabs,
    // so it has to stay after the last of them.
    BuildGeneral();
    BuildColors();
    BuildConnect();
    BuildSign();
    BuildDirectory();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfmParams::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfmParams::btnCancelClick);

    FormCreate();
}

void TfmParams::BuildGeneral()
{
    tsGeneral = new QWidget;
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    auto* page = new QVBoxLayout(tsGeneral);

    auto* region = new QGroupBox(QStringLiteral("Настройка региона"));
    region->setObjectName(QStringLiteral("gbRegion"));
    auto* grid = new QGridLayout(region);
    cbCountry = new QComboBox;
    cbCountry->setObjectName(QStringLiteral("cbCountry"));
    cbRegion = new QComboBox;
    cbRegion->setObjectName(QStringLiteral("cbRegion"));
    btnUpdateCountries = new QPushButton(QStringLiteral("↻"));
    btnUpdateCountries->setObjectName(QStringLiteral("btnUpdateCountries"));
    btnUpdateCountries->setToolTip(QStringLiteral("Обновить список стран с сервера"));
    btnUpdateRegions = new QPushButton(QStringLiteral("↻"));
    btnUpdateRegions->setObjectName(QStringLiteral("btnUpdateRegions"));
    btnUpdateRegions->setToolTip(QStringLiteral("Обновить список регионов с сервера"));
    btnLoadCountries = new QPushButton(QStringLiteral("Показать все страны"));
    btnLoadCountries->setObjectName(QStringLiteral("btnLoadCountries"));
    btnLoadCountries->setVisible(false);
    grid->addWidget(new QLabel(QStringLiteral("Страна:")), 0, 0);
    grid->addWidget(cbCountry, 0, 1);
    grid->addWidget(btnUpdateCountries, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Регион:")), 1, 0);
    grid->addWidget(cbRegion, 1, 1);
    grid->addWidget(btnUpdateRegions, 1, 2);
    grid->addWidget(btnLoadCountries, 2, 1);
    grid->setColumnStretch(1, 1);
    page->addWidget(region);

    auto* version = new QGroupBox(QStringLiteral("Версия процессинга"));
    version->setObjectName(QStringLiteral("gbSEMTRAVer"));
    auto* v = new QGridLayout(version);
    rbRecommendedSEMTRAVEr = new QRadioButton(QStringLiteral(" Использовать рекомендуемую версию процессинга"));
    rbRecommendedSEMTRAVEr->setObjectName(QStringLiteral("rbRecommendedSEMTRAVEr"));
    rbLASTVer = new QRadioButton(QStringLiteral(" Использовать последнюю версию процессинга (LAST)"));
    rbLASTVer->setObjectName(QStringLiteral("rbLASTVer"));
    rbEdtSEMTRAVer = new QRadioButton(QStringLiteral(" Указать вручную"));
    rbEdtSEMTRAVer->setObjectName(QStringLiteral("rbEdtSEMTRAVer"));
    // Each button is cleared by hand, as the choice is written at the click.
    for (QRadioButton* b : {rbRecommendedSEMTRAVEr, rbLASTVer, rbEdtSEMTRAVer})
        b->setAutoExclusive(false);
    edtSEMTRAVer = Named(new QLineEdit, "edtSEMTRAVer");
    v->addWidget(rbRecommendedSEMTRAVEr, 0, 0, 1, 2);
    v->addWidget(rbLASTVer, 1, 0, 1, 2);
    v->addWidget(rbEdtSEMTRAVer, 2, 0);
    v->addWidget(edtSEMTRAVer, 2, 1);
    page->addWidget(version);
    connect(rbRecommendedSEMTRAVEr, &QRadioButton::clicked, this, &TfmParams::rbRecommendedSEMTRAVErClick);
    connect(rbLASTVer, &QRadioButton::clicked, this, &TfmParams::rbLASTVerClick);
    connect(rbEdtSEMTRAVer, &QRadioButton::clicked, this, &TfmParams::rbEdtSEMTRAVerClick);

    auto* rate = new QGroupBox(QStringLiteral("Конвертация валют"));
    rate->setObjectName(QStringLiteral("gbAutoRate"));
    auto* r = new QVBoxLayout(rate);
    cbAutoRate = new QCheckBox(QStringLiteral("Автоматически конвертировать валюту по курсу системы при оплате со "
                                              "счетов, валюта которой отлична от валюты получателя средств"));
    cbAutoRate->setObjectName(QStringLiteral("cbAutoRate"));
    r->addWidget(cbAutoRate);
    page->addWidget(rate);

    // Shown without function, as the program has always shown it.
    auto* money = new QGroupBox(QStringLiteral("Формат денежных сумм"));
    money->setObjectName(QStringLiteral("gbMoneyFormat"));
    auto* m = new QFormLayout(money);
    auto* groups = new QComboBox;
    groups->setObjectName(QStringLiteral("cbThousandSeparator"));
    auto* zero = new QComboBox;
    zero->setObjectName(QStringLiteral("cbZeroFormat"));
    m->addRow(QStringLiteral("Разделитель групп разрядов"), groups);
    m->addRow(QStringLiteral("Отображение нуля"), zero);
    money->setEnabled(false);
    page->addWidget(money);

    btnUploadDocTemplate = new QPushButton(QStringLiteral("Обновить шаблоны документов"));
    btnUploadDocTemplate->setObjectName(QStringLiteral("btnUploadDocTemplate"));
    btnUploadDocTemplate->setVisible(false);
    page->addWidget(btnUploadDocTemplate);
    page->addStretch();
    pcParams->addTab(tsGeneral, QStringLiteral("Общие"));

    // The activated signal is sent only for a choice made by the user. Filling the list or setting
    // its index in code does not send it, so code that changes the country calls the region
    // loading itself.
    connect(cbCountry, &QComboBox::activated, this, &TfmParams::cbCountryChange);
    connect(btnUpdateCountries, &QPushButton::clicked, this, &TfmParams::btnUpdateCountriesClick);
    connect(btnUpdateRegions, &QPushButton::clicked, this, &TfmParams::btnUpdateRegionsClick);
    connect(btnLoadCountries, &QPushButton::clicked, this, &TfmParams::btnLoadCountriesClick);
    connect(btnUploadDocTemplate, &QPushButton::clicked, this, &TfmParams::btnUploadDocTemplateClick);
}

// Makes one colour button and connects it to the shared click handler. The lambda carries the
// button along, which is how pnlClrGreenClick knows whose colour to change despite its name.
QPushButton* TfmParams::ColourPanel(const QString& name, const QString& caption, TColor colour)
{
    auto* panel = new QPushButton(caption);
    panel->setObjectName(name);
    panel->setMinimumHeight(28);
    ShowColour(panel, ToQColor(colour));
    connect(panel, &QPushButton::clicked, this, [this, panel] { pnlClrGreenClick(panel); });
    return panel;
}

void TfmParams::BuildColors()
{
    // The configuration is read while the tab is being built, before FormCreate runs, so the
    // statistics and bill colours are already in place and are not loaded again there.
    const TColors& colors = *dmApi->ConfigKRV->Color;
    tsColors = new QWidget;
    tsColors->setObjectName(QStringLiteral("tsColors"));
    auto* page = new QVBoxLayout(tsColors);

    auto* stat = new QGroupBox(QStringLiteral("Финансовая статистика"));
    stat->setObjectName(QStringLiteral("gbFinStat"));
    auto* s = new QVBoxLayout(stat);
    s->addWidget(pnlClrGreen = ColourPanel(QStringLiteral("pnlClrGreen"), QStringLiteral("Успешно завершенные"),
                                           colors.ClrGreen()));
    s->addWidget(pnlClrYellow = ColourPanel(QStringLiteral("pnlClrYellow"), QStringLiteral("В обработке"),
                                            colors.ClrYellow()));
    s->addWidget(pnlClrRed = ColourPanel(QStringLiteral("pnlClrRed"), QStringLiteral("Неуспешно завершенные"),
                                         colors.ClrRed()));
    page->addWidget(stat);

    auto* bills = new QGroupBox(QStringLiteral("Выставленные счета"));
    bills->setObjectName(QStringLiteral("gbBills"));
    auto* b = new QVBoxLayout(bills);
    b->addWidget(pnlClrVSpay = ColourPanel(QStringLiteral("pnlClrVSpay"), QStringLiteral("Оплаченные"),
                                           colors.ClrVSpay()));
    b->addWidget(pnlClrVSpartPay = ColourPanel(QStringLiteral("pnlClrVSpartPay"),
                                               QStringLiteral("Частично оплаченные"), colors.ClrVSpartPay()));
    b->addWidget(pnlClrVSnotPay = ColourPanel(QStringLiteral("pnlClrVSnotPay"), QStringLiteral("Неоплаченные"),
                                              colors.ClrVSnotPay()));
    b->addWidget(pnlClrVSrefused = ColourPanel(QStringLiteral("pnlClrVSrefused"), QStringLiteral("Отказ от оплаты"),
                                               colors.ClrVSrefused()));
    page->addWidget(bills);

    gbUserColor = new QGroupBox(QStringLiteral("Цветовая схема для текущего пользователя"));
    gbUserColor->setObjectName(QStringLiteral("gbUserColor"));
    auto* u = new QHBoxLayout(gbUserColor);
    // White is a starting value. FormCreate replaces it with the user's own colour and shows the
    // group, but only when the configuration has a UserOpt.
    clrUserColor = ColourPanel(QStringLiteral("clrUserColor"), QString(), 0x00FFFFFF);
    chkUserColorStandart = new QCheckBox(QStringLiteral("Стандартная цветовая схема"));
    chkUserColorStandart->setObjectName(QStringLiteral("chkUserColorStandart"));
    u->addWidget(clrUserColor);
    u->addWidget(chkUserColorStandart);
    gbUserColor->setVisible(false);
    page->addWidget(gbUserColor);
    connect(chkUserColorStandart, &QCheckBox::clicked, this, &TfmParams::chkUserColorStandartClick);

    auto* skin = new QGroupBox(QStringLiteral("Скин"));
    skin->setObjectName(QStringLiteral("gbSkin"));
    auto* k = new QGridLayout(skin);
    chkSkin = new QCheckBox(QStringLiteral("Включить скины"));
    chkSkin->setObjectName(QStringLiteral("chkSkin"));
    lblSkin = new QLabel(QStringLiteral("Скин:"));
    lblSkin->setObjectName(QStringLiteral("lblSkin"));
    cbSkin = new QComboBox;
    cbSkin->setObjectName(QStringLiteral("cbSkin"));
    btnSkinShow = new QPushButton(QStringLiteral("Просмотреть"));
    btnSkinShow->setObjectName(QStringLiteral("btnSkinShow"));
    btnSkinPreview = new QPushButton(QStringLiteral("◀"));
    btnSkinPreview->setObjectName(QStringLiteral("btnSkinPreview"));
    btnSkinNext = new QPushButton(QStringLiteral("▶"));
    btnSkinNext->setObjectName(QStringLiteral("btnSkinNext"));
    chkSkinAuto = new QCheckBox(QStringLiteral("Автопросмотр"));
    chkSkinAuto->setObjectName(QStringLiteral("chkSkinAuto"));
    k->addWidget(chkSkin, 0, 0, 1, 4);
    k->addWidget(lblSkin, 1, 0);
    k->addWidget(cbSkin, 1, 1);
    k->addWidget(btnSkinPreview, 1, 2);
    k->addWidget(btnSkinNext, 1, 3);
    k->addWidget(btnSkinShow, 2, 1);
    k->addWidget(chkSkinAuto, 2, 2, 1, 2);
    k->setColumnStretch(1, 1);
    page->addWidget(skin);
    page->addStretch();
    pcParams->addTab(tsColors, QStringLiteral("Цвета"));

    connect(chkSkin, &QCheckBox::clicked, this, &TfmParams::chkSkinClick);
    // As with the country list, activated leaves out changes made in code. FormCreate can
    // therefore select the stored skin without starting a preview.
    connect(cbSkin, &QComboBox::activated, this, &TfmParams::cbSkinChange);
    connect(btnSkinShow, &QPushButton::clicked, this, &TfmParams::btnSkinShowClick);
    connect(btnSkinPreview, &QPushButton::clicked, this, &TfmParams::btnSkinPreviewClick);
    connect(btnSkinNext, &QPushButton::clicked, this, &TfmParams::btnSkinNextClick);
}

void TfmParams::BuildConnect()
{
    tsConnect = new QWidget;
    tsConnect->setObjectName(QStringLiteral("tsConnect"));
    auto* page = new QVBoxLayout(tsConnect);
    chkProxy = new QCheckBox(QStringLiteral("Включить настройку соединения через прокси-сервер"));
    chkProxy->setObjectName(QStringLiteral("chkProxy"));
    page->addWidget(chkProxy);
    pProxy = new QWidget;
    pProxy->setObjectName(QStringLiteral("pProxy"));
    auto* form = new QFormLayout(pProxy);
    edtProxyServer = Named(new QLineEdit, "edtProxyServer");
    edtProxyPort = NewAmountField(nullptr, "edtProxyPort", QStringLiteral("Порт"), TAmountField::TKind::Code);
    // Ports run from 0 to 65535, the span of a 16-bit TCP port number.
    edtProxyPort->SetRange(Decimal(), Decimal::fromInt(65535));
    edtProxyLogin = Named(new QLineEdit, "edtProxyLogin");
    edtProxyPassword = Named(new QLineEdit, "edtProxyPassword");
    edtProxyPassword->setEchoMode(QLineEdit::Password);
    chkProxyBase = new QCheckBox(QStringLiteral("Базовая аутентификация"));
    chkProxyBase->setObjectName(QStringLiteral("chkProxyBase"));
    form->addRow(QStringLiteral("Сервер:"), edtProxyServer);
    form->addRow(QStringLiteral("Порт:"), edtProxyPort);
    form->addRow(QStringLiteral("Логин:"), edtProxyLogin);
    form->addRow(QStringLiteral("Пароль:"), edtProxyPassword);
    form->addRow(QString(), chkProxyBase);
    page->addWidget(pProxy);
    page->addStretch();
    pcParams->addTab(tsConnect, QStringLiteral("Соединение"));
    connect(chkProxy, &QCheckBox::clicked, this, &TfmParams::chkProxyClick);
}

void TfmParams::BuildSign()
{
    tsSign = new QWidget;
    tsSign->setObjectName(QStringLiteral("tsSign"));
    auto* page = new QVBoxLayout(tsSign);
    auto* form = new QFormLayout;
    cbTypeSign = new QComboBox;
    cbTypeSign->setObjectName(QStringLiteral("cbTypeSign"));
    // The order is fixed by LoadSigFields, which selects index 0 for SimpleHash and 1 for
    // SignalCom. The texts matter too: they are compared as they stand and saved as the signature
    // type, so they must not be translated.
    cbTypeSign->addItems({QStringLiteral("SimpleHash"), QStringLiteral("SignalCom")});
    form->addRow(QStringLiteral("Тип подписи:"), cbTypeSign);

    // Adds one path row and stores the new field in the member passed by reference. The browse
    // handlers read that member when clicked, not when the row is made, so they may be written
    // before the field exists. The whole row is returned, so the caller can disable the field and
    // its button in one step.
    auto addPath = [&](QLineEdit*& edit, const char* name, const char* buttonName, const QString& caption,
                       std::function<void()> browse) {
        edit = Named(new QLineEdit, name);
        auto* button = new QToolButton;
        button->setObjectName(QString::fromLatin1(buttonName));
        connect(button, &QToolButton::clicked, this, browse);
        QWidget* row = WithButton(edit, button);
        form->addRow(caption, row);
        return row;
    };
    // This row is left out of FSignalComControls because both signature types use a private key;
    // it stays enabled when SimpleHash is chosen.
    addPath(EdParamKey, "EdParamKey", "btnClientKEY", QStringLiteral("Путь к папке c приватным ключом (*.key) :"),
            [this] { btnClientKEYClick(); });
    // Rows collected in this list are the ones LoadSigFields enables for SignalCom and disables
    // for SimpleHash. In the browse handlers an empty result means that nothing was chosen, and
    // the field keeps its text.
    FSignalComControls << addPath(EdParamCa, "EdParamCa", "btnClientCER", QStringLiteral("Путь к папке с CA :"), [this] {
        const QString folder = ChooseFolder(QStringLiteral("Путь к папке с CA :"), EdParamCa->text());
        if (!folder.isEmpty())
            EdParamCa->setText(folder);
    });
    FSignalComControls << addPath(EdParamCrl, "EdParamCrl", "btnClientCRL", QStringLiteral("Путь к папке с CRL :"), [this] {
        const QString folder = ChooseFolder(QStringLiteral("Путь к папке с CRL :"), EdParamCrl->text());
        if (!folder.isEmpty())
            EdParamCrl->setText(folder);
    });
    // The file dialogs for the certificates and for MessagePro open in the key folder from
    // EdParamPse, not at the path already in their own field.
    FSignalComControls << addPath(EdParamCert, "EdParamCert", "btnClientCERT",
                                  QStringLiteral("Путь к сертификату клиента :"), [this] {
        const QString file = ChooseFile(QStringLiteral("Путь к сертификату клиента :"), EdParamPse->text(),
                                        QStringLiteral("Сертификаты (*.cer *.crt);;Все файлы (*)"));
        if (!file.isEmpty())
            EdParamCert->setText(file);
    });
    FSignalComControls << addPath(EdParamPse, "EdParamPse", "btnClientFolderKeyFiles",
                                  QStringLiteral("Путь к папке с ключами :"), [this] { btnClientFolderKeyFilesClick(); });
    edPassword = Named(new QLineEdit, "edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Пароль :"), edPassword);
    FSignalComControls << edPassword;
    FSignalComControls << addPath(EdParamMesPro, "EdParamMesPro", "btnMessagePro",
                                  QStringLiteral("Путь к файлу MessagePro (mespro.exe) :"), [this] {
        const QString file = ChooseFile(QStringLiteral("Путь к файлу MessagePro (mespro.exe) :"), EdParamPse->text(),
                                        QStringLiteral("mespro.exe (mespro.exe);;Все файлы (*)"));
        if (!file.isEmpty())
            EdParamMesPro->setText(file);
    });
    FSignalComControls << addPath(EdParamServerCert, "EdParamServerCert", "btnServerCERT",
                                  QStringLiteral("Путь к сертификату сервера :"), [this] {
        const QString file = ChooseFile(QStringLiteral("Путь к сертификату сервера :"), EdParamPse->text(),
                                        QStringLiteral("Сертификаты (*.cer *.crt);;Все файлы (*)"));
        if (!file.isEmpty())
            EdParamServerCert->setText(file);
    });
    page->addLayout(form);
    page->addStretch();
    pcParams->addTab(tsSign, QStringLiteral("Цифровая подпись"));
    connect(cbTypeSign, &QComboBox::activated, this, &TfmParams::cbTypeSignChange);
}

void TfmParams::BuildDirectory()
{
    tsDirectory = new QWidget;
    tsDirectory->setObjectName(QStringLiteral("tsDirectory"));
    auto* page = new QVBoxLayout(tsDirectory);

    auto* registries = new QGroupBox(QStringLiteral("Реестры"));
    registries->setObjectName(QStringLiteral("gbRegistries"));
    auto* r = new QVBoxLayout(registries);
    r->addWidget(new QLabel(QStringLiteral("Хранить реестры в следующей папке:")));
    edStorageRedistry = Named(new QLineEdit, "edStorageRedistry");
    auto* btnStorageRedistry = new QToolButton;
    btnStorageRedistry->setObjectName(QStringLiteral("btnStorageRedistry"));
    connect(btnStorageRedistry, &QToolButton::clicked, this, [this] {
        const QString folder =
            ChooseFolder(QStringLiteral("Укажите путь к папке хранения реестров"), edStorageRedistry->text());
        if (!folder.isEmpty())
            edStorageRedistry->setText(folder);
    });
    r->addWidget(WithButton(edStorageRedistry, btnStorageRedistry));
    page->addWidget(registries);

    auto* logs = new QGroupBox(QStringLiteral("Логи"));
    logs->setObjectName(QStringLiteral("gbLogs"));
    auto* l = new QFormLayout(logs);
    chbSaveLog = new QCheckBox(QStringLiteral(" Вести лог программы"));
    chbSaveLog->setObjectName(QStringLiteral("chbSaveLog"));
    l->addRow(chbSaveLog);
    edtLogs = Named(new QLineEdit, "edtLogs");
    auto* btnLogs = new QToolButton;
    btnLogs->setObjectName(QStringLiteral("btnLogs"));
    connect(btnLogs, &QToolButton::clicked, this, [this] {
        const QString folder = ChooseFolder(QStringLiteral("Укажите папку для записи логов: "), edtLogs->text());
        if (!folder.isEmpty())
            edtLogs->setText(folder);
    });
    l->addRow(QStringLiteral("Папка для логирования:"), WithButton(edtLogs, btnLogs));
    cbStoragelPeriod = new QComboBox;
    cbStoragelPeriod->setObjectName(QStringLiteral("cbStoragelPeriod"));
    // The order must follow TStoragePeriodType starting at spAll, because FormCreate and
    // btnOKClick convert between the two by adding or subtracting int(spAll). An entry inserted
    // here without a matching enum value would shift the periods after it.
    cbStoragelPeriod->addItems({QStringLiteral("Всегда"), QStringLiteral("1 неделю"), QStringLiteral("1 месяц"),
                                QStringLiteral("6 месяцев"), QStringLiteral("1 год")});
    l->addRow(QStringLiteral("Хранить логи:"), cbStoragelPeriod);
    page->addWidget(logs);
    connect(chbSaveLog, &QCheckBox::clicked, this, &TfmParams::chbSaveLogClick);

    auto* remote = new QGroupBox(QStringLiteral("Путь к программе удаленного управления банкоматами"));
    remote->setObjectName(QStringLiteral("gbRemoteDesktop"));
    auto* d = new QVBoxLayout(remote);
    edtRemoteDesktopProgram = Named(new QLineEdit, "edtRemoteDesktopProgram");
    auto* btnRemote = new QToolButton;
    btnRemote->setObjectName(QStringLiteral("btnRemoteDesktopProgram"));
    connect(btnRemote, &QToolButton::clicked, this, [this] {
        const QString file = ChooseFile(QStringLiteral("Путь к программе удаленного управления банкоматами"),
                                        QFileInfo(edtRemoteDesktopProgram->text()).path(),
                                        QStringLiteral("Все файлы (*)"));
        if (!file.isEmpty())
            edtRemoteDesktopProgram->setText(file);
    });
    d->addWidget(WithButton(edtRemoteDesktopProgram, btnRemote));
    page->addWidget(remote);
    page->addStretch();
    pcParams->addTab(tsDirectory, QStringLiteral("Директории"));
}

// Fills the controls from the configuration. Values set in code do not send clicked or activated,
// so the handlers that enable dependent controls are called by hand along the way.
void TfmParams::FormCreate()
{
    TConfigKRV& config = *dmApi->ConfigKRV;
    // Comes first because captions are extended further down: the recommended version number is
    // appended to whatever text the language file has given the button.
    dmApi->SetFormLang(this);

    QString reason;
    // An unknown signature type does not stop the dialog from opening. The error is shown and the
    // type list is left without a selection.
    if (!LoadSigFields(config.Sign->SignType(), reason))
        ShowError(reason);

    // The conversion option, country and region are loaded only for a logged-in user, and
    // btnOKClick writes them under the same condition. Without a login the empty lists therefore
    // cannot overwrite the stored codes.
    const bool loggedIn = dmApi->UserConnected;
    if (loggedIn) {
        cbAutoRate->setChecked(config.Main->AutoRate() == 1);
        if (EnsureDictionary(TLocalData::CountriesMiniFile(), &TLocalData::UpdateCountriesMini,
                             QStringLiteral("списка стран"))) {
            // The order matters: the country has to be selected before LoadRegions, which reads it
            // to choose the list, and the region can be selected only once that list is filled.
            TLocalData::LoadCountriesMini(cbCountry, true, kAll);
            ComboSetValue(cbCountry, QString::number(config.Place->CountryCode()));
            LoadRegions();
            ComboSetValue(cbRegion, QString::number(config.Place->RegionCode()));
        }
        pcParams->setCurrentWidget(tsConnect);
    } else {
        pcParams->setCurrentWidget(tsGeneral);
    }

    // The display name is what the user sees, while the item data keeps the name the skin manager
    // works with. SelectedSkin and the search for the stored skin both use the data.
    for (const QString& name : ui::SkinManager::SkinNames())
        cbSkin->addItem(ui::SkinManager::DisplayName(name), name);
    const QString skin = config.Color->SkinName();
    chkSkin->setChecked(!skin.isEmpty());
    if (!skin.isEmpty())
        cbSkin->setCurrentIndex(cbSkin->findData(skin));
    // The stored skin counts as already shown, so pressing OK without touching the list does not
    // apply it a second time. Choosing another entry clears the flag.
    FSkinShown = true;
    ApplySkinEnabling();

    if (config.UserOpt) {
        gbUserColor->setVisible(true);
        ShowColour(clrUserColor, ToQColor(config.UserOpt->UserColor()));
        chkUserColorStandart->setChecked(config.UserOpt->UserColorStandart());
        clrUserColor->setEnabled(!chkUserColorStandart->isChecked());
    }

    edtLogs->setText(config.Main->DirLogs());
    rbRecommendedSEMTRAVEr->setText(rbRecommendedSEMTRAVEr->text() + QStringLiteral(" (") + kRecommended +
                                    QStringLiteral(")"));
    if (config.Main->SaveLogs()) {
        chbSaveLog->setChecked(true);
        // The reverse of the sum in btnOKClick: a stored int(spAll) + 2 gives index 2, "1 месяц".
        // A value below spAll would give a negative index and falls back to the first entry.
        const int index = int(config.Main->StoragelPeriod()) - int(spAll);
        cbStoragelPeriod->setCurrentIndex(index >= 0 ? index : 0);
    } else {
        chbSaveLog->setChecked(false);
    }
    // setChecked does not send clicked, so the folder and period fields are brought in line with
    // the box here.
    chbSaveLogClick();

    // The flag takes precedence over the stored version text. The text is overwritten with
    // kRecommended straight away, so a configuration holding an older recommended number is
    // updated by opening the dialog. Without the flag, "LAST" in any letter case picks the second
    // button, and other text counts as typed by hand.
    if (config.Main->RecommendedSEMTRAVer()) {
        SelectVersionChoice(rbRecommendedSEMTRAVEr);
        config.Main->SetSEMTRAVer(kRecommended);
        LogInfo(QStringLiteral("В конфигурационном файле установлена версия SEMTRA: Рекомендуемая: ") + kRecommended);
    } else if (config.Main->SEMTRAVer().compare(QStringLiteral("LAST"), Qt::CaseInsensitive) == 0) {
        SelectVersionChoice(rbLASTVer);
        LogInfo(QStringLiteral("В конфигурационном файле установлена версия SEMTRA: LAST"));
    } else {
        SelectVersionChoice(rbEdtSEMTRAVer);
        edtSEMTRAVer->setText(config.Main->SEMTRAVer());
        LogInfo(QStringLiteral("В конфигурационном файле установлена версия SEMTRA: Вручную: ") +
                config.Main->SEMTRAVer());
    }

    const TProxy& proxy = *config.Proxy;
    chkProxy->setChecked(proxy.ProxyIs());
    edtProxyServer->setText(proxy.Server());
    // The conversion to Decimal may give no value; the port field then shows zero.
    edtProxyPort->SetValue(Decimal::fromInt(proxy.Port()).value_or(Decimal()));
    edtProxyLogin->setText(proxy.Login());
    edtProxyPassword->setText(proxy.Password());
    chkProxyBase->setChecked(proxy.Base());
    // Called by hand for the same reason as the log box: the proxy fields must follow the value
    // just loaded.
    chkProxyClick();

    // This path is not held by the configuration object. It is read directly from the
    // configuration file here, and btnOKClick writes it back the same way.
    edtRemoteDesktopProgram->setText(
        TIniFile(config.ConfigFileName).ReadString(QStringLiteral("AmmyProgram"), QStringLiteral("path"), QString()));
}

// Does the work of an exclusive group, which was switched off for these buttons. A click on the
// button already chosen unchecks it first, and this call checks it again, so one choice remains.
// The text field accepts input only for the manual version. setChecked sends no clicked signal, so
// the click handlers do not call each other.
void TfmParams::SelectVersionChoice(QRadioButton* choice)
{
    for (QRadioButton* b : {rbRecommendedSEMTRAVEr, rbLASTVer, rbEdtSEMTRAVer})
        b->setChecked(b == choice);
    edtSEMTRAVer->setEnabled(choice == rbEdtSEMTRAVer);
}

// This handler and the two after it write only the flag that tells the recommended version from
// the others. The version text itself is written by btnOKClick, which goes by the checked button.
void TfmParams::rbRecommendedSEMTRAVErClick()
{
    dmApi->ConfigKRV->Main->SetRecommendedSEMTRAVer(true);
    SelectVersionChoice(rbRecommendedSEMTRAVEr);
}

void TfmParams::rbLASTVerClick()
{
    dmApi->ConfigKRV->Main->SetRecommendedSEMTRAVer(false);
    SelectVersionChoice(rbLASTVer);
}

void TfmParams::rbEdtSEMTRAVerClick()
{
    dmApi->ConfigKRV->Main->SetRecommendedSEMTRAVer(false);
    SelectVersionChoice(rbEdtSEMTRAVer);
}

// Copies the controls into the configuration section by section, then rebuilds the signer and
// closes the dialog. An unreadable port or an empty manual version returns early and leaves the
// dialog open for correction.
void TfmParams::btnOKClick()
{
    // A port that does not read stops the save before any setting is taken.
    QString port;
    if (!edtProxyPort->Take(port))
        return;
    TConfigKRV& config = *dmApi->ConfigKRV;
    TMainOpt& main = *config.Main;
    if (chbSaveLog->isChecked()) {
        main.SetSaveLogs(true);
        // With nothing selected the index is -1; max raises it to 0, which is spAll. Index 3 is
        // stored as int(spAll) + 3, "6 месяцев". When logging is off, the period and the folder
        // keep their stored values.
        main.SetStoragelPeriod(TStoragePeriodType(int(spAll) + std::max(0, cbStoragelPeriod->currentIndex())));
        main.SetDirLogs(edtLogs->text());
    } else {
        main.SetSaveLogs(false);
    }

    if (rbEdtSEMTRAVer->isChecked()) {
        // Trimming serves only the test for emptiness; the version is stored as typed.
        if (edtSEMTRAVer->text().trimmed().isEmpty()) {
            RefuseTypedField(edtSEMTRAVer, QStringLiteral("Введите версию процессинга"));
            return;
        }
        main.SetSEMTRAVer(edtSEMTRAVer->text());
        LogInfo(QStringLiteral("Установлена версия SEMTRA: SEMTRA Вручную: ") + main.SEMTRAVer());
    } else if (rbLASTVer->isChecked()) {
        main.SetSEMTRAVer(QStringLiteral("LAST"));
        LogInfo(QStringLiteral("Установлена версия SEMTRA: LAST"));
    } else {
        main.SetSEMTRAVer(kRecommended);
        LogInfo(QStringLiteral("Установлена версия SEMTRA: рекомендуемая ") + kRecommended);
    }
    // An existing channel keeps its own default request parameters, so the new version is handed
    // to it as well as to the configuration. Without a channel there is nothing to update.
    if (const ICMDPtr channel = dmApi->CMD())
        channel->GetPostParamsDefault()->SetItems(QStringLiteral("semtra_protocol_version"), main.SEMTRAVer());

    if (dmApi->UserConnected) {
        main.SetAutoRate(cbAutoRate->isChecked() ? 1 : 0);
        config.Place->SetCountryCode(ComboGetValue(cbCountry).toInt());
        config.Place->SetRegionCode(ComboGetValue(cbRegion).toInt());
    }

    TColors& colors = *config.Color;
    // The colours come from the panels' stored property, so panels the user never clicked write
    // back the colour they were created with.
    colors.SetClrGreen(FromQColor(PanelColour(pnlClrGreen)));
    colors.SetClrYellow(FromQColor(PanelColour(pnlClrYellow)));
    colors.SetClrRed(FromQColor(PanelColour(pnlClrRed)));
    colors.SetClrVSpay(FromQColor(PanelColour(pnlClrVSpay)));
    colors.SetClrVSpartPay(FromQColor(PanelColour(pnlClrVSpartPay)));
    colors.SetClrVSnotPay(FromQColor(PanelColour(pnlClrVSnotPay)));
    colors.SetClrVSrefused(FromQColor(PanelColour(pnlClrVSrefused)));
    if (config.UserOpt) {
        config.UserOpt->SetUserColorStandart(chkUserColorStandart->isChecked());
        config.UserOpt->SetUserColor(FromQColor(PanelColour(clrUserColor)));
    }

    if (chkSkin->isChecked()) {
        colors.SetSkinName(SelectedSkin());
        // Applies the chosen skin if it was selected but not previewed. If it is already on
        // screen, saving its name is enough; the preview stays, because accept does not go through
        // reject.
        if (!FSkinShown)
            btnSkinShowClick();
    } else {
        // Palettes changed by a preview are put back before the skin is switched off, and the main
        // window is refreshed last, when the plain look is in force. If nothing was previewed, the
        // list of palettes is empty and the first step does nothing.
        RestoreWidgetPalettes();
        ui::SkinManager::SwitchOff();
        colors.SetSkinName(QString());
        if (fmMain)
            fmMain->ReapplyInterface();
    }

    TProxy& proxy = *config.Proxy;
    proxy.SetProxyIs(chkProxy->isChecked());
    proxy.SetServer(edtProxyServer->text());
    // The raw number is the value multiplied by Decimal::Scale, so the division gives the whole
    // port: 8080 * Scale / Scale is 8080. A missing value becomes 0.
    proxy.SetPort(int(edtProxyPort->Value().value_or(Decimal()).raw() / Decimal::Scale));
    proxy.SetLogin(edtProxyLogin->text());
    proxy.SetPassword(edtProxyPassword->text());
    proxy.SetBase(chkProxyBase->isChecked());

    TSignOpt& sign = *config.Sign;
    sign.SetSignType(cbTypeSign->currentText().trimmed());
    sign.SetPassword(edPassword->text());
    sign.SetParamPse(EdParamPse->text());
    sign.SetParamKey(EdParamKey->text());
    sign.SetParamCa(EdParamCa->text());
    sign.SetParamCrl(EdParamCrl->text());
    sign.SetParamCert(EdParamCert->text());
    sign.SetStorageRegistry(edStorageRedistry->text());
    // The signer is built from the sign options, so it has to come after the setters above. A type
    // other than the two known ones leaves the current signer in place.
    if (sign.SignType() == QStringLiteral("SimpleHash")) {
        dmApi->FSign = TdmApi::MakeSigner(sign);
    } else if (sign.SignType() == QStringLiteral("SignalCom")) {
        // SignalCom gets a new signer only if the MessagePro file exists. Otherwise the user is
        // told, the stored MessagePro path, server certificate and signer stay as they were, and
        // the rest of the save goes on.
        if (QFileInfo::exists(EdParamMesPro->text())) {
            sign.SetParamMesPro(EdParamMesPro->text());
            sign.SetParamServerCert(EdParamServerCert->text());
            dmApi->FSign = TdmApi::MakeSigner(sign);
        } else {
            ShowInfo(QStringLiteral("Файл mespro.exe, по указанному пути не найден"));
        }
    }

    QString reason;
    TIniFile ini(config.ConfigFileName);
    // A failed write is reported as a warning with its reason and does not keep the dialog open.
    if (!ini.WriteString(QStringLiteral("AmmyProgram"), QStringLiteral("path"), edtRemoteDesktopProgram->text(),
                         reason))
        config.Warn(QStringLiteral("message655"),
                    QStringLiteral("Options.ini: не записывается [AmmyProgram] path: ") + reason);

    ShowInfo(QStringLiteral("Настройки успешно сохранены!"));
    accept();
}

void TfmParams::btnCancelClick() { reject(); }

// Overridden so that leaving without OK has one exit: the Cancel button, Escape and closing the
// window all arrive here, and a previewed skin is undone in each case.
void TfmParams::reject()
{
    RestoreSkinState();
    QDialog::reject();
}

// Takes the snapshot once, before the first preview. Later previews return at the flag; otherwise
// the second skin tried would record the first one as the state to go back to. It must run before
// the skin manager applies anything.
void TfmParams::SaveSkinState()
{
    if (FPreviewed)
        return;
    FPreviewed = true;
    FSkinWasActive = ui::SkinManager::Active();
    FSkinBefore = ui::SkinManager::Current();
    FPalettesBefore.clear();
    // WA_SetPalette tells a widget with a palette of its own from one that inherits it. The flag
    // is kept beside the palette because the two cases are restored differently.
    for (QWidget* w : QApplication::allWidgets())
        FPalettesBefore.append({w, w->testAttribute(Qt::WA_SetPalette), w->palette()});
}

void TfmParams::RestoreWidgetPalettes()
{
    // The skin's colours matched onto single widgets during the preview go with it.
    for (const TWidgetPalette& saved : FPalettesBefore) {
        if (!saved.widget)
            continue;
        // A widget that had its own palette gets it back. One that inherited and has since been
        // given a palette is set to a default QPalette, which clears the override so that it
        // inherits again. Widgets that still inherit need nothing.
        if (saved.own)
            saved.widget->setPalette(saved.palette);
        else if (saved.widget->testAttribute(Qt::WA_SetPalette))
            saved.widget->setPalette(QPalette());
    }
}

// Undoes a preview and does nothing if there was none. The earlier skin is applied again, or skins
// are switched off if none was active, and the saved palettes follow so that they have the last
// word on single widgets. Clearing the flag lets a later preview take a new snapshot.
void TfmParams::RestoreSkinState()
{
    if (!FPreviewed)
        return;
    if (FSkinWasActive && !FSkinBefore.isEmpty())
        ui::SkinManager::Apply(FSkinBefore);
    else
        ui::SkinManager::SwitchOff();
    RestoreWidgetPalettes();
    FPreviewed = false;
    FPalettesBefore.clear();
    if (fmMain)
        fmMain->ApplyAccess();
}

// Loads the regions of the selected country, fetching the dictionary first if it is missing. With
// no country, or with the value "-1", it returns and the region list keeps its contents.
void TfmParams::LoadRegions()
{
    const QString country = ComboGetValue(cbCountry);
    if (country.isEmpty() || country == QStringLiteral("-1"))
        return;
    if (EnsureDictionary(TLocalData::RegionsFile(), &TLocalData::UpdateRegions, QStringLiteral("списка регионов")))
        TLocalData::LoadRegions(cbRegion, country, kAll, true);
}

void TfmParams::cbCountryChange()
{
    LoadRegions();
}

// Fetches the full country list, while FormCreate fills the box from the shorter mini list. On
// failure the box keeps what it has. After refilling, the change handler is called by hand, as the
// regions must match the newly selected country.
void TfmParams::btnUpdateCountriesClick()
{
    QString err;
    if (!TLocalData::UpdateCountries(err)) {
        ShowError(err);
        return;
    }
    TLocalData::LoadCountries(cbCountry, true, kAll);
    cbCountryChange();
}

// Shows the full list without asking the server, unlike the update button.
void TfmParams::btnLoadCountriesClick()
{
    TLocalData::LoadCountries(cbCountry, true, kAll);
    cbCountryChange();
}

// Refreshes the region dictionary and then goes through the country handler, which reloads the
// region list for the country already selected.
void TfmParams::btnUpdateRegionsClick()
{
    QString err;
    if (!TLocalData::UpdateRegions(err)) {
        ShowError(err);
        return;
    }
    cbCountryChange();
}

// Serves all the colour buttons. The new colour is kept in the button until OK, so Cancel drops
// it. An empty ChooseColour is allowed and makes the click do nothing.
void TfmParams::pnlClrGreenClick(QPushButton* panel)
{
    QColor colour = PanelColour(panel);
    if (ChooseColour && ChooseColour(colour, this))
        ShowColour(panel, colour);
}

void TfmParams::chkUserColorStandartClick() { clrUserColor->setEnabled(!chkUserColorStandart->isChecked()); }

void TfmParams::ApplySkinEnabling()
{
    const bool on = chkSkin->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{cbSkin, btnSkinShow, btnSkinPreview, btnSkinNext, chkSkinAuto,
                                                      lblSkin})
        w->setEnabled(on);
}

// Only the controls react here. Clearing the box does not remove a skin from the screen; that
// happens in btnOKClick.
void TfmParams::chkSkinClick() { ApplySkinEnabling(); }

// Gives an empty string when no entry is selected, for instance when the stored skin is not in the
// list. btnSkinShowClick takes that as nothing to show.
QString TfmParams::SelectedSkin() const { return cbSkin->currentData().toString(); }

// Marks the new choice as not yet applied. With automatic preview on, it is applied now and the
// flag is set again; otherwise it waits for the show button or for OK.
void TfmParams::cbSkinChange()
{
    FSkinShown = false;
    if (chkSkinAuto->isChecked())
        btnSkinShowClick();
}

// Applies the selected skin to the running program, for the show button, automatic preview and OK
// alike. The snapshot comes before Apply, which changes what it records. If Apply fails,
// FSkinShown is not set, so the skin still counts as not shown.
void TfmParams::btnSkinShowClick()
{
    if (SelectedSkin().isEmpty())
        return;
    SaveSkinState();
    if (!ui::SkinManager::Apply(SelectedSkin()))
        return;
    // The main window and this dialog take their language texts again after the skin change; the
    // dialog is not covered by the main window's refresh.
    if (fmMain)
        fmMain->ReapplyInterface();
    dmApi->SetFormLang(this);
    FSkinShown = true;
}

// Steps back one skin and stops at the first. Setting the index in code sends no activated signal,
// so the change handler is called directly.
void TfmParams::btnSkinPreviewClick()
{
    if (cbSkin->currentIndex() > 0) {
        cbSkin->setCurrentIndex(cbSkin->currentIndex() - 1);
        cbSkinChange();
    }
}

void TfmParams::btnSkinNextClick()
{
    // Stops at the last entry without wrapping. In an empty list the index is -1 and count - 1 is
    // also -1, so nothing happens; with entries but no selection, -1 moves to entry 0.
    if (cbSkin->currentIndex() < cbSkin->count() - 1) {
        cbSkin->setCurrentIndex(cbSkin->currentIndex() + 1);
        cbSkinChange();
    }
}

// Disabling the container disables the fields inside it. Their texts remain and are saved by
// btnOKClick even with the proxy switched off.
void TfmParams::chkProxyClick() { pProxy->setEnabled(chkProxy->isChecked()); }

// The fields are reloaded from the stored options, so text typed into a reloaded field since the
// last save is replaced.
void TfmParams::cbTypeSignChange()
{
    QString reason;
    if (!LoadSigFields(cbTypeSign->currentText(), reason))
        ShowError(reason);
}

// Selects the type in the list, fills the fields it uses and enables or disables the SignalCom
// rows. For SimpleHash only the key path and the registry folder are loaded. An unknown type
// clears the selection, sets Reason and returns false; the caller shows the message.
bool TfmParams::LoadSigFields(const QString& Type, QString& Reason)
{
    const TSignOpt& sign = *dmApi->ConfigKRV->Sign;
    edStorageRedistry->setText(sign.StorageRegistry());
    if (Type == QStringLiteral("SignalCom")) {
        cbTypeSign->setCurrentIndex(1);
        EdParamKey->setText(sign.ParamKey());
        EdParamCa->setText(sign.ParamCa());
        EdParamCrl->setText(sign.ParamCrl());
        EdParamCert->setText(sign.ParamCert());
        EdParamPse->setText(sign.ParamPse());
        edPassword->setText(sign.Password());
        EdParamMesPro->setText(sign.ParamMesPro());
        EdParamServerCert->setText(sign.ParamServerCert());
        for (QWidget* w : FSignalComControls)
            w->setEnabled(true);
        return true;
    }
    if (Type == QStringLiteral("SimpleHash")) {
        cbTypeSign->setCurrentIndex(0);
        EdParamKey->setText(sign.ParamKey());
        for (QWidget* w : FSignalComControls)
            w->setEnabled(false);
        return true;
    }
    cbTypeSign->setCurrentIndex(-1);
    Reason = QStringLiteral("Неизвестный тип подписи");
    return false;
}

void TfmParams::chbSaveLogClick()
{
    edtLogs->setEnabled(chbSaveLog->isChecked());
    cbStoragelPeriod->setEnabled(chbSaveLog->isChecked());
}

// Warns about Cyrillic folder names but returns the path unchanged, so the choice still stands. An
// empty path means nothing was chosen and gives no warning.
QString TfmParams::CheckedPath(const QString& path)
{
    if (!path.isEmpty() && IsKirillitca(path))
        ShowInfo(QStringLiteral("В адресе присутствуют кириллические названия папок, программа может работать "
                                "некорректно."));
    return path;
}

QString TfmParams::ChooseFolder(const QString& title, const QString& start)
{
    QString folder = ui::messages().chooseFolder(title, start, this);
    // Trailing slashes go because callers append parts such as "/keys": "/data/sign//" becomes
    // "/data/sign". The size test keeps the root "/" from becoming empty, which callers would take
    // for a cancelled choice.
    while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    return CheckedPath(folder);
}

QString TfmParams::ChooseFile(const QString& title, const QString& start, const QString& filter)
{
    return CheckedPath(ui::messages().chooseFile(title, start, filter, false, this));
}

void TfmParams::btnClientKEYClick()
{
    const QString folder = ChooseFolder(QStringLiteral("Укажите путь к папке c приватным ключом (*.key)"),
                                        QFileInfo(EdParamKey->text()).path());
    if (folder.isEmpty())
        return;
    // For SimpleHash the field holds the key file itself, for other types only its folder:
    // choosing "/data/sign" gives "/data/sign/key.simplehash" in the first case. If that file is
    // missing an error is shown, yet the path stays in the field.
    if (cbTypeSign->currentText() == QStringLiteral("SimpleHash")) {
        EdParamKey->setText(folder + QStringLiteral("/key.simplehash"));
        if (!QFileInfo::exists(EdParamKey->text()))
            ShowError(QStringLiteral("Файл key.simplehash не найден."));
    } else {
        EdParamKey->setText(folder);
    }
}

void TfmParams::btnClientFolderKeyFilesClick()
{
    const QString folder = ChooseFolder(QStringLiteral("Путь к папке с ключами :"), EdParamPse->text());
    if (folder.isEmpty())
        return;
    EdParamPse->setText(folder);
    // The key folder is already set at this point. Any answer but 1 keeps the other paths as they
    // are; with 1 they are all derived from the chosen folder and the password has to be entered
    // again.
    if (ShowConfirm(QStringLiteral("Заполнить пути по умолчанию?")) != 1)
        return;
    EdParamKey->setText(folder + QStringLiteral("/keys"));
    EdParamCa->setText(folder + QStringLiteral("/ca"));
    EdParamCrl->setText(folder + QStringLiteral("/crl"));
    EdParamMesPro->setText(folder + QStringLiteral("/mespro.exe"));
    edPassword->clear();
    // Returns the last certificate in the order the directory lists them. The list is unsorted, so
    // with several files the choice depends on the file system. An empty folder gives an empty
    // string, which clears the field.
    auto lastCer = [](const QString& sub) {
        const QStringList found = QDir(sub).entryList({QStringLiteral("*.cer")}, QDir::Files, QDir::Unsorted);
        return found.isEmpty() ? QString() : sub + QLatin1Char('/') + found.last();
    };
    EdParamCert->setText(lastCer(folder + QStringLiteral("/cert")));
    EdParamServerCert->setText(lastCer(folder + QStringLiteral("/server_cert")));
}

void TfmParams::btnUploadDocTemplateClick()
{
    const QString prefix = QStringLiteral("Ошибка при обновлении шаблонов документов: ");
    // Must come before any path is built: with an empty data path the target would be the relative
    // "Reports", and the removal below would act in the current directory.
    if (PathData().isEmpty()) {
        ShowError(prefix + QStringLiteral("Пользовательский каталог не определен."));
        return;
    }
    // The folder names are appended without a separator, so PathProgram and PathData have to end
    // with a slash. The template folder is checked before the removal, so that a missing one
    // leaves the existing reports in place.
    const QString seed = PathProgram() + QStringLiteral("Template/");
    if (!QFileInfo(seed).isDir()) {
        ShowError(prefix + seed + QStringLiteral(" не найдена."));
        return;
    }
    const QString reports = PathData() + QStringLiteral("Reports");
    // The old folder is removed whole before copying, including files that do not come from the
    // templates. A failed removal stops here and nothing is copied.
    if (QFileInfo::exists(reports) && !QDir(reports).removeRecursively()) {
        ShowError(prefix + QString::number(errno));
        return;
    }
    if (!CopyFolder(seed + QStringLiteral("Reports"), reports)) {
        ShowError(prefix + QString::number(errno));
        return;
    }
    ShowInfo(QStringLiteral("Шаблоны обновлены"));
}
