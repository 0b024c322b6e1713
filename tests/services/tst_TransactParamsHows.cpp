// The gateways of one payment form against the stand-in: the server-change flag however the dialog closes, the
// recommended gateway's button, the priority radios and the one-row documents.
#include "core/dictionaries/LocalData.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "services/gateways/TransactParamsHowInfo.h"
#include "services/gateways/TransactParamsHows.h"
#include "tests/services/GatewayTesting.h"
#include "tests/shell/WhenModal.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_TransactParamsHows {

using namespace standin;
using namespace gatewaytest;
using testsupport::ServiceFixture;

namespace {

// Besides the commands of this window, the list covers those of the gateway editor, because the
// first test opens that editor from inside the window.
void Serve(ServiceFixture& f)
{
    f.LogIn();
    QString err;
    QVERIFY2(LoadKeywords(f, err), qPrintable(err));
    ServeFixtures(*f.server, {"getlist_how", "getparams_transact", "getlist_transact", "adm_getparams_how_operator",
                              "adm_setparams_how_operator", "getlist_form_how_fields", "setlist_form_how_fields",
                              "adm_set_recommend_how_operator", "adm_delete_how_operator", "setlist_how_operator"});
}

// The order here gives the numbers that Checked returns: 0 for no switching, 1 for the recommended
// gateway, 2 for profit and 3 for the largest balance. Reordering the list changes what the tests
// expect.
QList<QRadioButton*> Radios(TfmTransactParamsHows* d)
{
    return {d->rbNoAutoswitch, d->rbRecommendHand, d->rbProfit, d->rbBalanceBig};
}

// Returns -1 when no radio is checked. The tests start their own variable at -2, so a window that
// never opened is not mistaken for one without a choice.
int Checked(TfmTransactParamsHows* d)
{
    const QList<QRadioButton*> radios = Radios(d);
    for (int i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked())
            return i;
    return -1;
}

} // namespace

