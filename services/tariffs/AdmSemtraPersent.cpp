/*
 * Shows the commissions of one tariff group in a read-only table. Once the right check lets it
 * run, loadGroups puts the same groups into the combo and the fill menu. Choosing a group or
 * pressing the show button calls load() for a full display, and a menu item calls it to fill gaps
 * only. load() requests the group, sizes the grid and passes the rows to fillRow. kColumns drives
 * headers, field names and cell order together, so the index constants below it must match its
 * order.
 */
#include "services/tariffs/AdmSemtraPersent.h"
#include "core/text/AmountFormat.h"

#include "core/Abort.h"
#include "core/channel/OlderCMD.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "platform/grid/BandHeader.h"
#include "shell/ScreenRight.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One grid column: the upper header text, the column's own caption and the field read from the
// answer. Band and Caption are decoded as UTF-8 because they hold Cyrillic text, Field as Latin-1.
struct TColumn
{
    const char* Band;
    const char* Caption;
    const char* Field;
};

const TColumn kColumns[] = {
    {"Операция", "Код", "code"},
    {"Операция", "Название", "name"},
    {"Сумма платежа", "Мин.", "min_sum"},
    {"Сумма платежа", "Макс.", "max_sum"},
    {"Комиссия с плательщика", "%", "pay_persent"},
    {"Комиссия с плательщика", "Фикс. сумма", "pay_fix"},
    {"Комиссия с плательщика", "Не менее", "pay_minlimit"},
    {"Комиссия с плательщика", "Не более", "pay_maxlimit"},
    {"Комиссия с получателя", "%", "shop_persent"},
    {"Комиссия с получателя", "Фикс. сумма", "shop_fix"},
    {"Комиссия с получателя", "Не менее", "shop_minlimit"},
    {"Комиссия с получателя", "Не более", "shop_maxlimit"},
    {"Дополнительно", "Комиссия с процессора", "payproc_persent"},
    {"Дополнительно", "Платить партнерку", "in_operation"},
    {"Дополнительно", "Отображать в тарифах", "visible"},
};
constexpr int kColumnCount = int(std::size(kColumns));
// Index of "min_sum", the first amount column; columns 0 and 1 before it are plain text. load()
// also looks at this cell to decide whether a row is a gap.
constexpr int kMinColumn = 2;
// Index of "in_operation": columns 13 and 14 are drawn as check boxes. A column inserted earlier
// in kColumns shifts this number.
constexpr int kFirstFlag = 13;

QString Shown(const QString& value, bool twoDecimals)
{
    return twoDecimals ? FormatAmountText(value) : FormatAmountText(value, 2, Decimal::Decimals);
}

} // namespace

TfmAdmSemtraPersent::TfmAdmSemtraPersent(QWidget* owner) : TChildForm(owner)
{
    build();
}

TfmAdmSemtraPersent::TfmAdmSemtraPersent(QWidget* owner, QWidget* tabSheet) : TChildForm(owner, tabSheet)
{
    build();
}

const QStringList& TfmAdmSemtraPersent::Fields()
{
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const QStringList fields = [] {
        QStringList f;
        for (const TColumn& c : kColumns)
            f.append(QString::fromLatin1(c.Field));
        return f;
    }();
    return fields;
}

void TfmAdmSemtraPersent::build()
{
    setObjectName(QStringLiteral("fmAdmSemtraPersent"));
    setWindowTitle(QStringLiteral("Настройка системных комиссий"));

    auto* lblTariff = new QLabel(QStringLiteral("Тариф:"), this);
    lblTariff->setObjectName(QStringLiteral("lblTariff"));
    cbTariff = new QComboBox(this);
    cbTariff->setObjectName(QStringLiteral("cbTariff"));
    cbTariff->setMinimumWidth(220);
    btnShow = new QPushButton(QStringLiteral("Показать"), this);
    btnShow->setObjectName(QStringLiteral("btnShow"));
    btnFill = new QToolButton(this);
    btnFill->setObjectName(QStringLiteral("btnFill"));
    btnFill->setText(QStringLiteral("Заполнить недостающие из тарифа..."));
    btnFill->setPopupMode(QToolButton::InstantPopup);
    btnFill->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pmFill = new QMenu(btnFill);
    pmFill->setObjectName(QStringLiteral("pmFill"));
    btnFill->setMenu(pmFill);

    Grid = new QTableWidget(0, kColumnCount, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeader(new TBandHeader(Grid, [](int section) {
        return section < kColumnCount ? QString::fromUtf8(kColumns[section].Band) : QString();
    }));
    QStringList captions;
    for (const TColumn& c : kColumns)
        captions.append(QString::fromUtf8(c.Caption));
    Grid->setHorizontalHeaderLabels(captions);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setAlternatingRowColors(true);
    // The captions must be set before this, since the header's size hint takes part. The starting
    // width is 50 for the code, 200 for the name and 84 elsewhere, and a wider caption wins: a
    // hint of 90 gives max(84, 98) = 98.
    for (int c = 0; c < kColumnCount; ++c)
        Grid->setColumnWidth(c, std::max(c == 1 ? 200 : c == 0 ? 50 : 84, Grid->horizontalHeader()->sectionSizeHint(c) + 8));
    // A child of the viewport lies over the cells and belongs to no layout, which is why it needs
    // a geometry of its own.
    lblEmpty = new QLabel(QStringLiteral("<Выберите тариф и нажмите кнопку Показать>"), Grid->viewport());
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    lblEmpty->setAlignment(Qt::AlignCenter);
    lblEmpty->setGeometry(0, 0, 600, 40);

    auto* filters = new QHBoxLayout;
    filters->addWidget(lblTariff);
    filters->addWidget(cbTariff);
    filters->addWidget(btnShow);
    filters->addWidget(btnFill);
    filters->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(Grid, 1);

    if (dmApi)
        dmApi->SetFormLang(this);
    LoadAfterRightCheck(this, [this] {
        // Filling the list is no choice of the user's: it shows nothing yet.
        const QSignalBlocker quiet(cbTariff);
        // An aborted request ends here so that the combo is still reset below.
        try {
            loadGroups();
        } catch (const EAbort&) {
        }
        // Qt selects the first item added to an empty combo. The reset to -1 leaves no group
        // chosen and happens while the signals are still blocked.
        cbTariff->setCurrentIndex(-1);
    });

    connect(btnShow, &QPushButton::clicked, this, [this] { btnShowClick(); });
    // Index -1 means no choice and loads nothing. Picking the group already chosen emits no
    // change, so reloading it takes the show button.
    connect(cbTariff, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            btnShowClick();
    });
    connect(pmFill, &QMenu::triggered, this, [this](QAction* item) { FillFrom(QString::number(item->data().toInt())); });
    updateEmpty();
}

