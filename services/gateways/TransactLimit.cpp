/*
 * Lets the user choose the fields that identify a payment's recipient and set daily and monthly
 * limits on count and sum. GetTransactLimit drives the dialog: Prepare loads the fields from the
 * server and fills the controls from THowLimits, btnSaveClick checks the ticked limits, and
 * WriteTo copies the result back only after acceptance. A limit has no on/off flag of its own in
 * the data: zero stands for "not set", so the tick boxes are derived from the values on the way in
 * and turned into zeros on the way out. The howlimits functions give both directions the same idea
 * of zero.
 */
#include "services/gateways/TransactLimit.h"
#include "core/text/AmountFormat.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/MultiLangText.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "shell/ModalRunner.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

namespace howlimits {

namespace {

// Accepts numbers as people type them: ordinary and non-breaking spaces are dropped and a comma
// becomes a point, so "1 234,5" reads as 1234.5. Text mixing both marks, such as "1,234.5", turns
// into "1.234.5" and is refused. Empty text is refused too.
bool readNumber(const QString& text, double& value)
{
    QString plain = text;
    plain.remove(QLatin1Char(' '));
    plain.remove(QChar(0x00A0));
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    if (plain.isEmpty())
        return false;
    bool ok = false;
    value = plain.toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

// Gives a sum with two decimals and a point, "1 234,5" becoming "1234.50". Unreadable text and
// anything that rounds to zero hundredths become a plain "0": "0,004" is 0.4 hundredths, which
// rounds to 0. Callers compare with "0", so "0.00" must not come out for such values.
QString WireSum(const QString& text)
{
    double v = 0;
    if (!readNumber(text, v) || std::round(v * 100) == 0)
        return QStringLiteral("0");
    return QString::number(v, 'f', 2);
}

// Rounds to a whole number with halves going away from zero, so "2,5" gives "3" and "0,4" gives
// "0". Unreadable or empty text also gives "0".
QString WireCount(const QString& text)
{
    double v = 0;
    if (!readNumber(text, v))
        return QStringLiteral("0");
    return QString::number(qint64(std::llround(v)));
}

} // namespace howlimits

namespace {

// Returns the widget with its own type, so it can be created, named and assigned in one
// expression.
template <class W>
W* limitNamed(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Compares the normalized form, so "", "0" and "0,00" all count as zero.
bool nonZero(const QString& wire)
{
    return howlimits::WireSum(wire) != QLatin1String("0");
}

// Zero stays a bare "0", the same text an untouched field starts with; other sums are normalized
// before being formatted for display.
QString shownSum(const QString& wire)
{
    const QString sum = howlimits::WireSum(wire);
    return sum == QLatin1String("0") ? sum : FormatAmountText(sum);
}

// A count is a whole number of at most nine digits and starts at "0".
TAmountField* countEdit(QWidget* parent, const char* name, const QString& caption)
{
    auto* e = NewAmountField(parent, name, caption, TAmountField::TKind::Whole);
    e->SetRange(Decimal(), Decimal::fromInt(999999999));
    e->setText(QStringLiteral("0"));
    return e;
}

TAmountField* sumEdit(QWidget* parent, const char* name, const QString& caption)
{
    auto* e = NewAmountField(parent, name, caption);
    e->setText(QStringLiteral("0"));
    return e;
}

} // namespace

// Builds two groups of limits, one for the recipient overall and one that also takes the sender
// into account. The position of the controls matters here, since updateBoxes finds a box's fields
// by their grid row.
TfmTransactLimit::TfmTransactLimit(const QString& formNum, QWidget* parent) : QDialog(parent), FFormNum(formNum)
{
    setObjectName(QStringLiteral("fmTransactLimit"));
    setWindowTitle(QStringLiteral("Настройка лимитов"));
    auto* root = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Выберите поля, которые однозначно идентифицируют получателя"), this);
    caption->setWordWrap(true);
    left->addWidget(caption);
    lbFields = limitNamed(new QListWidget(this), "lbFields");
    left->addWidget(lbFields, 1);
    body->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* common = limitNamed(new QGroupBox(QStringLiteral("Общий лимит платежей на одного получателя"), this), "gbCommon");
    auto* gl = new QGridLayout(common);
    chkDay = limitNamed(new QCheckBox(QStringLiteral("Установить дневной лимит:"), common), "chkDay");
    edtDayCount = countEdit(common, "edtDayCount", QStringLiteral("Количество (дневной лимит)"));
    edtDayAmount = sumEdit(common, "edtDayAmount", QStringLiteral("Сумма (дневной лимит)"));
    chkMonth = limitNamed(new QCheckBox(QStringLiteral("Установить месячный лимит:"), common), "chkMonth");
    edtMonthCount = countEdit(common, "edtMonthCount", QStringLiteral("Количество (месячный лимит)"));
    edtMonthAmount = sumEdit(common, "edtMonthAmount", QStringLiteral("Сумма (месячный лимит)"));
    int row = 0;
    // Each limit takes two rows: the box alone, then its fields. The day box lands in row 0 with
    // its fields in row 1, and the month box in row 2 with its fields in row 3. Keep the fields
    // directly below their box, or updateBoxes will switch the wrong controls.
    for (auto [box, count, amount] : {std::tuple<QCheckBox*, TAmountField*, TAmountField*>{chkDay, edtDayCount, edtDayAmount},
                                      {chkMonth, edtMonthCount, edtMonthAmount}}) {
        gl->addWidget(box, row++, 0, 1, 4);
        gl->addWidget(limitNamed(new QLabel(QStringLiteral("Количество:"), common), "lblCount"), row, 0);
        gl->addWidget(count, row, 1);
        gl->addWidget(limitNamed(new QLabel(QStringLiteral("Сумма:"), common), "lblSum"), row, 2);
        gl->addWidget(amount, row++, 3);
    }
    right->addWidget(common);

    auto* user = limitNamed(new QGroupBox(QStringLiteral("Лимит платежей на одного получателя (с учетом отправителя)"), this),
                       "gbUser");
    auto* ul = new QGridLayout(user);
    chkUserDay = limitNamed(new QCheckBox(QStringLiteral("Установить дневной лимит:"), user), "chkUserDay");
    edtUserDayCount = countEdit(user, "edtUserDayCount",
                                QStringLiteral("Количество (дневной лимит с учетом отправителя)"));
    edtUserDayAmount = sumEdit(user, "edtUserDayAmount", QStringLiteral("Сумма (дневной лимит с учетом отправителя)"));
    chkUserMonth = limitNamed(new QCheckBox(QStringLiteral("Установить месячный лимит:"), user), "chkUserMonth");
    edtUserMonthCount = countEdit(user, "edtUserMonthCount",
                                  QStringLiteral("Количество (месячный лимит с учетом отправителя)"));
    edtUserMonthAmount = sumEdit(user, "edtUserMonthAmount",
                                 QStringLiteral("Сумма (месячный лимит с учетом отправителя)"));
    row = 0;
    for (auto [box, count, amount] :
         {std::tuple<QCheckBox*, TAmountField*, TAmountField*>{chkUserDay, edtUserDayCount, edtUserDayAmount},
          {chkUserMonth, edtUserMonthCount, edtUserMonthAmount}}) {
        ul->addWidget(box, row++, 0, 1, 2);
        ul->addWidget(limitNamed(new QLabel(QStringLiteral("Количество:"), user), "lblCount"), row, 0);
        ul->addWidget(count, row++, 1);
        // The sums of this group are hidden and never placed in the grid, but the fields still
        // exist: Prepare fills them and WriteTo reads them back, so a stored sum travels through
        // the dialog without being shown.
        amount->hide();
    }
    right->addWidget(user);
    right->addStretch(1);
    body->addLayout(right, 1);
    root->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSave = limitNamed(new QPushButton(QStringLiteral("Сохранить"), this), "btnSave");
    btnSave->setDefault(true);
    btnCancel = limitNamed(new QPushButton(QStringLiteral("Отмена"), this), "btnCancel");
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);

