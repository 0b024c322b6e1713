// The gateway editor against the stand-in: the three modes, the record it sends, the authorization
// parameters built from the server's list with their temporary files, and what reaches the request log.
#include "core/local/UserFolders.h"
#include "services/gateways/MultiprocessingParams.h"
#include "services/tariffs/CommissionBlock.h"
#include "tests/services/GatewayTesting.h"
#include "tests/shell/DialogScript.h"
#include "tests/shell/WhenModal.h"
#include "tests/support/ComboItems.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_MultiprocessingParams {

using namespace standin;
using namespace gatewaytest;
using testsupport::DialogScript;
using testsupport::ServiceFixture;

namespace {

// Base64 text, in the form the record carries it: the save tests expect exactly this string in
// secret_key_file, temporaryFilesAreTheDialogsOwn decodes it and compares it with the bytes on
// disk, and the log test looks for its first 24 characters.
const QString kKey = QStringLiteral("LS0tLS1CRUdJTiBERU1PIEtFWS0tLS0tClpHVnRieUJyWlhrZ1ptOXlJSFJvWlNCemRHRnVaQzFwYmc9PQotLS0t"
                                    "LUVORCBERU1PIEtFWS0tLS0tCg==");

// The editor's commands answered from the demo fixtures, with the keyword lists of the login.
void Serve(ServiceFixture& f, bool demoSave = true)
{
    // The login comes first, then the keyword lists, then the answers for the editor's commands;
    // Prepare asks for all of these, so Serve has to run before a dialog is prepared.
    f.LogIn();
    QString err;
    // QVERIFY2 returns from the function it stands in. On failure it therefore leaves Serve only:
    // the test is marked failed, but its body goes on without the fixtures below.
    QVERIFY2(LoadKeywords(f, err), qPrintable(err));
    ServeFixtures(*f.server, {"getlist_zenk", "getlist_protocol", "getparams_multiprocessing"});
    // With demoSave off, setparams_multiprocessing is left to the test, which installs its own
    // handler to refuse a save or to name another gateway.
    if (demoSave)
        ServeFixtures(*f.server, {"setparams_multiprocessing"});
}

// Index 0 is the save itself and index 1 the configuration request that follows an accepted save.
// An index past the end gives a marker instead of reading outside the list, so the comparison
// fails with a readable text.
QStringList SavedParams(const ServiceFixture& f, int index = 0)
{
    const QList<RecordedRequest> saves = RequestsOf(*f.server, QStringLiteral("setparams_multiprocessing"));
    return index < saves.size() ? OwnParams(saves[index]) : QStringList{QStringLiteral("<no save>")};
}

// Finds the first "name=value" entry. The '=' belongs to the searched prefix, so "how" cannot
// match a longer name that starts with it, and for "how=101" the value begins at position 3 + 1.
// Further '=' signs stay in the value, which matters for the padding at the end of kKey.
QString Param(const QStringList& params, const QString& name)
{
    for (const QString& p : params)
        if (p.startsWith(name + QLatin1Char('=')))
            return p.mid(name.size() + 1);
    // The marker keeps a parameter that was not sent apart from one sent empty, which gives an
    // empty string. Several tests rest on this difference.
    return QStringLiteral("<absent>");
}

// The Unix mode bits of a file or folder.
int Mode(const QString& path)
{
    // Qt's flags are not laid out as octal mode bits, so each is mapped by hand. Read, write and
    // execute for the owner give 0400 + 0200 + 0100 = 0700, which the temporary folder must have.
    const QFileDevice::Permissions p = QFileInfo(path).permissions();
    const std::pair<QFileDevice::Permission, int> bits[] = {
        {QFileDevice::ReadOwner, 0400}, {QFileDevice::WriteOwner, 0200}, {QFileDevice::ExeOwner, 0100},
        {QFileDevice::ReadGroup, 040},  {QFileDevice::WriteGroup, 020},  {QFileDevice::ExeGroup, 010},
        {QFileDevice::ReadOther, 04},   {QFileDevice::WriteOther, 02},   {QFileDevice::ExeOther, 01}};
    int mode = 0;
    for (const auto& [bit, value] : bits)
        if (p.testFlag(bit))
            mode |= value;
    return mode;
}

} // namespace

