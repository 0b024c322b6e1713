// News administration against the stand-in: the list's filters and actions, the editor's languages,
// audience, marker and save, and the offline preview.
#include "core/dictionaries/LocalData.h"
#include "core/service/WaitWindow.h"
#include "operations/OperationsOpeners.h"
#include "operations/management/AdminNewsList.h"
#include "operations/management/AdminNewsParams.h"
#include "operations/management/PreviewHTML.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "shell/dialogs/AdmPassportCheck.h"
#include "shell/dialogs/CheckListCombo.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/SourceEditor.h"
#include "shell/mainwindow/MainEntries.h"
#include "tests/operations/ActionTestKit.h"
#include "tests/shell/WhenModal.h"
#include "tests/standin/AnswerWriter.h"
#include "tests/standin/Demo.h"
#include "tests/support/FormLoad.h"
#include "tests/support/DemoSession.h"
#include "tests/support/Keywords.h"
#include "tests/support/LanguageFlagCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AdminNews {

using namespace actiontest;
using testsupport::LoadKeywords;
using standin::Answer;

namespace {

// A logged-in session with the demo's news answers, the series and the keyword dictionary.
// A command the test answers itself is named in `own` (a fixture would take precedence over it).
struct NewsSession : Session
{
    explicit NewsSession(const QStringList& own = {})
    {
        QString err;
        // qFatal ends the run. QFAIL would only return from the constructor and let the test go on
        // without its keywords.
        if (!LoadKeywords(f, err))
            qFatal("keywords: %s", qPrintable(err));
        for (const char* cmd : {"adm_getlist_news", "getparams_news", "setparams_news", "delete_news"})
            if (!own.contains(QLatin1String(cmd)))
                Fixture(QLatin1String(cmd));
        // Registered whatever `own` says. A test that wants another answer for the series queues
        // it with Once, which goes ahead of the fixture.
        f.server->onCommandFixture(QStringLiteral("adm_getlist_type_passport"),
                                   QStringLiteral("standin/dictionaries/adm_getlist_type_passport.xml"));
    }
    // Fetches the series the way a caller of the editor has to supply them. Every call sends a new
    // request, so an answer queued with Once for this command is used up by the next call.
    IResultCMDPtr Series()
    {
        IHybridArrayPtr params = CreateHybridArray();
        IResultCMDPtr res;
        QString err;
        if (!f.api->SendCMDUI(QStringLiteral("series"), QStringLiteral("adm_getlist_type_passport"),
                              QStringLiteral("semtra/rights.py"), params, 1, 0, res, err))
            qFatal("series: %s", qPrintable(err));
        return res;
    }
    // Reads a text parameter of the latest save as JSON. At least one save must have been sent, as
    // last() needs a non-empty list. Text that does not parse gives an empty object, so the
    // comparison in the test fails on an empty string.
    QJsonObject SentObject(const char* name) const
    {
        return QJsonDocument::fromJson(Sent(QStringLiteral("setparams_news")).last().param(QLatin1String(name)).toUtf8())
            .object();
    }
};

// The next call of `cmd` gets `answer` (ahead of any fixture).
void Once(Session& s, const QString& cmd, const Answer& answer)
{
    // The scripted step serves one request; after it the fixture answers again, so a test can
    // follow a refusal with a normal call without resetting anything.
    s.f.server->script(cmd, {standin::Step::raw(standin::writeAnswer(answer))});
}

// Items are found by their visible caption. If none matches, QFAIL marks the test as failed but
// returns only from this helper, so the caller still runs on.
void Trigger(QMenu* menu, const QString& caption)
{
    for (QAction* a : menu->actions())
        if (a->text() == caption) {
            a->trigger();
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no menu item ") + caption));
}

} // namespace

// The slots drive the list and the editor through their own widgets and then compare recorded
// requests, boxes and field contents. Each slot has its own session, so queued answers and request
// counts do not carry over; where a list was already fetched, the count is taken before the action
// and compared with count + 1.
class TestAdminNews : public QObject
{
    Q_OBJECT

private slots:
    void listFiltersAndButtons()
    {
        NewsSession s;
        QWidget sheet;
        TfmAdminNewsList screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QCOMPARE(s.Boxes(), QStringList());
        // Only active series are asked for. That is why a news item can name a series the answer
        // lacks, as item 7 does with series 97.
        QCOMPARE(s.Sent(QStringLiteral("adm_getlist_type_passport")).last().param("active"), QStringLiteral("1"));
        QVERIFY(screen.SeriesAnswer());
        QCOMPARE(screen.cbImportance->List()->count(), 3);
        // With nothing ticked the combo reads as "everything", and the request below then carries
        // importance=-1 instead of a list of levels.
        QCOMPARE(screen.cbImportance->Text(), QStringLiteral("==ВСЕ=="));
        // Nothing listed yet: only adding is offered.
        QVERIFY(screen.btnAdd->isEnabled());
        QVERIFY(!screen.btnEdit->isEnabled() && !screen.btnClone->isEnabled() && !screen.btnDelete->isEnabled());

        QVERIFY(screen.Refresh());
        // The value -1 stands for "no filter" in both parameters, and both are sent even when the
        // operator has chosen nothing.
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("adm_getlist_news")).last()),
                 (QStringList{"importance=-1", "active_and_topical=-1"}));
        QCOMPARE(screen.DataSet()->RecordCount(), 3);
        QVERIFY(screen.btnEdit->isEnabled() && screen.btnClone->isEnabled() && screen.btnDelete->isEnabled());
        // The activity, sent as 1 or 0, shows as a check box.
        const int active = screen.DataSet()->FindField(QStringLiteral("active"));
        // A field's index in the table is not its column in the grid, so the column has to come
        // from ColumnOfField. Row 0 is an active item, row 2 an inactive one.
        const QModelIndex activity = screen.Grid()->Model()->index(0, TMemTableModel::ColumnOfField(active));
        QCOMPARE(activity.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(screen.Grid()->Model()->index(2, activity.column()).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        // Items 0 and 2 of the list are levels 1 and 3, so the request joins them as "1,3",
        // without the unticked level 2.
        screen.cbImportance->List()->item(0)->setCheckState(Qt::Checked);
        screen.cbImportance->List()->item(2)->setCheckState(Qt::Checked);
        screen.chkActive->setChecked(true);
        // ShowMarked turns true once a filter differs from the list on screen and goes back to
        // false when Refresh has fetched the list with the new filters.
        QVERIFY(screen.ShowMarked());
        QVERIFY(screen.Refresh());
        QVERIFY(!screen.ShowMarked());
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("adm_getlist_news")).last()),
                 (QStringList{"importance=1,3", "active_and_topical=1"}));

        // An empty answer leaves only adding.
        standin::AnswerTable empty;
        // The table keeps its name and columns and merely has no rows, so this is a successful
        // answer with nothing in it, not a failed one.
        empty.name = QStringLiteral("news");
        empty.columns = {{QStringLiteral("code"), QStringLiteral("Номер")}, {QStringLiteral("title"), QStringLiteral("Тема")}};
        Answer none;
        none.tables = {empty};
        Once(s, QStringLiteral("adm_getlist_news"), none);
        QVERIFY(screen.Refresh());
        QVERIFY(!screen.btnEdit->isEnabled() && !screen.btnDelete->isEnabled() && screen.btnAdd->isEnabled());
    }

    void deleteAsksWithTheTitle()
    {
        NewsSession s;
        QWidget sheet;
        TfmAdminNewsList screen(nullptr, &sheet);
        testsupport::Loaded(screen);
        QVERIFY(screen.Refresh());
        // Row 1 is item 8. Its title has to appear in the question and its code in the request,
        // which ties both to the current row and not to the first one.
        screen.DataSet()->SetRecNo(1);
        s.messages->answers.enqueue(ui::Answer::Cancel);
        screen.btnDelete->click();
        QCOMPARE(s.Boxes().last(), QStringLiteral("I:Вы действительно хотите удалить новость \"Новые формы платежей\""));
        QCOMPARE(s.Sent(QStringLiteral("delete_news")).size(), 0);

        // Taken after the cancelled attempt, so the later comparisons count only the fetches
        // caused by real deletions.
        const int lists = s.Sent(QStringLiteral("adm_getlist_news")).size();
        // No answer is queued this time, and an unanswered question counts as confirmed.
        screen.btnDelete->click();
        QCOMPARE(s.Sent(QStringLiteral("delete_news")).size(), 1);
        QCOMPARE(OwnParams(s.Sent(QStringLiteral("delete_news")).last()), (QStringList{"code=8"}));
        QCOMPARE(s.Sent(QStringLiteral("adm_getlist_news")).size(), lists + 1);

        // A refusal is shown and the list stays as it was.
        Once(s, QStringLiteral("delete_news"), Answer::refusal(5, QStringLiteral("Нет прав")));
        screen.btnDelete->click();
        QCOMPARE(s.Boxes().last(), QStringLiteral("E:Нет прав"));
        // Still lists + 1: the one extra fetch belongs to the successful deletion, and the refused
        // one adds none.
        QCOMPARE(s.Sent(QStringLiteral("adm_getlist_news")).size(), lists + 1);
        QCOMPARE(screen.DataSet()->RecordCount(), 3);
    }

    void languagesKeepTheirTextsAndTravelInOneObject()
    {
        NewsSession s;
        TfmAdminNewsParams form(otAdd);
        // An empty code with otAdd gives a blank item: Russian texts first, active, and no number
        // shown.
        QVERIFY(form.Prepare(QString(), s.Series()));
        QCOMPARE(form.btnLang->text(), QStringLiteral("RU"));
        QCOMPARE(form.Language(), QStringLiteral("ru"));
        QVERIFY(form.chkActive->isChecked());
        QVERIFY(form.edtCode->text().isEmpty());

        form.edtTitle->setText(QStringLiteral("Заголовок"));
        form.edtMessage->setText(QStringLiteral("Текст"));
        QVERIFY(testsupport::ShowsLanguageFlag(form.btnLang, 0));
        // Switching puts away the title and the body typed so far under the old language and shows
        // those of the new one. English has none yet, so both fields turn empty, and the Russian
        // texts come back on the return switch.
        Trigger(form.pmLang, QStringLiteral("EN"));
        QCOMPARE(form.btnTitleLang->text(), QStringLiteral("EN"));
        // One menu drives three buttons, so the flag has to change on all of them; index 0 is the
        // Russian flag and 1 the English one.
        for (QToolButton* b : {form.btnLang, form.btnTitleLang, form.btnMessageLang})
            QVERIFY(testsupport::ShowsLanguageFlag(b, 1));
        QCOMPARE(form.btnLang->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QCOMPARE(form.btnTitleLang->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QVERIFY(form.edtTitle->text().isEmpty());
        QVERIFY(form.edtMessage->text().isEmpty());
        // The quotes check the escaping: the title travels inside a JSON object, and a bare quote
        // would end the string early.
        form.edtTitle->setText(QStringLiteral("Title \"quoted\""));
        Trigger(form.pmLang, QStringLiteral("RU"));
        QCOMPARE(form.edtTitle->text(), QStringLiteral("Заголовок"));
        QCOMPARE(form.edtMessage->text(), QStringLiteral("Текст"));

        ComboSetValue(form.cbImportance, QStringLiteral("3"));
        form.chkActive->setChecked(false);
        form.SaveData();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(form.Saved());
        const RecordedRequest sent = s.Sent(QStringLiteral("setparams_news")).last();
        QCOMPARE(sent.path, QStringLiteral("/semtra/news.py"));
        QStringList names;
        // Only the names are compared, taken as the part before the first "=", since the dates
        // were not set by this test. There is no code among them, because an added item has none
        // yet.
        for (const QString& p : OwnParams(sent))
            names.append(p.section(u'=', 0, 0));
        QCOMPARE(names, (QStringList{"active", "date_depublication", "date_publication", "importance", "message",
                                     "passports_code", "title"}));
        QCOMPARE(sent.param("active"), QStringLiteral("0"));
        QCOMPARE(sent.param("importance"), QStringLiteral("3"));
        // Characters travel as themselves, not as escapes.
        QVERIFY(sent.param("title").contains(QStringLiteral("Заголовок")));
        // The English title was typed while another language was shown at saving time, so its
        // presence proves that the save collects the stored texts and not just the visible fields.
        const QJsonObject title = s.SentObject("title");
        QCOMPARE(title.value("ru").toString(), QStringLiteral("Заголовок"));
        QCOMPARE(title.value("en").toString(), QStringLiteral("Title \"quoted\""));
        QCOMPARE(s.SentObject("message").value("ru").toString(), QStringLiteral("Текст"));
        QCOMPARE(s.Boxes(), QStringList());
    }

    void editAndCloneOfALoadedItem_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("shownCode");
        QTest::newRow("edit") << int(otEdit) << QStringLiteral("7");
        // A clone is an addition that loads an existing item: the mode is otAdd, yet Prepare still
        // gets code 7. The code field stays empty because the number belongs to the original.
        QTest::newRow("clone") << int(otAdd) << QString();
    }

    void editAndCloneOfALoadedItem()
    {
        QFETCH(int, mode);
        QFETCH(QString, shownCode);
        NewsSession s;
        // Braces are needed here. With parentheses, TOperationType(mode) would read as a parameter
        // named mode and the line would declare a function instead of a form.
        TfmAdminNewsParams form{TOperationType(mode)};
        QVERIFY(form.Prepare(QStringLiteral("7"), s.Series()));
        QCOMPARE(s.Sent(QStringLiteral("getparams_news")).last().param("code"), QStringLiteral("7"));
        QCOMPARE(form.edtCode->text(), shownCode);
        QCOMPARE(form.edtTitle->text(), QStringLiteral("Плановые работы 20 января"));
        QVERIFY(form.edtMessage->text().startsWith(QStringLiteral("<p>20 января")));
        QCOMPARE(form.dtpPublication->text(), QStringLiteral("2024-01-15 09:00:00"));
        QCOMPARE(form.dtpDepublication->text(), QStringLiteral("2024-01-21 00:00:00"));
        QCOMPARE(form.cbImportance->currentText(), QStringLiteral("Важная"));
        QVERIFY(form.chkActive->isChecked());
        // Series 97 is not among the active ones: it stays, named as a series the dictionary lacks.
        QCOMPARE(form.edtPassports->text(), QStringLiteral("Дилер, серия 97 (нет в справочнике), Субдилер"));

        // A changed date survives a switch of language.
        form.dtpDepublication->setDateTime(QDateTime(QDate(2024, 2, 1), QTime(12, 0)));
        Trigger(form.pmLang, QStringLiteral("EN"));
        QCOMPARE(form.edtTitle->text(), QStringLiteral("Maintenance on 20 January"));
        QCOMPARE(form.dtpDepublication->text(), QStringLiteral("2024-02-01 12:00:00"));

        form.SaveData();
        QVERIFY(form.Saved());
        const RecordedRequest sent = s.Sent(QStringLiteral("setparams_news")).last();
        // The code is what tells the two modes apart in the request: it goes out for an edit and
        // is left out for a clone, while everything else is sent alike.
        QCOMPARE(sent.has(QStringLiteral("code")), mode == otEdit);
        if (mode == otEdit)
            QCOMPARE(sent.param("code"), QStringLiteral("7"));
        // The codes keep the order in which the item was loaded, with 97 between the known series.
        // Saving an item whose audience was not touched therefore does not change it.
        QCOMPARE(sent.param("passports_code"), QStringLiteral("21,97,22"));
        QCOMPARE(sent.param("date_depublication"), QStringLiteral("2024-02-01 12:00:00"));
        QCOMPARE(sent.param("importance"), QStringLiteral("2"));
        QCOMPARE(s.SentObject("title").value("ru").toString(), QStringLiteral("Плановые работы 20 января"));
        // The English body was only displayed, not edited, and still has to be sent, as the object
        // replaces the texts of both languages in one go.
        QCOMPARE(s.SentObject("message").value("en").toString(),
                 QStringLiteral("<p>On 20 January from 02:00 to 04:00 payments are suspended.</p>"));
    }

    void audiencePickerKeepsUnknownSeries()
    {
        NewsSession s;
        TfmAdminNewsParams form(otEdit);
        QVERIFY(form.Prepare(QStringLiteral("7"), s.Series()));
        QStringList preset;
        // The handler is set before the click, because the click opens a modal dialog and does not
        // return until that dialog is closed.
        WhenModal<TfmAdmPassportCheck>([&](TfmAdmPassportCheck* picker) {
            for (int row : picker->DataSet()->MarkedRows())
                preset.append(picker->DataSet()->Cell(row, picker->DataSet()->FieldByName(QStringLiteral("code"))).toString());
            // Clears the marks of the rows the picker has. Series 97 has no row there, so it is
            // neither preset nor cleared, and the editor must keep it by itself.
            picker->btnUncheckAllClick();
            for (int row = 0; row < picker->DataSet()->RecordCount(); ++row)
                if (!picker->IsGroupRow(row)
                    && picker->DataSet()->Cell(row, picker->DataSet()->FieldByName(QStringLiteral("code"))).toString() == QLatin1String("11"))
                    picker->DataSet()->SetMarked(row, true);
            picker->btnSet->click();
        });
        form.btnPassports->click();
        // The check is about which series are preset, not about the order of the picker's rows.
        preset.sort();
        QCOMPARE(preset, (QStringList{"21", "22"}));
        // Series 97, which the picker could not show, is kept and comes first; the picked 11
        // follows, and 21 and 22 are gone because they were unmarked.
        QCOMPARE(form.AudienceCodes(), QStringLiteral("97,11"));
        QCOMPARE(form.edtPassports->text(), QStringLiteral("серия 97 (нет в справочнике), Администратор системы"));

        // A cancelled picker changes nothing.
        WhenModal<TfmAdmPassportCheck>([](TfmAdmPassportCheck* picker) { picker->reject(); });
        form.btnPassports->click();
        QCOMPARE(form.AudienceCodes(), QStringLiteral("97,11"));
    }

    void moreMarker_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank line replaced") << QStringLiteral("first\n   \nlast") << 1
                                             << QStringLiteral("first\n<!--more-->\nlast");
        QTest::newRow("text line pushed down") << QStringLiteral("first\nsecond") << 1
                                               << QStringLiteral("first\n<!--more-->\nsecond");
        // With no text the marker is the whole body, without a line break before or after it.
        QTest::newRow("empty body") << QString() << 0 << QStringLiteral("<!--more-->");
        QTest::newRow("first line") << QStringLiteral("только") << 0 << QStringLiteral("<!--more-->\nтолько");
    }

    void moreMarker()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(QString, expected);
        NewsSession s;
        TfmAdminNewsParams form(otAdd);
        QVERIFY(form.Prepare(QString(), s.Series()));
        // Fixes the line end the editor inserts to LF, whatever the platform's default, so that
        // the expected strings match everywhere. It is set before the text and the marker go in.
        form.edtMessage->setEolMode(QsciScintilla::EolUnix);
        form.edtMessage->setText(text);
        // Column 2 lies inside the word on a text line, yet the marker goes in front of the whole
        // line and does not split it: only the cursor's line matters.
        form.edtMessage->setCursorPosition(line, 2);
        form.btnMoreClick();
        QCOMPARE(form.edtMessage->text(), expected);
        // The stored Russian body is updated along with the editor, without waiting for a switch
        // of language or a save.
        QCOMPARE(form.Bodies().Text(QStringLiteral("ru")), expected);
    }

    void previewShowsLinesAndLoadsNothing()
    {
        // Every line gets "<br>" and a line break, the last one included, and tags in the text
        // pass through as markup: two lines give two breaks.
        QCOMPARE(management::PreviewText({QStringLiteral("<b>один</b>"), QStringLiteral("два")}),
                 QStringLiteral("<b>один</b><br>\nдва<br>\n"));

        NewsSession s;
        TfmAdminNewsParams form(otAdd);
        QVERIFY(form.Prepare(QString(), s.Series()));
        // A picture on disk, named by a local and a remote address: neither may be read.
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("p.png"));
        // The picture really exists, so a failed load further down means that the preview refused
        // it and not that the file was missing.
        QImage(4, 4, QImage::Format_RGB32).save(picture);
        const QUrl local = QUrl::fromLocalFile(picture);
        form.edtMessage->setText(QStringLiteral("строка один\n<img src=\"") + local.toString()
                                 + QStringLiteral("\"><img src=\"https://example.com/x.png\">"));
        QString html;
        // Starts as true so that the test fails if the preview does not open and the handler never
        // sets it.
        bool loaded = true;
        WhenModal<TFmPreviewHTML>([&](TFmPreviewHTML* preview) {
            html = preview->Browser->toHtml();
            QTextDocument* doc = preview->Browser->document();
            // Asking the document for a resource makes it try to load one it does not hold yet, so
            // an invalid result covers loading on demand as well as what was drawn.
            loaded = doc->resource(QTextDocument::ImageResource, local).isValid()
                     || doc->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("https://example.com/x.png")))
                            .isValid();
            preview->accept();
        });
        form.btnPreview->click();
        QVERIFY(html.contains(QStringLiteral("строка один")));
        QVERIFY(!loaded);
    }

    void failuresKeepTheEditorClosedOrOpen()
    {
        NewsSession s;
        // Without the series tables the editor does not open.
        QVERIFY(!management::EditNews(QString(), otAdd, nullptr));
        QCOMPARE(s.Boxes(), QStringList{"E:Не загружен список серий цифровых паспортов"});
        Answer noGroups;
        // The series table is there but the table of groups is missing. Once queues this answer,
        // and the Series() call in the next line takes it.
        noGroups.tables = {{QStringLiteral("digital_passports"), {{QStringLiteral("code"), QStringLiteral("Код")}}, {}}};
        Once(s, QStringLiteral("adm_getlist_type_passport"), noGroups);
        QVERIFY(!management::EditNews(QString(), otAdd, s.Series()));
        // One box from the null answer and one from this attempt, so the failure is reported once.
        QCOMPARE(s.Boxes().size(), 2);
        QVERIFY(s.Boxes().last().startsWith(QStringLiteral("E:")));

        // A refused or unreadable item does not open as an empty one.
        Once(s, QStringLiteral("getparams_news"), Answer::refusal(3, QStringLiteral("Нет новости")));
        QVERIFY(!management::EditNews(QStringLiteral("7"), otEdit, s.Series()));
        QCOMPARE(s.Boxes().last(), QStringLiteral("E:Нет новости"));
        // The title is JSON cut off after the colon. The request itself succeeds, so the error has
        // to come from parsing the texts and not from the server.
        Once(s, QStringLiteral("getparams_news"),
             Answer().value(QStringLiteral("title"), QStringLiteral("{\"ru\":")).value(QStringLiteral("message"), QString()));
        QVERIFY(!management::EditNews(QStringLiteral("7"), otEdit, s.Series()));
        QVERIFY(s.Boxes().last().startsWith(QStringLiteral("E:Не удалось прочитать тексты новости")));

        // A refused save keeps the editor open with its input.
        Once(s, QStringLiteral("setparams_news"), Answer::refusal(4, QStringLiteral("Ошибка даты")));
        TfmAdminNewsParams form(otAdd);
        QVERIFY(form.Prepare(QString(), s.Series()));
        form.edtTitle->setText(QStringLiteral("Заголовок"));
        form.SaveData();
        QVERIFY(!form.Saved());
        // A result of 0 means that accept() was not called: the dialog has not finished and the
        // operator can correct the input and save again.
        QCOMPARE(form.result(), 0);
        QCOMPARE(s.Boxes().last(), QStringLiteral("E:Ошибка даты"));
        QCOMPARE(form.edtTitle->text(), QStringLiteral("Заголовок"));
    }

    void waitWindowAndNowButtons()
    {
        NewsSession s;
        TfmAdminNewsParams form(otAdd);
        // The wait window covered the editor's set-up and is gone again.
        QCOMPARE(s.f.api->fmWaitMiniApi->StatusText(), QStringLiteral("Загрузка текстового редактора"));
        QVERIFY(!s.f.api->fmWaitMiniApi->isVisible());
        // A fixed clock makes the two buttons predictable. Its 890 milliseconds are dropped, not
        // rounded: the fields show 05:06:07.
        form.Clock = [] { return QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 890)); };
        form.btnDepublicationNow->click();
        QCOMPARE(form.dtpDepublication->text(), QStringLiteral("2025-03-04 05:06:07"));
        form.btnPublicationNow->click();
        QCOMPARE(form.dtpPublication->text(), QStringLiteral("2025-03-04 05:06:07"));
    }

    void reachedFromTheMainWindowAndSaved()
    {
        NewsSession s;
        const TMainEntry* entry = nullptr;
        // The caption alone is not enough, so the kind has to be Tab as well. The pointer is used
        // after the loop, which needs MainEntries() to return a lasting list and not a copy.
        for (const TMainEntry& e : MainEntries())
            if (e.Caption == QStringLiteral("Новости") && e.Kind == TEntryKind::Tab)
                entry = &e;
        QVERIFY(entry);
        QCOMPARE(entry->Command, 31005);
        // The opener is looked up by name, so the registration has to come before HasScreen and
        // Screen.
        RegisterOperationsOpeners();
        QVERIFY(Openers().HasScreen(entry->Opener));
        QWidget sheet;
        auto* screen = qobject_cast<TfmAdminNewsList*>(Openers().Screen(entry->Opener)(&sheet, &sheet, {}));
        QVERIFY(screen);
        sheet.resize(1100, 520);
        sheet.show();
        // Nothing here calls Refresh: the list loads by itself once shown, so the check is
        // repeated until the rows are there.
        QTRY_COMPARE(screen->DataSet()->RecordCount(), 3);
        Shot(sheet, QStringLiteral("news-list.png"));

        // Editing from the list shows the list again once saved.
        const int lists = s.Sent(QStringLiteral("adm_getlist_news")).size();
        QString previewed;
        // Two dialogs are nested. The outer handler runs inside the editor and sets the inner one
        // before it clicks preview; after the preview is accepted, control returns here and the
        // save closes the editor.
        WhenModal<TfmAdminNewsParams>([&previewed](TfmAdminNewsParams* form) {
            Shot(*form, QStringLiteral("news-editor.png"));
            WhenModal<TFmPreviewHTML>([&previewed](TFmPreviewHTML* preview) {
                previewed = preview->Browser->toPlainText();
                Shot(*preview, QStringLiteral("news-preview.png"));
                preview->accept();
            });
            form->btnPreview->click();
            form->btnSave->click();
        });
        screen->btnEdit->click();
        QVERIFY(previewed.startsWith(QStringLiteral("20 января с 02:00")));
        QCOMPARE(s.Sent(QStringLiteral("setparams_news")).last().param("code"), QStringLiteral("7"));
        // Exactly one more fetch, made after the save, which is counted from the number taken
        // before the click.
        QCOMPARE(s.Sent(QStringLiteral("adm_getlist_news")).size(), lists + 1);
        // The sheet is still alive at this point. A deleted child leaves its parent's list, so the
        // sheet does not delete the screen again at the end of the slot.
        delete screen;
    }

    // The demo set lists the news and opens one without a box.
    void demoSet()
    {
        // Runs on the demo's own set of answers instead of NewsSession's fixtures, so it shows
        // that the set as a whole can log in, list the news and open one.
        testsupport::DemoSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        const auto& messages = demo.messages;
        QString reason;
        QVERIFY2(demo.LogIn(reason), qPrintable(reason));
        IResultCMDPtr keywords;
        // NewsSession loads the keywords in its constructor; here they are fetched by hand before
        // the screen is created.
        QVERIFY(TLocalData::GetListKeywords(keywords));
        {
            // The inner scope destroys the list before the boxes are compared, so a box raised
            // while it closes would be counted too.
            QWidget sheet;
            TfmAdminNewsList screen(nullptr, &sheet);
            testsupport::Loaded(screen);
            QVERIFY(screen.Refresh());
            QCOMPARE(screen.DataSet()->RecordCount(), 3);
            QString audience;
            WhenModal<TfmAdminNewsParams>([&audience](TfmAdminNewsParams* form) {
                audience = form->edtPassports->text();
                // Rejected after the audience was read, so the demo's data is looked at but not
                // saved.
                form->reject();
            });
            screen.btnEdit->click();
            QCOMPARE(audience, QStringLiteral("Дилер, серия 97 (нет в справочнике), Субдилер"));
        }
        QCOMPARE(testsupport::Boxes(*messages), QStringList());
    }
};

BREVANTO_QTEST(TestAdminNews)

} // namespace tst_AdminNews

#include "tst_AdminNews.moc"
