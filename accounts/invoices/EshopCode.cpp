/*
 * Builds the HTML of a payment form and passes it through three modal dialogs: one collects the
 * input, one shows the code and one previews it. GenerateCode gathers fields, settings and a
 * transaction number into a TPaymentFormInput, and BuildPaymentFormCode turns that into text
 * without touching the widgets. An empty string means "nothing built" along this path and stops it
 * before the next dialog opens. The preview goes through a file on disk, which the last dialog
 * reads back. The mode, shop number and key have to be set on the first dialog before its generate
 * button is pressed.
 */
#include "accounts/invoices/EshopCode.h"

#include "accounts/payments/PaymentKit.h"
#include "core/local/ConfigKRV.h"
#include "core/local/PrivateFiles.h"
#include "core/local/UserFolders.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/ErrorTexts.h"
#include "platform/IniFile.h"
#include "platform/ui/DesktopService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/AccountCurrencyLabel.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/PickListSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Joins the lines of the form. The memo holds the same text with plain LF, so code that takes text
// out of the memo has to put this back.
const QString kCrLf = QStringLiteral("\r\n");

// Escapes the value itself, so callers pass raw text; a value escaped beforehand would come out
// escaped twice. Both places are filled in one pass, so a "%1" typed into a note stays as text.
QString Hidden(const QString& name, const QString& value)
{
    return QStringLiteral("<input type=hidden name=\"%1\" value=\"%2\">").arg(name, HtmlAttrEscape(value));
}

// The value stands without quotes and without escaping, so it suits fixed words only, as the "1"
// and "2" passed below; a space or ">" in it would end the attribute early.
QString Bare(const QString& name, const QString& value)
{
    return QStringLiteral("<input type=hidden name=\"%1\" value=%2>").arg(name, value);
}

QString FormLine(const QString& action)
{
    return QStringLiteral("<form method=\"post\" action=\"%1\">").arg(HtmlAttrEscape(action));
}

// PreviewHtml finds the button by this exact shape, type before value and the value in double
// quotes: change the two together. Escaping leaves no bare quote in the caption, so the pattern
// reads it whole.
QString SubmitLine(const QString& caption)
{
    return QStringLiteral("<input type=submit value=\"%1\">").arg(HtmlAttrEscape(caption));
}

// Each failure, from absent settings to an address that is not https, ends in the same empty
// string, and GenerateCode turns that into one message.
QString SitePage(const QString& path)
{
    if (!dmApi || !dmApi->ConfigKRV)
        return {};
    const QString site = SiteAddress(TIniFile(dmApi->ConfigKRV->ConfigFileName)
                                         .ReadString(QStringLiteral("Sites"), QStringLiteral("BrandSite"), QString()));
    if (site.isEmpty())
        return {};
    // Strict parsing makes a malformed address an invalid URL with no host instead of repairing
    // it, so it is refused below.
    const QUrl url(site + path, QUrl::StrictMode);
    // The payer's browser is sent there with the money's details: never over plain http.
    if (!ui::isHttpsUrl(url) || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded);
}

// The text viewer draws no form controls: the submit button is shown as an inert box with its caption, as a
// browser would show the form (the hidden fields show nothing anyway). The caption is escaped already.
QString PreviewHtml(const QString& page)
{
    static const QRegularExpression submit(QStringLiteral("<input\\s+type=submit\\s+value=\"([^\"]*)\">"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString html = page;
    // The caption goes back still escaped: decoded here, a "<" in it would be read as markup.
    html.replace(submit, QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
                                        "bgcolor=\"#e6e6e6\"><tr><td>\\1</td></tr></table>"));
    return html;
}

} // namespace

// Goes through the characters once, so the "&" of an entity just written is not escaped again:
// a&"b gives a&amp;&quot;b. An apostrophe passes unchanged, which is why the attribute has to be
// in double quotes.
QString HtmlAttrEscape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QString BuildPaymentFormCode(const TPaymentFormInput& in)
{
    const QString& sum = in.SumWire;
    QStringList lines;
    if (in.TypeCode == 1) {
        // The same trimmed text is signed and written into the comment field; trimming only one of
        // them would make the two differ.
        const QString comment = in.Note.trimmed();
        // The parts are joined in this order with no separators: transaction 77, shop 5, account
        // 300, sum 10.50 and the note "gift" give 775300110.50gift. The lone 1 before the sum is
        // the text the identified field carries too.
        const QString message =
            (in.ExtTransact + in.NumShop + in.Zenk + QStringLiteral("1") + sum + comment).trimmed();
        // The key goes into the hash only; no line of the form contains it.
        const QString sign = HashCodeMD5(message, in.SKeys.trimmed());
        lines << FormLine(in.MerchantUrl) << Hidden(QStringLiteral("zenk_shop"), in.Zenk)
              << Hidden(QStringLiteral("num_shop"), in.NumShop) << Hidden(QStringLiteral("sum"), sum)
              << Hidden(QStringLiteral("ext_transact"), in.ExtTransact) << Hidden(QStringLiteral("comment"), comment)
              << Bare(QStringLiteral("identified"), QStringLiteral("1")) << Hidden(QStringLiteral("sign"), sign);
    } else if (in.TypeCode == 2) {
        // This form has no shop number and no signature, so NumShop and SKeys are not read, and
        // the note goes as typed, untrimmed.
        lines << FormLine(in.CardUrl) << Hidden(QStringLiteral("zenk_shop"), in.Zenk)
              << Hidden(QStringLiteral("sum"), sum) << Hidden(QStringLiteral("ext_transact"), in.ExtTransact)
              << Hidden(QStringLiteral("comment"), in.Note) << Bare(QStringLiteral("identified"), QStringLiteral("2"));
    } else {
        return {};
    }
    // The tail is common to both forms. With a one-line note the shop form comes to 10 lines and
    // the card form to 8.
    lines << SubmitLine(in.PayCaption) << QStringLiteral("</form>");
    return lines.join(kCrLf);
}

