// The users list's exports and printed forms: the spreadsheet read back with xlrd, "personal.conf", the
// reconciliation act and the questionnaire rendered to PDF.
#include "core/local/PasswordCipher.h"
#include "core/service/PrintDataSources.h"
#include "core/service/ServiceHelpers.h"
#include "platform/Codepage.h"
#include "platform/grid/Grid.h"
#include "platform/report/Report.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "tests/platform/XlsxReader.h"
#include "tests/users/UsersListFixture.h"
#include "users/list/AdmListUsers.h"
#include "users/list/PersonalConf.h"
#include "users/operations/UserAccounts.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_UsersListExport {

using namespace userslist;
using standin::Answer;
using standin::AnswerTable;
using standin::RecordedRequest;

namespace {

// Builds a full uid from its last digits: U("11") gives "710000000000011". Tests name users by
// this tail, so the same tail must appear in the list's answer for FindRow to find the row.
QString U(const char* tail)
{
    return QStringLiteral("7100000000000") + QLatin1String(tail);
}

struct Screen
{
    Screen()
    {
        sheet.resize(1300, 700);
        form = new TfmAdmListUsers(&sheet, &sheet);
        // The sheet has to be shown: a child widget reports isVisible() only when its ancestors
        // are visible, and the title filter test asks that of the filter's line edit.
        sheet.show();
    }
    TfmAdmListUsers* operator->() const { return form; }
    QWidget sheet;
    TfmAdmListUsers* form = nullptr;
};

// Every text of every page of a shown report.
QStringList PageTexts(const TReport& report)
{
    // The result is flat, in page order and then item order, with one entry per text item. A test
    // can thus match a whole item with contains() on the list, or a fragment by joining the list
    // first.
    QStringList texts;
    for (int p = 0; p < report.PageCount(); ++p)
        for (const TReportPageItem& item : report.Page(p).items)
            if (item.kind == TReportItemKind::Text)
                texts << item.text;
    return texts;
}

// Reports go to a PDF file instead of the preview; the page texts are kept.
struct ReportCatcher
{
    // Puts itself in the place of the preview by setting the ShowReport hook. The hook holds this
    // object's address, so the catcher must stay where it was built until its destructor takes the
    // hook away.
    explicit ReportCatcher(TdmApi& api) : Api(api)
    {
        Api.Print->ShowReport = [this](TReport& report, QString& err) {
            // Counted before the exports, so a report that fails to export still counts as shown.
            // Texts is then left as it was, because it is filled only after both files are
            // written.
            ++Shown;
            // The spreadsheet is tried only once the PDF has succeeded, and either failure goes
            // back to the caller as false with the reason in err.
            if (!report.ExportToPdf(Pdf, err) || !report.ExportToXlsx(Xlsx, err))
                return false;
            Texts = PageTexts(report);
            return true;
        };
    }
    // The hook is cleared, not put back to an earlier value, so two catchers on one api must not
    // overlap. Api is a reference, so the Fixture that owns it must be declared before the
    // catcher.
    ~ReportCatcher() { Api.Print->ShowReport = nullptr; }
    bool PdfWritten() const
    {
        // Reads the file from disk and compares only its first five bytes, the PDF signature. What
        // the pages say is checked through Texts instead.
        QFile f(Pdf);
        return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
    }
    TdmApi& Api;
    // Must stay above Pdf and Xlsx: members are initialised in the order of declaration, and both
    // paths are built from this directory. The directory and the files in it go away with the
    // catcher.
    QTemporaryDir Dir;
    QString Pdf = Dir.filePath(QStringLiteral("out.pdf"));
    // The same report saved as a spreadsheet from the preview.
    QString Xlsx = Dir.filePath(QStringLiteral("out.xlsx"));
    QStringList Texts;
    int Shown = 0;
};

// The user's accounts for the account picker, which chooses the first one.
struct AccountPicker
{
    explicit AccountPicker(Fixture& fx)
    {
        // The same single account is served whatever the request asks for, so tests can expect
        // 40903810000000000021 in the later request and in the printed text.
        fx.f.server->onCommand(QStringLiteral("adm_getlist_zenk"), [](const RecordedRequest&) {
            AnswerTable t;
            t.name = QStringLiteral("zenk_list");
            t.columns = {{"zenk", "Счет"}, {"curr_text", "Валюта"}, {"summ", "Остаток"}, {"name", "Название"},
                         {"date_create", "Создан"}};
            t.rows = {{"40903810000000000021", "RUB", "100.00", "Основной", "2023-05-18 08:05:00"}};
            Answer a;
            a.tables = {t};
            return a;
        });
        // Takes the place of running the dialog: the picker is driven directly and its own result
        // is returned, so the caller sees whatever btnSelectClick decided. A dialog of another
        // type is rejected instead of waiting for input.
        SetModalRunner([](QDialog& d) {
            auto* picker = qobject_cast<TFmUserAccounts*>(&d);
            if (!picker)
                return int(QDialog::Rejected);
            picker->cbAccounts->setCurrentIndex(0);
            picker->btnSelectClick();
            return picker->result();
        });
    }
    // The runner is set through a free function and does not belong to the fixture, so it is taken
    // back here and does not stay behind for the next test.
    ~AccountPicker() { SetModalRunner({}); }
};

// Answers the hidden password prompts with `password` (none: cancelled), checking that they hide it.
struct PasswordPrompt
{
    explicit PasswordPrompt(const QString& password)
    {
        // The password is captured by copy, but the counters are written through this, so the
        // object has to outlive each dialog it answers. The echo mode and the title are noted
        // before the answer, so a cancelled prompt is recorded too.
        SetModalRunner([this, password](QDialog& d) {
            auto* input = qobject_cast<TFmInput*>(&d);
            if (!input)
                return int(QDialog::Rejected);
            ++Asked;
            Hidden = input->edtInput->echoMode() == QLineEdit::Password;
            Title = input->windowTitle();
            // Null and empty differ here: QString() cancels the prompt, while an empty string that
            // is not null would be typed in and accepted.
            if (password.isNull())
                return int(QDialog::Rejected);
            input->edtInput->setText(password);
            return int(QDialog::Accepted);
        });
    }
    ~PasswordPrompt() { SetModalRunner({}); }
    int Asked = 0;
    bool Hidden = false;
    QString Title;
};

} // namespace