// Some tests go through TransactFormHowsParams, which runs the window modally and returns whether
// the server was changed; one builds the window directly to check its buttons row by row.
class TestTransactParamsHows : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    // Two results are kept apart here: the return value tells about changes already made on the
    // server, while params takes the edited mode and name only when the window is saved.
    void addThenCloseBoxStillReportsTheChange()
    {
        ServiceFixture f;
        Serve(f);
        TResultHowParams params{QStringLiteral("Север"), QStringLiteral("profit")};
        int radio = -2;
        // Each handler is set up before the call that opens its window: this one before
        // TransactFormHowsParams, the inner one before btnAddClick. The captured variables are
        // still alive, as the handler runs during the call below.
        WhenModal<TfmTransactParamsHows>([&](TfmTransactParamsHows* d) {
            radio = Checked(d);
            WhenModal<TfmTransactParamsHowInfo>([](TfmTransactParamsHowInfo* editor) {
                ComboSetValue(editor->cbHow, QStringLiteral("103"));
                editor->btnSaveClick();
            });
            d->btnAddClick();
            // The mode and the name are edited after the gateway has been added, then the window
            // is closed without saving. Only the addition may have an effect.
            d->rbBalanceBig->click();
            d->edtName->setText(QStringLiteral("Другое"));
            d->close();
        });
        const bool changed = TransactFormHowsParams(QStringLiteral("101 - Север"), QStringLiteral("101"), false, params,
                                                    QStringLiteral("102"));
        QVERIFY(changed);
        QCOMPARE(radio, 2);
        const QList<RecordedRequest> loads = RequestsOf(*f.server, QStringLiteral("getlist_how"));
        // One load opens the window and at least one more follows the addition, so the list is
        // read again after the editor has saved.
        QCOMPARE(loads.size() >= 2, true);
        QCOMPARE(OwnParams(loads.first()), (QStringList{"active=-1", "form=101"}));
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("adm_setparams_how_operator")).last().param("how"),
                 QStringLiteral("103"));
        // Closed without "Сохранить": the mode and the name stay as they were.
        QCOMPARE(params.HowPriority, QStringLiteral("profit"));
        QCOMPARE(params.Name, QStringLiteral("Север"));

        // Nothing changed on the server, cancelled: false.
        WhenModal<TfmTransactParamsHows>([](TfmTransactParamsHows* d) { d->btnCancel->click(); });
        QVERIFY(!TransactFormHowsParams(QStringLiteral("101 - Север"), QStringLiteral("101"), false, params, QString()));
    }

    // Works on a window that is never run modally. Gateway 101 is passed in as the recommended
    // one, and the steps build on each other, as each button acts on the row selected just before
    // it.
    void recommendAndMakeCurrent()
    {
        ServiceFixture f;
        Serve(f);
        TfmTransactParamsHows dialog(QStringLiteral("105 - Электроэнергия"), QStringLiteral("105"), QStringLiteral("101"),
                                     {QStringLiteral("Электроэнергия"), QStringLiteral("balance_big")});
        QString err;
        QVERIFY2(dialog.LoadHows(err), qPrintable(err));
        QCOMPARE(dialog.lblOperator->text(), QStringLiteral("105 - Электроэнергия"));
        TMemTable* hows = dialog.HowsTable();
        QCOMPARE(hows->RecordCount(), 6);

        // The first row is gateway 101, already recommended, so there is nothing to set. The
        // second is 102, and the request below carries that number.
        hows->SetRecNo(0);
        dialog.rowClicked();
        QVERIFY(!dialog.btnRecommend->isEnabled());
        hows->SetRecNo(1);
        dialog.rowClicked();
        QVERIFY(dialog.btnRecommend->isEnabled());
        dialog.btnRecommendClick();
        const RecordedRequest recommend = RequestsOf(*f.server, QStringLiteral("adm_set_recommend_how_operator")).last();
        QCOMPARE(recommend.path, QStringLiteral("/semtra/admin.py"));
        QCOMPARE(OwnParams(recommend), (QStringList{"how=102", "form=105"}));
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Рекомендуемый шлюз установлен."});
        QVERIFY(dialog.ServerChanged());
        // That row is now the recommended one; another row enables the button again.
        dialog.rowClicked();
        QVERIFY(!dialog.btnRecommend->isEnabled());
        hows->SetRecNo(0);
        dialog.rowClicked();
        QVERIFY(dialog.btnRecommend->isEnabled());

        hows->SetRecNo(2);
        // The gateway is taken from the current row, the third one, and sent as a document with a
        // single row that names the form and the gateway.
        dialog.btnCurrentClick();
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("setlist_how_operator")).last().param("how_xml"),
                 QStringLiteral("<request><row payform=\"105\" how=\"103\"/></request>"));

        // Delete asks nothing and reloads.
        m_messages->shown.clear();
        // The number of loads so far is taken before the deletion, so that exactly one reload can
        // be proved after it.
        const int loads = RequestsOf(*f.server, QStringLiteral("getlist_how")).size();
        hows->SetRecNo(3);
        dialog.btnDeleteClick();
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("adm_delete_how_operator")).last()),
                 (QStringList{"how=104", "form=105"}));
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getlist_how")).size(), loads + 1);
        QCOMPARE(m_messages->shown.size(), 1);
        // The only box is an information message, so no confirmation was asked before the row was
        // deleted.
        QCOMPARE(m_messages->shown.first().kind, ui::MessageKind::Information);
        // The cursor is back on the row with the same index after the reload instead of jumping to
        // the first one.
        QCOMPARE(hows->RecNo(), 3);

        dialog.resize(760, 700);
        Screenshot(&dialog, QStringLiteral("form-hows"));
    }

    // A priority key that matches none of the four radios must survive a save untouched, and must
    // not be replaced by a default.
    void unknownPriorityKeyChecksNoRadioAndComesBackUnchanged()
    {
        ServiceFixture f;
        Serve(f);
        TResultHowParams params{QStringLiteral("Север"), QStringLiteral("by_moon")};
        int radio = -2;
        WhenModal<TfmTransactParamsHows>([&](TfmTransactParamsHows* d) {
            radio = Checked(d);
            d->btnSave->click();
        });
        // The window is saved, yet the result is false, because the return value reports changes
        // on the server and none were made here.
        QVERIFY(!TransactFormHowsParams(QStringLiteral("101 - Север"), QStringLiteral("101"), false, params,
                                        QString()));
        QCOMPARE(radio, -1);
        QCOMPARE(params.HowPriority, QStringLiteral("by_moon"));

        // A radio chosen and saved: its key and the edited name come back.
        WhenModal<TfmTransactParamsHows>([&](TfmTransactParamsHows* d) {
            d->rbRecommendHand->click();
            radio = Checked(d);
            d->edtName->setText(QStringLiteral("Север-2"));
            d->btnSave->click();
        });
        // The return value is not looked at this time; the new key and name are read from params,
        // which the save has filled.
        TransactFormHowsParams(QStringLiteral("101 - Север"), QStringLiteral("101"), false, params, QString());
        QCOMPARE(radio, 1);
        QCOMPARE(params.HowPriority, QStringLiteral("recommend_hand"));
        QCOMPARE(params.Name, QStringLiteral("Север-2"));
    }

    // No handler is set up for a window: the refused list must end the call with false and a
    // single box before any window is run.
    void failedLoadShowsNoDialog()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("getlist_how"), [](const RecordedRequest&) {
            return Answer::refusal(7, QStringLiteral("Форма не найдена"));
        });
        TResultHowParams params;
        QVERIFY(!TransactFormHowsParams(QStringLiteral("1 - X"), QStringLiteral("1"), false, params, QString()));
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Форма не найдена"});
    }

private:
    // Holds the same recorder that init gives to the message service, so each test reads only its
    // own boxes.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestTransactParamsHows)

} // namespace tst_TransactParamsHows

#include "tst_TransactParamsHows.moc"