void TfmAdmSemtraPersent::loadGroups()
{
    if (!dmApi || !dmApi->GetCMD_())
        return;
    const uCMD_::TResultCMDPtr res =
        dmApi->GetCMD_()->SendCMD({{QStringLiteral("visible"), QStringLiteral("-1")}}, QStringLiteral("getlist_tariff"));
    if (!res->Table)
        return;
    const uCMD_::TResultFields& table = *res->Table;
    for (int i = 0; i < table.RowCount; ++i) {
        const QString num = table.GetFieldValue(QStringLiteral("num"), i);
        const QString name = table.GetFieldValue(QStringLiteral("name"), i);
        cbTariff->addItem(name, num);
        QAction* item = pmFill->addAction(name);
        // The menu keeps the number as an integer and the combo keeps the text; the triggered
        // handler turns the integer back into text, so "7" becomes 7 and then "7" again.
        item->setData(num.toInt());
    }
}

// With no group chosen the request still goes out, with an empty "code_group".
bool TfmAdmSemtraPersent::btnShowClick()
{
    return load(cbTariff->currentIndex() >= 0 ? cbTariff->currentData().toString() : QString(), false);
}

bool TfmAdmSemtraPersent::FillFrom(const QString& num)
{
    return load(num, true);
}

// Returns false only when no request could be made or it was aborted, and the grid is untouched
// then. An answer with no rows still returns true.
bool TfmAdmSemtraPersent::load(const QString& group, bool onlyGaps)
{
    if (!dmApi || !dmApi->GetCMD_())
        return false;
    uCMD_::TResultCMDPtr res;
    try {
        res = dmApi->GetCMD_()->SendCMD({{QStringLiteral("code_group"), group}},
                                        QStringLiteral("adm_getlist_persent"));
    } catch (const EAbort&) {
        return false;
    }
    // Stands in for a missing table, so the code below needs no null test.
    const uCMD_::TResultFields empty;
    const uCMD_::TResultFields& table = res->Table ? *res->Table : empty;

    TfmWaitMini* wait = dmApi->fmWaitMiniApi.data();
    if (wait)
        wait->FormWaitMiniStart(QStringLiteral("Отображение данных"));
    // A full display takes the answer's row count exactly. Filling gaps only lets the grid grow:
    // with 5 rows shown, an answer of 3 keeps all 5, and an answer of 8 adds three rows without
    // cells, which then count as gaps.
    if (!onlyGaps)
        Grid->setRowCount(table.RowCount);
    else if (table.RowCount > Grid->rowCount())
        Grid->setRowCount(table.RowCount);
    for (int i = 0; i < table.RowCount; ++i) {
        // A row is a gap when its minimum cell is missing or blank; a row with a minimum keeps all
        // its values.
        const QTableWidgetItem* min = Grid->item(i, kMinColumn);
        if (onlyGaps && min && !min->text().isEmpty())
            continue;
        fillRow(i, table, i);
    }
    if (wait)
        wait->FormWaitMiniHide();
    updateEmpty();
    return true;
}

// "None" in "min_sum" marks an operation without a commission: code and name are still shown,
// amounts stay blank and flags unchecked. The blank minimum is what load() later recognises as a
// gap.
void TfmAdmSemtraPersent::fillRow(int row, const uCMD_::TResultFields& table, int answerRow)
{
    const bool unset = table.GetFieldValue(QStringLiteral("min_sum"), answerRow) == QLatin1String("None");
    for (int c = 0; c < kColumnCount; ++c) {
        const QString value = table.GetFieldValue(QString::fromLatin1(kColumns[c].Field), answerRow);
        auto* item = new QTableWidgetItem;
        if (c >= kFirstFlag) {
            // Without the user-checkable flag a click cannot toggle the box, which keeps the table
            // read-only.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setCheckState(!unset && value == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
        } else if (c >= kMinColumn) {
            item->setText(unset ? QString() : Shown(value, c == kMinColumn));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else {
            item->setText(value);
        }
        // The table takes ownership and deletes the item that was in the cell, so rows can be
        // filled again without a leak.
        Grid->setItem(row, c, item);
    }
}

void TfmAdmSemtraPersent::updateEmpty()
{
    lblEmpty->setVisible(Grid->rowCount() == 0);
}
