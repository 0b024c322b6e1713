// Terminal models against the stand-in: the banded list, the model dialog that shows a stored model with the
// program's separator and never saves, the device lists by group, and new device entries.
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "network/points/AdmTerminalModel.h"
#include "platform/grid/BandHeader.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/dialogs/AmountField.h"
#include "shell/ModalRunner.h"
#include "tests/shell/WhenModal.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/FormLoad.h"
#include "tests/support/ComboItems.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdmTerminalModel {

using testsupport::Boxes;
using testsupport::RequestsOf;
using testsupport::ServiceFixture;

namespace {

// The usual answers, each read from the file named after its command. A test that needs a
// different answer scripts a step on top, which is used up by one call; after it the file answers
// again.
void Serve(standin::Server& server)
{
    for (const char* cmd : {"adm_getlist_terminal_model", "adm_del_terminal_model", "getparams_regterm",
                            "adm_getparams_terminal_model", "add_device"})
        server.onCommandFixture(QLatin1String(cmd),
                                QStringLiteral("standin/network/") + QLatin1String(cmd) + QStringLiteral(".xml"));
}

} // namespace

// Covers the model list, the model dialog and the small dialog for a new device. Modal dialogs do
// not block here: a test installs a modal runner, which receives the dialog, operates its widgets
// and returns the result code to the code that opened it. The server session and the message
// recorder are rebuilt for every test.
class TestAdmTerminalModel : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> messages;
    // Held by pointer so that init can build a new session and cleanup can destroy it at a chosen
    // moment.
    std::unique_ptr<ServiceFixture> f;

