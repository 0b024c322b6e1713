// Notification settings, passport checks, mass registration and the dealer's registration data against the
// stand-in.
#include "access/support/InformatorSettings.h"
#include "access/support/MassReg.h"
#include "access/support/PassportChecks.h"
#include "access/support/RegDealer.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "tests/access/support/SupportTesting.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AccessChecks {

using namespace supporttest;

class TestAccessChecks : public QObject
{
    Q_OBJECT

private slots:
    void notificationSettingsAreReadAndSentByTheirGroups()
    {
        Session t;
        TfmInformatorSettings d;
        d.Load();
        QCOMPARE(d.edtPhone1->text(), QStringLiteral("+79001234567"));
        QVERIFY(d.chkEmail->isChecked());
        QVERIFY(d.edtEmail->isEnabled());
        QVERIFY(d.chkMain->isChecked());
        QVERIFY(d.chkAdditional->isChecked());
        QVERIFY(d.Flag(QStringLiteral("info_payrequest"))->isChecked());

        // The main group switched off sends its four flags as "0" whatever their boxes say; the e-mail box off
        // sends no address.
        for (const char* f : {"info_income", "info_pay_id", "info_payrequest", "info_merchant"})
            d.Flag(QLatin1String(f))->setChecked(true);
        // Switched off only after its four flags were ticked, so the "0" values checked below can
        // come only from the group box and not from flags that were off anyway.
        d.chkMain->setChecked(false);
        d.chkEmail->setChecked(false);
        QVERIFY(!d.edtEmail->isEnabled());
        d.SaveClick();
        const auto sent = t.sent(QStringLiteral("set_sms_confirm"));
        QCOMPARE(sent.size(), 1);
        for (const char* f : {"info_income", "info_pay_id", "info_payrequest", "info_merchant"})
            QCOMPARE(sent[0].param(QLatin1String(f)), QStringLiteral("0"));
        // The parameter has to be in the request with an empty value, which is not the same as
        // being left out, so its presence is checked apart from its value.
        QVERIFY(sent[0].has(QStringLiteral("email")));
        QCOMPARE(sent[0].param(QStringLiteral("email")), QString());
        QCOMPARE(sent[0].param(QStringLiteral("info_balance_less")), QStringLiteral("1"));
        QCOMPARE(sent[0].param(QStringLiteral("info_balance_less_value")), QStringLiteral("1500"));
        QCOMPARE(sent[0].param(QStringLiteral("info_balance_less_curr")), QStringLiteral("810"));
        QStringList order = sent[0].names();
        // The order is checked among the settings alone: other parameters of the request are
        // dropped first, or first() and last() could name one of them.
        order.removeIf([](const QString& n) {
            return !(n.startsWith(QLatin1String("info")) || n.startsWith(QLatin1String("mobile")) || n == QLatin1String("email"));
        });
        QCOMPARE(order.first(), QStringLiteral("mobilenumber1"));
        // A missing info_balance_less_curr cannot slip through here: indexOf() would give -1 and
        // the sum 0, but position 0 is already known to hold mobilenumber1.
        QCOMPARE(order.indexOf(QStringLiteral("info_balance_less_curr")) + 1,
                 order.indexOf(QStringLiteral("info_terminal_error")));
        QCOMPARE(order.last(), QStringLiteral("info_security"));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(t.boxes().last(), QStringLiteral("I:Настройки уведомлений сохранены."));
    }

