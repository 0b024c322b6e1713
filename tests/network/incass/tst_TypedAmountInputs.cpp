// The network's amount inputs mean what was typed: the terminal incassation, the hand-counted figures of both
// rests editors and the point commission's quick values and number cells send the amount meant after a click
// into their preset, or refuse the text with the field named and send nothing.
#include "core/text/ProgramLocale.h"
#include "network/incass/DlgIncass.h"
#include "network/incass/IncassRest.h"
#include "network/incass/IncassRests.h"
#include "network/points/CommissionProfile.h"
#include "network/points/PointComiss.h"
#include "tests/standin/NetworkHandlers.h"
#include "tests/support/AmountInputTable.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_TypedAmountInputs {

using namespace testsupport;

namespace {

// Describes each amount input as a table row: a function that opens its dialog and returns the
// field with the action that sends it, the command and parameter where the value should arrive,
// and the caption a refusal must name. WalkAmountInputs takes these rows together with a Session,
// which logs in, records message boxes and gives the server its answers. Several openers load data
// from that server, so a Session must exist before a row is opened. Commission and profile values
// travel inside a larger XML parameter, and small reader functions cut them out of it.
struct Session : SessionKit
{
    Session()
    {
        f.LogIn();
        RecordMessages();
        standin::installNetworkHandlers(*f.server);
        f.server->onCommandFixture(QStringLiteral("getlist_point"), QStringLiteral("standin/dictionaries/getlist_point.xml"));
        for (const char* cmd : {"incass_momental", "getcounters_incass_atm_rest", "add_incass_atm_rest",
                                "getlist_incass_status", "getparams_incass_bankomat_order",
                                "change_incass_bankomat_counter", "getlist_formpoint_profile", "getlist_formpoint",
                                "set_formpoint"})
            f.server->onCommandFixture(QLatin1String(cmd),
                                       QStringLiteral("standin/network/") + QLatin1String(cmd) + QStringLiteral(".xml"));
    }
};

// A partial incassation of terminal 2001: the other of its two figures keeps its preset.
TOpenedInput Incassation(TAmountField* TfmDlgIncass::*field)
{
    auto d = std::make_unique<TfmDlgIncass>();
    d->number_term = QStringLiteral("2001");
    // The partial mode has to be chosen first, as it enables the panel that holds the two figures.
    d->rbPart->setChecked(true);
    // The raw pointer is taken before the move, because d may already be empty when the next
    // argument is evaluated. It stays valid, since moving a unique_ptr leaves the dialog itself
    // where it is.
    TfmDlgIncass* p = d.get();
    return Opened(std::move(d), p->*field, [p] { p->btnApply->click(); });
}

// field is a pointer to a member, so one opener serves all the hand-counted figures of this
// editor, and p->*field picks the one under test. A failed load only warns; the warning then helps
// to explain the check that fails later.
TOpenedInput NewRests(TAmountField* TfmIncass2Rest::*field)
{
    auto d = std::make_unique<TfmIncass2Rest>();
    d->SetEmpty();
    if (!d->LoadOrderParams(QStringLiteral("2001")))
        qWarning("the counters of ATM 2001 did not load");
    TfmIncass2Rest* p = d.get();
    return Opened(std::move(d), p->*field, [p] { p->btnSave->click(); });
}

// The counterpart for the older editor, which is loaded by an order number, here 901, where the
// newer one takes the ATM number.
TOpenedInput OlderRests(TAmountField* TfrmIncassRest::*field)
{
    auto d = std::make_unique<TfrmIncassRest>();
    if (!d->LoadOrderParams(QStringLiteral("901")))
        qWarning("order 901 did not load");
    TfrmIncassRest* p = d.get();
    return Opened(std::move(d), p->*field, [p] { p->btnSave->click(); });
}

// The commission of point 1001 with its forms loaded; form 101, the first row, has the simple profile.
std::unique_ptr<TfmPointComiss> Commission()
{
    auto d = std::make_unique<TfmPointComiss>();
    d->point = QStringLiteral("1001");
    if (!d->FormShow())
        qWarning("the commission of point 1001 did not load");
    return d;
}

// "Сохранить" sends the table as it stands, marked rows only: it follows a change that the table took, as a
// user saves after setting; a refused value leaves the first row unmarked and nothing to save.
void SaveWhenTaken(TfmPointComiss* d)
{
    // item() returns null for a cell that was never filled, hence the check before its text is
    // read.
    const QTableWidgetItem* mark = d->gvComiss->item(0, TfmPointComiss::colMark);
    if (mark && mark->text() == TfmPointComiss::ChangeMark)
        d->btnSave->click();
}

// Opens a quick value with its own box checked. Sending takes two steps: the set button carries
// the value into the table, then the save goes out only if the first row became marked. After a
// refused value no request is sent, which is what the table's checks rely on.
TOpenedInput QuickValue(QCheckBox* TfmPointComiss::*box, TAmountField* TfmPointComiss::*field)
{
    auto d = Commission();
    (d.get()->*box)->setChecked(true);
    TfmPointComiss* p = d.get();
    return Opened(std::move(d), p->*field, [p] {
        p->btnSet->click();
        SaveWhenTaken(p);
    });
}

// The cell's editor as a double-click opens it, held open so that a refused text can be seen to stay; the
// send commits it as the view does on Enter.
TOpenedInput Cell(int column)
{
    auto d = Commission();
    TfmPointComiss* p = d.get();
    // The field and the send action are left empty here because the editor does not exist until
    // the cell is opened. The dialog has already moved into opened, so the lines below reach it
    // through p.
    TOpenedInput opened = Opened(std::move(d), nullptr, {});
    QTableWidgetItem* item = p->gvComiss->item(0, column);
    p->gvComiss->openPersistentEditor(item);
    // For an open persistent editor the view returns that editor as the widget of the index.
    QWidget* editor = p->gvComiss->indexWidget(p->gvComiss->indexFromItem(item));
    opened.field = qobject_cast<TAmountField*>(editor);
    opened.send = [p, editor] {
        // The view listens to this signal and writes the editor's value into the table, so the
        // mark is up to date when SaveWhenTaken reads it.
        emit p->gvComiss->itemDelegate()->commitData(editor);
        SaveWhenTaken(p);
    };
    return opened;
}

// The value of form 101 in the "comiss" request.
std::function<QString(const standin::RecordedRequest&)> Form101(const char* attribute)
{
    // Finds the row tag that begins with f="101" and takes one attribute from it: for "mis", a tag
    // that also has mis="1500.50" gives 1500.50. The [^>]* keeps the match inside that tag, and
    // the space before the name stops it from matching the end of a longer name.
    const QRegularExpression value(QStringLiteral("<row f=\"101\"[^>]* %1=\"([^\"]*)\"").arg(QLatin1String(attribute)));
    // A missing row or attribute gives an empty text. The expression is copied into the lambda,
    // which outlives this function.
    return [value](const standin::RecordedRequest& r) {
        return value.match(r.param(QStringLiteral("comiss"))).captured(1);
    };
}

// The flag after the caption is true for counts and false for sums. These rows need no reader
// function, since each figure travels in a parameter of its own. The two rests editors name the
// same figure differently: reject_fact_count in the newer one is fact_reject_count in the older.
QList<TAmountInput> IncassationInputs()
{
    const QString incass = QStringLiteral("incass_momental");
    const QString rests = QStringLiteral("add_incass_atm_rest");
    const QString older = QStringLiteral("change_incass_bankomat_counter");
    // The last member is a function and not a ready dialog, so every call starts from a fresh
    // dialog with its presets.
    return {
        {"incassation notes", incass, QStringLiteral("banknots"), QStringLiteral("Количество купюр"), true, -1,
         [] { return Incassation(&TfmDlgIncass::edtCount); }},
        {"incassation sum", incass, QStringLiteral("balance"), QStringLiteral("Сумма"), false, -1,
         [] { return Incassation(&TfmDlgIncass::edtSum); }},

        {"rests: reject count", rests, QStringLiteral("reject_fact_count"),
         QStringLiteral("Reject: количество (фактически)"), true, -1,
         [] { return NewRests(&TfmIncass2Rest::edtFactRejectCount); }},
        {"rests: reject sum", rests, QStringLiteral("reject_fact_sum"), QStringLiteral("Reject: сумма (фактически)"),
         false, -1, [] { return NewRests(&TfmIncass2Rest::edtFactRejectSum); }},
        {"rests: retract count", rests, QStringLiteral("retract_fact_count"),
         QStringLiteral("Retract: количество (фактически)"), true, -1,
         [] { return NewRests(&TfmIncass2Rest::edtFactRetractCount); }},
        {"rests: retract sum", rests, QStringLiteral("retract_fact_sum"), QStringLiteral("Retract: сумма (фактически)"),
         false, -1, [] { return NewRests(&TfmIncass2Rest::edtFactRetractSum); }},
        {"rests: bill acceptor count", rests, QStringLiteral("validator_fact_count"),
         QStringLiteral("Купюроприемник: количество (фактически)"), true, -1,
         [] { return NewRests(&TfmIncass2Rest::edtFactCashCount); }},
        {"rests: bill acceptor sum", rests, QStringLiteral("validator_fact_sum"),
         QStringLiteral("Купюроприемник: сумма (фактически)"), false, -1,
         [] { return NewRests(&TfmIncass2Rest::edtFactCashSum); }},
        {"rests: rejected cards", rests, QStringLiteral("card_reject_fact_count"),
         QStringLiteral("Отбракованные карты: количество (фактически)"), true, -1,
         [] { return NewRests(&TfmIncass2Rest::edtFactRCCount); }},
        {"rests: cards", rests, QStringLiteral("card_fact_count"), QStringLiteral("Карты: количество (фактически)"),
         true, -1, [] { return NewRests(&TfmIncass2Rest::edtFactCRCount); }},

        {"older rests: reject count", older, QStringLiteral("fact_reject_count"),
         QStringLiteral("Reject: количество (фактически)"), true, -1,
         [] { return OlderRests(&TfrmIncassRest::edtFactRejectCount); }},
        {"older rests: reject sum", older, QStringLiteral("fact_reject_sum"),
         QStringLiteral("Reject: сумма (фактически)"), false, -1,
         [] { return OlderRests(&TfrmIncassRest::edtFactRejectSum); }},
        {"older rests: retract count", older, QStringLiteral("fact_retract_count"),
         QStringLiteral("Retract: количество (фактически)"), true, -1,
         [] { return OlderRests(&TfrmIncassRest::edtFactRetractCount); }},
        {"older rests: retract sum", older, QStringLiteral("fact_retract_sum"), QStringLiteral("Retract: сумма"), false,
         -1, [] { return OlderRests(&TfrmIncassRest::edtFactRetractSum); }},
        {"older rests: bill acceptor count", older, QStringLiteral("fact_cash_count"),
         QStringLiteral("Купюроприемник: количество (фактически)"), true, -1,
         [] { return OlderRests(&TfrmIncassRest::edtFactCashCount); }},
        {"older rests: bill acceptor sum", older, QStringLiteral("fact_cash_sum"),
         QStringLiteral("Купюроприемник: сумма (фактически)"), false, -1,
         [] { return OlderRests(&TfrmIncassRest::edtFactCashSum); }},
    };
}

// The same five values of form 101 are reached in two ways, by the quick fields and by the table's
// cells, and arrive in the same attributes, so each pair shares its reader. Cell captions repeat:
// "Мин." names both the least payment and the least commission, and only the attribute, mis or
// mic, tells which one was sent. The two percent rows alone carry a further value, 100.
QList<TAmountInput> CommissionInputs()
{
    const QString save = QStringLiteral("set_formpoint");
    const QString comiss = QStringLiteral("comiss");
    return {
        {"quick least payment", save, comiss, QStringLiteral("Мин.сумма платежа"), false, -1,
         [] { return QuickValue(&TfmPointComiss::cbMinSumm, &TfmPointComiss::edtMinSumm); }, Form101("mis")},
        {"quick greatest payment", save, comiss, QStringLiteral("Макс.сумма платежа"), false, -1,
         [] { return QuickValue(&TfmPointComiss::cbMaxSumm, &TfmPointComiss::edtMaxSumm); }, Form101("mxs")},
        {"quick percent", save, comiss, QStringLiteral("Процент"), false, -1,
         [] { return QuickValue(&TfmPointComiss::cbPersent, &TfmPointComiss::edtPersent); }, Form101("per"),
         Decimal::fromInt(100)},
        {"quick least commission", save, comiss, QStringLiteral("Комиссия не менее"), false, -1,
         [] { return QuickValue(&TfmPointComiss::cbMinSummComiss, &TfmPointComiss::edtMinSummComiss); },
         Form101("mic")},
        {"quick greatest commission", save, comiss, QStringLiteral("Комиссия не более"), false, -1,
         [] { return QuickValue(&TfmPointComiss::cbMaxSummComiss, &TfmPointComiss::edtMaxSummComiss); },
         Form101("mxc")},

        {"cell: least payment", save, comiss, QStringLiteral("Мин."), false, -1,
         [] { return Cell(TfmPointComiss::colMinSum); }, Form101("mis")},
        {"cell: greatest payment", save, comiss, QStringLiteral("Макс."), false, -1,
         [] { return Cell(TfmPointComiss::colMaxSum); }, Form101("mxs")},
        {"cell: percent", save, comiss, QStringLiteral("%"), false, -1,
         [] { return Cell(TfmPointComiss::colPersent); }, Form101("per"), Decimal::fromInt(100)},
        {"cell: least commission", save, comiss, QStringLiteral("Мин."), false, -1,
         [] { return Cell(TfmPointComiss::colMinComiss); }, Form101("mic")},
        {"cell: greatest commission", save, comiss, QStringLiteral("Макс."), false, -1,
         [] { return Cell(TfmPointComiss::colMaxComiss); }, Form101("mxc")},
    };
}

// A new commission profile with one added condition; "Сохранить" applies the typed value first.
TOpenedInput ProfileCondition(TAmountField* TfmPointProfile::*field)
{
    auto d = std::make_unique<TfmPointProfile>();
    d->FormShow();
    // The profile starts as a new one, and the field under test edits the condition that this
    // click adds.
    d->btnAdd->click();
    TfmPointProfile* p = d.get();
    return Opened(std::move(d), p->*field, [p] { p->btnSave->click(); });
}

std::function<QString(const standin::RecordedRequest&)> ConditionValue(const char* attribute)
{
    // The \b lets the name stand first in the row tag or after other attributes, but not inside a
    // longer name, since an underscore counts as part of a word. The first matching row is taken,
    // which is enough for a profile with a single condition.
    const QRegularExpression value(QStringLiteral("<row [^>]*\\b%1=\"([^\"]*)\"").arg(QLatin1String(attribute)));
    return [value](const standin::RecordedRequest& r) {
        return value.match(r.param(QStringLiteral("conditions"))).captured(1);
    };
}

QList<TAmountInput> ProfileInputs()
{
    const QString add = QStringLiteral("add_formpoint_profile");
    const QString conditions = QStringLiteral("conditions");
    using P = TfmPointProfile;
    QList<TAmountInput> inputs{
        {"profile: least payment", add, conditions, QStringLiteral("Сумма платежа от"), false, -1,
         [] { return ProfileCondition(&P::edtMinSum); }, ConditionValue("min_sum")},
        {"profile: greatest payment", add, conditions, QStringLiteral("Сумма платежа до"), false, -1,
         [] { return ProfileCondition(&P::edtMaxSum); }, ConditionValue("max_sum")},
        {"profile: percent", add, conditions, QStringLiteral("Процент комиссии"), false, -1,
         [] { return ProfileCondition(&P::edtPersent); }, ConditionValue("persent"), Decimal::fromInt(100)},
        {"profile: least commission", add, conditions, QStringLiteral("Комиссия не менее"), false, -1,
         [] { return ProfileCondition(&P::edtMinComiss); }, ConditionValue("min_comiss")},
        {"profile: greatest commission", add, conditions, QStringLiteral("Комиссия не более"), false, -1,
         [] { return ProfileCondition(&P::edtMaxComiss); }, ConditionValue("max_comiss")},
    };
    // Set in one loop because it holds for all five rows, so a row added to the list above gets it
    // too.
    for (TAmountInput& input : inputs)
        input.shortest = true;
    return inputs;
}

} // namespace