private slots:
    void init()
    {
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        f = std::make_unique<ServiceFixture>();
        f->LogIn();
        Serve(*f->server);
    }
    // The runner goes first, because it may hold references to locals of a test that has already
    // returned. The recorder is removed last, so it is still installed while the session is torn
    // down.
    void cleanup()
    {
        SetModalRunner({});
        f.reset();
        ui::setMessageService(nullptr);
    }

    void listShowsTheModelsUnderTheirBands()
    {
        TfmAdmTerminalModel screen;
        testsupport::Loaded(screen);
        QVERIFY(screen.WasShow());
        QVERIFY(screen.miColumns->isEnabled());
        QCOMPARE(screen.vGrid->rowCount(), 2);
        QCOMPARE(screen.vGrid->horizontalHeaderItem(2)->text(), QStringLiteral("Название"));
        QCOMPARE(screen.vGrid->item(0, 2)->text(), QStringLiteral("Уличный киоск"));
        // Prices by the program's rule, as the other lists fill them.
        QCOMPARE(screen.vGrid->item(0, 4)->text(), QStringLiteral("85\u00A0000,50"));
        // static_cast checks nothing at run time: the grid must really have been given a
        // TBandHeader.
        auto* header = static_cast<TBandHeader*>(screen.vGrid->horizontalHeader());
        QVERIFY(header->HasBands());
        // Each band becomes "text:number of columns", so one comparison covers names, order and
        // widths: 6 + 3 + 3 makes twelve columns.
        QStringList bands;
        for (const auto& run : header->BandRuns())
            bands << QStringLiteral("%1:%2").arg(run.Text).arg(run.Sections.size());
        QCOMPARE(bands, (QStringList{"Основные сведения:6", "Комплектация:3", "Дополнительно:3"}));

        // Row 1 is the second model. CurrentModel must give its number, "2", and not the row
        // index.
        screen.vGrid->setCurrentCell(1, 1);
        QCOMPARE(screen.CurrentModel(), QStringLiteral("2"));
        // One answer is queued before each DeleteClick. Cancel must leave the server without a
        // delete request, so the single one counted after Ok belongs to the second click.
        messages->answers.enqueue(ui::Answer::Cancel);
        screen.DeleteClick();
        QVERIFY(RequestsOf(*f->server, QStringLiteral("adm_del_terminal_model")).isEmpty());
        messages->answers.enqueue(ui::Answer::Ok);
        screen.DeleteClick();
        const auto sent = RequestsOf(*f->server, QStringLiteral("adm_del_terminal_model"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().param("num_model"), QStringLiteral("2"));
        QCOMPARE(Boxes(*messages).last(), QStringLiteral("I:Модель терминала удалена"));
        // One request from loading and one after the confirmed deletion; the cancelled attempt
        // adds none.
        QCOMPARE(RequestsOf(*f->server, QStringLiteral("adm_getlist_terminal_model")).size(), 2);

        screen.ColumnsClick();
        QCOMPARE(Boxes(*messages).last(), QStringLiteral("E:Код не реализован"));
        screen.resize(1000, 360);
        Screenshot(&screen, QStringLiteral("terminal_models"));
    }

    // EditClick hands the dialog to the runner below, which reads the fields, presses OK and
    // closes. The comparison waits until EditClick has returned.
    void editingShowsTheStoredModelAndOkSendsNothing()
    {
        TfmAdmTerminalModel screen;
        testsupport::Loaded(screen);
        screen.vGrid->setCurrentCell(0, 1);
        QStringList seen;
        SetModalRunner([&](QDialog& d) {
            // The runner gets a plain QDialog, so the cast relies on EditClick opening this dialog
            // type and no other.
            auto& m = static_cast<TfmAdmModelCreate&>(d);
            m.show();
            // The values are gathered as text instead of being checked here, because QCOMPARE
            // contains a plain return, which a lambda returning int cannot have.
            seen << QString::number(m.action) << QString::number(m.ModelNum) << m.btnOk->text() << m.edtName->text()
                 << m.edtPrice->text() << m.cbTypeCorr->currentText() << m.cbTypePrinter->currentText()
                 << m.cbTypeInstallation->currentText() << m.cbMonitorNum->currentText()
                 << QString::number(m.trackEstimation->value()) << m.edtCreateSrok->text()
                 << m.edtHeight->text() << (m.chkActive->isChecked() ? "active" : "inactive")
                 << (m.chkIbp->isChecked() ? "ibp" : "no ibp");
            // Counts requests of every command, so whatever OK might send would show. The
            // difference is the last entry of seen and must be "0".
            const int before = f->server->requestCount();
            m.btnOk->click();
            seen << QString::number(f->server->requestCount() - before);
            m.hide();
            // Rejected is returned on purpose: the list is expected to be fetched again even when
            // the dialog was not accepted.
            return int(QDialog::Rejected);
        });
        screen.EditClick();
        // In the order gathered: action 5 for editing, model 1 from row 0, then the captions and
        // fields. The price has a no-break space between thousands and a decimal comma, as in the
        // list.
        QCOMPARE(seen, (QStringList{"5", "1", "Сохранить изменения", "Уличный киоск",
                                    QStringLiteral("85\u00A0000,50"),
                                    "ОСМП Инжиниринг", "Custom VKP-80", "Напольный", "2", "3", "14", "180", "active",
                                    "ibp", "0"}));
        QCOMPARE(RequestsOf(*f->server, QStringLiteral("adm_getparams_terminal_model")).first().param("num_model"),
                 QStringLiteral("1"));
        QCOMPARE(Boxes(*messages), QStringList{"E:Код не реализован!"});
        // The list is fetched again after the dialog.
        QCOMPARE(RequestsOf(*f->server, QStringLiteral("adm_getlist_terminal_model")).size(), 2);
    }

    void newModelStartsEmptyAndGroupsFillTheirLists()
    {
        TfmAdmModelCreate m;
        // Set before show(), since the button caption depends on it: 4 gives the caption for
        // adding, 5 the one for saving changes.
        m.action = 4;
        m.show();
        QCOMPARE(m.btnOk->text(), QStringLiteral("Добавить"));
        // There is no stored model to read under action 4, so the parameters must not be
        // requested.
        QVERIFY(RequestsOf(*f->server, QStringLiteral("adm_getparams_terminal_model")).isEmpty());
        QCOMPARE(m.trackEstimation->value(), 4);
        QVERIFY(m.chkActive->isChecked());
        QCOMPARE(Texts(*m.cbTypeCorr), (QStringList{"ОСМП Инжиниринг", "Терминал-Сервис"}));
        QCOMPARE(Texts(*m.cbTypeInstallation), (QStringList{"Напольный", "Настенный", "Встраиваемый"}));
        // Group 3 has no list: its rows are nowhere.
        for (QComboBox* list : m.findChildren<QComboBox*>())
            for (const QString& text : Texts(*list))
                QVERIFY2(!text.contains(QStringLiteral("узел")), qPrintable(text));
        Screenshot(&m, QStringLiteral("terminal_model_dialog"));
    }

    // Four rounds on the same opener: refused, accepted, cancelled, and answered without a code.
    // The opener is not shown, and its printer list is counted as construction left it.
    void newDeviceEntry()
    {
        TfmAdmModelCreate m;
        // The starting count. Later checks are relative to it, so the fixture may gain printers
        // without breaking them.
        const int printers = m.cbTypePrinter->count();

        // A refusal: the error box, the dialog stays with its input, nothing is added.
        f->server->script(QStringLiteral("add_device"), {standin::Step::retryCode(6, QStringLiteral("Такое имя уже есть"))});
        QStringList seen;
        SetModalRunner([&](QDialog& d) {
            auto& n = static_cast<TfmDlgNewModel&>(d);
            seen << n.lblCaption->text();
            n.btnOk->click();   // empty name first
            n.edtName->setText(QStringLiteral("Star TSP"));
            n.btnOk->click();
            // Result "0" is Rejected: after both failed clicks the dialog has not been accepted,
            // and the typed name is still in the field.
            seen << QString::number(n.result()) << n.edtName->text();
            return n.result();
        });
        m.NewDeviceClick(7, QStringLiteral("Новая модель принтера"));
        QCOMPARE(seen, (QStringList{"Новая модель принтера", "0", "Star TSP"}));
        QCOMPARE(Boxes(*messages), (QStringList{"E:Заполните поле \"Название\".", "E:Такое имя уже есть"}));
        QCOMPARE(m.cbTypePrinter->count(), printers);
        // "-1" marks that no code was received, and a refusal must leave it so.
        QCOMPARE(m.NewModelCode, QStringLiteral("-1"));
        const auto refused = RequestsOf(*f->server, QStringLiteral("add_device"));
        // OK was clicked twice but one request arrived: the empty name is stopped before sending.
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().param("text"), QStringLiteral("Star TSP"));
        // The group is the first argument of NewDeviceClick; the second is only the caption.
        QCOMPARE(refused.first().param("group"), QStringLiteral("7"));

        // Accepted: the entry with the server's code, chosen.
        SetModalRunner([](QDialog& d) {
            auto& n = static_cast<TfmDlgNewModel&>(d);
            // The blanks around the name are deliberate: the new entry must read "Star TSP"
            // without them.
            n.edtName->setText(QStringLiteral("  Star TSP  "));
            n.btnOk->click();
            return n.result();
        });
        m.NewDeviceClick(7, QStringLiteral("Новая модель принтера"));
        QCOMPARE(m.cbTypePrinter->count(), printers + 1);
        QCOMPARE(m.cbTypePrinter->currentText(), QStringLiteral("Star TSP"));
        // The combo keeps the code as item data next to the visible name, and the new entry is
        // already selected.
        QCOMPARE(m.cbTypePrinter->currentData().toString(), QStringLiteral("27"));

        // Cancelled after an earlier success: the opener is not changed into a second entry.
        SetModalRunner([](QDialog&) { return int(QDialog::Rejected); });
        m.NewDeviceClick(7, QStringLiteral("Новая модель принтера"));
        // The previous round left a code and a name behind. If the opener used them without
        // looking at the dialog's result, the count would be printers + 2.
        QCOMPARE(m.cbTypePrinter->count(), printers + 1);

        // An answer without a code adds nothing either.
        f->server->script(QStringLiteral("add_device"), {standin::Step::raw(standin::writeAnswer(standin::Answer()))});
        SetModalRunner([](QDialog& d) {
            auto& n = static_cast<TfmDlgNewModel&>(d);
            n.edtName->setText(QStringLiteral("Без кода"));
            n.btnOk->click();
            return n.result();
        });
        m.NewDeviceClick(7, QStringLiteral("Новая модель принтера"));
        // The one extra entry is still that of the accepted round.
        QCOMPARE(m.cbTypePrinter->count(), printers + 1);
        // Only the error mark is compared, so the wording of the message is left open.
        QCOMPARE(Boxes(*messages).last().left(2), QStringLiteral("E:"));
    }
};

BREVANTO_QTEST(TestAdmTerminalModel)

} // namespace tst_AdmTerminalModel

#include "tst_AdmTerminalModel.moc"