// Qt Test runs the private slots as tests, with init and cleanup around each. A test that talks to
// the server makes its own ServiceFixture and declares it before the dialog, so the dialog is
// destroyed while the server still exists.
class TestMultiprocessingParams : public QObject
{
    Q_OBJECT

private slots:
    // A new recorder for each test, so the message lists compared below start empty and hold
    // nothing from an earlier test.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    // Runs after a failed test too, so the recorder of one test is not left installed for whatever
    // follows.
    void cleanup() { ui::setMessageService(nullptr); }

    void editLoadsAndSendsTheRecordInOrder()
    {
        ServiceFixture f;
        Serve(f);
        // otEdit with code 101 opens an existing gateway. Its protocol is fixed, so the combo box
        // is disabled, while cloning with otAdd leaves it open to choice.
        TfmMultiprocessingParams dialog(otEdit, QStringLiteral("101"));
        dialog.Prepare(QStringLiteral("cyberplat"));
        QVERIFY2(m_messages->shown.isEmpty(), qPrintable(Boxes(*m_messages).join('|')));
        QVERIFY(!dialog.cbProtocol->isEnabled());
        QCOMPARE(dialog.cbProtocol->currentText(), QStringLiteral("cyberplat - Cyberplat"));
        // Looks at the latest account request: the editor asks with stat_code=-1 and nothing else.
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("getlist_zenk")).last()),
                 QStringList{"stat_code=-1"});
        QCOMPARE(dialog.cbZenkOut->currentText(), QStringLiteral("100200300 - (RUB) Основной"));
        QVERIFY(dialog.chkRegistry->isChecked());
        QVERIFY(dialog.chkExport->isChecked() && dialog.Comiss.Group->isEnabled());
        QVERIFY(dialog.Comiss.Block->ByFormula() && dialog.Compensation.Block->rbAsHow->isChecked());
        QVERIFY(!dialog.Compensation.Block->pnlFormula->isEnabled());
        QVERIFY(dialog.Comiss.Block->chkMin->isChecked() && !dialog.Comiss.Block->chkMax->isChecked());
        // These two settings travel together. Choice 1 with the excess box checked is sent below
        // as excess_how_comission=1 and add_how_comission=0; typedValuesAsTheySend shows choice 2
        // becoming 2 and 1.
        QVERIFY(dialog.rbAddHowComission[1]->isChecked() && dialog.chkExcess->isChecked());

        // The parameters as the server listed them: labels, inputs and help buttons at their places.
        QCOMPARE(dialog.ParamInputs().size(), 3);
        QLineEdit* login = dialog.ParamInput(QStringLiteral("dealer_login"));
        // The first input sits at y 5 and the third, checked next, at y 71, which is 33 pixels a
        // row for evenly spaced rows. Changing the row height moves both the inputs and the help
        // buttons.
        QCOMPARE(login->geometry().topLeft(), QPoint(250, 5));
        QCOMPARE(dialog.ParamInput(QStringLiteral("secret_key_file"))->geometry().topLeft(), QPoint(250, 71));
        QList<QString> labels;
        // findChildren follows the order in which the labels were created, so this also checks
        // that the rows keep the server's order. The asterisk marks the required parameters; the
        // key file has none.
        for (QLabel* l : dialog.pnlParams->findChildren<QLabel*>())
            labels.append(l->text());
        QCOMPARE(labels, (QList<QString>{"Логин дилера* :", "Пароль дилера* :", "Закрытый ключ: "}));
        auto* help = dialog.pnlParams->findChild<QWidget*>(QStringLiteral("info_dealer_login"));
        QVERIFY(help);
        QCOMPARE(help->geometry(), QRect(610, 3, 30, 25));
        // A help button is made per parameter, not per row: dealer_secret has none, although
        // dealer_login above it does.
        QVERIFY(!dialog.pnlParams->findChild<QWidget*>(QStringLiteral("info_dealer_secret")));
        // The authorization values are masked until the operator asks to read one.
        QLineEdit* secret = dialog.ParamInput(QStringLiteral("dealer_secret"));
        QCOMPARE(secret->echoMode(), QLineEdit::Password);
        QCOMPARE(login->echoMode(), QLineEdit::Password);
        auto* reveal = secret->findChild<QAction*>(QStringLiteral("reveal"));
        QVERIFY(reveal);
        // The action is a toggle, so it is triggered twice: once to read the value and once to
        // mask it again. The text itself must not change on the way.
        reveal->trigger();
        QCOMPARE(secret->echoMode(), QLineEdit::Normal);
        QCOMPARE(secret->text(), QStringLiteral("s3cr3t-demo"));
        reveal->trigger();
        QCOMPARE(secret->echoMode(), QLineEdit::Password);
        // The file input shows a file name and not the key, so it gets no reveal action.
        QVERIFY(!dialog.ParamInput(QStringLiteral("secret_key_file"))->findChild<QAction*>(QStringLiteral("reveal")));

        dialog.pcMain->setCurrentIndex(1);
        Screenshot(&dialog, QStringLiteral("gateway-editor-export"));
        dialog.pcMain->setCurrentIndex(2);
        Screenshot(&dialog, QStringLiteral("gateway-editor-auth"));
        dialog.show();
        dialog.btnSave->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Comparing whole lists checks order, count and values at once, so a parameter added,
        // dropped or moved in the record has to be changed here as well. Unchecked options still
        // send a value: chkMax is off, hence export_comiss_maxlimit=0, while chkMin is on and
        // sends 10.00.
        QCOMPARE(SavedParams(f),
                 (QStringList{"name=Киберплат, точка 12", "how=101", "protocol=cyberplat", "zenk_out=100200300",
                              "zenk_in=100200300", "zenk_profit=100200301", "zenk_loss=100200301",
                              "registry_email=registry@example.com", "active=1", "export_active=1",
                              "export_comiss_excess_how_comission=1", "export_comiss_add_how_comission=0",
                              "export_comiss_access=1", "export_comiss_percent=1.50", "export_comiss_percent_rule=0",
                              "export_comiss_percent_type=1", "export_comiss_rounding=0",
                              "export_comiss_plusmoney=5.00", "export_comiss_minlimit=10.00",
                              "export_comiss_maxlimit=0", "export_compensation_access=0",
                              "export_compensation_percent=0.00", "export_compensation_percent_rule=1",
                              "export_compensation_percent_type=1", "export_compensation_rounding=1",
                              "export_compensation_plusmoney=0.00", "export_compensation_minlimit=0",
                              "export_compensation_maxlimit=0", "dealer_login=dealer-12",
                              "dealer_secret=s3cr3t-demo", "secret_key_file=" + kKey}));
        // The configuration request repeats the record with the gateway the server named.
        const QList<RecordedRequest> saves = RequestsOf(*f.server, QStringLiteral("setparams_multiprocessing"));
        // One click sends the command twice, first the save and then the configuration request.
        // Both carry the key in full, so the second must be built before the inputs or their
        // temporary files go away.
        QCOMPARE(saves.size(), 2);
        QCOMPARE(Param(OwnParams(saves[1]), QStringLiteral("how")), QStringLiteral("101"));
        QCOMPARE(Param(OwnParams(saves[1]), QStringLiteral("secret_key_file")), kKey);
    }

    void cloneStartsBlankButKeepsAccountsAndParameters()
    {
        ServiceFixture f;
        Serve(f);
        // otAdd together with a gateway code means cloning: the code is used to load the source
        // record and must not appear in what is saved.
        TfmMultiprocessingParams dialog(otAdd, QStringLiteral("101"));
        dialog.Prepare(QStringLiteral("cyberplat"));
        QVERIFY(dialog.cbProtocol->isEnabled() && dialog.pcMain->isEnabled());
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("getparams_multiprocessing")).last()),
                 (QStringList{"how=101", "protocol=cyberplat"}));
        dialog.btnSave->click();
        const QStringList sent = SavedParams(f);
        // The absent "how" is what makes this save a new gateway; sending 101 here would address
        // the source instead.
        QCOMPARE(Param(sent, QStringLiteral("how")), QStringLiteral("<absent>"));
        // Both names must be present with an empty value. Had they been left out, Param would
        // return its marker and the comparison would fail.
        for (const char* empty : {"name", "registry_email"})
            QCOMPARE(Param(sent, QLatin1String(empty)), QString());
        QCOMPARE(Param(sent, QStringLiteral("active")), QStringLiteral("0"));
        QCOMPARE(Param(sent, QStringLiteral("export_active")), QStringLiteral("0"));
        QCOMPARE(Param(sent, QStringLiteral("export_comiss_access")), QStringLiteral("0"));
        // Accounts and authorization parameters are copied from the source, unlike the name, the
        // address and the switches checked above.
        QCOMPARE(Param(sent, QStringLiteral("zenk_out")), QStringLiteral("100200300"));
        QCOMPARE(Param(sent, QStringLiteral("zenk_loss")), QStringLiteral("100200301"));
        QCOMPARE(Param(sent, QStringLiteral("dealer_secret")), QStringLiteral("s3cr3t-demo"));
        QCOMPARE(Param(sent, QStringLiteral("secret_key_file")), kKey);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void typedValuesAsTheySend()
    {
        ServiceFixture f;
        Serve(f);
        TfmMultiprocessingParams dialog(otEdit, QStringLiteral("101"));
        dialog.Prepare(QStringLiteral("cyberplat"));
        dialog.chkRegistry->setChecked(false);   // the address stays typed
        QVERIFY(dialog.Comiss.Block->chkMin->isChecked());
        dialog.Comiss.Block->chkMin->setChecked(false);   // the amount stays in its edit
        // Amounts may be typed with a comma. They go out with a point and two decimals, so "1,50"
        // becomes 1.50 and "2,5" becomes 2.50.
        dialog.Comiss.Block->edtPersent->setText(QStringLiteral("1,50"));
        dialog.Comiss.Block->edtPlus->setText(QStringLiteral("2,5"));
        dialog.rbAddHowComission[2]->setChecked(true);   // leaves the excess box without effect
        dialog.ParamInput(QStringLiteral("dealer_login"))->clear();   // required, yet sent empty
        dialog.edtRegistryEmail->clear();
        // Real key events are used, as from an operator, because the point is the side effect:
        // typing an address checks the registry box by itself. The box is then cleared again, and
        // the typed "a" must not be sent.
        QTest::keyClicks(dialog.edtRegistryEmail, QStringLiteral("a"));
        QVERIFY(dialog.chkRegistry->isChecked());
        dialog.chkRegistry->setChecked(false);
        dialog.btnSave->click();
        const QStringList sent = SavedParams(f);
        QCOMPARE(Param(sent, QStringLiteral("registry_email")), QString());
        // The amount is still in its edit, but with its check box off the limit goes out as 0.
        QCOMPARE(Param(sent, QStringLiteral("export_comiss_minlimit")), QStringLiteral("0"));
        QCOMPARE(Param(sent, QStringLiteral("export_comiss_percent")), QStringLiteral("1.50"));
        QCOMPARE(Param(sent, QStringLiteral("export_comiss_plusmoney")), QStringLiteral("2.50"));
        QCOMPARE(Param(sent, QStringLiteral("export_comiss_add_how_comission")), QStringLiteral("1"));
        QCOMPARE(Param(sent, QStringLiteral("export_comiss_excess_how_comission")), QStringLiteral("2"));
        // The label marks dealer_login as required, yet the editor does not stop the save: an
        // empty value is sent under its name.
        QCOMPARE(Param(sent, QStringLiteral("dealer_login")), QString());
    }

    void choosingAProtocolRebuildsTheParameters()
    {
        ServiceFixture f;
        Serve(f);
        // Adding without a source: no protocol is chosen, so the tabs stay disabled and the
        // parameters are not asked for until one is picked.
        TfmMultiprocessingParams dialog(otAdd, QString());
        dialog.Prepare(QString());
        QVERIFY(!dialog.pcMain->isEnabled());
        QVERIFY(RequestsOf(*f.server, QStringLiteral("getparams_multiprocessing")).isEmpty());
        QCOMPARE(Texts(*dialog.cbProtocol).first(), QStringLiteral("cyberplat - Cyberplat"));
        dialog.show();
        // The missing choice is marked by a background colour set through the style sheet, and the
        // mark is gone once a protocol is selected.
        QVERIFY(dialog.cbProtocol->styleSheet().contains(QStringLiteral("#EDC5B6")));
        dialog.btnSave->click();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Необходимо выбрать протокол."});
        QVERIFY(RequestsOf(*f.server, QStringLiteral("setparams_multiprocessing")).isEmpty());

        // Index 0 is cyberplat, 1 is osmp and 2 is rapida. Changing the index is what makes the
        // dialog ask for the parameters, with the protocol alone since there is no gateway code
        // yet.
        dialog.cbProtocol->setCurrentIndex(1);
        QVERIFY(dialog.pcMain->isEnabled());
        QVERIFY(dialog.cbProtocol->styleSheet().isEmpty());
        QCOMPARE(OwnParams(RequestsOf(*f.server, QStringLiteral("getparams_multiprocessing")).last()),
                 QStringList{"protocol=osmp"});
        // A QPointer becomes null when its object is destroyed. It proves that the old input is
        // really gone after the second choice, where a plain pointer would merely dangle.
        QPointer<QLineEdit> first = dialog.ParamInput(QStringLiteral("dealer_login"));
        dialog.cbProtocol->setCurrentIndex(2);
        QVERIFY(first.isNull());
        // Three inputs and three labels, not six: the second protocol replaces the rows of the
        // first instead of adding to them.
        QCOMPARE(dialog.ParamInputs().size(), 3);
        QCOMPARE(dialog.pnlParams->findChildren<QLabel*>().size(), 3);
        // Named after the parameter and its filter's extension; the file of the first protocol keeps its name.
        QCOMPARE(QFileInfo(dialog.ParamInput(QStringLiteral("secret_key_file"))->text()).fileName(),
                 QStringLiteral("secret_key_file_2.pem"));
        // One key file for each protocol loaded so far. The first file is not removed on the
        // switch, which is why the second needs the suffix _2 to avoid the same name in the same
        // folder.
        QCOMPARE(dialog.TempFiles().size(), 2);
        dialog.btnSave->click();
        const QStringList sent = SavedParams(f);
        QCOMPARE(Param(sent, QStringLiteral("protocol")), QStringLiteral("rapida"));
        QCOMPARE(Param(sent, QStringLiteral("how")), QStringLiteral("<absent>"));
    }

    void fileParameters()
    {
        ServiceFixture f;
        Serve(f);
        TfmMultiprocessingParams dialog(otEdit, QStringLiteral("101"));
        dialog.Prepare(QStringLiteral("cyberplat"));
        QLineEdit* file = dialog.ParamInput(QStringLiteral("secret_key_file"));

        // The path lies in the existing temporary folder but names a file that was not created, so
        // only the reading fails.
        const QString missing = dialog.TempFolder() + QStringLiteral("/нет-такого.pem");
        dialog.SetParamFile(file, missing);
        dialog.btnSave->click();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Не удалось прочитать файл: " + missing});
        // The file is read before anything is sent. A failed read therefore leaves the server
        // untouched and the dialog without a result.
        QVERIFY(RequestsOf(*f.server, QStringLiteral("setparams_multiprocessing")).isEmpty());
        QVERIFY(!dialog.result());

        // Boxes returns all recorded messages, so the error from the first part is dropped before
        // the second part compares its own.
        m_messages->shown.clear();
        const QString empty = dialog.TempFolder() + QStringLiteral("/empty.pem");
        // Opening for writing creates the file, and the temporary QFile closes it at the end of
        // the statement, leaving it with a length of zero.
        QFile(empty).open(QIODevice::WriteOnly);
        dialog.SetParamFile(file, empty);
        QCOMPARE(file->text(), QStringLiteral("empty.pem"));   // the file by its own name, its place in the hint
        QCOMPARE(file->toolTip(), empty);
        dialog.btnSave->click();
        // An empty file is reported but does not block the save, unlike an unreadable one. The
        // first click sent nothing, so index 0 in SavedParams is this save.
        QCOMPARE(Boxes(*m_messages), QStringList{"I:Пустой файл: empty.pem"});
        QCOMPARE(Param(SavedParams(f), QStringLiteral("secret_key_file")), QString());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void temporaryFilesAreTheDialogsOwn()
    {
        ServiceFixture f;
        Serve(f);
        // Declared outside the inner block because the paths are still needed once the dialog has
        // been destroyed.
        QString folder, path;
        {
            TfmMultiprocessingParams dialog(otEdit, QStringLiteral("101"));
            dialog.Prepare(QStringLiteral("cyberplat"));
            folder = dialog.TempFolder();
            QLineEdit* file = dialog.ParamInput(QStringLiteral("secret_key_file"));
            path = dialog.ParamFilePath(file);
            // The edit names the file, not the dialog's temporary folder.
            QCOMPARE(file->text(), QStringLiteral("secret_key_file.pem"));
            QVERIFY(file->toolTip().isEmpty());
            QVERIFY(!folder.isEmpty());
            // Both sides are made absolute first, so a relative or differently written folder path
            // does not fail the comparison.
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
            QVERIFY(QFileInfo(folder).absoluteFilePath().startsWith(QFileInfo(PathTemporary()).absoluteFilePath()));
            // The file holds a private key, so the folder and the file are open to the owner
            // alone: 0700 for the folder, 0600 for the file.
            QCOMPARE(Mode(folder), 0700);
            QCOMPARE(Mode(path), 0600);
            // Declared after the dialog and therefore destroyed before it, so the file is closed
            // by the time the dialog removes it.
            QFile written(path);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), QByteArray::fromBase64(kKey.toLatin1()));
        }
        // Leaving the block ran the dialog's destructor, which has to remove the file as well as
        // the folder around it.
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(folder));
    }

    void aRefusedConfigurationRequestIsShownButTheSaveStands()
    {
        ServiceFixture f;
        Serve(f, false);
        int calls = 0;
        // The two requests share one command name, so the handler tells them apart by counting:
        // the first call is the save and succeeds with how=555, later ones are refused.
        f.server->onCommand(QStringLiteral("setparams_multiprocessing"), [&calls](const RecordedRequest&) {
            return ++calls == 1 ? Answer::success().value(QStringLiteral("how"), QStringLiteral("555"))
                                : Answer::refusal(9, QStringLiteral("Шлюз не принял настройки"));
        });
        TfmMultiprocessingParams dialog(otAdd, QStringLiteral("101"));
        dialog.Prepare(QStringLiteral("cyberplat"));
        dialog.btnSave->click();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Шлюз не принял настройки"});
        // The gateway already exists on the server after the first answer. The error is shown, but
        // the dialog still closes as accepted, so the operator is not led to save it twice.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QList<RecordedRequest> saves = RequestsOf(*f.server, QStringLiteral("setparams_multiprocessing"));
        QCOMPARE(saves.size(), 2);
        // The clone was made from 101, so 555 here can only have come from the answer to the save.
        QCOMPARE(Param(OwnParams(saves[1]), QStringLiteral("how")), QStringLiteral("555"));
    }

    void aRefusedSaveKeepsTheDialogOpen()
    {
        ServiceFixture f;
        Serve(f, false);
        f.server->onCommand(QStringLiteral("setparams_multiprocessing"), [](const RecordedRequest&) {
            return Answer::refusal(7, QStringLiteral("Неверный счет"));
        });
        TfmMultiprocessingParams dialog(otEdit, QStringLiteral("101"));
        dialog.Prepare(QStringLiteral("cyberplat"));
        // Shown on purpose: a dialog that was not shown is invisible anyway, and the visibility
        // check below would fail whatever the save did.
        dialog.show();
        dialog.btnSave->click();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Неверный счет"});
        QVERIFY(dialog.isVisible());
        // A refused save ends the sequence, so the configuration request is not sent.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("setparams_multiprocessing")).size(), 1);
    }

    void theRequestLogKeepsNoAuthorizationValue()
    {
        ServiceFixture f;
        Serve(f);
        {
            TfmMultiprocessingParams dialog(otEdit, QStringLiteral("101"));
            dialog.Prepare(QStringLiteral("cyberplat"));
            dialog.btnSave->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        const QString log = LogText(f);
        // These checks come first because an empty log would also contain no secrets; the commands
        // must have been logged for the search below to mean anything.
        QVERIFY(log.contains(QStringLiteral("setparams_multiprocessing")));
        QVERIFY(log.contains(QStringLiteral("getparams_multiprocessing")));
        // Only the start of the key is searched for, so a log line that cuts long values short
        // would still be caught.
        for (const QString& secret : {QStringLiteral("s3cr3t-demo"), QStringLiteral("dealer-12"), kKey.left(24)})
            QVERIFY2(!log.contains(secret), qPrintable(secret));
        // The record itself stays readable.
        QVERIFY(log.contains(QStringLiteral("zenk_profit=100200301")));
        // The name stays in the log and only the value is replaced.
        QVERIFY(log.contains(QStringLiteral("dealer_secret=***")));
    }

    void entryRefusesAnEditWithoutItsCodes()
    {
        ServiceFixture f;
        f.LogIn();
        DialogScript dialogs;
        // The protocol is missing in the first call and the gateway code in the second; each stops
        // before any dialog or request and gives its own message.
        QVERIFY(!GetParamMultiprocessing(QString(), QStringLiteral("101"), otEdit));
        QVERIFY(!GetParamMultiprocessing(QStringLiteral("osmp"), QString(), otEdit));
        QCOMPARE(Boxes(*m_messages), (QStringList{"E:Не удалось получить номер протокола.",
                                                  "E:Не удалось получить номер обработчика."}));
        QVERIFY(dialogs.shown.isEmpty());
        // The fixture's login does not add to this count, so zero means that neither call reached
        // the server.
        QCOMPARE(f.server->requestCount(), 0);
    }

    void fileFiltersInQtsForm()
    {
        struct Case { const char* in; const char* out; };
        // Input is a chain of name and pattern pairs split by "|", with ";" between patterns. Each
        // pair becomes "name (patterns)", with spaces between the patterns and ";;" between pairs.
        // Text without a "|" is passed on unchanged.
        const Case cases[] = {
            {"Ключи PEM|*.pem;*.key|Все файлы|*.*", "Ключи PEM (*.pem *.key);;Все файлы (*.*)"},
            {"Сертификат|*.crt", "Сертификат (*.crt)"},
            {"", ""},
            {"*.p12", "*.p12"},
        };
        for (const Case& c : cases)
            QCOMPARE(TfmMultiprocessingParams::QtFileFilter(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }

private:
    // Shared with the message service setting, so the tests can read the messages and the dialogs
    // can add to them through the same object.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestMultiprocessingParams)

} // namespace tst_MultiprocessingParams

#include "tst_MultiprocessingParams.moc"