    for (QCheckBox* box : {chkDay, chkMonth, chkUserDay, chkUserMonth})
        connect(box, &QCheckBox::toggled, this, [this] { updateBoxes(); });
    connect(btnSave, &QPushButton::clicked, this, &TfmTransactLimit::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The boxes start unticked and have sent no toggled signal yet, so the fields must be disabled
    // explicitly.
    updateBoxes();
    resize(720, 380);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Enables the labels and fields of a limit only while its box is ticked. It looks up the row of
// the box in its group's grid and goes through every column of the next row, skipping empty cells.
// The cast needs the box's parent to be laid out by a QGridLayout.
void TfmTransactLimit::updateBoxes()
{
    for (QCheckBox* box : {chkDay, chkMonth, chkUserDay, chkUserMonth}) {
        QWidget* group = box->parentWidget();
        auto* grid = static_cast<QGridLayout*>(group->layout());
        int index = grid->indexOf(box);
        int r = 0, c = 0, rs = 0, cs = 0;
        grid->getItemPosition(index, &r, &c, &rs, &cs);
        for (int col = 0; col < grid->columnCount(); ++col)
            if (QLayoutItem* item = grid->itemAtPosition(r + 1, col); item && item->widget())
                item->widget()->setEnabled(box->isChecked());
    }
}

// Fills the list with the form's fields as the server returns them and ticks those whose number is
// in the given list. The old items are cleared first, so a failed request leaves the list empty.
void TfmTransactLimit::loadFields(const QStringList& ticked)
{
    lbFields->clear();
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("type_data"), QStringLiteral("fields"));
    params->SetItems(QStringLiteral("form"), FFormNum);
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    // The checks run in order and stop at the first failure: the request, the presence of the
    // "fields" table, then its two columns. Past this point the column lookups below can rely on
    // both columns being there.
    if (!dmApi
        || !dmApi->SendCMDUI(QStringLiteral("Запрос параметров транзакции"), QStringLiteral("getparams_transact"),
                             QStringLiteral("semtra/reg_transact.py"), params, 1, 0, res, err)
        || !listload::NamedTable(res, QStringLiteral("fields"), table, err)
        || !listload::HasColumns(table, {QStringLiteral("f_name"), QStringLiteral("f_field")}, err)) {
        ShowError(dmApi ? err : QStringLiteral("CMD is empty"));
        return;
    }
    const int cName = listload::Column(table, QStringLiteral("f_name"));
    const int cField = listload::Column(table, QStringLiteral("f_field"));
    for (int r = 0; r < table->GetRowCount(); ++r) {
        const QString number = listload::Cell(table, r, cField);
        auto* item = new QListWidgetItem(ShownText(listload::Cell(table, r, cName), QStringLiteral("ru")), lbFields);
        // The number is kept beside the shown name because WriteTo returns numbers, not names.
        item->setData(Qt::UserRole, number);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The list draws a check box only for an item that has a check state, so unticked items
        // need theirs set as well.
        item->setCheckState(ticked.contains(number) ? Qt::Checked : Qt::Unchecked);
    }
}

// Loads the fields first, then puts each stored pair of values into its controls and derives the
// tick from them.
void TfmTransactLimit::Prepare(const THowLimits& limits)
{
    loadFields(limits.LimitFields);
    struct TPair
    {
        QCheckBox* Box;
        QLineEdit* Count;
        QLineEdit* Amount;
        // References into the caller's limits, which outlive this local table, so no strings are
        // copied.
        const QString& CountValue;
        const QString& AmountValue;
    };
    const TPair pairs[] = {
        {chkDay, edtDayCount, edtDayAmount, limits.LimitFieldsCountDay, limits.LimitFieldsAmountDay},
        {chkMonth, edtMonthCount, edtMonthAmount, limits.LimitFieldsCountMonth, limits.LimitFieldsAmountMonth},
        {chkUserDay, edtUserDayCount, edtUserDayAmount, limits.LimitFieldsCountDayFromUser,
         limits.LimitFieldsAmountDayFromUser},
        {chkUserMonth, edtUserMonthCount, edtUserMonthAmount, limits.LimitFieldsCountMonthFromUser,
         limits.LimitFieldsAmountMonthFromUser},
    };
    for (const TPair& p : pairs) {
        p.Count->setText(howlimits::WireCount(p.CountValue));
        p.Amount->setText(shownSum(p.AmountValue));
        // Either value is enough to tick the box: count "0" with sum "500" ticks it, while "0"
        // with "0,00" does not. For the sender limits the sum counts as well, although its field
        // is hidden.
        p.Box->setChecked(howlimits::WireCount(p.CountValue) != QLatin1String("0") || nonZero(p.AmountValue));
    }
    // setChecked sends no signal when the state stays the same, so the enabling is brought up to
    // date once more for boxes that did not change.
    updateBoxes();
}

// Only checks the input; the values themselves are collected by WriteTo once the dialog has been
// accepted.
void TfmTransactLimit::btnSaveClick()
{
    // The limits of a ticked box go out; a count or sum there that does not read keeps the dialog open.
    for (auto [box, count, amount] :
         {std::tuple<QCheckBox*, TAmountField*, TAmountField*>{chkDay, edtDayCount, edtDayAmount},
          {chkMonth, edtMonthCount, edtMonthAmount},
          {chkUserDay, edtUserDayCount, edtUserDayAmount},
          {chkUserMonth, edtUserMonthCount, edtUserMonthAmount}}) {
        QString wire;
        // Fields under an unticked box are not checked, as WriteTo sends zeros for them.
        // isVisibleTo leaves out the hidden sender sums, and the text taken into wire is
        // discarded.
        if (box->isChecked() && (!count->Take(wire) || (amount->isVisibleTo(this) && !amount->Take(wire))))
            return;
    }
    accept();
}

// Rebuilds the field list from the ticks in list order and overwrites all eight limits.
void TfmTransactLimit::WriteTo(THowLimits& limits) const
{
    limits.LimitFields.clear();
    for (int i = 0; i < lbFields->count(); ++i)
        if (lbFields->item(i)->checkState() == Qt::Checked)
            limits.LimitFields.append(lbFields->item(i)->data(Qt::UserRole).toString());
    const QString zero = QStringLiteral("0");
    // An unticked box yields "0" whatever its field still holds, so clearing the tick removes the
    // limit. A ticked box with zero count and sum gives the same result, and Prepare would show it
    // unticked next time.
    auto count = [&](QCheckBox* box, TAmountField* edit) { return box->isChecked() ? howlimits::WireCount(edit->Wire()) : zero; };
    auto sum = [&](QCheckBox* box, TAmountField* edit) { return box->isChecked() ? howlimits::WireSum(edit->Wire()) : zero; };
    limits.LimitFieldsCountDay = count(chkDay, edtDayCount);
    limits.LimitFieldsAmountDay = sum(chkDay, edtDayAmount);
    limits.LimitFieldsCountMonth = count(chkMonth, edtMonthCount);
    limits.LimitFieldsAmountMonth = sum(chkMonth, edtMonthAmount);
    limits.LimitFieldsCountDayFromUser = count(chkUserDay, edtUserDayCount);
    limits.LimitFieldsAmountDayFromUser = sum(chkUserDay, edtUserDayAmount);
    limits.LimitFieldsCountMonthFromUser = count(chkUserMonth, edtUserMonthCount);
    limits.LimitFieldsAmountMonthFromUser = sum(chkUserMonth, edtUserMonthAmount);
}

// The limits serve as both input and output. On cancel the function returns false before WriteTo,
// so the caller's values stay untouched.
bool GetTransactLimit(THowLimits& limits, const QString& formNum, QWidget* parent)
{
    TfmTransactLimit dialog(formNum, parent);
    dialog.Prepare(limits);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    dialog.WriteTo(limits);
    return true;
}
