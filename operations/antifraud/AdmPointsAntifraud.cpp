/*
 * Lists the antifraud points of a period and offers a dialog that adds or deducts points by hand.
 * On the first show LoadFilters fills the author types and rules, keeps the version table in
 * FVersions and refreshes the list. The filters form a chain: the author type decides whether a
 * rule can be picked, and the rule decides which versions are on offer; BuildRequest sends a rule
 * or version only while its box is enabled. The dialog works apart from the list: it looks up the
 * user's name as the ID changes and is accepted only when the add command has succeeded.
 */
#include "operations/antifraud/AdmPointsAntifraud.h"

#include "core/dictionaries/LocalData.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/CodeNames.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/DateFilter.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "operations/finstat/OperationListKit.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"
#include "shell/Pickers.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/lists/ListColumns.h"
#include "shell/lists/ListScreenParts.h"
#include "shell/lists/TitleSortWait.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kGridKey = QStringLiteral("getlist_anti_fraud_points");
const QString kScript = QStringLiteral("semtra/anti_fraud.py");
// The author type value that BuildRequest() treats as no filter, so it is not sent.
const QString kAll = QStringLiteral("-1");

// A silent request: only its failure is shown.
bool Fetch(const QString& title, const QString& cmd, const QString& script, const IHybridArrayPtr& params,
           IResultCMDPtr& answer)
{
    // True means the answer can be read; the callers touch it only in that case.
    return SendOneCommand({title, cmd, script, params, 2, 100}, &answer, nullptr, {false, true});
}

} // namespace

TfmAdmPointsAntifraud::TfmAdmPointsAntifraud(QWidget* owner) : TListScreen(owner)
{
    build();
}

