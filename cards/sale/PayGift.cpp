/*
 * Sells a gift card: the user picks a nominal, an account and a password, sees the price, and the
 * purchase result is added to a text box. The mode fixed in the constructor decides which nominals
 * FillNominals offers. Nothing is priced until the first showEvent, which fills the nominals, sets
 * FShown and runs NominalChanged; from then on a change of nominal or account, or newly arrived
 * account rows, leads to PriceStep. btnBuyClick checks the password and the required fields before
 * it sends the order, and the dialog stays open afterwards for another.
 */
#include "cards/sale/PayGift.h"

#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/local/UserFolders.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/TextUtils.h"
#include "platform/Currency.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

TfmPayGift::TfmPayGift(const QString& mode, QWidget* parent) : QDialog(parent)
{
    // The comparison is exact, so "VIP" in capitals or an empty mode becomes "normal" as well.
    FMode = mode == QLatin1String("vip") || mode == QLatin1String("free") ? mode : QStringLiteral("normal");
    setObjectName(QStringLiteral("fmPayGift"));
    setWindowTitle(QStringLiteral("Покупка GIFT-карты"));

    cbNominal = new QComboBox(this);
    cbNominal->setObjectName(QStringLiteral("cbNominal"));
    imgCard = new QLabel(this);
    imgCard->setObjectName(QStringLiteral("imgCard"));
    imgCard->setFixedSize(240, 150);
    imgCard->setAlignment(Qt::AlignCenter);
    imgCard->setFrameShape(QFrame::StyledPanel);
    imgCard->setScaledContents(true);
    cbZenk = new QComboBox(this);
    cbZenk->setObjectName(QStringLiteral("cbZenk"));
    cbZenk->setMinimumWidth(300);
    edtPrice = new QLineEdit(this);
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    edtPrice->setReadOnly(true);
    edtPrice->setAlignment(Qt::AlignRight);
    edtPrice->setMaximumWidth(120);
    lblCurrName = new QLabel(this);
    lblCurrName->setTextFormat(Qt::PlainText);
    lblCurrName->setObjectName(QStringLiteral("lblCurrName"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtRePassword = new QLineEdit(this);
    edtRePassword->setObjectName(QStringLiteral("edtRePassword"));
    edtRePassword->setEchoMode(QLineEdit::Password);
    chkActiveIn = new QCheckBox(QStringLiteral("Карта активна на ввод средств"), this);
    chkActiveIn->setObjectName(QStringLiteral("chkActiveIn"));
    chkActiveIn->setChecked(true);
    chkActiveOut = new QCheckBox(QStringLiteral("Карта активна на вывод средств"), this);
    chkActiveOut->setObjectName(QStringLiteral("chkActiveOut"));
    chkActiveOut->setChecked(true);
    mResult = new QPlainTextEdit(this);
    mResult->setObjectName(QStringLiteral("mResult"));
    mResult->setReadOnly(true);
    mResult->setMaximumHeight(90);
    btnBuy = new QPushButton(QStringLiteral("Купить карту"), this);
    btnBuy->setObjectName(QStringLiteral("btnBuy"));
    btnBuy->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);

    auto* form = new QFormLayout;
    AddRequiredRow(form, QStringLiteral("Номинал карты:"), cbNominal);
    form->addRow(QString(), imgCard);
    form->addRow(QStringLiteral("Счет списания средств:"), cbZenk);
    auto* price = new QHBoxLayout;
    price->addWidget(edtPrice);
    price->addWidget(lblCurrName);
    price->addStretch();
    form->addRow(QStringLiteral("Стоимость:"), price);
    form->addRow(QStringLiteral("Пароль (5-30 знаков):"), edtPassword);
    form->addRow(QStringLiteral("Повтор пароля:"), edtRePassword);
    form->addRow(QString(), chkActiveIn);
    form->addRow(QString(), chkActiveOut);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBuy);
    buttons->addWidget(btnClose);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(mResult);
    root->addLayout(buttons);

    connect(btnBuy, &QPushButton::clicked, this, &TfmPayGift::btnBuyClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Before the first show the signal is ignored; showEvent asks for the price itself once the
    // nominals are there.
    connect(cbZenk, &QComboBox::currentIndexChanged, this, [this] {
        if (FShown)
            PriceStep();
    });
    connect(cbNominal, &QComboBox::currentIndexChanged, this, [this] {
        if (FShown)
            NominalChanged();
    });
    // The accounts arrive in the background with the combo's signals held: the price of the shown nominal is
    // asked once the first account stands chosen.
    connect(cbZenk->model(), &QAbstractItemModel::rowsInserted, this, [this] {
        if (FPricePending)
            return;
        // Rows may be inserted one by one; the flag folds a burst of them into a single price
        // request.
        FPricePending = true;
        // A zero timer runs when control is back in the event loop, after the insertion has
        // finished and the current account could be set. With `this` as its context it is dropped
        // if the dialog is destroyed first.
        QTimer::singleShot(0, this, [this] {
            FPricePending = false;
            if (FShown)
                PriceStep();
        });
    });
    if (dmApi)
        dmApi->SetFormLang(this);
    LoadOwnAccounts(cbZenk);
}

QString TfmPayGift::PicturePath(const QString& nominal)
{
    // A nominal of "50" gives images/gift-50.jpg in the data folder, and "vip" gives
    // images/gift-vip.jpg.
    return QDir(PathData()).filePath(QStringLiteral("images/gift-") + nominal + QStringLiteral(".jpg"));
}

void TfmPayGift::FillNominals()
{
    // Refilling the list changes its index more than once; the blocker keeps NominalChanged out of
    // it, and showEvent runs that once at the end.
    const QSignalBlocker block(cbNominal);
    cbNominal->clear();
    if (FMode == QLatin1String("vip")) {
        cbNominal->addItem(QStringLiteral("GIFT-VIP"), QStringLiteral("vip"));
    } else if (FMode == QLatin1String("free")) {
        cbNominal->addItem(LangMessage(QStringLiteral("message242")), QStringLiteral("0"));
    } else {
        for (const char* n : {"5", "10", "20", "50", "100", "200"})
            cbNominal->addItem(QStringLiteral("GIFT-карта %1 VX").arg(QLatin1String(n)), QString::fromLatin1(n));
    }
    // Counting from 0, index 3 of 5, 10, 20, 50 is the 50 card. The other modes have a single
    // entry, so it is chosen and the box is locked.
    cbNominal->setCurrentIndex(FMode == QLatin1String("normal") ? 3 : 0);
    cbNominal->setEnabled(FMode == QLatin1String("normal"));
}

void TfmPayGift::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event again after the dialog was hidden; the nominals and the user's choice
    // must survive that.
    if (FShown)
        return;
    FillNominals();
    FShown = true;
    NominalChanged();
}

