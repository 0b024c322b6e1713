#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;
class TAmountField;

// What one generation of the merchant payment form is made of.
struct TPaymentFormInput
{
    int TypeCode = 0;          // 1: a shop's signed form, 2: the card page form; anything else builds nothing
    QString NumShop;
    QString SKeys;
    QString Zenk;
    QString SumWire;           // the amount field's wire form ("1234.50")
    QString Note;              // as typed
    QString ExtTransact;
    QString PayCaption;
    QString MerchantUrl;       // the action of the shop form
    QString CardUrl;           // the action of the card page form
};

// The value as it may stand between double quotes of an HTML attribute.
QString HtmlAttrEscape(const QString& value);
// The lines of the form joined by CR LF; empty for a type code that builds nothing. The signature is
// over the raw values, the attributes carry them escaped: the browser posts them unescaped.
QString BuildPaymentFormCode(const TPaymentFormInput& input);

// The merchant page and the card payment page on the public web host of [Sites] BrandSite, https only;
// empty when the host is not set or is not an https address.
QString MerchantPageUrl();
QString CardPageUrl();

// "Получение HTML-кода": the account, amount and description of the example form.
class TfmExampleHtmlCode : public QDialog
{
    Q_OBJECT
public:
    explicit TfmExampleHtmlCode(QWidget* parent = nullptr);

    // What "Сгенерировать код" shows; empty when this dialog's mode builds nothing, no page is set or the
    // amount does not read (its box shown).
    QString GenerateCode();
    void btnGenerateClick();

    int type_code = 2;
    QString num_shop;
    QString skeys;

    QLabel* lblHeader = nullptr;
    QLineEdit* edtName = nullptr;
    QComboBox* cbZenk = nullptr;
    QLabel* lblCurr = nullptr;
    TAmountField* edtSum = nullptr;
    QPlainTextEdit* mNote = nullptr;
    QPushButton* btnGenerate = nullptr;
    QPushButton* btnClose = nullptr;
};

// "Код для установки на страницу": the code for copying, with its preview.
class TfmHtmlCode : public QDialog
{
    Q_OBJECT
public:
    explicit TfmHtmlCode(const QString& code, QWidget* parent = nullptr);

    // The preview file in the per-user data folder.
    static QString PreviewFileName();
    // Writes the preview file and shows it; false (the error box shown) when it cannot be written.
    bool btnPreviewClick();

    QPlainTextEdit* mHtml = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnClose = nullptr;
};

// "Просмотр HTML-страницы": a local page shown without a web engine (no scripts, no network).
class TfmWebBrowser : public QDialog
{
    Q_OBJECT
public:
    explicit TfmWebBrowser(const QString& fileName, QWidget* parent = nullptr);

    QTextBrowser* WebBrowser = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CenterClose();
    QWidget* FBottom = nullptr;
};

// The example form of one shop, shown modally.
bool ShowShopHtmlCode(QWidget* parent, const QString& numShop, const QString& shopKey);