class TestTypedAmountInputs : public QObject
{
    Q_OBJECT
private slots:
    // Done before any dialog is built; the expected texts below, such as "0,00", are written for
    // this locale.
    void initTestCase() { ApplyProgramLocale(); }

    void everyIncassationInputSendsTheAmountMeant()
    {
        Session s;
        WalkAmountInputs(s, IncassationInputs());
    }

    void everyCommissionInputSendsTheAmountMeant()
    {
        Session s;
        WalkAmountInputs(s, CommissionInputs());
    }

    // The profile's table keeps each number in its shortest text; the test payment reads its sum the same way.
    void everyProfileInputSendsTheAmountMeant()
    {
        Session s;
        // The list in Session does not name this command, so its answer is added here, before the
        // walk sends the first profile.
        s.f.server->onCommandFixture(QStringLiteral("add_formpoint_profile"),
                                     QStringLiteral("standin/network/add_formpoint_profile.xml"));
        WalkAmountInputs(s, ProfileInputs());
        // Emptied by the keyboard (a change the editor holds), each is refused with its caption named.
        for (const TAmountInput& input : ProfileInputs()) {
            TOpenedInput opened = input.open();
            // Cleared after the dialog has opened, so the single box expected below can come only
            // from the typing and the send.
            s.messages->shown.clear();
            // Requests from the walk above are still recorded, so a refusal shows as an unchanged
            // number and not as zero.
            const qsizetype before = s.Sent(input.cmd).size();
            opened.field->setFocus();
            opened.field->selectAll();
            QTest::keyClick(opened.field, Qt::Key_Backspace);
            opened.send();
            QVERIFY2(s.Sent(input.cmd).size() == before, input.name);
            QCOMPARE(s.Boxes(), QStringList{QStringLiteral("E:Заполните поле \"%1\".").arg(input.caption)});
        }

        // The test payment needs no saved profile: it runs on the condition just added, as it
        // stands in the dialog.
        TfmPointProfile d;
        d.FormShow();
        d.btnAdd->click();
        // Both readable sums meet condition 1, whose values are left as added, and give a
        // commission of 0,00. "сто" is refused under the caption of the test payment's own field.
        for (const auto& [typed, box] : {std::pair<QString, QString>{"1 500,50", "I:Сработало условие №1. Комиссия: 0,00"},
                                         {"1,5", "I:Сработало условие №1. Комиссия: 0,00"},
                                         {"сто", "E:В поле \"Сумма платежа\" должно быть число, а не \"сто\"."}}) {
            s.messages->shown.clear();
            d.edtCheck->setText(typed);
            d.btnCheck->click();
            QCOMPARE(s.Boxes(), QStringList{box});
        }
    }
};

BREVANTO_QTEST(TestTypedAmountInputs)

} // namespace tst_TypedAmountInputs

#include "tst_TypedAmountInputs.moc"
