/*
 * Registers a new software product or edits an existing one in a modal dialog. ShowRegProgram sets
 * num_program before Prepare, which loads the lists and, for a number that is not empty, the
 * product's current data. Prepare also settles prRegProgram, and that flag later decides both
 * whether SaveFields includes the number and which command btnOkClick sends. The paid switch
 * governs the price block: it enables the inputs, has them checked and lets price and term into
 * the request.
 */
#include "accounts/payments/RegProgram.h"

#include "accounts/payments/PaymentKit.h"
#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Applies to the name and to the description, counted in QChar units.
constexpr int kMaxText = 255;

// A price that is no price: the product is free.
bool IsFreePrice(const QString& price)
{
    // The text is compared, not a number: after trimming, an empty text, "0" and "0.00" are free,
    // and anything else, such as "0.50", is a paid price.
    const QString p = price.trimmed();
    return p.isEmpty() || p == QLatin1String("0") || p == QLatin1String("0.00");
}

} // namespace

// Builds the dialog in its state for a new product, with no request to the server; Prepare then
// changes the captions and fills in the data of an edited one.
TfmRegProgram::TfmRegProgram(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmRegProgram"));
    const QString title = QStringLiteral("Регистрация программного продукта");
    setWindowTitle(title);

    lblHeader = NewDialogHeader(title, this);

    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(kMaxText);
    edtName->setMinimumWidth(300);
    edtVersion = new QLineEdit(this);
    edtVersion->setObjectName(QStringLiteral("edtVersion"));
    edtVersion->setMaxLength(5);
    edtVersion->setMaximumWidth(80);
    mDescript = new QPlainTextEdit(this);
    mDescript->setObjectName(QStringLiteral("mDescript"));
    mDescript->setFixedHeight(70);
    // Tab moves on to the next input instead of putting a tab character into the description.
    mDescript->setTabChangesFocus(true);
    mDescript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The memo has no length limit of its own: whatever goes past it is cut off as it is typed or pasted.
    connect(mDescript, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = mDescript->toPlainText();
        if (text.size() <= kMaxText)
            return;
        // Setting the text fires textChanged again, but the nested call finds exactly 255
        // characters and returns, so this does not loop. A paste that brings the text to 300
        // characters loses the last 45.
        mDescript->setPlainText(text.left(kMaxText));
        // setPlainText puts the cursor at the start; without this, typing would go on in front of
        // the text.
        mDescript->moveCursor(QTextCursor::End);
    });
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));

    chPrice = new QCheckBox(QStringLiteral("Продукт является платным"), this);
    chPrice->setObjectName(QStringLiteral("chPrice"));
    // The price inputs sit in a widget with a grid of their own, which takes one row of the form
    // without a caption.
    pPrice = new QWidget(this);
    pPrice->setObjectName(QStringLiteral("pPrice"));
    lblPrice = new QLabel(QStringLiteral("Стоимость:"), pPrice);
    lblPrice->setObjectName(QStringLiteral("lblPrice"));
    edtPrice = NewAmountField(pPrice, "edtPrice", QStringLiteral("Цена"));
    edtPrice->setMaximumWidth(120);
    cbCurr = new QComboBox(pPrice);
    cbCurr->setObjectName(QStringLiteral("cbCurr"));
    btnUpdateCurr = new QToolButton(pPrice);
    btnUpdateCurr->setObjectName(QStringLiteral("btnUpdateCurr"));
    btnUpdateCurr->setText(QStringLiteral("..."));
    btnUpdateCurr->setToolTip(QStringLiteral("Обновить список валют с сервера"));
    lblPeriod = new QLabel(QStringLiteral("Срок действия лицензии:"), pPrice);
    lblPeriod->setObjectName(QStringLiteral("lblPeriod"));
    edtPeriod = NewAmountField(pPrice, "edtPeriod", QStringLiteral("Срок действия лицензии"), TAmountField::TKind::Whole);
    // The term is a whole number of days from 0 to 99999, and starts at 0.
    edtPeriod->SetRange(Decimal(), Decimal::fromInt(99999));
    edtPeriod->setText(QStringLiteral("0"));
    edtPeriod->setMaximumWidth(80);
    lblPeriodDays = new QLabel(QStringLiteral("дней"), pPrice);

    auto* price = new QGridLayout(pPrice);
    price->setContentsMargins(0, 0, 0, 0);
    price->addWidget(lblPrice, 0, 0);
    auto* sum = new QHBoxLayout;
    sum->addWidget(edtPrice);
    sum->addWidget(cbCurr, 1);
    sum->addWidget(btnUpdateCurr);
    price->addLayout(sum, 0, 1);
    price->addWidget(lblPeriod, 1, 0);
    auto* term = new QHBoxLayout;
    term->addWidget(edtPeriod);
    term->addWidget(lblPeriodDays);
    term->addStretch();
    price->addLayout(term, 1, 1);

    // The right part: only an edited product has a status and commissions.
    pRight = new QWidget(this);
    pRight->setObjectName(QStringLiteral("pRight"));
    auto* statusCaption = new QLabel(QStringLiteral("Текущий статус активности"), pRight);
    pStatus = new QLabel(pRight);
    pStatus->setObjectName(QStringLiteral("pStatus"));
    pStatus->setFrameShape(QFrame::Panel);
    pStatus->setFrameShadow(QFrame::Sunken);
    pStatus->setAlignment(Qt::AlignCenter);
    pStatus->setMinimumHeight(26);
    auto* comissCaption =
        new QLabel(QStringLiteral("Комиссия, выплачиваемая системой\nза использование\nпрограммного продукта"), pRight);
    comissCaption->setAlignment(Qt::AlignCenter);
    grdComiss = new QTableWidget(4, 2, pRight);
    grdComiss->setObjectName(QStringLiteral("grdComiss"));
    grdComiss->horizontalHeader()->hide();
    grdComiss->verticalHeader()->hide();
    grdComiss->horizontalHeader()->setStretchLastSection(true);
    grdComiss->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdComiss->setSelectionMode(QAbstractItemView::NoSelection);
    grdComiss->setFocusPolicy(Qt::NoFocus);
    grdComiss->setColumnWidth(0, 150);
    // Room for exactly the four rows, the frame at top and bottom and 2 pixels to spare: with rows
    // of 30 and a frame of 1 that is 120 + 2 + 2 = 124.
    grdComiss->setFixedHeight(4 * grdComiss->verticalHeader()->defaultSectionSize() + 2 * grdComiss->frameWidth() + 2);
    // The cells take the colour of a button face, so the table reads as plain information and not
    // as an input.
    QPalette face = grdComiss->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    face.setColor(QPalette::Text, face.color(QPalette::WindowText));
    grdComiss->setPalette(face);
    auto* right = new QVBoxLayout(pRight);
    right->setContentsMargins(8, 0, 0, 0);
    right->addWidget(statusCaption);
    right->addWidget(pStatus);
    right->addSpacing(8);
    right->addWidget(comissCaption);
    right->addWidget(grdComiss);
    right->addStretch();

    btnOk = NewConfirmButton(this, "btnOk", QStringLiteral("Зарегистрировать"));
    btnCancel = NewSecondaryButton(this, "btnCancel", QStringLiteral("Закрыть"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Название:"), edtName);
    MarkRequired(edtName);
    form->addRow(QStringLiteral("Версия:"), edtVersion);
    MarkRequired(edtVersion);
    form->addRow(QStringLiteral("Описание:"), mDescript);
    form->addRow(QStringLiteral("Тип:"), cbType);
    form->addRow(QString(), chPrice);
    form->addRow(pPrice);
    // A paid product's price is a sum in a currency; both are disabled, and not asked for, while it is free.
    MarkRequired(edtPrice, true, lblPrice);
    // The currency has no caption of its own in the grid, so it shares the price's label.
    MarkRequired(cbCurr, true, lblPrice);

    auto* body = new QHBoxLayout;
    body->addLayout(form, 1);
    body->addWidget(pRight);

    QHBoxLayout* buttons = NewButtonRow({btnOk, btnCancel});

    auto* root = new QVBoxLayout(this);
    // Keeps the dialog at the size its contents ask for, so it shrinks when the right panel is
    // hidden; the user cannot resize it.
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->addWidget(lblHeader);
    root->addLayout(body);
    root->addLayout(buttons);

    connect(chPrice, &QCheckBox::toggled, this, &TfmRegProgram::chPriceClick);
    connect(btnUpdateCurr, &QToolButton::clicked, this, &TfmRegProgram::btnUpdateCurrClick);
    connect(btnOk, &QPushButton::clicked, this, &TfmRegProgram::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The switch starts unchecked without emitting toggled, so the price inputs are brought into
    // line here. A later setChecked(true) in Prepare goes through the signal.
    chPriceClick();
    // Runs before Prepare, whose captions for an edited product must not be overwritten. Without
    // dmApi the captions set above stay.
    if (dmApi)
        dmApi->SetFormLang(this);
}

QString TfmRegProgram::Lang(const QString& name) const
{
    return LangMessage(name);
}

// Replaces the list of types. An answer without a table leaves it empty.
void TfmRegProgram::FillTypes(const uCMD_::TResultFields* table)
{
    cbType->clear();
    if (!table)
        return;
    // The user sees "text", while "type" is kept as the item's data, which SaveFields sends.
    for (int row = 0; row < table->RowCount; ++row)
        cbType->addItem(table->GetFieldValue(QStringLiteral("text"), row),
                        table->GetFieldValue(QStringLiteral("type"), row));
    // Adding the first item to an empty box selects it; this takes that choice back, so the first
    // type is not offered as if it had been picked.
    cbType->setCurrentIndex(-1);
}

bool TfmRegProgram::Prepare()
{
    // Stays true until an edited product has loaded completely; a failure on the way leaves it so.
    prRegProgram = true;
    TLocalData::LoadCurr(cbCurr, false, QString());
    try {
        if (num_program.isEmpty()) {
            // Has to follow LoadCurr, since a value can be selected only once the list holds it.
            ComboSetValue(cbCurr, QStringLiteral("840"));
            const uCMD_::TResultCMDPtr types =
                SessionOlderCmd().SendCMD({}, QStringLiteral("getlist_type_program"));
            // A missing answer is tolerated here: the dialog still opens, with no types to choose
            // from. For an edited product it ends in false instead.
            FillTypes(types ? types->Table.get() : nullptr);
            pRight->hide();
            return true;
        }
        btnOk->setText(Lang(QStringLiteral("message315")));
        const QString caption = Lang(QStringLiteral("message348"));
        setWindowTitle(caption);
        lblHeader->setText(caption);
        const uCMD_::TResultCMDPtr res = SessionOlderCmd().SendCMD({{QStringLiteral("num_program"), num_program}},
                                                                   QStringLiteral("getparams_program"));
        if (!res)
            return false;
        // The types arrive in the table of the same answer and must be listed before the product's
        // own type is selected below.
        FillTypes(res->Table.get());
        edtName->setText(res->GetAnswerValue(QStringLiteral("name")));
        edtVersion->setText(res->GetAnswerValue(QStringLiteral("version")));
        mDescript->setPlainText(res->GetAnswerValue(QStringLiteral("descript")));
        ComboSetValue(cbType, res->GetAnswerValue(QStringLiteral("type")));
        const QString price = res->GetAnswerValue(QStringLiteral("price"));
        // For a free product the switch stays off, the term keeps its 0 and the price and currency
        // from the answer are not applied.
        if (!IsFreePrice(price)) {
            // Emits toggled, so chPriceClick enables the inputs before they are filled.
            chPrice->setChecked(true);
            // The server's price is in wire form, not in the form shown to the user, so it goes
            // through SetWireText and not setText.
            edtPrice->SetWireText(price.trimmed());
            ComboSetValue(cbCurr, res->GetAnswerValue(QStringLiteral("curr")));
            edtPeriod->setText(res->GetAnswerValue(QStringLiteral("period")));
        }
        // Only "1" gives the first text; any other status, an empty one included, gives the
        // second.
        pStatus->setText(Lang(res->GetAnswerValue(QStringLiteral("status")) == QLatin1String("1")
                                  ? QStringLiteral("message349")
                                  : QStringLiteral("message350")));
        // Each pair is the language key of the caption and the answer field with the percentage;
        // the order is that of the table's rows.
        const char* rows[][2] = {{"message351", "comiss_1"},
                                 {"message352", "comiss_2"},
                                 {"message353", "comiss_3"},
                                 {"message354", "comiss_more"}};
        for (int r = 0; r < 4; ++r) {
            // The table takes ownership of the items.
            grdComiss->setItem(r, 0, new QTableWidgetItem(Lang(QLatin1String(rows[r][0]))));
            grdComiss->setItem(r, 1, new QTableWidgetItem(res->GetAnswerValue(QLatin1String(rows[r][1]))
                                                          + QStringLiteral(" %")));
        }
        pRight->show();
    } catch (const EAbort&) {
        return false;   // the refusal or the failed delivery was shown
    }
    // From here on a save changes the product num_program instead of registering a new one.
    prRegProgram = false;
    return true;
}

// Makes the price block follow the switch. What was typed stays in the disabled inputs and comes
// back into use when the switch is turned on again.
void TfmRegProgram::chPriceClick()
{
    const bool on = chPrice->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(lblPrice), static_cast<QWidget*>(edtPrice),
                       static_cast<QWidget*>(cbCurr), static_cast<QWidget*>(btnUpdateCurr),
                       static_cast<QWidget*>(lblPeriod), static_cast<QWidget*>(edtPeriod),
                       static_cast<QWidget*>(lblPeriodDays)})
        w->setEnabled(on);
    // Off, the boxes are painted in the light 3D colour, as read-only inputs are here.
    for (QWidget* box : {static_cast<QWidget*>(edtPrice), static_cast<QWidget*>(edtPeriod)}) {
        QPalette pal = box->palette();
        // A default palette carries the application's colours, so the enabled states get the
        // normal input background and only the disabled one differs.
        const QPalette plain;
        pal.setColor(QPalette::Disabled, QPalette::Base, plain.color(QPalette::Light));
        pal.setColor(QPalette::Active, QPalette::Base, plain.color(QPalette::Base));
        pal.setColor(QPalette::Inactive, QPalette::Base, plain.color(QPalette::Base));
        box->setPalette(pal);
    }
}

