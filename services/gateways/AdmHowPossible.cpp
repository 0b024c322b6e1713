/*
 * Runs a modal dialog that switches many payment forms from or onto one gateway with a single
 * command. The constructor builds the controls and fetches the forms into a memory table, then
 * SetHows fills the gateway combo, from which the ten priority combos are refilled. The gateway,
 * the direction and the priorities are held only in the widgets, and both the grid's row filter
 * and the request rows are worked out from them against that table. Preview shows the matching
 * forms, while Run sends them and closes the dialog only on success.
 */
#include "services/gateways/AdmHowPossible.h"

#include "core/answers/GridTableCopy.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "services/gateways/HowXml.h"
#include "shell/ModalRunner.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString kScript = QStringLiteral("semtra/module.py");
const QString kListCmd = QStringLiteral("getlist_how_operators");
const QString kIgnore = QStringLiteral("-1");
// Window heights without and with the preview grid. The width is left as the user has set it.
constexpr int kShortHeight = 393;
constexpr int kTallHeight = 693;

QString langMessage(const char* name)
{
    // Without dmApi the key itself is returned, so a caption then reads "message539" rather than
    // being blank.
    const QString key = QLatin1String(name);
    return dmApi ? dmApi->LangMsg.GetMessage(key) : key;
}

// Codes are compared whole: "5" is not in "15,25".
bool listHolds(const QString& list, const QString& code)
{
    // Splitting an empty list still yields one empty item, so an empty code would match a form
    // with no list at all. The ignore value is refused for the same reason: it stands for no
    // gateway.
    if (code.isEmpty() || code == kIgnore)
        return false;
    for (const QString& item : list.split(QLatin1Char(',')))
        if (item.trimmed() == code)
            return true;
    return false;
}

// A field absent from the answer reads as empty text, the same as an empty cell, so a form without
// "how_code" or "how_list" simply matches nothing.
QString possibleCellText(const TMemTable& table, int row, const char* field)
{
    const int f = table.FindField(QLatin1String(field));
    return f < 0 ? QString() : table.Cell(row, f).toString().trimmed();
}

} // namespace

