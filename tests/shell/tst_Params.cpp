// The settings dialog over a service object in throw-away folders.
#include "core/ConfigKRV.h"
#include "core/dmApi.h"
#include "platform/IniFile.h"
#include "platform/ui/RecordingMessageService.h"
#include "platform/ui/Skins.h"
#include "shell/Params.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/ServiceFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using testsupport::ServiceFixture;

// Fills in the settings dialog through its named controls, calls its OK or Cancel handler directly
// and compares what was stored with what was entered. Settings that the dialog should start from
// are put into f.api->ConfigKRV before TfmParams is made. Stored values are mostly read through a
// second TConfigKRV over the same folder, so a value held only in memory does not pass. Messages
// go to a recorder, which also supplies the answers to file choosers.
class TestParams : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> messages;

    // Stops the whole run when no child has both this name and type T, so callers can use the
    // result without a null check.
    template <class T> static T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // The raw text of the settings file, bypassing TConfigKRV, which would hand back passwords
    // already deciphered.
    static QString ini(const ServiceFixture& f) { return QString::fromUtf8(ReadAll(f.api->ConfigKRV->ConfigFileName)); }

private slots:
    // Runs before each test, so lastText() and shown hold only that test's messages.
    void init()
    {
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
    }
    // The message service is global; QtTest calls this after a failed test as well, so the
    // recorder does not stay installed.
    void cleanup() { ui::setMessageService(nullptr); }

    void openingWithTheRecommendedVersionWritesItEvenWhenCancelled()
    {
        ServiceFixture f;
        f.api->ConfigKRV->Main->SetRecommendedSEMTRAVer(true);
        // An outdated value on purpose: with the recommended version switched on, merely opening
        // the dialog must replace it with 1.124.*.*, and the Cancel below must not bring it back.
        f.api->ConfigKRV->Main->SetSEMTRAVer(QStringLiteral("1.0.0.0"));
        {
            TfmParams dialog;
            QVERIFY(child<QRadioButton>(&dialog, "rbRecommendedSEMTRAVEr")->isChecked());
            QVERIFY(child<QRadioButton>(&dialog, "rbRecommendedSEMTRAVEr")->text().endsWith(QStringLiteral("(1.124.*.*)")));
            QVERIFY(!child<QLineEdit>(&dialog, "edtSEMTRAVer")->isEnabled());
            QCOMPARE(dialog.Pages()->currentWidget()->objectName(), QStringLiteral("tsGeneral"));
            dialog.btnCancelClick();
        }
        QCOMPARE(TConfigKRV(f.api->PathSettings).Main->SEMTRAVer(), QStringLiteral("1.124.*.*"));
    }

    void lastVersionReachesTheSessionChannel()
    {
        ServiceFixture f;
        // With a session open the dialog starts on tsConnect; without one, as in the test above,
        // it starts on tsGeneral.
        f.LogIn();
        TfmParams dialog;
        QCOMPARE(dialog.Pages()->currentWidget()->objectName(), QStringLiteral("tsConnect"));
        child<QRadioButton>(&dialog, "rbLASTVer")->click();
        QVERIFY(!child<QRadioButton>(&dialog, "rbRecommendedSEMTRAVEr")->isChecked());
        // Checked before btnOKClick(): the click on the radio button has already stored this flag,
        // whereas the version itself is checked after OK.
        QCOMPARE(TConfigKRV(f.api->PathSettings).Main->RecommendedSEMTRAVer(), false);
        dialog.btnOKClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(messages->lastText(), QStringLiteral("Настройки успешно сохранены!"));
        QCOMPARE(TConfigKRV(f.api->PathSettings).Main->SEMTRAVer(), QStringLiteral("LAST"));

        // Sends a command in the session opened before the change, so the new version must reach
        // its requests without another login.
        IResultCMDPtr res;
        QString err;
        QVERIFY2(f.api->SendCMDUI(QStringLiteral("t"), QStringLiteral("getlist_users"), QStringLiteral("semtra/krv.py"),
                                  CreateHybridArray(), 1, 0, res, err),
                 qPrintable(err));
        QCOMPARE(f.server->requests().last().param(QStringLiteral("semtra_protocol_version")), QStringLiteral("LAST"));
    }

    void emptyManualVersionKeepsTheDialogOpenWithTheLogSettingsStored()
    {
        ServiceFixture f;
        TfmParams dialog;
        child<QRadioButton>(&dialog, "rbEdtSEMTRAVer")->click();
        child<QLineEdit>(&dialog, "edtSEMTRAVer")->clear();
        child<QCheckBox>(&dialog, "chbSaveLog")->setChecked(true);
        // Index 2 is the entry stored as spMonth, which is compared below.
        child<QComboBox>(&dialog, "cbStoragelPeriod")->setCurrentIndex(2);
        child<QLineEdit>(&dialog, "edtProxyServer")->setText(QStringLiteral("proxy.local"));
        dialog.btnOKClick();
        QCOMPARE(messages->lastText(), QStringLiteral("Введите версию процессинга"));
        QVERIFY(dialog.result() != int(QDialog::Accepted));
        // The refused OK leaves the form half stored: the log settings are on disk, but the proxy
        // server is not. Moving the version check relative to either group would change this
        // result.
        TConfigKRV stored(f.api->PathSettings);
        QVERIFY(stored.Main->SaveLogs());
        QCOMPARE(stored.Main->StoragelPeriod(), spMonth);
        QVERIFY(stored.Proxy->Server().isEmpty());
    }

    void absentPeriodShowsAlwaysAndStoresMinusOne()
    {
        ServiceFixture f;
        // Only the switch is set and the period is left absent, which the list must show as
        // "Всегда".
        f.api->ConfigKRV->Main->SetSaveLogs(true);
        TfmParams dialog;
        QCOMPARE(child<QComboBox>(&dialog, "cbStoragelPeriod")->currentText(), QStringLiteral("Всегда"));
        // A version has to be entered for OK to go through; an empty manual one keeps the dialog
        // open. The tests below fill this field for the same reason.
        child<QLineEdit>(&dialog, "edtSEMTRAVer")->setText(QStringLiteral("1.2.3.4"));
        dialog.btnOKClick();
        // The default of 0 differs from the expected -1, so a missing key fails here instead of
        // passing as stored.
        QCOMPARE(TIniFile(f.api->ConfigKRV->ConfigFileName).ReadInteger(QStringLiteral("Main"),
                                                                         QStringLiteral("StoragelPeriod"), 0),
                 -1);
    }

    void passwordsAreStoredEnciphered()
    {
        ServiceFixture f;
        TfmParams dialog;
        child<QCheckBox>(&dialog, "chkProxy")->setChecked(true);
        child<QLineEdit>(&dialog, "edtProxyServer")->setText(QStringLiteral("proxy.local"));
        child<QSpinBox>(&dialog, "edtProxyPort")->setValue(3128);
        child<QLineEdit>(&dialog, "edtProxyPassword")->setText(QStringLiteral("ProxySecret1"));
        // Index 1 is the signer stored as "SignalCom", the choice under which the signature
        // password is entered here.
        child<QComboBox>(&dialog, "cbTypeSign")->setCurrentIndex(1);
        dialog.cbTypeSignChange();
        child<QLineEdit>(&dialog, "edPassword")->setText(QStringLiteral("SignSecret2"));
        child<QLineEdit>(&dialog, "edtSEMTRAVer")->setText(QStringLiteral("1.2.3.4"));
        dialog.btnOKClick();
        // Two halves of one rule: the file must not contain either password in clear, and
        // TConfigKRV must still read both back unchanged.
        const QString text = ini(f);
        QVERIFY(!text.contains(QStringLiteral("ProxySecret1")));
        QVERIFY(!text.contains(QStringLiteral("SignSecret2")));
        TConfigKRV stored(f.api->PathSettings);
        QCOMPARE(stored.Proxy->Password(), QStringLiteral("ProxySecret1"));
        QCOMPARE(stored.Proxy->Port(), 3128);
        QCOMPARE(stored.Sign->Password(), QStringLiteral("SignSecret2"));
    }

    void signalComWithoutTheToolKeepsTheOldSigner()
    {
        ServiceFixture f;
        f.api->ConfigKRV->Sign->SetSignType(QStringLiteral("SimpleHash"));
        // Gives the service a working signer to lose. FSign owns it; old is a plain pointer kept
        // only to compare identity after the save.
        f.api->FSign = TdmApi::MakeSigner(*f.api->ConfigKRV->Sign);
        TDigitalSignature* old = f.api->FSign.get();
        QVERIFY(old);
        TfmParams dialog;
        QVERIFY(!child<QLineEdit>(&dialog, "EdParamCa")->isEnabled());
        child<QComboBox>(&dialog, "cbTypeSign")->setCurrentIndex(1);
        dialog.cbTypeSignChange();
        // The signer's fields open only after the type has changed; they were disabled under
        // SimpleHash.
        QVERIFY(child<QLineEdit>(&dialog, "EdParamCa")->isEnabled());
        child<QLineEdit>(&dialog, "EdParamCa")->setText(QStringLiteral("/keys/ca"));
        child<QLineEdit>(&dialog, "EdParamMesPro")->setText(QStringLiteral("/nowhere/mespro.exe"));
        child<QLineEdit>(&dialog, "edtSEMTRAVer")->setText(QStringLiteral("1.2.3.4"));
        dialog.btnOKClick();
        // The size check guards the index below. The missing-tool message is the last but one
        // because saving goes on after it and shows another.
        QVERIFY(messages->shown.size() >= 2);
        QCOMPARE(messages->shown[messages->shown.size() - 2].text,
                 QStringLiteral("Файл mespro.exe, по указанному пути не найден"));
        QCOMPARE(f.api->FSign.get(), old);
        // Only the path that was not found is dropped; the signer type and the other parameter are
        // stored, although the running signer stays the old one.
        TConfigKRV stored(f.api->PathSettings);
        QCOMPARE(stored.Sign->SignType(), QStringLiteral("SignalCom"));
        QCOMPARE(stored.Sign->ParamCa(), QStringLiteral("/keys/ca"));
        QVERIFY(stored.Sign->ParamMesPro().isEmpty());
    }

    void regionSettingsWaitForALogin()
    {
        ServiceFixture f;
        // There is no LogIn() in this test, so OK must leave the stored country at 7 and ignore
        // the ticked cbAutoRate, keeping AutoRate at 0.
        f.api->ConfigKRV->Place->SetCountryCode(7);
        TfmParams dialog;
        child<QCheckBox>(&dialog, "cbAutoRate")->setChecked(true);
        child<QLineEdit>(&dialog, "edtSEMTRAVer")->setText(QStringLiteral("1.2.3.4"));
        dialog.btnOKClick();
        TConfigKRV stored(f.api->PathSettings);
        QCOMPARE(stored.Place->CountryCode(), 7);
        QCOMPARE(stored.Main->AutoRate(), 0);
    }

    void cyrillicFolderWarnsAndIsUsed()
    {
        ServiceFixture f;
        QVERIFY(TfmParams::IsKirillitca(QStringLiteral("/home/user/Документы")));
        QVERIFY(!TfmParams::IsKirillitca(QStringLiteral("/home/user/logs")));
        QVERIFY2(!TfmParams::IsKirillitca(QStringLiteral("/tmp/отчёт.txt")), "only the folder part counts");
        TfmParams dialog;
        // Queued before the click, because the folder chooser opened by btnLogs takes its answer
        // from here.
        messages->files.enqueue(QStringLiteral("/tmp/Логи"));
        child<QToolButton>(&dialog, "btnLogs")->click();
        QCOMPARE(child<QLineEdit>(&dialog, "edtLogs")->text(), QStringLiteral("/tmp/Логи"));
        // The warning does not reject the folder: the field above already holds the chosen path.
        QCOMPARE(messages->lastText(),
                 QStringLiteral("В адресе присутствуют кириллические названия папок, программа может работать некорректно."));
    }

    void skinPreviewAndChoice()
    {
        ServiceFixture f;
        TfmParams dialog;
        auto* skins = child<QComboBox>(&dialog, "cbSkin");
        QVERIFY(!skins->isEnabled());
        child<QCheckBox>(&dialog, "chkSkin")->click();
        QVERIFY(skins->isEnabled());
        // Entry 1 must exist for the checks and the step below.
        QVERIFY(skins->count() > 1);
        QVERIFY(!skins->itemText(1).contains(QStringLiteral("(internal)")));
        // A known starting point, so that one press of btnSkinNext must lead from 0 to 1.
        skins->setCurrentIndex(0);
        child<QPushButton>(&dialog, "btnSkinNext")->click();
        QCOMPARE(skins->currentIndex(), 1);
        child<QLineEdit>(&dialog, "edtSEMTRAVer")->setText(QStringLiteral("1.2.3.4"));
        dialog.btnOKClick();
        // OK both applies the skin to the running program and stores its name; the name is in the
        // item's data, not in its visible text.
        QCOMPARE(ui::SkinManager::Current(), skins->itemData(1).toString());
        QCOMPARE(TConfigKRV(f.api->PathSettings).Color->SkinName(), skins->itemData(1).toString());
        // The skin is application-wide, so it is switched off to keep it from outliving this test.
        ui::SkinManager::SwitchOff();
    }
};

QTEST_MAIN(TestParams)
#include "tst_Params.moc"