void TfmRegProgram::btnUpdateCurrClick()
{
    QString err;
    if (!TLocalData::UpdateCurr(err)) {
        // On failure the list and the choice in it stay as they were.
        ShowError(err);
        return;
    }
    // Must be read before LoadCurr rebuilds the list, or the user's currency would be lost.
    const QString chosen = cbCurr->currentData().toString();
    TLocalData::LoadCurr(cbCurr, false, QString());
    if (!chosen.isEmpty())
        ComboSetValue(cbCurr, chosen);
}

// Relies on CheckFailed having passed, because the price and the term are taken in wire form
// without another check.
uCMD_::TFormFields TfmRegProgram::SaveFields() const
{
    uCMD_::TFormFields fields;
    if (!prRegProgram)
        fields.AddFormField(QStringLiteral("num_program"), num_program);
    fields.AddFormField(QStringLiteral("name"), edtName->text());
    fields.AddFormField(QStringLiteral("version"), edtVersion->text());
    fields.AddFormField(QStringLiteral("type"), cbType->currentData().toString());
    fields.AddFormField(QStringLiteral("descript"), mDescript->toPlainText());
    // Sent for a free product too, unlike price and term: with the switch off the request has
    // "curr" but neither "price" nor "period".
    fields.AddFormField(QStringLiteral("curr"), cbCurr->currentData().toString());
    if (chPrice->isChecked()) {
        fields.AddFormField(QStringLiteral("price"), edtPrice->Wire());
        fields.AddFormField(QStringLiteral("period"), edtPeriod->Wire());
    }
    return fields;
}

// True means that the save must stop. Required inputs are checked first, then the price, then the
// term, and the first failure ends the check, so the user deals with one problem at a time.
bool TfmRegProgram::CheckFailed()
{
    const bool paid = chPrice->isChecked();
    if (!RequiredFilled(this))
        return true;
    QString wire;
    return paid && (!edtPrice->Take(wire) || !edtPeriod->Take(wire));
}

void TfmRegProgram::btnOkClick()
{
    if (CheckFailed())
        return;
    // prRegProgram also decided in SaveFields whether the number is included, so the command and
    // the fields match.
    SendRegistrationAndClose(this, SaveFields(),
                             prRegProgram ? QStringLiteral("register_program") : QStringLiteral("setparams_program"));
}

bool ShowRegProgram(QWidget* parent, const QString& num)
{
    TfmRegProgram dialog(parent);
    dialog.num_program = num;
    // False covers both a dialog that could not be prepared and one that the user closed without
    // saving.
    if (!dialog.Prepare())
        return false;
    return ExecModal(dialog) == QDialog::Accepted;
}
