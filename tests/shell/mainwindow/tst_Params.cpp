// The settings dialog over a service object in throw-away folders.
#include "core/local/ConfigKRV.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/dialogs/AmountField.h"
#include "platform/ui/Skins.h"
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"
#include "shell/mainwindow/Params.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/ServiceFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QMenu>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Params {

using testsupport::ServiceFixture;

namespace {

// Straight-line distance between two colours in RGB, leaving alpha out. Black to white gives
// sqrt(3 * 255 * 255), about 441.7; equal colours give 0.
double Distance(const QColor& a, const QColor& b)
{
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

// A disabled text stands out less from its background than an enabled one.
bool ReadsDisabled(const QPalette& p, QPalette::ColorRole text, QPalette::ColorRole background)
{
    // Text is measured against the background of its own colour group, so a skin may change both
    // for the disabled state. The comparison is strict: a palette whose disabled colours equal its
    // active ones fails.
    return Distance(p.color(QPalette::Disabled, text), p.color(QPalette::Disabled, background))
           < Distance(p.color(QPalette::Active, text), p.color(QPalette::Active, background));
}

} // namespace

// Drives TfmParams through its named controls and handlers, with messages caught by a recorder
// instead of shown. Cases build their own ServiceFixture, and most check what was saved through a
// second TConfigKRV on the same folder, so the values come from storage and not from the dialog's
// or the service's own objects. The skin and the message service are process-wide and have to be
// put back after use.
class TestParams : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> messages;