    // A flag counts as on only in the expected spelling: "true" and "01" both leave their boxes
    // clear. The second half separates the two kinds of refusal, the dialog's own, which sends
    // nothing, and the server's, which comes after one request.
    void oddFlagsStayOffAndARefusalKeepsTheDialog()
    {
        Session t;
        // Both answers are replaced before Load(), since the first is the one that Load() reads
        // and the second has to be waiting when a save at last gets through.
        Serve(*t.f.server, {{QStringLiteral("getparams_sms_confirm"), QStringLiteral("variants/sms_confirm_odd_flags.xml")},
                            {QStringLiteral("set_sms_confirm"), QStringLiteral("variants/set_sms_confirm_refused.xml")}});
        TfmInformatorSettings d;
        d.Load();
        QVERIFY(!d.chkInformator->isChecked());                              // "true"
        QVERIFY(!d.Flag(QStringLiteral("info_income"))->isChecked());        // "01"
        QVERIFY(!d.chkMain->isChecked());
        QVERIFY(!d.chkEmail->isChecked());
        QVERIFY(!d.edtEmail->isEnabled());
        // Letters are refused here; the form of a number is the server's to judge.
        for (const QString& typed : {QStringLiteral("abc"), QStringLiteral("+7 900 12a"), QStringLiteral("++7")}) {
            // The three texts fail in different ways: letters only, one letter at the end of an
            // otherwise plausible number, and a second plus sign with no letter at all. The box
            // repeats the text exactly as typed.
            d.edtPhone3->setText(typed);
            d.SaveClick();
            QCOMPARE(t.boxes().last(), QStringLiteral("E:Неверный номер телефона: ") + typed);
        }
        // Three saves were tried and none reached the server, so the check of the characters comes
        // before the request.
        QVERIFY(t.sent(QStringLiteral("set_sms_confirm")).isEmpty());
        // Spaces, brackets and dashes pass the local check, and so does the short "8-900" in the
        // next field. The refusal that follows is therefore the server's.
        d.edtPhone3->setText(QStringLiteral("+7 (900) 123-45-67"));
        d.edtPhone2->setText(QStringLiteral("8-900"));
        d.SaveClick();
        QCOMPARE(t.sent(QStringLiteral("set_sms_confirm")).size(), 1);
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Неверный формат номера телефона."));
        // After a refusal the dialog is not accepted and the typed number stays in its field,
        // ready to be corrected.
        QVERIFY(d.result() != int(QDialog::Accepted));
        QCOMPARE(d.edtPhone2->text(), QStringLiteral("8-900"));
    }