TfmAdmHowPossible::TfmAdmHowPossible(QWidget* parent) : QDialog(parent), FForms(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("fmAdmHowPossible"));
    setWindowTitle(QStringLiteral("Переключение шлюза \"по-возможности\""));

    lblDirection = new QLabel(QStringLiteral("По-возможности\nвсех операторов"), this);
    lblDirection->setObjectName(QStringLiteral("lblDirection"));
    rbOn = new QRadioButton(QStringLiteral("ВКЛЮЧИТЬ на шлюз"), this);
    rbOn->setObjectName(QStringLiteral("rbOn"));
    rbOff = new QRadioButton(QStringLiteral("СНЯТЬ со шлюза"), this);
    rbOff->setObjectName(QStringLiteral("rbOff"));
    // Checked in code before the signals are connected, so the group title set below has to suit
    // this direction by itself.
    rbOff->setChecked(true);
    lblHow = new QLabel(QStringLiteral("Шлюз:"), this);
    lblHow->setObjectName(QStringLiteral("lblHow"));
    cbHow = new QComboBox(this);
    cbHow->setObjectName(QStringLiteral("cbHow"));
    cbHow->setMinimumWidth(320);

    gbPriority = new QGroupBox(QStringLiteral(" и перекинуть на "), this);
    gbPriority->setObjectName(QStringLiteral("gbPriority"));
    auto* priorities = new QGridLayout(gbPriority);
    for (int i = 0; i < PriorityCount; ++i) {
        auto* label = new QLabel(QString::number(i + 1) + QStringLiteral(" приоритет:"), gbPriority);
        label->setObjectName(QStringLiteral("lblPriority%1").arg(i + 1));
        cbPriority[i] = new QComboBox(gbPriority);
        cbPriority[i]->setObjectName(QStringLiteral("cbPriority%1").arg(i + 1));
        cbPriority[i]->setMinimumWidth(250);
        ComboAddItem(cbPriority[i], QStringLiteral("--Игнорировать--"), kIgnore);
        cbPriority[i]->setCurrentIndex(0);
        // Two columns of five.
        priorities->addWidget(label, i % 5, (i / 5) * 2);
        priorities->addWidget(cbPriority[i], i % 5, (i / 5) * 2 + 1);
    }

    Grid = new TGrid(this);
    Grid->setObjectName(QStringLiteral("DBGridEh1"));
    Grid->SetTable(FForms.get());
    Grid->SetGridKey(GridKeyName);
    Grid->hide();

    btnPreview = new QPushButton(QStringLiteral("Предпросмотр"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    // Enter leads to the preview, so sending the command takes a deliberate press of the other
    // button.
    btnPreview->setDefault(true);
    btnRun = new QPushButton(QStringLiteral("Выполнить"), this);
    btnRun->setObjectName(QStringLiteral("btnRun"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* direction = new QVBoxLayout;
    direction->addWidget(rbOn);
    direction->addWidget(rbOff);
    auto* top = new QHBoxLayout;
    top->addWidget(lblDirection);
    top->addLayout(direction);
    top->addSpacing(12);
    top->addWidget(lblHow);
    top->addWidget(cbHow, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPreview);
    buttons->addWidget(btnRun);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gbPriority);
    layout->addLayout(buttons);
    layout->addWidget(Grid, 1);
    layout->addStretch(0);

    connect(cbHow, &QComboBox::currentIndexChanged, this, [this] { RefillPriorities(); });
    connect(rbOn, &QRadioButton::clicked, this, [this] { directionChanged(); });
    connect(rbOff, &QRadioButton::clicked, this, [this] { directionChanged(); });
    connect(btnPreview, &QPushButton::clicked, this, [this] { btnPreviewClick(); });
    connect(btnRun, &QPushButton::clicked, this, [this] { btnRunClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Set before the forms arrive. Selected refuses every row until a gateway is chosen, so the
    // filter lets nothing through at first.
    Grid->SetRowFilter([this](int row) { return Selected(row); });

    resize(760, kShortHeight);
    loadForms();
}

// Defined here, where TMemTable is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete the table.
TfmAdmHowPossible::~TfmAdmHowPossible() = default;

// A failure shows its box and returns, but the dialog still opens. Selected and RequestRows
// therefore check that the table is active before they read it.
void TfmAdmHowPossible::loadForms()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("only_work_operator"), QStringLiteral("1"));
    params->SetItems(QStringLiteral("only_work_gate"), QStringLiteral("1"));
    params->SetItems(QStringLiteral("only_active_gate"), QStringLiteral("1"));
    IResultCMDPtr res;
    IDataSetPtr table;
    QString err;
    if (!dmApi) {
        ShowError(QStringLiteral("CMD is empty"));
        return;
    }
    // The steps depend on each other: the table comes out of the result, and the copy is made from
    // that table. The first one to fail stops the chain, and its text in err is what the box
    // shows.
    if (!dmApi->SendCMDUI(QStringLiteral("Получение списка операторов для настройки шлюзов"), kListCmd, kScript,
                          params, 1, 0, res, err)
        || !listload::FirstTable(res, table, err) || !CopyTo(table, *FForms, nullptr, err)) {
        ShowError(err);
        return;
    }
    TFace::SetColumnsNames(*Grid, GridKeyName, table);
    Grid->FitColumnsToContents(300);
    TFace::LoadStringWidth(*Grid, GridKeyName, table);
    // These columns are hidden, not removed: Selected and RequestRows still read "how_code" and
    // "how_list" from the table.
    for (const char* hidden : {"how_code", "how_list", "group_code", "recommend_how_code", "day_amount"}) {
        const int f = FForms->FindField(QLatin1String(hidden));
        if (f >= 0)
            Grid->SetColumnVisible(f, false);
    }
    // Fixed after the fitting and the width loading above, so that these two values are the ones
    // that remain.
    if (Grid->FieldCount() > 0)
        Grid->SetColumnWidth(0, 180);
    if (Grid->FieldCount() > 1)
        Grid->SetColumnWidth(1, 350);
}

void TfmAdmHowPossible::SetHows(const QList<QPair<QString, QString>>& hows)
{
    {
        // A combo selects its first item when it is filled from empty, which would run
        // RefillPriorities on a half-built list. Signals stay blocked until the index is back at
        // -1, and the refill is then called once by hand.
        const QSignalBlocker block(cbHow);
        cbHow->clear();
        for (const auto& how : hows)
            ComboAddItem(cbHow, how.first + QStringLiteral(" - ") + how.second, how.first);
        cbHow->setCurrentIndex(-1);
    }
    RefillPriorities();
}

// Spontaneous show events come from the window system, for example on restoring a minimised
// window. They are skipped, as the gateway list has not been replaced by them.
void TfmAdmHowPossible::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A caller may have filled the gateway combo after construction.
    if (!event->spontaneous())
        RefillPriorities();
}

void TfmAdmHowPossible::RefillPriorities()
{
    // With no gateway chosen this is -1, which equals no item index, so each priority combo then
    // offers the whole list.
    const int chosen = cbHow->currentIndex();
    for (QComboBox* combo : cbPriority) {
        const QString kept = ComboGetValue(combo);
        const QSignalBlocker block(combo);
        combo->clear();
        ComboAddItem(combo, langMessage("message538"), kIgnore);
        for (int i = 0; i < cbHow->count(); ++i)
            if (i != chosen)
                ComboAddItem(combo, cbHow->itemText(i), cbHow->itemData(i).toString());
        // If a priority held "15" and 15 has just become the chosen gateway, it is no longer found
        // and the combo falls back to the ignore item. This keeps a form from being switched to
        // the gateway it is leaving.
        const int at = combo->findData(kept);
        combo->setCurrentIndex(at < 0 ? 0 : at);
    }
    // The predicate is the same, but its outcome depends on the combos, so it is set again to
    // filter a visible preview anew. A hidden grid is left for btnPreviewClick.
    if (Grid->isVisible())
        Grid->SetRowFilter([this](int row) { return Selected(row); });
}

void TfmAdmHowPossible::directionChanged()
{
    gbPriority->setTitle(langMessage(rbOff->isChecked() ? "message539" : "message540"));
}

// Empty means no gateway is chosen; callers test for that before they use the code.
QString TfmAdmHowPossible::chosenHow() const
{
    return cbHow->currentIndex() < 0 ? QString() : ComboGetValue(cbHow).trimmed();
}

// The codes keep the order of the combos, first priority first, and ignored combos leave no gap.
// RequestRows relies on this order.
QStringList TfmAdmHowPossible::chosenPriorities() const
{
    QStringList codes;
    for (const QComboBox* combo : cbPriority) {
        const QString code = ComboGetValue(combo).trimmed();
        if (!code.isEmpty() && code != kIgnore)
            codes.append(code);
    }
    return codes;
}

bool TfmAdmHowPossible::Selected(int row) const
{
    const QString x = chosenHow();
    if (x.isEmpty() || !FForms->Active())
        return false;
    const QString current = possibleCellText(*FForms, row, "how_code");
    const QString list = possibleCellText(*FForms, row, "how_list");
    const QStringList chosen = chosenPriorities();
    // Taking off gateway 5 with priorities 25 and 15 selects a form whose "how_code" is 5 and
    // whose "how_list" is "5,15", because 15 is allowed even though 25 is not.
    if (rbOff->isChecked()) {
        if (current != x)
            return false;
        for (const QString& p : chosen)
            if (listHolds(list, p))
                return true;
        return false;
    }
    // Switching on works the other way round: the priorities name the gateways to take forms from,
    // and the form's list must allow the chosen one. With gateway 5 and priority 15, a form now on
    // 15 with the list "5,15" qualifies. A form already on 5 does not, since the priority combos
    // never offer the chosen gateway.
    return chosen.contains(current) && listHolds(list, x);
}

QStringList TfmAdmHowPossible::RequestRows() const
{
    QStringList rows;
    const QString x = chosenHow();
    if (x.isEmpty() || !FForms->Active())
        return rows;
    const int count = FForms->RecordCount();
    if (rbOff->isChecked()) {
        // Priority by priority, so a form whose list allows several gets one element for each, in that order.
        for (const QString& p : chosenPriorities())
            for (int row = 0; row < count; ++row)
                if (possibleCellText(*FForms, row, "how_code") == x && listHolds(possibleCellText(*FForms, row, "how_list"), p))
                    rows.append(howxml::ShortRow(possibleCellText(*FForms, row, "num"), p, true));
        return rows;
    }
    // The target here is the chosen gateway alone, so a form gives at most one row, however many
    // priorities are set.
    for (int row = 0; row < count; ++row)
        if (Selected(row))
            rows.append(howxml::ShortRow(possibleCellText(*FForms, row, "num"), x, true));
    return rows;
}

void TfmAdmHowPossible::btnPreviewClick()
{
    if (chosenHow().isEmpty()) {
        ShowError(QStringLiteral("Необходимо выбрать шлюз который будет изменен/установлен!"));
        return;
    }
    Grid->show();
    resize(width(), kTallHeight);
    Grid->SetRowFilter([this](int row) { return Selected(row); });
}

void TfmAdmHowPossible::btnRunClick()
{
    // The preview is folded away before any check, so the dialog is compact again even when the
    // run is refused or fails.
    Grid->hide();
    resize(width(), kShortHeight);
    if (chosenHow().isEmpty()) {
        ShowError(QStringLiteral("Шлюз не выбран."));
        return;
    }
    IHybridArrayPtr params = CreateHybridArray();
    // The rows are computed from the controls as they stand now, not taken from what the preview
    // last showed.
    params->SetItems(QStringLiteral("how_xml"), howxml::Request(RequestRows()));
    IResultCMDPtr res;
    QString err;
    if (!dmApi) {
        ShowError(QStringLiteral("CMD is empty"));
        return;
    }
    if (!dmApi->SendCMDUI(QStringLiteral("Переключение шлюзов"), QStringLiteral("setlist_how_operator"), kScript,
                          params, 1, 0, res, err)) {
        // The dialog stays open with its choices intact, so the user can change them or try again.
        ShowError(err);
        return;
    }
    ShowInfo(res->GetResult_text());
    accept();
}

// A null map gives an empty combo, and Run then refuses for lack of a gateway. The forms are
// fetched while the dialog is being constructed, so an error box from that can appear before the
// dialog itself.
bool CreateAdmHowSwitchPossible(const IHybridArrayPtr& hows, QWidget* parent)
{
    TfmAdmHowPossible dialog(parent);
    QList<QPair<QString, QString>> items;
    if (hows)
        for (const QString& code : hows->GetNames())
            items.append({code, hows->GetItems(code).toString()});
    dialog.SetHows(items);
    return ExecModal(dialog) == QDialog::Accepted;
}