    // Finds a control by object name and class at any depth. A wrong name or a wrong T ends the
    // whole run through qFatal(), so callers use the result without a null check. QVERIFY can't
    // serve here: it leaves with a bare return, which a function with a result does not allow.
    template <class T> static T* child(QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // The raw text of the settings file, for checks on what lies on disk; the accessors of
    // TConfigKRV give passwords back in the clear.
    static QString ini(const ServiceFixture& f) { return QString::fromUtf8(ReadAll(f.api->ConfigKRV->ConfigFileName)); }

    // The body of skinPreviewThenCancel(), kept out of the private slots so that QtTest does not
    // run it by itself. QFETCH still finds its row, because the slot waits in exec() while this
    // runs.
    void PreviewThenCancel()
    {
        QFETCH(QString, before);
        ServiceFixture f;
        TfmMain main;
        main.resize(1000, 600);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // In the row with a skin, it goes on before anything is recorded, and the window is
        // brought in line with it. The values kept below are therefore the skinned ones that
        // Cancel has to bring back.
        if (!before.isEmpty()) {
            QVERIFY(ui::SkinManager::Apply(before));
            main.ReapplyInterface();
        }
        // Nobody has logged in, so some entries are disabled. Their keys are collected before the
        // first preview to compare with later.
        QStringList disabled;
        for (const TMainEntry& e : MainEntries())
            if (QAction* a = main.EntryAction(e.Key); a && !a->isEnabled())
                disabled << e.Key;
        // Guards the loops over this list: were it empty, they would pass without checking
        // anything.
        QVERIFY(disabled.contains(QStringLiteral("bnUsers")));
        // Kept by name and not by pointer: QApplication::setStyle() deletes the style it replaces,
        // so an old pointer could not be compared with meaning.
        const QString style = QApplication::style()->name();
        const QPalette appPalette = QApplication::palette();
        const QPalette tabs = main.pgCtrlMain->palette();
        const QPalette hello = main.tsHello->palette();
        // Fetched once and read again after each preview, so this relies on the toolbar keeping
        // the same button while skins change.
        QWidget* usersButton = main.sPanelBrevanto->widgetForAction(main.EntryAction(QStringLiteral("bnUsers")));

        {
            // The inner block destroys the dialog before the final comparisons, so they also cover
            // what its destructor leaves behind.
            TfmParams dialog;
            dialog.show();   // as its opener shows it
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            auto* skins = child<QComboBox>(&dialog, "cbSkin");
            // click() toggles, so it is used only when the box is off; with a skin already on, a
            // blind click could switch the skins off.
            if (!child<QCheckBox>(&dialog, "chkSkin")->isChecked())
                child<QCheckBox>(&dialog, "chkSkin")->click();
            // Skins are previewed one on top of another with no reset between them, so colours
            // left over from the previous skin would show up in these checks.
            for (int i = 0; i < skins->count(); ++i) {
                skins->setCurrentIndex(i);
                child<QPushButton>(&dialog, "btnSkinShow")->click();
                // The item's data holds the name SkinManager knows; the item's text is the caption
                // for the user and serves here only to label failures.
                QCOMPARE(ui::SkinManager::Current(), skins->itemData(i).toString());
                for (const QString& key : disabled)
                    QVERIFY2(!main.EntryAction(key)->isEnabled(), qPrintable(key));
                const QString name = skins->itemText(i);
                QVERIFY2(ReadsDisabled(usersButton->palette(), QPalette::ButtonText, QPalette::Button), qPrintable(name));
                const QPalette menu = main.Menu(QStringLiteral("pmUsers"))->palette();
                QVERIFY2(ReadsDisabled(menu, QPalette::Text, QPalette::Base), qPrintable(name));
                QVERIFY2(ReadsDisabled(menu, QPalette::WindowText, QPalette::Window), qPrintable(name));
                // A disabled control on a page of the dialog, under the page control's skin colours.
                const QPalette onPage = child<QComboBox>(&dialog, "cbThousandSeparator")->palette();
                QVERIFY2(ReadsDisabled(onPage, QPalette::ButtonText, QPalette::Button), qPrintable(name));
                QVERIFY2(ReadsDisabled(onPage, QPalette::WindowText, QPalette::Window), qPrintable(name));
                // An edit on a page keeps the skin's entry background: the page control's colours stop at it.
                auto* edit = child<QLineEdit>(&dialog, "edtSEMTRAVer");
                QVERIFY(qobject_cast<QTabWidget*>(edit->window()->findChild<QTabWidget*>()));
                // QApplication::palette(edit) is the application's palette for the widget's class,
                // without the colours handed down by its parents. Equality here shows that the
                // page's colours did not reach the entry background.
                QVERIFY2(edit->palette().color(QPalette::Active, QPalette::Base)
                             == QApplication::palette(edit).color(QPalette::Active, QPalette::Base),
                         qPrintable(name));
                // A disabled field does not lie on the white of one that takes input.
                QVERIFY2(edit->palette().color(QPalette::Disabled, QPalette::Base)
                             != edit->palette().color(QPalette::Active, QPalette::Base),
                         qPrintable(name));
            }
            const QByteArray dir = qgetenv("SCREENSHOT_DIR");
            child<QPushButton>(&dialog, "btnCancel")->click();
            // Rejected is 0, the value a QDialog starts with, so this line rules out an accept.
            // That the preview was undone is shown by the comparisons after the block.
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            // Pictures are made only when SCREENSHOT_DIR is set. The folder is not created here:
            // if it does not exist, save() returns false and the case fails.
            if (!dir.isEmpty()) {
                // The dialog opened again after the cancelled preview, on its skin page, beside the window.
                TfmParams again;
                again.Pages()->setCurrentIndex(1);
                again.show();
                QVERIFY(QTest::qWaitForWindowExposed(&again));
                const QString tag = before.isEmpty() ? QStringLiteral("NoSkin") : QStringLiteral("Skin");
                QVERIFY(again.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/ParamsAfterCancel") + tag
                                          + QStringLiteral(".png")));
                QVERIFY(main.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/MainAfterCancel") + tag
                                         + QStringLiteral(".png")));
            }
        }
        // When pictures were taken, a second dialog has also been opened and destroyed with no
        // button pressed, and it too must have left the skin alone.
        QCOMPARE(ui::SkinManager::Active(), !before.isEmpty());
        QCOMPARE(ui::SkinManager::Current(), before);
        QCOMPARE(QApplication::style()->name(), style);
        QVERIFY(QApplication::palette() == appPalette);
        QVERIFY(main.pgCtrlMain->palette() == tabs);
        QVERIFY(main.tsHello->palette() == hello);
        for (const QString& key : disabled)
            QVERIFY2(!main.EntryAction(key)->isEnabled(), qPrintable(key));
        // Empty in both rows: the skin put on at the start went straight to SkinManager, not into
        // the settings, and a cancelled preview must not store one.
        QCOMPARE(TConfigKRV(f.api->PathSettings).Color->SkinName(), QString());
        // The skin belongs to the whole process; left on, it would colour the cases that follow.
        ui::SkinManager::SwitchOff();
    }