// Each slot that opens the form builds its own Fixture and Screen, so no list, message or request
// carries over between slots. The usual path is to set the server's answers, refresh, choose a
// row, trigger the action, then check the written file or the recorded request.
class TestUsersListExport : public QObject
{
    Q_OBJECT

private slots:
    void spreadsheetReadBack()
    {
        Fixture fx;
        Screen s;
        // Clicked before the first Refresh, while the list holds no rows: the export has to stop
        // with a message. No file name is queued yet for it to use.
        s->btnExport->click();
        QCOMPARE(fx.messages->lastText(), QStringLiteral("Отсутствуют данные для выгрузки."));
        QVERIFY(s->Refresh());

        QTemporaryDir dir;
        // The queued name answers the file dialog, so it must be in place before the click. It has
        // no suffix on purpose: the export has to add ".xls" itself.
        fx.messages->files.enqueue(dir.filePath(QStringLiteral("users")));
        s->btnExport->click();
        const QString path = dir.filePath(QStringLiteral("users.xls"));
        QVERIFY(QFileInfo::exists(path));
        // A copy to look at, when asked for.
        if (const QString keep = qEnvironmentVariable("BREVANTO_USERS_XLS"); !keep.isEmpty()) {
            // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first.
            QFile::remove(keep);
            QVERIFY(QFile::copy(path, keep));
        }
        // The same name with its suffix writes the same file.
        fx.messages->files.enqueue(path);
        s->miExportExcelClick();
        // The exact list of files shows that the suffix was not added twice: a "users.xls.xls"
        // would be a second entry.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("users.xls")}));

        // Importing the module on its own first turns a missing xlrd into a message that says what
        // to install, instead of a bare exit code from the real script.
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import xlrd")});
        QVERIFY2(probe.waitForFinished(30000) && probe.exitCode() == 0,
                 "/usr/bin/python3 has no xlrd: python3-xlrd is missing (scripts/install-deps installs it)");
        const char* script = R"(
import json, sys, xlrd
sh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
json.dump([[c.value for c in sh.row(r)] for r in range(sh.nrows)], sys.stdout)
)";
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        const QJsonArray rows = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        // Eight users and the title row, which is rows[0]; the data therefore starts at rows[1].
        QCOMPARE(rows.size(), 9);
        QStringList titles;
        for (const QJsonValue& v : rows[0].toArray())
            titles << v.toString();
        QVERIFY(titles.contains(QStringLiteral("Наименование")));
        QVERIFY(titles.contains(QStringLiteral("Баланс")));
        // Hidden columns stay out.
        QVERIFY(!titles.contains(QStringLiteral("Уровень доверия")));
        const int name = int(titles.indexOf(QStringLiteral("Наименование")));
        const int balance = int(titles.indexOf(QStringLiteral("Баланс")));
        // Rows as the tree shows them.
        QCOMPARE(rows[1].toArray()[name].toString(), QStringLiteral("Жуков Олег Николаевич"));
        QCOMPARE(rows[2].toArray()[balance].toDouble(), 15200.5);