QString MerchantPageUrl() { return SitePage(QStringLiteral("/merchant/index.py")); }
QString CardPageUrl() { return SitePage(QStringLiteral("/mcard/index.php")); }

// ---- TfmExampleHtmlCode ------------------------------------------------------------------------

TfmExampleHtmlCode::TfmExampleHtmlCode(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmExampleHtmlCode"));
    setWindowTitle(QStringLiteral("Получение HTML-кода"));

    lblHeader = new QLabel(QStringLiteral("Пример HTML-кода для установки на Web-страницу"), this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont bold = lblHeader->font();
    bold.setBold(true);
    lblHeader->setFont(bold);
    auto* about = new QLabel(QStringLiteral("Здесь Вы можете получить пример HTML-кода с формой, отправляющей "
                                            "плательщика на мерчант платежной системы для совершения покупки"),
                             this);
    about->setWordWrap(true);

    edtName = new QLineEdit(QStringLiteral("Example goods"), this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setToolTip(QStringLiteral("Пример наименования товара"));
    cbZenk = NewOwnAccountBox(this);
    lblCurr = NewCurrencyLabel(this);
    edtSum = NewAmountField(this, "edtSum", QStringLiteral("Сумма к получению"));
    edtSum->SetValue(Decimal());
    mNote = new QPlainTextEdit(QStringLiteral("Description for user"), this);
    mNote->setObjectName(QStringLiteral("mNote"));
    mNote->setToolTip(QStringLiteral("Более подробная информация для плательщика"));
    mNote->setFixedHeight(70);

    btnGenerate = NewConfirmButton(this, "btnGenerate", QStringLiteral("Сгенерировать код"));
    btnClose = NewCloseButton(this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Наименование товара:"), edtName);
    auto* zenk = new QHBoxLayout;
    zenk->addWidget(cbZenk, 1);
    zenk->addWidget(lblCurr);
    form->addRow(QStringLiteral("Номер счета:"), zenk);
    form->addRow(QStringLiteral("Сумма к получению:"), edtSum);
    form->addRow(QStringLiteral("Описание товара:"), mNote);
    QHBoxLayout* buttons = NewButtonRow({btnGenerate, btnClose});
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblHeader);
    root->addWidget(about);
    root->addLayout(form);
    root->addLayout(buttons);

    connect(btnGenerate, &QPushButton::clicked, this, &TfmExampleHtmlCode::btnGenerateClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // Bound before the accounts are loaded, so that the link is already in place for the selection
    // the loading makes.
    BindAccountCurrencyLabel(cbZenk, lblCurr);
    if (dmApi)
        dmApi->SetFormLang(this);
    LoadOwnAccounts(cbZenk);
}

// The checks run from the local ones to the one that needs the command channel, and the first that
// fails ends the work with an empty string.
QString TfmExampleHtmlCode::GenerateCode()
{
    if (type_code != 1 && type_code != 2)
        return {};
    TPaymentFormInput in;
    if (!edtSum->Take(in.SumWire))
        return {};
    in.TypeCode = type_code;
    in.NumShop = num_shop;
    in.SKeys = skeys;
    in.Zenk = cbZenk->currentData().toString();
    in.Note = mNote->toPlainText();
    in.PayCaption = picklists::LangText(QStringLiteral("Оплатить"));
    in.MerchantUrl = MerchantPageUrl();
    in.CardUrl = CardPageUrl();
    // Only the page of the current mode has to be present; the other address is not used by the
    // builder.
    if ((type_code == 1 ? in.MerchantUrl : in.CardUrl).isEmpty()) {
        ShowError(QStringLiteral("Адрес сайта не задан в настройках (допускается только https): [Sites] BrandSite"));
        return {};
    }
    if (!dmApi || !dmApi->CMD()) {
        ShowError(QStringLiteral("CMD is empty"));
        return {};
    }
    // Asked for last, so that a refused amount or an absent address does not use up a number. Each
    // successful press asks again, so two presses do not share one request.
    in.ExtTransact = GetExtTransact(*dmApi->CMD());
    return BuildPaymentFormCode(in);
}

void TfmExampleHtmlCode::btnGenerateClick()
{
    const QString code = GenerateCode();
    // The reason, where there is one to tell, was already shown inside GenerateCode, so nothing is
    // added here.
    if (code.isEmpty())
        return;
    TfmHtmlCode dialog(code, this);
    ExecModal(dialog);
}

// ---- TfmHtmlCode -------------------------------------------------------------------------------

TfmHtmlCode::TfmHtmlCode(const QString& code, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmHtmlCode"));
    setWindowTitle(QStringLiteral("Код для установки на страницу"));
    mHtml = new QPlainTextEdit(this);
    mHtml->setObjectName(QStringLiteral("mHtml"));
    mHtml->setReadOnly(true);
    mHtml->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The memo keeps lines; the file gets them back with CR LF.
    mHtml->setPlainText(QString(code).replace(kCrLf, QStringLiteral("\n")));
    mHtml->setMinimumSize(640, 240);
    btnPreview = NewConfirmButton(this, "btnPreview", QStringLiteral("Просмотр"));
    btnClose = NewCloseButton(this);
    QHBoxLayout* buttons = NewButtonRow({btnPreview, btnClose});
    auto* root = new QVBoxLayout(this);
    root->addWidget(mHtml, 1);
    root->addLayout(buttons);
    connect(btnPreview, &QPushButton::clicked, this, [this] { btnPreviewClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// The name is fixed, so each preview goes to the same file. Without a settings path the folder is
// PathData().
QString TfmHtmlCode::PreviewFileName()
{
    const QString folder = dmApi && !dmApi->PathSettings.isEmpty() ? dmApi->PathSettings : PathData();
    return QDir(folder).filePath(QStringLiteral("tmp10100010100100.html"));
}

// True comes back only after the preview window is closed, since it runs modally here.
bool TfmHtmlCode::btnPreviewClick()
{
    const QString name = PreviewFileName();
    // Takes the text from the memo, with LF between lines, and restores CR LF; line breaks inside
    // the note are converted along with the rest.
    const QByteArray text = mHtml->toPlainText().split(u'\n').join(kCrLf).toUtf8();
    if (QString reason; !WriteDataFile(name, text, reason)) {
        ShowError(QStringLiteral("Не удалось записать файл: ") + reason);
        return false;
    }
    TfmWebBrowser browser(name, this);
    ExecModal(browser);
    return true;
}

// ---- TfmWebBrowser -----------------------------------------------------------------------------

TfmWebBrowser::TfmWebBrowser(const QString& fileName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmWebBrowser"));
    setWindowTitle(QStringLiteral("Просмотр HTML-страницы"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    WebBrowser = new QTextBrowser(this);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    // A preview only: nothing leaves the window, neither a link nor the form.
    WebBrowser->setOpenLinks(false);
    // With both switches off, a click on a link only emits anchorClicked, and nothing here is
    // connected to it.
    WebBrowser->setOpenExternalLinks(false);
    QFile file(fileName);
    // Read as UTF-8 because the preview is written so. A file that does not open leaves the view
    // empty, and the window is still shown.
    if (file.open(QIODevice::ReadOnly))
        WebBrowser->setHtml(PreviewHtml(QString::fromUtf8(file.readAll())));
    FBottom = new QWidget(this);
    FBottom->setFixedHeight(40);
    // A child of the bottom strip with no layout around it, so CenterClose has to place it by
    // hand.
    btnClose = new QPushButton(QStringLiteral("Закрыть"), FBottom);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->resize(90, 26);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(WebBrowser, 1);
    root->addWidget(FBottom);
    resize(640, 420);
    if (dmApi)
        dmApi->SetFormLang(this);
    // Needs the button, the strip and the window size set above; it gives the button its first
    // place before a resize event arrives.
    CenterClose();
}

void TfmWebBrowser::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    CenterClose();
}

void TfmWebBrowser::CenterClose()
{
    // The root layout has no margins, so the dialog's width serves as the strip's. At 640 wide the
    // 90 by 26 button goes to x = 320 - 45 = 275 and y = (40 - 26) / 2 = 7.
    btnClose->move(width() / 2 - btnClose->width() / 2, (FBottom->height() - btnClose->height()) / 2);
}

bool ShowShopHtmlCode(QWidget* parent, const QString& numShop, const QString& shopKey)
{
    TfmExampleHtmlCode dialog(parent);
    // The dialog starts in mode 2, the card page form, so the mode has to be switched before it
    // runs, or the shop number and key set below would go unused.
    dialog.type_code = 1;
    dialog.num_shop = numShop;
    dialog.skeys = shopKey;
    return ExecModal(dialog) == QDialog::Accepted;
}