private slots:
    // Runs before each test function and each data row, so counts of shown messages start from
    // zero and no queued answer is left from an earlier case.
    void init()
    {
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    // The settings start with the recommended flag on and the version 1.0.0.0. After opening and
    // Cancel they hold 1.124.*.*, the version named in the radio button's caption, so this write
    // does not wait for OK.
    void openingWithTheRecommendedVersionWritesItEvenWhenCancelled()
    {
        ServiceFixture f;
        f.api->ConfigKRV->Main->SetRecommendedSEMTRAVer(true);
        f.api->ConfigKRV->Main->SetSEMTRAVer(QStringLiteral("1.0.0.0"));
        {
            TfmParams dialog;
            QVERIFY(child<QRadioButton>(&dialog, "rbRecommendedSEMTRAVEr")->isChecked());
            QVERIFY(child<QRadioButton>(&dialog, "rbRecommendedSEMTRAVEr")->text().endsWith(QStringLiteral("(1.124.*.*)")));
            QVERIFY(!child<QLineEdit>(&dialog, "edtSEMTRAVer")->isEnabled());
            // The first page depends on the login: tsGeneral without one, tsConnect after
            // f.LogIn(), as the next case expects.
            QCOMPARE(dialog.Pages()->currentWidget()->objectName(), QStringLiteral("tsGeneral"));
            dialog.btnCancelClick();
        }
        QCOMPARE(TConfigKRV(f.api->PathSettings).Main->SEMTRAVer(), QStringLiteral("1.124.*.*"));
    }

    // A version chosen in the dialog must take effect in the session already open: the command
    // sent after OK carries LAST with no second login.
    void lastVersionReachesTheSessionChannel()
    {
        ServiceFixture f;
        f.LogIn();
        TfmParams dialog;
        QCOMPARE(dialog.Pages()->currentWidget()->objectName(), QStringLiteral("tsConnect"));
        child<QRadioButton>(&dialog, "rbLASTVer")->click();
        QVERIFY(!child<QRadioButton>(&dialog, "rbRecommendedSEMTRAVEr")->isChecked());
        // Read back before OK is pressed, so the flag must already be off in the settings at this
        // point, whatever OK does afterwards.
        QCOMPARE(TConfigKRV(f.api->PathSettings).Main->RecommendedSEMTRAVer(), false);
        dialog.btnOKClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(messages->lastText(), QStringLiteral("Настройки успешно сохранены!"));
        QCOMPARE(TConfigKRV(f.api->PathSettings).Main->SEMTRAVer(), QStringLiteral("LAST"));

        // The command is just a carrier: the case looks at the parameter in its request, not at
        // the answer in res.
        IResultCMDPtr res;
        QString err;
        QVERIFY2(f.api->SendCMDUI(QStringLiteral("t"), QStringLiteral("getlist_users"), QStringLiteral("semtra/krv.py"),
                                  CreateHybridArray(), 1, 0, res, err),
                 qPrintable(err));
        QCOMPARE(f.server->requests().last().param(QStringLiteral("semtra_protocol_version")), QStringLiteral("LAST"));
    }

    // Fixes where btnOKClick() stops. The log settings are stored before the version is checked,
    // so SaveLogs and the period stay saved, while the proxy server typed in the same dialog does
    // not reach the settings.
    void emptyManualVersionKeepsTheDialogOpenWithTheLogSettingsStored()
    {
        ServiceFixture f;
        TfmParams dialog;
        child<QRadioButton>(&dialog, "rbEdtSEMTRAVer")->click();
        child<QLineEdit>(&dialog, "edtSEMTRAVer")->clear();
        child<QCheckBox>(&dialog, "chbSaveLog")->setChecked(true);
        // Index 2 is read back below as spMonth, so the order of the items in this list carries
        // meaning.
        child<QComboBox>(&dialog, "cbStoragelPeriod")->setCurrentIndex(2);
        child<QLineEdit>(&dialog, "edtProxyServer")->setText(QStringLiteral("proxy.local"));
        dialog.btnOKClick();
        QCOMPARE(messages->lastText(), QStringLiteral("Введите версию процессинга"));
        QVERIFY(dialog.result() != int(QDialog::Accepted));
        TConfigKRV stored(f.api->PathSettings);
        QVERIFY(stored.Main->SaveLogs());
        QCOMPARE(stored.Main->StoragelPeriod(), spMonth);
        QVERIFY(stored.Proxy->Server().isEmpty());
    }

    void absentPeriodShowsAlwaysAndStoresMinusOne()
    {
        ServiceFixture f;
        f.api->ConfigKRV->Main->SetSaveLogs(true);
        TfmParams dialog;
        QCOMPARE(child<QComboBox>(&dialog, "cbStoragelPeriod")->currentText(), QStringLiteral("Всегда"));
        // A version is filled in because an empty one would stop the save; other cases that press
        // OK do it for the same reason.
        child<QLineEdit>(&dialog, "edtSEMTRAVer")->setText(QStringLiteral("1.2.3.4"));
        dialog.btnOKClick();
        // The default passed here is 0 and not -1, so a key that was not written can't pass for a
        // stored -1.
        QCOMPARE(TIniFile(f.api->ConfigKRV->ConfigFileName).ReadInteger(QStringLiteral("Main"),
                                                                         QStringLiteral("StoragelPeriod"), 0),
                 -1);
    }

    // Looks at the passwords from both sides: the file's text must not contain them, yet a fresh
    // TConfigKRV must give them back unchanged, so the stored form has to be reversible.
    void passwordsAreStoredEnciphered()
    {
        ServiceFixture f;
        TfmParams dialog;
        child<QCheckBox>(&dialog, "chkProxy")->setChecked(true);
        child<QLineEdit>(&dialog, "edtProxyServer")->setText(QStringLiteral("proxy.local"));
        child<TAmountField>(&dialog, "edtProxyPort")->setText(QStringLiteral("3128"));
        child<QLineEdit>(&dialog, "edtProxyPassword")->setText(QStringLiteral("ProxySecret1"));
        child<QComboBox>(&dialog, "cbTypeSign")->setCurrentIndex(1);
        // Called directly, so the case does not depend on which of the combo box's signals leads
        // to this handler.
        dialog.cbTypeSignChange();
        child<QLineEdit>(&dialog, "edPassword")->setText(QStringLiteral("SignSecret2"));
        child<QLineEdit>(&dialog, "edtSEMTRAVer")->setText(QStringLiteral("1.2.3.4"));
        dialog.btnOKClick();
        const QString text = ini(f);
        QVERIFY(!text.contains(QStringLiteral("ProxySecret1")));
        QVERIFY(!text.contains(QStringLiteral("SignSecret2")));
        TConfigKRV stored(f.api->PathSettings);
        QCOMPARE(stored.Proxy->Password(), QStringLiteral("ProxySecret1"));
        QCOMPARE(stored.Proxy->Port(), 3128);
        QCOMPARE(stored.Sign->Password(), QStringLiteral("SignSecret2"));
    }

    // The proxy port is digits up to 65535, shown as they are ("8080", never "8 080"); anything else is refused
    // naming the field, and the save goes no further.
    void proxyPortIsAWholeNumber()
    {
        ServiceFixture f;
        {
            TfmParams dialog;
            // This goes through SetValue(), where the field formats the number itself; the loop
            // below uses setText() to stand for typing.
            child<TAmountField>(&dialog, "edtProxyPort")->SetValue(*Decimal::fromInt(8080));
            QCOMPARE(child<TAmountField>(&dialog, "edtProxyPort")->text(), QStringLiteral("8080"));
        }
        // Each text breaks the rule in its own way: a fraction, letters, one above the top value
        // 65535, a space between digits, and nothing at all.
        for (const QString& typed : {QStringLiteral("1,5"), QStringLiteral("сто"), QStringLiteral("65536"),
                                     QStringLiteral("3 128"), QString()}) {
            TfmParams dialog;
            child<QLineEdit>(&dialog, "edtSEMTRAVer")->setText(QStringLiteral("1.2.3.4"));
            child<TAmountField>(&dialog, "edtProxyPort")->setText(typed);
            // init() ran once for the whole loop, so the recorder still holds the previous turn's
            // message and the count of 1 needs a cleared list.
            messages->shown.clear();
            dialog.btnOKClick();
            // Exactly one message: the refusal ends the save, and no report of success follows it.
            QCOMPARE(messages->shown.size(), 1);
            QVERIFY2(messages->lastText().contains(QStringLiteral("\"Порт\"")), qPrintable(messages->lastText()));
            QVERIFY(dialog.result() != QDialog::Accepted);
        }
    }

    // With the tool missing, the settings and the running signer part ways: the file takes the
    // type SignalCom and the CA path, the tool's path stays empty, and the service goes on signing
    // with the SimpleHash object it had.
    void signalComWithoutTheToolKeepsTheOldSigner()
    {
        ServiceFixture f;
        f.api->ConfigKRV->Sign->SetSignType(QStringLiteral("SimpleHash"));
        f.api->FSign = TdmApi::MakeSigner(*f.api->ConfigKRV->Sign);
        // Kept for its address alone and not dereferenced after OK, since a replaced signer may be
        // gone by then.
        TDigitalSignature* old = f.api->FSign.get();
        QVERIFY(old);
        TfmParams dialog;
        QVERIFY(!child<QLineEdit>(&dialog, "EdParamCa")->isEnabled());
        child<QComboBox>(&dialog, "cbTypeSign")->setCurrentIndex(1);
        dialog.cbTypeSignChange();
        QVERIFY(child<QLineEdit>(&dialog, "EdParamCa")->isEnabled());
        child<QLineEdit>(&dialog, "EdParamCa")->setText(QStringLiteral("/keys/ca"));
        child<QLineEdit>(&dialog, "EdParamMesPro")->setText(QStringLiteral("/nowhere/mespro.exe"));
        child<QLineEdit>(&dialog, "edtSEMTRAVer")->setText(QStringLiteral("1.2.3.4"));
        dialog.btnOKClick();
        QVERIFY(messages->shown.size() >= 2);
        // The missing tool is reported in the message before the last, because the save goes on
        // after it and shows one more.
        QCOMPARE(messages->shown[messages->shown.size() - 2].text,
                 QStringLiteral("Файл mespro.exe, по указанному пути не найден"));
        QCOMPARE(f.api->FSign.get(), old);
        TConfigKRV stored(f.api->PathSettings);
        QCOMPARE(stored.Sign->SignType(), QStringLiteral("SignalCom"));
        QCOMPARE(stored.Sign->ParamCa(), QStringLiteral("/keys/ca"));
        QVERIFY(stored.Sign->ParamMesPro().isEmpty());
    }

    // No login here. OK must leave the stored country 7 as it is, and the ticked cbAutoRate must
    // not reach the settings either: AutoRate stays 0.
    void regionSettingsWaitForALogin()
    {
        ServiceFixture f;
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
        // The last part of this path counts as a folder, while отчёт.txt in the third check is
        // taken for a file name and left out.
        QVERIFY(TfmParams::IsKirillitca(QStringLiteral("/home/user/Документы")));
        QVERIFY(!TfmParams::IsKirillitca(QStringLiteral("/home/user/logs")));
        QVERIFY2(!TfmParams::IsKirillitca(QStringLiteral("/tmp/отчёт.txt")), "only the folder part counts");
        TfmParams dialog;
        // Queued before the click: the recorder hands this path back as the user's choice of
        // folder. The warning does not refuse it, so the field takes it as well.
        messages->files.enqueue(QStringLiteral("/tmp/Логи"));
        child<QToolButton>(&dialog, "btnLogs")->click();
        QCOMPARE(child<QLineEdit>(&dialog, "edtLogs")->text(), QStringLiteral("/tmp/Логи"));
        QCOMPARE(messages->lastText(),
                 QStringLiteral("В адресе присутствуют кириллические названия папок, программа может работать некорректно."));
    }

    // The lists are fetched while the dialog is being built, so the login and both server answers
    // must be in place before it.
    void countriesComeThroughTheCacheWhenLoggedIn()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getlist_countries_mini"),
                                   QStringLiteral("standin/dictionaries/getlist_countries_mini.xml"));
        f.server->onCommandFixture(QStringLiteral("getlist_regions"),
                                   QStringLiteral("standin/dictionaries/getlist_regions.xml"));
        // Makes the last check mean something: the cache file is absent now, so its presence later
        // comes from this dialog.
        QVERIFY(!QFileInfo::exists(f.api->PathXML + QStringLiteral("countries_mini.xml")));
        {
            TfmParams dialog;
            auto* countries = child<QComboBox>(&dialog, "cbCountry");
            QVERIFY(countries->count() > 1);
            QVERIFY(child<QComboBox>(&dialog, "cbRegion")->count() > 0);
            QVERIFY2(messages->shown.isEmpty(), qPrintable(messages->lastText()));
        }
        QVERIFY(QFileInfo::exists(f.api->PathXML + QStringLiteral("countries_mini.xml")));
    }

    // The login comes before the server stops; without one the dialog would have no session to ask
    // with. The failure is reported during construction, once for the countries, with no second
    // message for the regions.
    void aCountryListThatCannotBeFetchedIsSaidInRussian()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->stop();
        TfmParams dialog;
        QCOMPARE(messages->shown.size(), 1);
        QCOMPARE(messages->shown.first().kind, ui::MessageKind::Error);
        QVERIFY2(messages->lastText().startsWith(QStringLiteral("Ошибка при получении списка стран: ")),
                 qPrintable(messages->lastText()));
        // The low-level English reason must not leak into the text after the Russian prefix.
        QVERIFY(!messages->lastText().contains(QStringLiteral("File not found")));
    }

    // A preview never changes which commands are enabled, disabled ones still read as disabled, and Cancel
    // puts back the skin shown before, widget colours included.
    void skinPreviewThenCancel_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("no skin before") << QString();
        // Needs at least four skin names, since at(3) is the fourth.
        QTest::newRow("a skin before") << ui::SkinManager::SkinNames().at(3);
    }
    void skinPreviewThenCancel()
    {
        // Palettes reach the widgets through the running event loop, as in the program.
        QTimer::singleShot(0, qApp, [this] {
            // Ends the loop however PreviewThenCancel() is left, including the early return of a
            // failed check; otherwise exec() below would not come back. Being declared before the
            // call, it is destroyed after it, when the window and the dialog are already gone.
            struct Quit
            {
                ~Quit() { QCoreApplication::exit(0); }
            } quit;
            PreviewThenCancel();
        });
        // The zero timer fires once this loop runs, so exit() finds a loop to end. exec() also
        // keeps this slot, and with it the current data row, in place until the check is over.
        QCoreApplication::exec();
    }

    // The accepting counterpart of the preview case: the skin picked with the next button must be
    // both applied and stored under its data name once OK is pressed.
    void skinPreviewAndChoice()
    {
        ServiceFixture f;
        TfmParams dialog;
        auto* skins = child<QComboBox>(&dialog, "cbSkin");
        QVERIFY(!skins->isEnabled());
        child<QCheckBox>(&dialog, "chkSkin")->click();
        QVERIFY(skins->isEnabled());
        QVERIFY(skins->count() > 1);
        // The marker is kept out of the caption, which is why the comparisons below use itemData()
        // and not the text.
        QVERIFY(!skins->itemText(1).contains(QStringLiteral("(internal)")));
        // A fixed start, so one press of the next button is a known step from 0 to 1 whatever was
        // selected before.
        skins->setCurrentIndex(0);
        child<QPushButton>(&dialog, "btnSkinNext")->click();
        QCOMPARE(skins->currentIndex(), 1);
        child<QLineEdit>(&dialog, "edtSEMTRAVer")->setText(QStringLiteral("1.2.3.4"));
        dialog.btnOKClick();
        QCOMPARE(ui::SkinManager::Current(), skins->itemData(1).toString());
        QCOMPARE(TConfigKRV(f.api->PathSettings).Color->SkinName(), skins->itemData(1).toString());
        ui::SkinManager::SwitchOff();
    }
};

BREVANTO_QTEST(TestParams)

} // namespace tst_Params

#include "tst_Params.moc"