        // With its formatting, as a spreadsheet program shows it: amounts with two decimals and grouped
        // thousands, an empty balance empty, dates as dates, and every column wide enough for its values.
        const char* formats = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sh = book.sheet_by_index(0)
def fmt(r, c):
    return book.format_map[book.xf_list[sh.cell_xf_index(r, c)].format_key].format_str
cells = [[{"type": sh.cell_type(r, c), "format": fmt(r, c), "value": sh.cell_value(r, c)}
          for c in range(sh.ncols)] for r in range(sh.nrows)]
widths = [sh.colinfo_map[c].width if c in sh.colinfo_map else 0 for c in range(sh.ncols)]
json.dump({"cells": cells, "widths": widths}, sys.stdout)
)";
        // The script follows each cell to its format record and from there to the format string,
        // which xlrd keeps only with formatting_info=True. A column without a width record is
        // reported as 0 and fails the width check below.
        QProcess f;
        f.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(formats), path});
        QVERIFY(f.waitForFinished(120000));
        QVERIFY2(f.exitCode() == 0, f.readAllStandardError().constData());
        const QJsonObject book = QJsonDocument::fromJson(f.readAllStandardOutput()).object();
        const QJsonArray cells = book[QStringLiteral("cells")].toArray();
        const int date = int(titles.indexOf(QStringLiteral("Дата регистрации")));
        // Unlike the name and balance titles, this one has not been looked for yet, and indexOf
        // gives -1 when it is missing.
        QVERIFY(date >= 0);
        auto cellAt = [&cells](int r, int c) { return cells[r].toArray()[c].toObject(); };
        QCOMPARE(cellAt(2, balance)[QStringLiteral("format")].toString(), QStringLiteral("#,##0.00"));
        QCOMPARE(cellAt(2, balance)[QStringLiteral("type")].toInt(), 2);   // a number
        QCOMPARE(cellAt(2, date)[QStringLiteral("type")].toInt(), 3);      // a date
        QCOMPARE(cellAt(2, date)[QStringLiteral("format")].toString(), QStringLiteral("dd.mm.yyyy hh:mm:ss"));
        // Counting the matches keeps the loop from passing without having checked a row: exactly
        // one row must carry this name. The loop starts at 1 to skip the titles.
        int emptyBalances = 0;
        for (int r = 1; r < cells.size(); ++r)
            if (cellAt(r, name)[QStringLiteral("value")].toString() == QStringLiteral("ООО \"Вектор\"")) {
                ++emptyBalances;
                QCOMPARE(cellAt(r, balance)[QStringLiteral("value")].toString(), QString());
            }
        QCOMPARE(emptyBalances, 1);
        const QJsonArray widths = book[QStringLiteral("widths")].toArray();
        QCOMPARE(widths.size(), titles.size());
        for (int c = 0; c < widths.size(); ++c)
            QVERIFY2(widths[c].toInt() > 0, qPrintable(titles[c]));
        // "ИП Борисов Игорь Петрович" and the like fit; a width is in 1/256 of a character.
        QVERIFY(widths[name].toInt() >= 256 * 25);
    }

    // The filter in the column titles narrows the list, and the export writes what the list then shows.
    void titleFilterNarrowsTheListAndItsExport()
    {
        Fixture fx;
        Screen s;
        QVERIFY(s->Refresh());
        TGrid* grid = s->Grid();
        QVERIFY(grid->FilterRowVisible());
        const int name = grid->FindColumn(QStringLiteral("name"));
        QLineEdit* edit = grid->FilterEdit(name);
        QVERIFY(edit && edit->isVisible());
        // One key event carries the whole word as its text, and the line edit inserts it as typed
        // input. That takes the path of a user's typing, which setText() would not.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("дилер"));
        // sendEvent delivers the event before it returns, so the rows are read straight afterwards
        // without running the event loop.
        QApplication::sendEvent(edit, &typed);
        QStringList shown;
        for (int row : grid->ShownRows())
            shown << s->DataSet()->Cell(row, name).toString();
        // The typed word is in lower case and the names have "Дилер", so the match ignores case,
        // for Cyrillic too. It also looks inside the name, not only at its start.
        QCOMPARE(shown, QStringList({QStringLiteral("ООО \"Альфа Дилер\""), QStringLiteral("ООО \"Гамма Дилер\"")}));
        // The current record must be among the rows left on screen, since the form's actions work
        // on the current record and not on what is visible.
        QVERIFY(grid->RowShown(s->DataSet()->RecNo()));

        QTemporaryDir dir;
        fx.messages->files.enqueue(dir.filePath(QStringLiteral("dealers.xls")));
        s->miExportExcelClick();
        const char* script = R"(
import json, sys, xlrd
sh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
json.dump([[c.value for c in sh.row(r)] for r in range(sh.nrows)], sys.stdout)
)";
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QString::fromUtf8(script), dir.filePath(QStringLiteral("dealers.xls"))});
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QJsonArray rows = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        // The title row and the two dealers; the rows hidden by the filter are not written.
        QCOMPARE(rows.size(), 3);

        // Emptied, the whole list is back.
        edit->clear();
        // clear() changes the text from code, which emits textChanged but not textEdited, so the
        // filter has to follow that kind of change as well.
        QCOMPARE(int(grid->ShownRows().size()), s->DataSet()->RecordCount());
    }

    void personalConf()
    {
        Fixture fx(false);
        fx.f.server->onCommand(QStringLiteral("sub_getlist_users"), [](const RecordedRequest&) {
            AnswerTable t;
            t.name = QStringLiteral("users");
            t.columns = {{"uid", "ID"},       {"uid_main", "Родитель"}, {"name", "Имя"},   {"email_reg", "Логин"},
                         {"balance", "Баланс", "decimal"}, {"zenk", "Счета"}, {"cards", "Карты"}, {"card_zenk", "Пары"}};
            // The three rows take different paths through card_zenk: a list of pairs, "None",
            // which falls back to the zenk and cards columns, and a card without an account. The
            // balances are positive, empty and negative.
            t.rows = {{U("11"), "", "Борисов", "borisov@sub.test", "3500.75", "Z11", "C11", "C1:Z1,C2:Z2"},
                      {U("12"), "", "Вектор", "vector@sub.test", "", "Z12", "C12", "None"},
                      {U("21"), "", "Дмитриева", "d@sub.test", "-250.40", "Z21", "C21", "C3"}};
            Answer a;
            a.tables = {t};
            return a;
        });
        Screen s;
        QVERIFY(s->Refresh());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("personal.conf"));
        fx.messages->files.enqueue(path);
        {
            // The inner scope removes this runner before the cancelling one is installed further
            // down.
            PasswordPrompt prompt(QStringLiteral("Общий1"));
            s->miExportIniClick();
            QCOMPARE(prompt.Asked, 1);
            QVERIFY(prompt.Hidden);
            QCOMPARE(prompt.Title, QStringLiteral("Можете указать общий пароль для всех экспортируемых пользователей"));
        }
        // The file holds a password: the user is warned first.
        QCOMPARE(fx.messages->shown.last().kind, ui::MessageKind::Confirmation);

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.endsWith("\r\n\r\n"));
        // The file is in code page 1251 with CRLF line ends, so it is decoded before it is split;
        // read as UTF-8, the Cyrillic names would not compare.
        const QStringList lines = Cp1251::toUnicode(bytes).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.mid(0, 4), QStringList({"[main]", "Item count = 3", "", "[Item_1]"}));
        QCOMPARE(lines.filter(QStringLiteral("[Item_")), QStringList({"[Item_1]", "[Item_2]", "[Item_3]"}));
        QCOMPARE(lines.filter(QStringLiteral("ID = ")), QStringList({"ID = " + U("11"), "ID = " + U("12"), "ID = " + U("21")}));
        // Row by row: "C1:Z1,C2:Z2" gives Z1 from the first pair, "None" gives Z12 from the zenk
        // column, and "C3" has no account part, so the value stays empty and Z21 is not used.
        QCOMPARE(lines.filter(QStringLiteral("Zenk = ")), QStringList({"Zenk = Z1", "Zenk = Z12", "Zenk = "}));
        QCOMPARE(lines.filter(QStringLiteral("Card number = ")),
                 QStringList({"Card number = C1", "Card number = C12", "Card number = C3"}));
        // The balance is written as a number with a point and without padding zeros, so "-250.40"
        // becomes -250.4. An empty balance stays empty and does not turn into 0.
        QCOMPARE(lines.filter(QStringLiteral("Balance = ")),
                 QStringList({"Balance = 3500.75", "Balance = ", "Balance = -250.4"}));
        QCOMPARE(lines.filter(QStringLiteral("Login = ")).first(), QStringLiteral("Login = borisov@sub.test"));
        QVERIFY(lines.contains(QStringLiteral("Name = Дмитриева")));
        // filter() matches case, so "Password = " does not pick up the "Pay password = " lines,
        // which have a small p.
        const QStringList passwords = lines.filter(QStringLiteral("Password = "));
        QCOMPARE(passwords.size(), 3);
        QCOMPARE(lines.filter(QStringLiteral("Pay password = ")), QStringList(3, QStringLiteral("Pay password = ")));
        const QString stored = passwords.first().mid(QStringLiteral("Password = ").size());
        QVERIFY(!stored.isEmpty());
        QVERIFY(!bytes.contains("Общий1"));
        // Decrypting with the same pass phrase must give back the typed text, which shows that the
        // stored value can still be read and is not a one-way hash.
        QCOMPARE(decrypt(stored, fx.f.api->ConfigKRV->PassPhrase()), QStringLiteral("Общий1"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask leaves only the permission bits: 0600 lets the owner read and write and gives
        // group and others nothing.
        QCOMPARE(int(st.st_mode & 0777), 0600);

        // No password: nothing to warn about, and the lines stay empty. A declined warning writes nothing.
        const int before = int(fx.messages->shown.size());
        fx.messages->files.enqueue(path);
        {
            // The braces matter: with round ones, PasswordPrompt cancelled(QString()) would
            // declare a function, and no runner would be installed.
            PasswordPrompt cancelled{QString()};
            s->miExportIniClick();
        }
        QCOMPARE(int(fx.messages->shown.size()), before);
        // Closed and opened again so that reading starts at the beginning of the newly written
        // file and not at the end of the old contents.
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(Cp1251::toUnicode(f.readAll()).contains(QStringLiteral("\r\nPassword = \r\n")));
        const QString other = dir.filePath(QStringLiteral("other.conf"));
        fx.messages->files.enqueue(other);
        fx.messages->answers.enqueue(ui::Answer::Cancel);
        {
            PasswordPrompt prompt(QStringLiteral("x"));
            s->miExportIniClick();
        }
        QVERIFY(!QFileInfo::exists(other));
    }

    void reconciliationAct()
    {
        Fixture fx;
        // Shared between the test and the server's handler, so setting it later switches the same
        // handler from the full answer to a refusal.
        auto refuse = std::make_shared<bool>(false);
        fx.f.server->onCommand(QStringLiteral("getlist_finoperation_l_detail"), [refuse](const RecordedRequest&) {
            if (*refuse)
                return Answer::refusal(5, QStringLiteral("Договор не найден"));
            Answer a;
            // The amounts arrive as text, with spaces between thousands and a decimal comma. The
            // act prints them in that form, while its spreadsheet has to hold them as numbers.
            const char* values[][2] = {{"bpa_amount_begin", "125 000,00"}, {"bpa_shop", "48 300,50"},
                                       {"bpa_pay", "51 200,00"},          {"bpa_amount_end", "122 100,50"},
                                       {"nko_amount_begin", "10 000,00"}, {"nko_comiss", "1 250,30"},
                                       {"nko_comiss_to_bpa", "625,15"},   {"nko_amount_end", "10 625,15"},
                                       {"agreement_number", "БПА-2023/017"}, {"date_reg", "01.02.2023"}};
            for (const auto& [name, value] : values)
                a.value(QString::fromUtf8(name), QString::fromUtf8(value));
            return a;
        });
        Screen s;
        QVERIFY(s->Refresh());
        // The act is made for the current record, so the row is chosen by uid and not by position;
        // the same uid is expected in the request below.
        s->DataSet()->SetRecNo(s->FindRow(QStringLiteral("uid"), U("10")));

        // Without the template: the path in the error box, nothing shown.
        ReportCatcher catcher(*fx.f.api);
        s->miBpaActClick();
        QCOMPARE(fx.messages->lastText(), QStringLiteral("Файл не найден: ") + fx.f.api->PathReport + "AktBPA_1.fr3");
        QCOMPARE(catcher.Shown, 0);

        QVERIFY(fx.SeedReport(QStringLiteral("AktBPA_1.fr3")));
        s->miBpaActClick();
        QCOMPARE(catcher.Shown, 1);
        QVERIFY(catcher.PdfWritten());
        // The filter dates go even with the period box unchecked.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const RecordedRequest r = fx.Last(QStringLiteral("getlist_finoperation_l_detail"));
        QCOMPARE(r.path, QStringLiteral("/semtra/statistics.py"));
        // Compared as a list of pairs, so the order of the parameters counts here, unlike in the
        // tests that use a map.
        QCOMPARE(OwnParams(r), (QList<QPair<QString, QString>>{{"date_start", today}, {"date_end", today}, {"uid", U("10")}}));
        QCOMPARE(s->FBpa.DogNum, QStringLiteral("БПА-2023/017"));
        QCOMPARE(s->FBpa.Col8, QStringLiteral("10 625,15"));
        const QString texts = catcher.Texts.join(u'\n');
        QVERIFY(texts.contains(QStringLiteral("к договору БПА-2023/017 от 01.02.2023")));
        QVERIFY(texts.contains(QStringLiteral("ООО \"Альфа Дилер\"")));
        QVERIFY(texts.contains(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
        QVERIFY(texts.contains(QStringLiteral("122 100,50")));

        // Saved as a spreadsheet, the act's amounts are numbers shown as amounts.
        QJsonObject book;
        QString readError;
        QVERIFY2(xlsxreader::read(catcher.Xlsx, book, readError), qPrintable(readError));
        // Keyed by value, so the position of a cell in the act does not matter. The lookup is
        // exact: "48 300,50" must have become 48300.5, and a cell left as text never gets in.
        QMap<double, QJsonObject> amounts;
        const QJsonObject cells = book[QStringLiteral("cells")].toObject();
        for (const QJsonValue& cell : cells)
            if (cell[QStringLiteral("v")].isDouble())
                amounts.insert(cell[QStringLiteral("v")].toDouble(), cell.toObject());
        for (double expected : {125000.0, 48300.5, 51200.0, 122100.5, 10000.0, 1250.3, 625.15, 10625.15}) {
            QVERIFY2(amounts.contains(expected), qPrintable(QString::number(expected)));
            QCOMPARE(amounts[expected][QStringLiteral("format")].toString(), QStringLiteral("#,##0.00"));
        }

        // A refusal is told in the information box.
        *refuse = true;
        s->miBpaActClick();
        QVERIFY2(fx.messages->shown.last().kind == ui::MessageKind::Information, qPrintable(fx.messages->lastText()));
        QCOMPARE(fx.messages->lastText(), QStringLiteral("Договор не найден"));
        // Still 1 from the successful run: a refused act must not reach the preview.
        QCOMPARE(catcher.Shown, 1);
    }

    void questionnaire()
    {
        Fixture fx;
        fx.f.server->onCommandFixture(QStringLiteral("sub_get_user_info"), QStringLiteral("standin/users/print/user_info.xml"));
        QVERIFY(fx.SeedReport(QStringLiteral("AnketaFizFace.fr3")));
        Screen s;
        QVERIFY(s->Refresh());
        s->DataSet()->SetRecNo(s->FindRow(QStringLiteral("uid"), U("21")));
        ReportCatcher catcher(*fx.f.api);
        s->miAnketaFizFaceClick();
        QCOMPARE(catcher.Shown, 1);
        QVERIFY(catcher.PdfWritten());
        QCOMPARE(OwnMap(fx.Last(QStringLiteral("sub_get_user_info"))), (QMap<QString, QString>{{"uid", U("21")}}));
        // contains() on the list compares whole items. The address without a flat must therefore
        // be an item of its own below, and the longer address cannot satisfy that check.
        QVERIFY(catcher.Texts.contains(QStringLiteral("Дмитриева Анна Сергеевна")));
        // The flat is added only where there is one.
        QVERIFY(catcher.Texts.contains(QStringLiteral("420000, г. Казань, ул. Баумана, д. 5, кв. 12")));
        QVERIFY(catcher.Texts.contains(QStringLiteral("420000, г. Казань, ул. Баумана, д. 5")));
    }

    void fnsNotice()
    {
        struct Case
        {
            const char* sentName;
            const char* savedName;   // empty: refused
        };
        // Only the last part of the sent name is kept, with the backslash counted as a separator
        // too: "..\\..\\evil.pdf" is saved as "evil.pdf". A name of ".." leaves nothing usable and
        // is refused.
        const Case cases[] = {
            {"notice_40903810000000000021.pdf", "notice_40903810000000000021.pdf"},
            {"..\\..\\evil.pdf", "evil.pdf"},
            {"/etc/cron.d/job", "job"},
            {"..", ""},
        };
        for (const Case& c : cases) {
            // A new fixture for each case, so the opened files and messages compared below come
            // from this case alone.
            Fixture fx;
            AccountPicker picker(fx);
            const QByteArray pdf = "%PDF-1.4 notice";
            fx.f.server->onCommand(QStringLiteral("get_zenk_notice"), [&c, pdf](const RecordedRequest&) {
                return Answer::success()
                    .value(QStringLiteral("name"), QString::fromUtf8(c.sentName))
                    .value(QStringLiteral("body"), QString::fromLatin1(pdf.toBase64()));
            });
            Screen s;
            QVERIFY(s->Refresh());
            QTemporaryDir dir;
            // A folder is queued here and not a file name: the name of the saved file comes from
            // the server's answer.
            fx.messages->files.enqueue(dir.path());
            s->DataSet()->SetRecNo(s->FindRow(QStringLiteral("uid"), U("21")));
            s->miFnsNoticeClick();
            const RecordedRequest r = fx.Last(QStringLiteral("get_zenk_notice"));
            QCOMPARE(r.path, QStringLiteral("/semtra/zenk.py"));
            QCOMPARE(OwnMap(r), (QMap<QString, QString>{{"uid", U("21")}, {"zenk", "40903810000000000021"}}));
            QCOMPARE(s->FAccount, QStringLiteral("40903810000000000021"));
            // An empty C string starts with its terminating zero, which marks a refused case. Such
            // a case must give an error, leave the folder empty and open nothing.
            if (!*c.savedName) {
                QCOMPARE(fx.messages->shown.last().kind, ui::MessageKind::Error);
                QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
                QVERIFY(fx.desktop->opened.isEmpty());
                continue;
            }
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({QLatin1String(c.savedName)}));
            QFile saved(QDir(dir.path()).filePath(QLatin1String(c.savedName)));
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), pdf);
            QCOMPARE(fx.messages->lastText(), QStringLiteral("Файл успешно сохранен"));
            QCOMPARE(fx.desktop->opened, QStringList({saved.fileName()}));
        }

        // A user without a series: nothing happens.
        Fixture fx;
        Screen s;
        QVERIFY(s->Refresh());
        s->DataSet()->SetRecNo(s->FindRow(QStringLiteral("uid"), U("22")));
        s->miFnsNoticeClick();
        // The check on the user comes before the account list is asked for, so neither a request
        // nor a message may appear. No account picker is installed for this part.
        QVERIFY(fx.Requests(QStringLiteral("adm_getlist_zenk")).isEmpty());
        QVERIFY(fx.messages->shown.isEmpty());
    }

    void accountCertificate()
    {
        Fixture fx(false);
        AccountPicker picker(fx);
        fx.f.server->onCommand(QStringLiteral("sub_getlist_users"), [](const RecordedRequest&) {
            AnswerTable t;
            t.name = QStringLiteral("users");
            t.columns = {{"uid", "ID"}, {"name", "Имя"}, {"passport_serial", "Паспорт"}};
            // The status is in lower case and is accepted, while the next test refuses a value
            // that only has it as one part of a list. So the whole value is compared, without
            // regard to case.
            t.rows = {{U("21"), "Дмитриева", "corporate-verified"}};
            Answer a;
            a.tables = {t};
            return a;
        });
        fx.f.server->onCommandFixture(QStringLiteral("sub_get_user_info"), QStringLiteral("standin/users/print/user_info.xml"));
        // The certificate asks for user data with two commands at different paths, so both need an
        // answer; the same stored reply serves for each.
        fx.f.server->onCommandFixture(QStringLiteral("get_user_info"), QStringLiteral("standin/users/print/user_info.xml"));
        Screen s;
        QVERIFY(s->Refresh());
        ReportCatcher catcher(*fx.f.api);
        s->miAccountCertificateClick();
        QCOMPARE(fx.messages->lastText(), QStringLiteral("Не найден файл: ") + fx.f.api->PathReport + "MessageKESP.fr3");

        QVERIFY(fx.SeedReport(QStringLiteral("MessageKESP.fr3")));
        s->miAccountCertificateClick();
        // One, not two: the attempt without the template stopped at its message and showed
        // nothing.
        QCOMPARE(catcher.Shown, 1);
        QVERIFY(catcher.PdfWritten());
        QCOMPARE(fx.Last(QStringLiteral("sub_get_user_info")).path, QStringLiteral("/semtra/subdealer.py"));
        const RecordedRequest member = fx.Last(QStringLiteral("get_user_info"));
        QCOMPARE(member.path, QStringLiteral("/semtra/register.py"));
        QCOMPARE(OwnMap(member), (QMap<QString, QString>{{"uid", U("21")}}));
        QCOMPARE(fx.f.api->Print->FAccountZenk, QStringLiteral("40903810000000000021"));
        QVERIFY(catcher.Texts.join(u'\n').contains(QStringLiteral("№ 40903810000000000021")));
    }

    void certificateNeedsCorporateVerified()
    {
        Fixture fx;
        Screen s;
        QVERIFY(s->Refresh());
        s->DataSet()->SetRecNo(s->FindRow(QStringLiteral("uid"), U("11")));   // "СД,Corporate-Verified"
        s->miAccountCertificateClick();
        QCOMPARE(fx.messages->shown.last().kind, ui::MessageKind::Error);
        QCOMPARE(fx.messages->lastText(), QStringLiteral("Пользователь не является Corporate-Verified"));
        // The refusal comes before any user data is requested.
        QVERIFY(fx.Requests(QStringLiteral("sub_get_user_info")).isEmpty());
    }

    // Calls the parsing function directly, without a form or a server, to cover forms of card_zenk
    // that the export test leaves out.
    void personalConfAccounts()
    {
        struct Case
        {
            const char* cardZenk;
            const char* account;
            const char* card;
        };
        const Case cases[] = {
            {"C1:Z1,C2:Z2", "Z1", "C1"},   // the first pair
            {"C1:Z1:X", "Z1:X", "C1"},     // split at the first ":"
            {"C1", "", "C1"},              // a pair without ":" is all card number
            {"None", "ZZ", "CC"},          // the columns themselves
            {"", "ZZ", "CC"},
        };
        for (const Case& c : cases) {
            QString account, card;
            // The card stands before the colon and the account after it, so "C1:Z1:X" gives card
            // C1 and account Z1:X. "ZZ" and "CC" stand for the two columns and may come back only
            // for "None" or an empty value.
            PersonalConfAccount(QLatin1String(c.cardZenk), QStringLiteral("ZZ"), QStringLiteral("CC"), account, card);
            QCOMPARE(account, QLatin1String(c.account));
            QCOMPARE(card, QLatin1String(c.card));
        }
    }
};

BREVANTO_QTEST(TestUsersListExport)

} // namespace tst_UsersListExport

#include "tst_UsersListExport.moc"