TfmAdmPointsAntifraud::TfmAdmPointsAntifraud(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

void TfmAdmPointsAntifraud::build()
{
    setObjectName(QStringLiteral("fmAdmPointsAntifraud"));
    setWindowTitle(QStringLiteral("Антифрод"));
    SetGridKey(kGridKey);
    SetRowKeyField(QStringLiteral("id"));
    SortTitlesWithWait(*Grid());

    QGridLayout* grid = FilterGrid();
    auto label = [this](const char* name, const QString& text) {
        return FilterControl<QLabel>(name, text);
    };

    auto* period = FilterControl<QWidget>("pnlDate");
    FrameDate = CreateDataFiler(period, btnShow, 0);
    // A period always covers whole days.
    FrameDate->timeBegin->setEnabled(false);
    FrameDate->timeEnd->setEnabled(false);
    // The frame is placed, not laid out: the panel must reserve its room.
    period->setMinimumSize(FrameDate->sizeHint());
    grid->addWidget(period, 0, 0, 1, 4);

    grid->addWidget(label("lblUser", QStringLiteral("Пользователь:")), 1, 0);
    // Users' IDs, one or several picked, as digits.
    edtUser = FilterControl<TAmountField>("edtUser", QStringLiteral("Пользователь"), TAmountField::TKind::Code);
    edtUser->SetOptional(true);
    edtUser->SetList(true);
    btnUser = FilterControl<QToolButton>("btnUser");
    btnUser->setText(QStringLiteral("..."));
    auto* user = new QHBoxLayout;
    user->setSpacing(2);
    user->addWidget(edtUser, 1);
    user->addWidget(btnUser);
    grid->addLayout(user, 1, 1);

    grid->addWidget(label("lblAuthorType", QStringLiteral("Кто начислил:")), 1, 2);
    cbAuthorType = FilterControl<QComboBox>("cbAuthorType");
    grid->addWidget(cbAuthorType, 1, 3);

    grid->addWidget(label("lblRule", QStringLiteral("Номер антифрода:")), 2, 0);
    cbRule = FilterControl<QComboBox>("cbRule");
    cbRule->setMinimumContentsLength(24);
    cbRule->setEnabled(false);
    grid->addWidget(cbRule, 2, 1);

    grid->addWidget(label("lblVersion", QStringLiteral("Версия скрипта антифрода:")), 2, 2);
    cbVersion = FilterControl<QComboBox>("cbVersion");
    cbVersion->setEnabled(false);
    grid->addWidget(cbVersion, 2, 3);
    grid->setColumnStretch(1, 1);

    for (QWidget* w : {static_cast<QWidget*>(edtUser), static_cast<QWidget*>(cbAuthorType),
                       static_cast<QWidget*>(cbRule), static_cast<QWidget*>(cbVersion)})
        WatchFilter(w);

    btnColumns = NewColumnsButton(this);
    ButtonArea()->addWidget(btnColumns);
    BottomArea()->addWidget(
        NewActionPanel(this, {{&btnAddPoints, "btnAddPoints", QStringLiteral("Добавить начисление баллов")}}));

    // Connected last, so that nothing done to the boxes above runs a handler while other controls
    // are still missing.
    connect(cbAuthorType, &QComboBox::currentIndexChanged, this, [this] { cbAuthorTypeChange(); });
    connect(cbRule, &QComboBox::currentIndexChanged, this, [this] { cbRuleChange(); });
    connect(btnUser, &QToolButton::clicked, this, [this] { Guard([this] { btnUserClick(); }); });
    connect(btnColumns, &QPushButton::clicked, this, [this] { Guard([this] { btnColumnsClick(); }); });
    connect(btnAddPoints, &QPushButton::clicked, this, [this] { Guard([this] { btnAddPointsClick(); }); });
}

void TfmAdmPointsAntifraud::showEvent(QShowEvent* event)
{
    TListScreen::showEvent(event);
    // LoadFilters() ends with Refresh(), so the request for the list is built after the filters
    // have been filled.
    AfterFirstShow(*event, FShownOnce, this, [this] { Guard([this] { LoadFilters(); }); });
}

void TfmAdmPointsAntifraud::LoadFilters()
{
    // Each stage reports its own failure and lets the next one run, so the list is refreshed even
    // when the author types or the rules could not be loaded.
    QString err;
    bool ok = false;
    // An exception becomes the same kind of err text as an ordinary failure; let through, it would
    // skip the rules and the refresh.
    try {
        ok = TLocalData::LoadToComboBox(cbAuthorType, kGridKey, true, err, QStringLiteral("author_type"));
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    if (!ok)
        ShowError(err);
    else
        codenames::ShowKeywordWords(*Grid(), QStringLiteral("author_type"), kGridKey, QStringLiteral("author_type"));
    // Called directly because a failed load may change no index, and then no signal would set the
    // enabled state.
    cbAuthorTypeChange();

    IResultCMDPtr answer;
    if (Fetch(QStringLiteral("Получение списка антифрод проверок"), QStringLiteral("getlist_anti_fraud"), kScript,
              CreateHybridArray(), answer)) {
        IDataSetPtr rules;
        // Both tables are needed. If either is missing, FVersions is dropped, so that
        // cbRuleChange() finds no versions to offer from a half-read answer.
        if (answer->GetTableByName(QStringLiteral("anti_fraud"), rules, err)
            && answer->GetTableByName(QStringLiteral("anti_fraud_version"), FVersions, err)) {
            Quietly([&] {
                cbRule->clear();
                rules->ResetRowCur();
                while (rules->Next()) {
                    const QString code = rules->GetFieldByName(QStringLiteral("code")).toString();
                    // The box shows code and name but carries the bare code as its value: code 7
                    // named Test is shown as "7: Test" and is sent as 7.
                    ComboAddItem(cbRule, code + QStringLiteral(": ") + rules->GetFieldByName(QStringLiteral("name")).toString(),
                                 code);
                }
                // Qt selects the first item added to an empty box; -1 takes that back, so no rule
                // narrows the list until the user picks one.
                cbRule->setCurrentIndex(-1);
                // Called directly, so that cbVersion is emptied without relying on a signal from
                // cbRule.
                cbRuleChange();
            });
        } else {
            FVersions.reset();
            ShowError(err);
        }
    }
    Refresh();
}

void TfmAdmPointsAntifraud::cbAuthorTypeChange()
{
    // A rule can be chosen only for points accrued by a script. Switching to another author type
    // keeps the picked rule and version in their boxes but disables them, and BuildRequest() then
    // leaves them out; switching back to script makes them count again.
    cbRule->setEnabled(ComboGetValue(cbAuthorType) == QLatin1String("script"));
    cbVersion->setEnabled(cbRule->isEnabled() && cbRule->currentIndex() >= 0);
}

void TfmAdmPointsAntifraud::cbRuleChange()
{
    const QString rule = ComboGetValue(cbRule);
    Quietly([&] {
        cbVersion->clear();
        if (FVersions && !rule.isEmpty()) {
            // The same table is walked again on each rule change, so the cursor has to be rewound
            // or rows already passed would be missed.
            FVersions->ResetRowCur();
            while (FVersions->Next()) {
                if (FVersions->GetFieldByName(QStringLiteral("code")).toString() != rule)
                    continue;
                // The table gives the rule's last version, and the box gets each number from 1 up
                // to it: with last = 3 the items are 1, 2 and 3. With 0, or text that toInt()
                // cannot read, the loop adds nothing. Only the first row matching the rule is
                // used.
                const int last = FVersions->GetFieldByName(QStringLiteral("version")).toInt();
                for (int v = 1; v <= last; ++v)
                    ComboAddItem(cbVersion, QString::number(v), QString::number(v));
                break;
            }
        }
        cbVersion->setCurrentIndex(-1);
    });
    cbVersion->setEnabled(cbRule->isEnabled() && !rule.isEmpty());
}

bool TfmAdmPointsAntifraud::BuildRequest(TListRequest& request)
{
    QString user;
    // A user field that Take() refuses stops the request before anything has been filled in.
    if (!edtUser->Take(user))
        return false;
    request.Title = QStringLiteral("Получение списка начислений антифрод-баллов");
    request.Cmd = kGridKey;
    request.Script = kScript;
    IHybridArrayPtr params = CreateHybridArray();
    const QString author = ComboGetValue(cbAuthorType);
    // An empty value or -1 puts no limit on the author, so the parameter is left out. With script,
    // rule 12 and no version picked, the request carries author_type = script and
    // script_anti_fraud = 12, but no script_anti_fraud_version.
    if (!author.isEmpty() && author != kAll)
        params->SetItems(QStringLiteral("author_type"), author);
    // Only the dates go out, which fits the time fields being disabled in build().
    params->SetItems(QStringLiteral("date_start"), WireDate(FrameDate->Begin().date()));
    params->SetItems(QStringLiteral("date_end"), WireDate(FrameDate->End().date()));
    if (!user.isEmpty())
        params->SetItems(QStringLiteral("person_uid"), user);
    const QString rule = ComboGetValue(cbRule).trimmed();
    if (!rule.isEmpty() && cbRule->isEnabled())
        params->SetItems(QStringLiteral("script_anti_fraud"), rule);
    const QString version = ComboGetValue(cbVersion).trimmed();
    if (!version.isEmpty() && cbVersion->isEnabled())
        params->SetItems(QStringLiteral("script_anti_fraud_version"), version);
    request.Params = params;
    return true;
}

void TfmAdmPointsAntifraud::btnUserClick()
{
    OperationList::PickSubdealers(*this, *edtUser);
}

void TfmAdmPointsAntifraud::btnColumnsClick()
{
    ChooseListColumns(*this, kGridKey);
}

void TfmAdmPointsAntifraud::btnAddPointsClick()
{
    AddAntifraudPoints(this);
}

// ---- The dialog

TFmAddAntifraudPoints::TFmAddAntifraudPoints(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmAddAntifraudPoints"));
    setWindowTitle(QStringLiteral("Добавление баллов"));

    auto* top = new QLabel(QStringLiteral("Можно начислить не только целое количество баллов.\n"
                                          "Отрицательное число означает, что баллы списываются."),
                           this);
    top->setObjectName(QStringLiteral("lblHint"));

    edtUser = NewAmountField(this, "edtUser", QStringLiteral("Пользователь"), TAmountField::TKind::Code);
    btnUser = new QToolButton(this);
    btnUser->setObjectName(QStringLiteral("btnUser"));
    btnUser->setText(QStringLiteral("..."));
    lblUserName = new QLabel(this);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    edtPoints = NewAmountField(this, "edtPoints", QStringLiteral("Количество баллов"));
    // Points are taken away with a negative number.
    edtPoints->SetRange(std::nullopt, std::nullopt);
    edtPoints->setText(QStringLiteral("0"));
    edtPoints->installEventFilter(this);
    mmComment = new QPlainTextEdit(this);
    mmComment->setObjectName(QStringLiteral("mmComment"));
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Пользователь:"), this), 0, 0);
    auto* user = new QHBoxLayout;
    user->setSpacing(2);
    user->addWidget(edtUser, 1);
    user->addWidget(btnUser);
    grid->addLayout(user, 0, 1);
    grid->addWidget(lblUserName, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Количество баллов:"), this), 2, 0);
    grid->addWidget(edtPoints, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Причина:"), this), 3, 0, Qt::AlignTop);
    grid->addWidget(mmComment, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(460, 300);

    // textChanged is emitted for typing and for setText() alike, so a picked user takes the same
    // path to the name as a typed one.
    connect(edtUser, &QLineEdit::textChanged, this, [this] { GuardedAction([this] { edtUserChange(); }); });
    connect(btnUser, &QToolButton::clicked, this, [this] { GuardedAction([this] { btnUserClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnSaveClick(); }); });
}

void TFmAddAntifraudPoints::edtUserChange()
{
    // Cleared first, so that the previous user's name does not stay beside a new ID, whichever
    // return is taken below. A request is sent for a change that leaves exactly 15 characters; at
    // 14 or 16 nothing is asked.
    lblUserName->clear();
    const QString uid = edtUser->Wire();
    if (uid.size() != 15)
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("uid"), uid);
    IResultCMDPtr answer;
    if (!Fetch(QStringLiteral("Получение регистрационной информации"), QStringLiteral("sub_get_user_info"),
               QStringLiteral("semtra/subdealer.py"), params, answer))
        return;
    IDataSetPtr data;
    QString err;
    if (!answer->GetTableByName(QStringLiteral("user_data"), data, err)) {
        ShowError(err);
        return;
    }
    QVariant name;
    // user_data is read as pairs of alias and value; the name is the value in the row whose alias
    // is full_name. Without such a row the label stays empty.
    if (data->Find(QStringLiteral("alias"), QStringLiteral("value"), QStringLiteral("full_name"), name))
        lblUserName->setText(name.toString());
}

void TFmAddAntifraudPoints::btnUserClick()
{
    QString ids;
    if (!pickers::GetSubdialers(ids, this))
        return;
    // Setting the same text again would not ask for the name.
    if (edtUser->text() == ids)
        edtUserChange();
    else
        edtUser->setText(ids);
}

void TFmAddAntifraudPoints::btnSaveClick()
{
    QString uid, number;
    if (!edtUser->Take(uid) || !edtPoints->Take(number))
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("uid"), uid);
    params->SetItems(QStringLiteral("number"), number);
    params->SetItems(QStringLiteral("comment"), mmComment->toPlainText());
    IResultCMDPtr answer;
    // A failed request leaves the dialog open with its entries in place, so the user can try
    // again. accept() is what makes AddAntifraudPoints() return true.
    if (Fetch(QStringLiteral("Ручное добавление/списание антифрод-баллов"), QStringLiteral("add_anti_fraud_points"),
              kScript, params, answer))
        accept();
}

bool TFmAddAntifraudPoints::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the field removes a zero, so that typing starts from an empty field, and leaving it
    // puts 0 back if nothing was typed. A field left empty or holding 0.00 turns into 0, while -5
    // is kept. Text that yields no value does not count as zero and stays as typed.
    if (watched == edtPoints) {
        const auto isZero = [this] {
            const std::optional<Decimal> value = edtPoints->Value();
            return value && value->isZero();
        };
        if (event->type() == QEvent::FocusIn && isZero())
            edtPoints->clear();
        else if (event->type() == QEvent::FocusOut && (edtPoints->text().trimmed().isEmpty() || isZero()))
            edtPoints->setText(QStringLiteral("0"));
    }
    return QDialog::eventFilter(watched, event);
}

bool AddAntifraudPoints(QWidget* parent)
{
    // The dialog lives on the stack for the length of the modal run, so only its result outlives
    // this function.
    TFmAddAntifraudPoints dialog(parent);
    return ExecModal(dialog) == QDialog::Accepted;
}