    void passportLinesAreNormalisedBeforeTheyAreSent()
    {
        Session t;
        TfmPassportsChecked screen(nullptr);
        QVERIFY(screen.ShowsExamples());
        QCOMPARE(screen.mPassports->toPlainText().split(u'\n').size(), 6);
        // The grey examples are no passports to ask about.
        screen.CheckClick();
        QVERIFY(t.sent(QStringLiteral("check_document")).isEmpty());
        // One passport in three spellings. Inner spaces are dropped and the first four digits are
        // split from the rest, so "4510123456" and "45 10 123 456" both become "4510 123456". The
        // five-digit number in the last line is let through as it is.
        screen.mPassports->setPlainText(QStringLiteral("4510123456\n45 10 123 456\n4510 12345"));
        screen.CheckClick();
        const auto sent = t.sent(QStringLiteral("check_document"));
        QCOMPARE(sent.size(), 1);
        // All lines travel in one request, joined by single spaces, and a repeated passport is
        // sent twice rather than merged.
        QCOMPARE(sent[0].param(QStringLiteral("series_and_numbers")),
                 QStringLiteral("4510 123456 4510 123456 4510 12345"));
        QCOMPARE(screen.mPassports->toPlainText(), QStringLiteral("4510 123456\n4510 123456\n4510 12345"));
        QCOMPARE(screen.DataSet()->RecordCount(), 3);

        // One refused line stops the check; the others stay normalised.
        screen.mPassports->setPlainText(QStringLiteral("4603654321\n4510-123456"));
        screen.CheckClick();
        // The second line is cut after four characters, which leaves "-123456" as the number, and
        // that is what the box quotes. Comparing the whole list also proves that the earlier
        // checks, the one on the grey examples included, showed no box.
        QCOMPARE(t.boxes(), (QStringList{QStringLiteral("E:Некорректные данные: серия (4510) или номер (-123456)"),
                                         QStringLiteral("I:Исправьте ошибки и повторите попытку снова.")}));
        QCOMPARE(screen.mPassports->toPlainText(), QStringLiteral("4603 654321\n4510-123456"));
        // Still the one request from the first check: a single bad line holds back the good one
        // too.
        QCOMPARE(t.sent(QStringLiteral("check_document")).size(), 1);

        // An answer without rows shows only the server's text; the grid keeps the last result.
        Serve(*t.f.server, {{QStringLiteral("check_document"), QStringLiteral("variants/check_document_empty.xml")}});
        screen.mPassports->setPlainText(QStringLiteral("4603 654321"));
        screen.CheckClick();
        QCOMPARE(t.boxes().last(), QStringLiteral("I:Недействительных паспортов не найдено."));
        QCOMPARE(screen.DataSet()->RecordCount(), 3);

        // The export adds ".xls" only when it is not typed.
        QTemporaryDir dir;
        t.messages->files.enqueue(dir.filePath(QStringLiteral("result.xls")));
        screen.ExportClick();
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("result.xls"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("result.xls.xls"))));
    }

    void badPassportsAreListed()
    {
        Session t;
        TfmBadPassports list(nullptr);
        QVERIFY(list.Refresh());
        QCOMPARE(list.DataSet()->RecordCount(), 3);
        QCOMPARE(t.sent(QStringLiteral("getlist_bad_passports")).size(), 1);
    }

    // At the first click neither the passport nor the way of confirmation is chosen, and the box
    // asks for the passport, so that check comes first. The result of a registration outlives a
    // declined save and can be saved later without registering again.
    void massRegistrationChecksInOrderAndKeepsItsResult()
    {
        Session t;
        TFmMassReg d;
        QVERIFY(!d.btnSaveResult->isEnabled());
        d.RegistryMassClick();
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Необходимо выбрать присваиваемый паспорт."));
        d.SetPassports(QStringLiteral("3,5"), QStringLiteral("ФЛ,ЮЛ"));
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("users.xls"));
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray bytes("\xd0\xcf\x11\xe0 users & more=%", 22);
        f.write(bytes);
        f.close();
        d.edtFile->setText(source);
        d.RegistryMassClick();
        QCOMPARE(t.boxes().last(),
                 QStringLiteral("E:Необходимо выбрать один из предложенных вариантов подтверждения регистрации."));
        QCOMPARE(t.sent(QStringLiteral("register_users")).size(), 0);

        d.rbAuto->setChecked(true);
        // The two ways of confirmation exclude each other. The client's choice is the one left on,
        // and it goes out as with_confirmation "1".
        d.rbClient->setChecked(true);
        QVERIFY(!d.rbAuto->isChecked());
        // Declining the save keeps the dialog with the result ready.
        t.messages->answers.enqueue(ui::Answer::Cancel);
        d.RegistryMassClick();
        const auto sent = t.sent(QStringLiteral("register_users"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(testsupport::WireBytes(sent[0], "file"), bytes);
        QCOMPARE(sent[0].param(QStringLiteral("passport_code")), QStringLiteral("3,5"));
        QCOMPARE(sent[0].param(QStringLiteral("with_confirmation")), QStringLiteral("1"));
        QVERIFY(t.boxes().last().contains(QStringLiteral("Сохранить результат?")));
        QVERIFY(d.btnSaveResult->isEnabled());
        // Rejected is also the value a QDialog starts with, so here it says only that the dialog
        // has not been accepted.
        QCOMPARE(d.result(), int(QDialog::Rejected));

        // Saved under a name ending in ".XLS" as it is, and the dialog closes.
        t.messages->files.enqueue(dir.filePath(QStringLiteral("result.XLS")));
        QVERIFY(d.SaveResultClick());
        QFile saved(dir.filePath(QStringLiteral("result.XLS")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The literal is split on purpose: a hex escape takes every hex digit that follows, so the
        // "de" of "demo" would otherwise be read as part of \xe0.
        QCOMPARE(saved.readAll(), QByteArray("\xd0\xcf\x11\xe0" "demo result"));
        QCOMPARE(t.boxes().last(), QStringLiteral("I:Файл успешно сохранен!"));
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // A file over [Main] MaxMassRegFileMB is refused before it is read or sent, with its name and the limit.
    void massRegistrationRefusesAFileOverTheLimit()
    {
        Session t;
        TFmMassReg d;
        // Passports and confirmation are filled in beforehand, so that the size of the file is the
        // only reason left for a refusal.
        d.SetPassports(QStringLiteral("3"), QStringLiteral("ФЛ"));
        d.rbAuto->setChecked(true);
        QTemporaryDir dir;
        QFile big(dir.filePath(QStringLiteral("all-users.xls")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // 20 MB is counted as 20 * 1024 * 1024 bytes, and one more makes 20971521, the smallest
        // size over the limit.
        QVERIFY(big.resize((qint64(20) << 20) + 1));   // sparse: nothing is written
        big.close();
        d.edtFile->setText(big.fileName());
        d.RegistryMassClick();
        const QString said = t.boxes().last();
        QVERIFY2(said.startsWith(QStringLiteral("E:")) && said.contains(QStringLiteral("all-users.xls"))
                     && said.contains(QStringLiteral("20 МБ")) && said.contains(QStringLiteral("MaxMassRegFileMB")),
                 qPrintable(said));
        QCOMPARE(t.sent(QStringLiteral("register_users")).size(), 0);
    }

    void examplesAreSavedAsWhatTheyAreAndBrokenFilesWriteNothing()
    {
        Session t;
        TFmMassReg d;
        QTemporaryDir dir;
        // The name is given without an extension, and the content decides which one is added: the
        // workbook's leading bytes give ".xls", and the "{\rtf1" text further down gives ".rtf".
        t.messages->files.enqueue(dir.filePath(QStringLiteral("example")));
        d.ExampleClick();
        QCOMPARE(testsupport::OwnParams(t.sent(QStringLiteral("get_file_example")).last()),
                 QStringList{"example_type=register_users"});
        QFile workbook(dir.filePath(QStringLiteral("example.xls")));
        QVERIFY(workbook.open(QIODevice::ReadOnly));
        QVERIFY(workbook.readAll().startsWith("\xd0\xcf\x11\xe0"));
        QCOMPARE(t.boxes().last(), QStringLiteral("I:Файл успешно сохранен!"));

        // The inner lambda holds its own copy of the value because it runs later, when a request
        // arrives, and the reference passed in may be gone by then.
        const auto answerFile = [&](const QString& cmd, const QString& value) {
            t.f.server->onCommand(cmd, [value](const standin::RecordedRequest&) {
                return standin::Answer::success().value(QStringLiteral("file"), value);
            });
        };
        answerFile(QStringLiteral("get_file_example"), QString::fromLatin1(QByteArray("{\\rtf1 text}").toBase64()));
        t.messages->files.enqueue(dir.filePath(QStringLiteral("text")));
        d.ExampleClick();
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("text.rtf"))));

        // No file, blanks or what is not Base64: no file and no result to save; the example's is an error.
        d.SetPassports(QStringLiteral("3"), QStringLiteral("ФЛ"));
        const QString source = dir.filePath(QStringLiteral("users.xls"));
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xd0\xcf\x11\xe0");
        f.close();
        d.edtFile->setText(source);
        d.rbAuto->setChecked(true);
        // The last body is four proper Base64 characters followed by "@", which is outside the
        // alphabet. Qt's default decoding skips such characters, so only a strict check refuses
        // this one.
        for (const QString& body : {QString(), QStringLiteral("  \n "), QStringLiteral("не base64"), QStringLiteral("QUJD@")}) {
            // Counted anew in each round. The folder already holds example.xls, text.rtf and
            // users.xls, so the number is 3 and has to be 3 again after both clicks.
            const int files = QDir(dir.path()).entryList(QDir::Files).size();
            answerFile(QStringLiteral("get_file_example"), body);
            d.ExampleClick();
            QVERIFY2(t.boxes().last().startsWith(QStringLiteral("E:Файл в ответе сервера поврежден")), qPrintable(body));
            t.f.server->script(QStringLiteral("register_users"),
                               {standin::Step::raw(standin::writeAnswer(
                                   standin::Answer::success().value(QStringLiteral("file"), body)))});
            d.RegistryMassClick();
            // The registration itself went through: an information box says so, then what became of the file.
            QVERIFY2(t.boxes().last().startsWith(QStringLiteral("I:Обработка файла завершена.\n")), qPrintable(body));
            QVERIFY2(t.boxes().last().contains(QStringLiteral("\nФайл результата не получен: ")), qPrintable(body));
            QVERIFY(!d.btnSaveResult->isEnabled());
            QVERIFY(!d.HasResult());
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), files);
        }
    }

    void blankPassportLinesAreSkippedAndBadPassportsAreNumbered()
    {
        Session t;
        TfmPassportsChecked screen(nullptr);
        // Only two of these lines hold a passport. The empty line, the line of blanks and the line
        // break at the end must neither be sent nor be refused as bad data, hence no box either.
        screen.mPassports->setPlainText(QStringLiteral("4510123456\n\n  \n4603 654321\r\n"));
        screen.CheckClick();
        QCOMPARE(t.sent(QStringLiteral("check_document")).size(), 1);
        QCOMPARE(t.sent(QStringLiteral("check_document")).last().param(QStringLiteral("series_and_numbers")),
                 QStringLiteral("4510 123456 4603 654321"));
        QCOMPARE(screen.mPassports->toPlainText(), QStringLiteral("4510 123456\n4603 654321"));
        QVERIFY(t.boxes().isEmpty());
        screen.mPassports->setPlainText(QStringLiteral("\n \n"));
        screen.CheckClick();   // nothing to check
        QCOMPARE(t.sent(QStringLiteral("check_document")).size(), 1);

        TfmBadPassports list(nullptr);
        QVERIFY(list.Refresh());
        // isHidden() is asked because the screen is never shown here: isVisible() would be false
        // whatever the header's own setting.
        QVERIFY(!list.Grid()->View()->verticalHeader()->isHidden());
        // Sections count from 0, so section 2 is the third row and carries the number 3.
        QCOMPARE(list.Grid()->View()->model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));
    }

    // The second constructor argument decides whose data is read. Left empty, it leads to
    // getparams_dealer with no subdealer parameter at all; with a code, it leads to
    // sub_getparams_dealer with that code. The status, button and acceptance texts then differ
    // between the two dealers.
    void theDealerDialogShowsRegisteredAndUnregisteredDealers()
    {
        Session t;
        TfmRegDealer own(313, QString());
        own.Load();
        auto sent = t.sent(QStringLiteral("getparams_dealer"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].param(QStringLiteral("code_group")), QStringLiteral("313"));
        QVERIFY(!sent[0].has(QStringLiteral("subdealer")));
        QCOMPARE(own.edtTrademark->text(), QStringLiteral("Быстрые платежи"));
        QCOMPARE(own.edtUrl->text(), QStringLiteral("https://pay.example.org"));
        QVERIFY(own.rbNdsYes->isChecked());
        QCOMPARE(own.lblStatus->text(), LangMessage(QStringLiteral("message316")) + QStringLiteral(" Дилер по приему платежей"));
        QCOMPARE(own.btnRegister->text(), LangMessage(QStringLiteral("message315")));
        QCOMPARE(own.lblAccept->text(), LangMessage(QStringLiteral("message317")));
        QCOMPARE(own.lblStatus->textFormat(), Qt::PlainText);   // the server's group name is not markup

        // The code stays text all the way to the request: as a number it would lose its leading
        // zeros.
        TfmRegDealer other(304, QStringLiteral("000000000000043"));
        other.Load();
        sent = t.sent(QStringLiteral("sub_getparams_dealer"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].param(QStringLiteral("subdealer")), QStringLiteral("000000000000043"));
        QCOMPARE(other.btnRegister->text(), LangMessage(QStringLiteral("message319")));
        QCOMPARE(other.lblStatus->text(), LangMessage(QStringLiteral("message320")) + QStringLiteral(" Дилер по продаже карт"));
        QVERIFY(other.rbNdsNo->isChecked());
        QCOMPARE(other.lblAccept->text(), QStringLiteral("Акцепт устанавливается системой после регистрации"));

        const int before = t.f.server->requestCount();
        other.btnRegister->click();
        QCOMPARE(t.boxes().last(), QStringLiteral("E:Код не реализован!"));
        QCOMPARE(t.f.server->requestCount(), before);
    }
};

BREVANTO_QTEST(TestAccessChecks)

} // namespace tst_AccessChecks

#include "tst_AccessChecks.moc"
