#include "cards/pins/PinLoad.h"

#include "cards/pins/PinCommon.h"
#include "cards/pins/PinPickers.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LoadDB.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "shell/Named.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmPinLoad::TfmPinLoad(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPinLoad"));
    setWindowTitle(QStringLiteral("Загрузка пин-кодов"));
    auto* heading = CreateHeaderBand(QStringLiteral("Загрузка пин-кодов в ручном режиме"), this);

    auto list = [this](const char* name) {
        auto* c = Named(new QComboBox(this), name);
        c->setMinimumWidth(260);
        return c;
    };
    cbEmitent = list("cbEmitent");
    cbService = list("cbService");
    cbNominal = list("cbNominal");
    cbShop = list("cbShop");
    cbZenk = list("cbZenk");
    btnEmitent = pins::PickerButton(this, "btnEmitent");
    btnService = pins::PickerButton(this, "btnService");
    btnNominal = pins::PickerButton(this, "btnNominal");
    edtNumShopPin = pins::NumberEdit(this, "edtNumShopPin", QStringLiteral("Номер пина в системе учета магазина"));
    edtPrice = pins::AmountEdit(this, "edtPrice", QStringLiteral("Цена для терминала"));
    edtPriceDealer = pins::AmountEdit(this, "edtPriceDealer", QStringLiteral("Цена для дилеров"));
    lblCurr = Named(new QLabel(this), "lblCurr");
    lblCurr->setTextFormat(Qt::PlainText);
    lblCurrDealer = Named(new QLabel(this), "lblCurrDealer");
    lblCurrDealer->setTextFormat(Qt::PlainText);

    auto* grid = new QGridLayout;
    int row = 0;
    auto add = [&](const QString& label, QWidget* w, QWidget* beside = nullptr, bool required = true) {
        auto* caption = new QLabel(label, this);
        grid->addWidget(caption, row, 0);
        grid->addWidget(w, row, 1);
        if (required)
            MarkRequired(w, true, caption);
        if (beside)
            grid->addWidget(beside, row, 2);
        ++row;
    };
    add(QStringLiteral("Эмитент:"), cbEmitent, btnEmitent);
    add(QStringLiteral("Сервис:"), cbService, btnService);
    add(QStringLiteral("Номинал:"), cbNominal, btnNominal);
    add(QStringLiteral("Номер пина в системе учета магазина:"), edtNumShopPin, nullptr, false);
    add(QStringLiteral("Цена для терминала:"), edtPrice, lblCurr);
    add(QStringLiteral("Цена для дилеров:"), edtPriceDealer, lblCurrDealer);
    add(QStringLiteral("Магазин:"), cbShop);
    add(QStringLiteral("Номер счета:"), cbZenk);

    gbFields = Named(new QGroupBox(QStringLiteral(" Поля пин-кода "), this), "gbFields");
    FFieldRows = new QVBoxLayout(gbFields);
    FFieldRows->setSpacing(2);
    chkActive = Named(new QCheckBox(QStringLiteral("Пин-код активен для продажи"), this), "chkActive");
    chkActive->setChecked(true);
    btnAdd = Named(new QPushButton(QStringLiteral("Добавить пин-код"), this), "btnAdd");
    btnAdd->setDefault(true);
    btnClose = pins::Button(this, "btnClose", QStringLiteral("Закрыть"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkActive);
    buttons->addStretch();
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);   // grows and shrinks with the field rows
    layout->addWidget(heading);
    layout->addLayout(grid);
    layout->addWidget(gbFields);
    layout->addLayout(buttons);

    FChoice = new TPinClassChoice(this, cbEmitent, cbService, cbNominal);
    FChoice->EmitentButton = btnEmitent;
    FChoice->ServiceButton = btnService;
    FChoice->NominalButton = btnNominal;
    FChoice->AfterNominal = [this] { GuardedAction([this] { DrawFields(); }); };
    connect(btnEmitent, &QPushButton::clicked, this, [this] { GuardedAction([this] { FChoice->OpenEmitent(btnEmitent); }); });
    connect(btnService, &QPushButton::clicked, this, [this] { GuardedAction([this] { FChoice->OpenService(btnService); }); });
    connect(btnNominal, &QPushButton::clicked, this, [this] { GuardedAction([this] { FChoice->OpenNominal(btnNominal); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { GuardedAction([this] { AddClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    pins::FillShopsAndAccounts(this, cbShop, cbZenk);
}

TfmPinLoad::~TfmPinLoad() = default;

void TfmPinLoad::DrawFields()
{
    uCMD_::TResultCMDPtr a = SessionOlderCmd().SendCMD(
        {{QStringLiteral("num_service"), pins::Value(cbService)}, {QStringLiteral("num_nominal"), pins::Value(cbNominal)}},
        QStringLiteral("getparams_pin_service"));
    while (QLayoutItem* item = FFieldRows->takeAt(0)) {
        if (QLayout* rowLayout = item->layout()) {
            while (QLayoutItem* inner = rowLayout->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item->widget();
        delete item;
    }
    FieldEdits.clear();
    for (int r = 0; a->Table && r < a->Table->RowCount; ++r) {
        auto* rowLayout = new QHBoxLayout;
        auto* label = new QLabel(a->Table->GetFieldValue(QStringLiteral("name"), r), gbFields);
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(200);
        auto* edit = new QLineEdit(gbFields);
        edit->setObjectName(QStringLiteral("edtField%1").arg(r));
        edit->setProperty("tag", StrToInteger(a->Table->GetFieldValue(QStringLiteral("field"), r)));
        edit->setFixedHeight(22);
        rowLayout->addWidget(label);
        rowLayout->addWidget(edit, 1);
        FFieldRows->addLayout(rowLayout);
        MarkRequired(edit, true, label);
        FieldEdits.append(edit);
    }
    const QString curr = a->GetAnswerValue(QStringLiteral("curr_name"));
    lblCurr->setText(curr);
    lblCurrDealer->setText(curr);
}

void TfmPinLoad::AddClick()
{
    QString price, priceDealer, numShopPin;
    if (!RequiredFilled(this) || !edtPrice->Take(price))
        return;
    if (!pins::Positive(price)) {
        RefuseTypedField(edtPrice, LangMessage(QStringLiteral("message259")));
        return;
    }
    if (!edtPriceDealer->Take(priceDealer))
        return;
    if (!pins::Positive(priceDealer)) {
        RefuseTypedField(edtPriceDealer, LangMessage(QStringLiteral("message260")));
        return;
    }
    if (!edtNumShopPin->Take(numShopPin))
        return;
    uCMD_::TFormFields fields{
        {QStringLiteral("emitent"), pins::Value(cbEmitent)},
        {QStringLiteral("service"), pins::Value(cbService)},
        {QStringLiteral("nominal"), pins::Value(cbNominal)},
        {QStringLiteral("active"), chkActive->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("zenk"), pins::Value(cbZenk)},
        {QStringLiteral("shop"), pins::Value(cbShop)},
        {QStringLiteral("num_shop_pin"), numShopPin},
        {QStringLiteral("price"), price},
        {QStringLiteral("price_dealer"), priceDealer},
    };
    for (const QLineEdit* edit : FieldEdits)
        fields.AddFormField(QString::number(edit->property("tag").toInt()), edit->text());
    uCMD_::TResultCMDPtr a = SessionOlderCmd().SendCMD(fields, QStringLiteral("add_pincode"), false);
    // The typed code and password are kept when the server refused them, so that they can be sent again.
    if (pins::ReportAnswer(*a))
        for (QLineEdit* edit : FieldEdits)
            edit->clear();
}