void TfmPayGift::NominalChanged()
{
    const QPixmap picture(PicturePath(cbNominal->currentData().toString()));
    // A picture file that is missing or cannot be read gives a null pixmap; clearing then keeps
    // the previous nominal's card from staying on view.
    if (picture.isNull())
        imgCard->clear();
    else
        imgCard->setPixmap(picture);
    PriceStep();
}

void TfmPayGift::PriceStep()
{
    // The price is the account's: without one chosen there is nothing to ask.
    const QString zenk = cbZenk->isEditable() || cbZenk->currentIndex() < 0 ? QString() : cbZenk->currentData().toString();
    // The old price is wiped along with its currency, since it belonged to an account that is no
    // longer chosen. An editable combo is treated as having no account.
    if (zenk.isEmpty()) {
        edtPrice->clear();
        lblCurrName->clear();
        return;
    }
    uCMD_::TResultCMDPtr res;
    try {
        res = SessionOlderCmd().SendCMD({{QStringLiteral("nominal"), cbNominal->currentData().toString()},
                                         {QStringLiteral("zenk"), zenk}},
                                        QStringLiteral("get_gift_price"));
    } catch (const EAbort&) {
        return;
    }
    if (!res)
        return;
    const std::optional<Currency> price = Currency::parse(res->GetAnswerValue(QStringLiteral("price")));
    edtPrice->setText(price ? FormatAmount(*price) : QString());
    lblCurrName->setText(res->GetAnswerValue(QStringLiteral("curr_name")));
}

void TfmPayGift::btnBuyClick()
{
    const qsizetype length = edtPassword->text().size();
    // Spaces count, as the text is not trimmed: 5 and 30 characters pass, 4 and 31 are refused.
    if (length < 5 || length > 30) {
        RefuseTypedField(edtPassword, LangMessage(QStringLiteral("message243")));
        return;
    }
    if (edtPassword->text() != edtRePassword->text()) {
        RefuseTypedField(edtPassword, LangMessage(QStringLiteral("message244")));
        return;
    }
    // The card is paid from the account chosen: none chosen, or the list still loading, buys nothing.
    if (!RequiredFilled(this))
        return;
    const uCMD_::TFormFields fields = {
        {QStringLiteral("nominal"), cbNominal->currentData().toString()},
        {QStringLiteral("zenk"), cbZenk->currentData().toString()},
        {QStringLiteral("active_in"), chkActiveIn->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("active_out"), chkActiveOut->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("card_pass"), edtPassword->text()}};
    uCMD_::TResultCMDPtr res;
    try {
        res = SessionOlderCmd().SendCMD(fields, QStringLiteral("create_gift"), false);
    } catch (const EAbort&) {
    }
    // After an abort res is still null and nothing is added; otherwise the text goes below the
    // results of earlier purchases.
    if (res)
        mResult->appendPlainText(res->result_text);
    // Both boxes are emptied whether or not an answer came, so every further purchase needs the
    // password typed again.
    edtPassword->clear();
    edtRePassword->clear();
}
