// Re-posting as an instant payment against the stand-in: the operator tree with the old operator, the form
// built from the field definitions with the old values, the numbered parameters, the commission preview in
// the window, the check, the payment and its receipt.
#include "core/local/ConfigKRV.h"
#include "core/service/PrintDataSources.h"
#include "core/text/DateText.h"
#include "core/text/TextUtils.h"
#include "operations/actions/ActivateMomentalPay.h"
#include "operations/actions/MomentalReconducting.h"
#include "platform/Codepage.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "platform/report/Report.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "tests/shell/DialogScript.h"
#include "tests/support/AmountInputTable.h"
#include "tests/support/ServiceFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_MomentalPay {

using namespace standin;
using testsupport::DialogScript;
using testsupport::ServiceFixture;

namespace {

// The transaction being re-posted. Repost() hands it over, and the tests look for it again in the
// parameters of the requests.
const QString kOld = QStringLiteral("1000000000000105");

// Does nothing unless BREVANTO_SHOTS is set, so ordinary runs neither show the window nor write
// files. The events are processed before the grab so that the window has been laid out and
// painted.
void Shot(QWidget* w, const QString& name)
{
    if (!qEnvironmentVariableIsSet("BREVANTO_SHOTS"))
        return;
    w->show();
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    w->grab().save(QStringLiteral("/tmp/shots/") + name + QStringLiteral(".png"));
}

// Keeps the server's order, so last() is the newest request of that command. last() needs a
// non-empty list; a test that expects no request checks isEmpty() instead.
QList<RecordedRequest> RequestsOf(const Server& server, const QString& cmd)
{
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : server.requests())
        if (r.cmd() == cmd)
            out.append(r);
    return out;
}

// A form with a text edit, a choice list, a date at 3, an account, a code-12 pair at 5 and one field of
// every other kind.
Answer FormFields(const QList<QPair<QString, QString>>& values = {})
{
    Answer a;
    // The rates behind the commission preview. With 100 to pay, ext_persent takes 1.00 and
    // how_persent 0.20, which leaves the 98.80 that the plain payment test types.
    QList<QPair<QString, QString>> all = {{"shop_curr_text", "RUB"}, {"ext_profile", "0"}, {"ext_persent", "1"},
                                          {"ext_minlimit", "0"},     {"ext_maxlimit", "500"}, {"rate", "1"},
                                          {"sys_persent", "0.5"},    {"sys_minlimit", "0"},   {"how_persent", "0.2"}};
    // Replaces defaults by name only; a name that is not in the list above adds nothing to the
    // answer.
    for (const auto& [name, value] : values)
        for (auto& item : all)
            if (item.first == name)
                item.second = value;
    for (const auto& [name, value] : all)
        a.value(name, value);
    AnswerTable t;
    t.name = QStringLiteral("form_fields");
    for (const char* c : {"rus_name", "type_field", "hint", "obligatory", "type_num_val", "type_text_val",
                          "ftype_default"})
        t.columns.append({QLatin1String(c), QLatin1String(c)});
    // The order of the rows matters: a field's place, counted from 1, is the name of its parameter
    // in the request, and Field() counts the same rows from 0. A row put in the middle shifts the
    // expectations of several tests. The lists parted by bars run in parallel, so value 3 of the
    // tariff is "Премиум" and its default 2 is "Стандарт".
    t.rows = {{"Телефон", "1", "10 цифр", "1", "", "", ""},
              {"Тариф", "10", "", "0", "1|2|3", "Эконом|Стандарт|Премиум", "2"},
              {"Дата договора", "2", "", "0", "", "", ""},
              {"Лицевой счет", "14", "", "0", "", "", ""},
              {"Способ", "12", "", "0", "a|b", "Первый|Второй", "1"},
              {"Согласие", "9", "", "0", "", "", ""},
              {"Примечание", "3", "", "0", "", "", ""},
              {"Пол", "8", "", "0", "", "", ""},
              {"Документ", "13", "", "0", "", "", ""},
              {"Город", "15", "", "0", "", "", ""},
              {"Прочее", "0", "", "0", "", "", ""},
              {"Дата рождения", "7", "", "0", "", "", ""}};
    a.tables.append(t);
    return a;
}

// The first field's value has no number in its name, the others carry their place. The values are
// uneven on purpose for the checks: blanks around the 3, a shown text instead of a stored value at
// 8, a "b" that differs from the default at 5, and nothing at 3.
IHybridArrayPtr OldParams()
{
    IHybridArrayPtr bag = CreateHybridArray();
    bag->SetItems(QStringLiteral("param_num"), QStringLiteral("9001112233"));
    bag->SetItems(QStringLiteral("param_num2"), QStringLiteral(" 3 "));
    bag->SetItems(QStringLiteral("param_num4"), QStringLiteral("ACC-1"));
    bag->SetItems(QStringLiteral("param_num5"), QStringLiteral("b"));
    bag->SetItems(QStringLiteral("param_num8"), QStringLiteral("Женский"));
    return bag;
}

Answer Payment()
{
    // The amounts agree with each other: 1% of 1200.00 is 12.00, 0.5% is 6.00, and 1200.00 less
    // both is 1182.00. The receipt test finds the transaction and the external number in the
    // printed text.
    Answer a;
    a.transact = 1000000000000901;
    a.extTransact = QStringLiteral("880001");
    a.resultText = QStringLiteral("Платеж перепроведен.");
    a.value(QStringLiteral("summ_pay"), QStringLiteral("1200.00")).value(QStringLiteral("itogo"), QStringLiteral("1182.00"));
    a.value(QStringLiteral("dealer_comiss"), QStringLiteral("12.00")).value(QStringLiteral("dealer_persent"), QStringLiteral("1"));
    a.value(QStringLiteral("sys_comiss"), QStringLiteral("6.00")).value(QStringLiteral("sys_persent"), QStringLiteral("0.5"));
    return a;
}

// The index counts from 0, so the field sent as parameter 4 is index 3. The cast gives null when
// the control is of another type, and the callers use the result unchecked, so T has to match the
// kind of field in FormFields(). The dialog itself must be the payment form, as the static_cast
// does not test it.
template <typename T>
T* Field(QDialog& d, int i)
{
    auto* w = static_cast<TfmMomentalReconducting&>(d).Fields().at(i).Control;
    return qobject_cast<T*>(w);
}

// Makes the operator `code` the tree's current row: the tree's first row is "all operators", no payment form.
void ChooseOperator(TfmMomental& w, const char* code)
{
    const int field = w.Table()->FieldByName(QStringLiteral("code"));
    // Goes through the whole table without stopping: with a repeated code the last row wins, and
    // with an unknown code the current row stays where it was.
    for (int row = 0; row < w.Table()->RecordCount(); ++row)
        if (w.Table()->Cell(row, field).toString() == QLatin1String(code))
            w.Table()->SetRecNo(row);
}

// Runs the whole flow, and the dialogs open inside this call, so the script's steps have to be
// queued before it. The tests expect true only when the payment went through. With rePay false and
// an empty oldForm the same call makes a plain payment.
bool Repost(const QString& oldForm, bool rePay = true)
{
    return ActivatedMomentalPay(kOld, QStringLiteral("100000000000077"), QStringLiteral("МТС"),
                                QStringLiteral("1200.00"), OldParams(), rePay, oldForm,
                                QStringLiteral("40817810000000000105"));
}

} // namespace

// A test queues one step for each dialog, in the order the dialogs open, then calls Repost() and
// checks afterwards. The steps mostly just collect values into locals, because a failing QVERIFY
// returns only from the function it stands in, which inside a step would be the lambda and not the
// test.
class TestMomentalPay : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Installed before the service is created and logged in, so a box raised on the way is
        // recorded too.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
        m_f = std::make_unique<ServiceFixture>();
        m_f->LogIn();
        // The tree request is expected to carry these two numbers as country and region.
        m_f->api->ConfigKRV->Place->SetCountryCode(7);
        m_f->api->ConfigKRV->Place->SetRegionCode(77);
        // A fixture outranks a handler on the stand-in: the test of a refused tree sets its own answer.
        if (qstrcmp(QTest::currentTestFunction(), "treeNotLoadedShowsNothing") != 0)
            m_f->server->onCommandFixture(QStringLiteral("get_tree_momental"),
                                          QStringLiteral("standin/dictionaries/get_tree_momental.xml"));
        // The default form for every test. A test that needs another answer registers its own
        // handler for the command later.
        m_f->server->onCommand(QStringLiteral("get_form_fields"), [](const RecordedRequest&) { return FormFields(); });
    }
    void cleanup()
    {
        // The service goes first, while the message service is still in place, which is the
        // reverse of init().
        m_f.reset();
        ui::setMessageService(nullptr);
    }

    // The old operator is current and sky blue; a failed field request keeps the window on its row.
    void treeShowsTheOldOperator()
    {
        DialogScript script;
        QString caption, header, current, parentShown, parentKept;
        QStringList blue;
        bool stayed = false;
        script.then([&](QDialog& d) {
            auto& w = static_cast<TfmMomental&>(d);
            caption = w.windowTitle();
            const int code = w.Table()->FieldByName(QStringLiteral("code"));
            int mosenergo = 0;
            // Stops at the last row even when the code is not found, so the index stays valid for
            // the reads below.
            while (mosenergo + 1 < w.Table()->RecordCount()
                   && w.Table()->Cell(mosenergo, code).toString() != QLatin1String("55001234"))
                ++mosenergo;
            const int parent = w.Table()->FieldByName(QStringLiteral("parent"));
            // The same cell is read twice, through the grid's model as the user sees it and
            // straight from the table.
            parentShown = w.DBGrid->Model()->DisplayText(mosenergo, parent);
            parentKept = w.Table()->Cell(mosenergo, parent).toString();
            header = w.lblCaption->text();
            current = w.Table()->Value(QStringLiteral("code")).toString();
            TMemTableModel* model = w.DBGrid->Model();
            // Collects the code of every row painted in the old operator's colour, so the compare
            // fails both when the row is not painted and when another one is painted as well.
            for (int row = 0; row < w.Table()->RecordCount(); ++row)
                if (model->data(model->index(row, TMemTableModel::ColumnOfField(0)), Qt::BackgroundRole)
                        .value<QColor>() == QColor(0xA6, 0xCA, 0xF0))
                    blue << w.Table()->Cell(row, w.Table()->FieldByName(QStringLiteral("code"))).toString();
            Shot(&w, QStringLiteral("momental-tree"));
            // Registered while the tree is already open: the tree has loaded normally and only the
            // request for the form is refused.
            m_f->server->onCommand(QStringLiteral("get_form_fields"), [](const RecordedRequest&) {
                return Answer::refusal(17, QStringLiteral("Форма недоступна"));
            });
            // A refusal must not be remembered as an answer. The two clicks are expected to give
            // two requests and two boxes, with the window still open for the second.
            w.btnCheckOperator->click();
            w.btnCheckOperator->click();   // a later choice asks again
            stayed = w.result() == 0;
            w.btnCancel->click();
            return w.result();
        });
        QVERIFY(!Repost(QStringLiteral("55001234")));
        QCOMPARE(script.shown, QStringList{QStringLiteral("fmMomental")});
        QCOMPARE(caption, QStringLiteral("Перепроводка платежа"));
        QCOMPARE(header, QStringLiteral("МТС"));
        QCOMPARE(current, QStringLiteral("55001234"));
        QCOMPARE(blue, QStringList{QStringLiteral("55001234")});
        // A parent reads as the tree's row it names; the cell keeps its code.
        QCOMPARE(parentShown, QStringLiteral("Коммунальные услуги"));
        QCOMPARE(parentKept, QStringLiteral("20"));
        QVERIFY(stayed);

        const RecordedRequest tree = RequestsOf(*m_f->server, QStringLiteral("get_tree_momental")).last();
        QCOMPARE(tree.path, QStringLiteral("/semtra/direct.py"));
        QCOMPARE(tree.param(QStringLiteral("country")), QStringLiteral("7"));
        QCOMPARE(tree.param(QStringLiteral("region")), QStringLiteral("77"));
        const QList<RecordedRequest> fields = RequestsOf(*m_f->server, QStringLiteral("get_form_fields"));
        QCOMPARE(fields.size(), 2);
        QCOMPARE(fields[0].param(QStringLiteral("payform")), QStringLiteral("55001234"));
        QCOMPARE(fields[0].param(QStringLiteral("num_point")), QString::number(m_f->api->ConfigKRV->Place->NumPoint()));
        QCOMPARE(m_messages->shown.size(), 2);
        QCOMPARE(m_messages->shown[0].text, QStringLiteral("Форма недоступна"));
    }

    void treeNotLoadedShowsNothing()
    {
        m_f->server->onCommand(QStringLiteral("get_tree_momental"), [](const RecordedRequest&) {
            return Answer::refusal(5, QStringLiteral("Нет операторов"));
        });
        DialogScript script;
        // No step is queued, since no dialog may open: the refusal of the tree is shown as an
        // error and the call ends with false.
        QVERIFY(!Repost(QStringLiteral("102")));
        QVERIFY(script.shown.isEmpty());
        QCOMPARE(m_messages->lastText(), QStringLiteral("Нет операторов"));
        QCOMPARE(m_messages->shown.first().kind, ui::MessageKind::Error);
    }

    // The same form takes the old values without a question; the payment numbers the fields by position.
    void repostToTheSameFormCopiesAndNumbers()
    {
        // A re-posting is paid with repay_momental; the plain payment further down goes by
        // pay_momental.
        m_f->server->onCommand(QStringLiteral("repay_momental"), [](const RecordedRequest&) { return Payment(); });
        // The boxes take their answers in this order, so another box before the result would use
        // up the first one.
        m_messages->answers.append({ui::Answer::Ok, ui::Answer::Cancel});   // the result box; no receipt
        DialogScript script;
        QString phone, account, sex, tariff, header;
        // askedBefore starts as true and the other two as false, so a form step that never runs
        // fails the checks.
        bool amountsDisabled = false, printDisabled = false, askedBefore = true;
        // Nothing is chosen here: the tree already stands on the old operator, and confirming that
        // row is what makes the two forms the same.
        script.then([](QDialog& d) {
            static_cast<TfmMomental&>(d).btnCheckOperator->click();
            return d.result();
        });
        script.then([&](QDialog& d) {
            auto& w = static_cast<TfmMomentalReconducting&>(d);
            askedBefore = !m_messages->shown.isEmpty();
            header = w.lblCaption->text();
            phone = Field<QLineEdit>(d, 0)->text();
            tariff = Field<QComboBox>(d, 1)->currentText();
            account = Field<QLineEdit>(d, 3)->text();
            sex = Field<QComboBox>(d, 7)->currentData().toString();
            // A re-posting keeps the sum of the old payment, so neither amount can be edited.
            amountsDisabled = !w.edtAmount->isEnabled() && !w.edtAmountWithComiss->isEnabled();
            printDisabled = !w.mCheckPrint->isEnabled();
            Shot(&w, QStringLiteral("momental-form"));
            w.btnPay->click();
            return w.result();
        });
        QVERIFY(Repost(QStringLiteral("55001234")));
        QCOMPARE(script.shown, (QStringList{QStringLiteral("fmMomental"), QStringLiteral("fmMomentalReconducting")}));
        QVERIFY(!askedBefore);
        QCOMPARE(header, QStringLiteral("Перепроводка платежа для оператора: \n\rМосэнерго"));
        QCOMPARE(phone, QStringLiteral("9001112233"));
        // The old value 3 picks the third name of 1|2|3. Without the trimming nothing would match,
        // and the default 2 would have left "Стандарт".
        QCOMPARE(tariff, QStringLiteral("Премиум"));   // the value " 3 " trimmed
        QCOMPARE(account, QStringLiteral("ACC-1"));
        QCOMPARE(sex, QStringLiteral("female"));       // found by its text
        QVERIFY(amountsDisabled);
        QVERIFY(printDisabled);

        const RecordedRequest pay = RequestsOf(*m_f->server, QStringLiteral("repay_momental")).last();
        QCOMPARE(pay.path, QStringLiteral("/semtra/fin.py"));
        QCOMPARE(pay.param(QStringLiteral("payform")), QStringLiteral("55001234"));
        QCOMPARE(pay.param(QStringLiteral("sum")), QStringLiteral("1200.00"));
        QCOMPARE(pay.param(QStringLiteral("transact_old")), kOld);
        // The old transaction goes out twice, as transact_old and under 2410. The check of a plain
        // payment must not carry 2410.
        QCOMPARE(pay.param(QStringLiteral("2410")), kOld);
        // The moment of payment is taken during the run, so only its shape can be compared: date,
        // one blank and time, with nothing around them.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(pay.param(QStringLiteral("date_pay"))).hasMatch());
        QCOMPARE(pay.param(QStringLiteral("1")), QStringLiteral("9001112233"));
        QCOMPARE(pay.param(QStringLiteral("2")), QStringLiteral("3"));
        QVERIFY(!pay.has(QStringLiteral("3")));   // the date takes its place and sends nothing
        // The numbers follow the place in the form and not the count of values sent: the date at 3
        // is silent, and the account after it is still 4.
        QCOMPARE(pay.param(QStringLiteral("4")), QStringLiteral("ACC-1"));
        // The old parameters hold "b" for this field, yet the first value of a|b goes out. 5_type
        // is 0 for a choice from the list and becomes 1 when the user types an own text.
        QCOMPARE(pay.param(QStringLiteral("5")), QStringLiteral("a"));   // the pair keeps its default
        QCOMPARE(pay.param(QStringLiteral("5_type")), QStringLiteral("0"));
        // These four are in the form but have no old value, and they are left out completely
        // instead of being sent empty.
        for (const char* silent : {"6", "7", "9", "12"})
            QVERIFY2(!pay.has(QLatin1String(silent)), silent);
        QCOMPARE(pay.param(QStringLiteral("8")), QStringLiteral("female"));
        // Fields 10 and 11 have no old value either, but their kinds are sent all the same.
        QVERIFY(pay.has(QStringLiteral("10")) && pay.has(QStringLiteral("11")));

        // Exactly two boxes: the answer's text, then the question about the receipt.
        QCOMPARE(m_messages->shown.size(), 2);
        QCOMPARE(m_messages->shown[0].text, QStringLiteral("Платеж перепроведен."));
        QCOMPARE(m_messages->shown[1].kind, ui::MessageKind::Confirmation);
    }

    // The amount the re-posting brings is counted with the form's rates at once: its "i" shows it and what goes
    // to the shop, not zeros.
    void aBroughtAmountShowsItsCommissions()
    {
        DialogScript script;
        QString toShop, infoText;
        script.then([](QDialog& d) {
            static_cast<TfmMomental&>(d).btnCheckOperator->click();
            return d.result();
        });
        script.then([&](QDialog& d) {
            auto& w = static_cast<TfmMomentalReconducting&>(d);
            toShop = w.edtAmountWithComiss->text();
            // The information window opens inside this click, so the third step runs before the
            // click returns to the second one.
            w.RzToolbarButton1->click();
            // The form is left without paying, which is why Repost() is expected to return false.
            return QDialog::Rejected;
        });
        script.then([&](QDialog& d) {
            infoText = static_cast<TfmDlgShowInfo&>(d).mInfo->toPlainText();
            return QDialog::Accepted;
        });
        QVERIFY(!Repost(QStringLiteral("55001234")));
        QVERIFY2(!toShop.isEmpty(), "the amount with commission is counted");
        const QStringList lines = infoText.split(QLatin1Char('\n'));
        // The tests read these lines by position: 0 is the amount of the payment and 7 is what
        // goes to the shop.
        QCOMPARE(lines.size(), 8);
        // The viewer's plain text gives the no-break blank between the thousands as a plain one.
        QVERIFY2(lines[0].endsWith(QStringLiteral(": 1 200") + DecimalSep() + QStringLiteral("00 Rur")),
                 qPrintable(lines[0]));
        // A zero here would mean that the brought amount was shown without being counted with the
        // rates.
        QVERIFY2(!lines[7].endsWith(QStringLiteral(": 0") + DecimalSep() + QStringLiteral("00 Rur")), qPrintable(lines[7]));
    }

    // A field the form marks required ("Телефон*") left blank is named, focused and nothing is paid.
    void aBlankRequiredFieldIsRefusedBeforeThePayment()
    {
        DialogScript script;
        QString caption;
        script.then([](QDialog& d) {
            static_cast<TfmMomental&>(d).btnCheckOperator->click();
            return d.result();
        });
        script.then([&](QDialog& d) {
            auto& w = static_cast<TfmMomentalReconducting&>(d);
            caption = w.Fields().at(0).Caption->text();
            // Overwrites the phone copied from the old payment. Two blanks are used because blanks
            // alone must count as not filled in.
            Field<QLineEdit>(d, 0)->setText(QStringLiteral("  "));
            w.btnPay->click();
            return QDialog::Rejected;
        });
        QVERIFY(!Repost(QStringLiteral("55001234")));
        // The star marks the required field in its caption only; the message names the field
        // without it.
        QCOMPARE(caption, QStringLiteral("Телефон*"));
        QVERIFY(RequestsOf(*m_f->server, QStringLiteral("repay_momental")).isEmpty());
        QCOMPARE(m_messages->lastText(), QStringLiteral("Заполните поле \"Телефон\"."));
    }

    // Another form asks first; No keeps every default, and cancelling the form returns to the tree.
    void repostToAnotherFormWithNoKeepsDefaults()
    {
        // Answers the question about the differing forms. Cancel does not stop the flow: the form
        // still opens, but with its defaults.
        m_messages->answers.append({ui::Answer::Cancel});
        DialogScript script;
        QString phone, tariff, current;
        int blue = 0;
        script.then([&](QDialog& d) {
            auto& w = static_cast<TfmMomental&>(d);
            current = w.Table()->Value(QStringLiteral("code")).toString();
            for (int row = 0; row < w.Table()->RecordCount(); ++row)
                blue += w.IsOldFormRow(row) ? 1 : 0;
            // The old form 999 is not in the tree, so the current row is the first one, code 0,
            // which has no payment form. An operator has to be chosen before the button can open
            // one.
            ChooseOperator(w, "101");
            w.btnCheckOperator->click();
            return w.result();
        });
        script.then([&](QDialog& d) {
            phone = Field<QLineEdit>(d, 0)->text();
            tariff = Field<QComboBox>(d, 1)->currentText();
            static_cast<TfmMomentalReconducting&>(d).btnCancel->click();
            return d.result();
        });
        QVERIFY(!Repost(QStringLiteral("999")));
        QCOMPARE(current, QStringLiteral("0"));   // not in the tree: the first row, nothing painted
        QCOMPARE(blue, 0);
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown[0].title, QStringLiteral("Информация"));
        QVERIFY(m_messages->shown[0].question);
        QCOMPARE(m_messages->shown[0].text, QStringLiteral("Платежные формы отличаются, значения в новую форму "
                                                           "будут скопированы по умолчанию. Продолжить?"));
        QVERIFY(phone.isEmpty());
        // The default 2 gives "Стандарт"; copying the old value 3 would have given "Премиум", and
        // the phone would not be empty.
        QCOMPARE(tariff, QStringLiteral("Стандарт"));
        QVERIFY(RequestsOf(*m_f->server, QStringLiteral("repay_momental")).isEmpty());
    }

    // After a successful payment the receipt is offered and filled with that payment's values.
    void receiptAfterThePayment()
    {
        // The receipt's template has to lie in the settings folder before the payment is made. It
        // is written in code page 1251, not in UTF-8.
        const QString folder = m_f->api->PathSettings + QStringLiteral("report/");
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("check_ru.dat"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // <%transact%> stands twice to show that each occurrence is replaced, and <%Transact%>
        // shows that the case of a tag counts: it has to come out unchanged.
        file.write(Cp1251::fromUnicodeLossy(QStringLiteral("Чек <%chek%>\r\n<%transact%>/<%transact%> <%Transact%>\r\n"
                                                           "<%date%>|<%curr%>|<%summpay%>\r\n")));
        file.close();
        QStringList printed;
        // Takes the place of the preview and collects the texts of the first page. Prepare() comes
        // first, because it builds the pages that are read here.
        m_f->api->Print->ShowReport = [&printed](TReport& report, QString& err) {
            if (!report.Prepare(err))
                return false;
            for (const TReportPageItem& item : report.Page(0).items)
                printed << item.text;
            return true;
        };
        m_f->server->onCommand(QStringLiteral("repay_momental"), [](const RecordedRequest&) { return Payment(); });
        // The second Ok accepts the receipt; the earlier test answers Cancel at the same place and
        // prints nothing.
        m_messages->answers.append({ui::Answer::Ok, ui::Answer::Ok});
        DialogScript script;
        script.then([](QDialog& d) {
            static_cast<TfmMomental&>(d).btnCheckOperator->click();
            return d.result();
        });
        script.then([](QDialog& d) {
            static_cast<TfmMomentalReconducting&>(d).btnPay->click();
            return d.result();
        });
        QVERIFY(Repost(QStringLiteral("55001234")));
        // The function refers to the local `printed`, so it is taken off before the checks, any of
        // which may leave the test.
        m_f->api->Print->ShowReport = nullptr;
        // The receipt's date and amount in the program's form.
        const QString date = FormatDateText(
            RequestsOf(*m_f->server, QStringLiteral("repay_momental")).last().param(QStringLiteral("date_pay")));
        // The expected date is made from the one sent in the request, so the receipt must show
        // that very moment. The dot proves that FormatDateText really changed the form, since the
        // request writes the date with hyphens.
        QVERIFY(date.contains(u'.'));
        // The external number 880001 fills <%chek%>, the transaction number fills both lower-case
        // tags, and 1200.00 is printed with a no-break blank between the thousands and a comma.
        QCOMPARE(printed.join(QString()), QStringLiteral("Чек 880001\n1000000000000901/1000000000000901 <%Transact%>\n")
                                              + date + QStringLiteral("|RUB|1\u00A0200,00\n"));
    }

    // A plain instant payment: the preview both ways, a failure emptying the other field, the
    // information window, the switch of the pair and the check.
    void plainPaymentPreviewInformationAndCheck()
    {
        m_f->server->onCommand(QStringLiteral("check_momental"), [](const RecordedRequest&) {
            Answer a;
            a.resultText = QStringLiteral("Платеж возможен");
            return a;
        });
        DialogScript script;
        QString toShop, payment, emptied, infoHeading, infoText, missingInfo;
        bool amountsEnabled = false, payformFetched = false;
        script.then([](QDialog& d) {
            ChooseOperator(static_cast<TfmMomental&>(d), "101");
            static_cast<TfmMomental&>(d).btnCheckOperator->click();
            return QDialog::Rejected;
        });
        script.then([&](QDialog& d) {
            auto& w = static_cast<TfmMomentalReconducting&>(d);
            amountsEnabled = w.edtAmount->isEnabled() && w.edtAmountWithComiss->isEnabled();
            // The form opens with the 1200.00 handed to Repost(), so the field is emptied before
            // the typing. Each amount is typed key by key, and the other field has to follow at
            // once.
            w.edtAmount->clear();
            QTest::keyClicks(w.edtAmount, QStringLiteral("100,50"));
            toShop = w.edtAmountWithComiss->text();
            // The preview now runs backwards: 98.80 for the shop has to give a payment of 100,
            // since 100 less 1.00 and 0.20 is 98.80. The first amount is typed with a comma and
            // this one with a dot, and both are read.
            w.edtAmountWithComiss->clear();
            QTest::keyClicks(w.edtAmountWithComiss, QStringLiteral("98.80"));
            payment = w.edtAmount->text();

            // A fresh data folder has no payment-forms dictionary yet: the information window fetches it.
            QFile::remove(m_f->api->PathXML + QStringLiteral("payform.xml"));
            // The count is taken before the click, so only a box raised by the information window
            // itself lands in missingInfo.
            const int boxes = int(m_messages->shown.size());
            w.RzToolbarButton1->click();
            if (int(m_messages->shown.size()) != boxes)
                missingInfo = m_messages->lastText();
            payformFetched = QFileInfo::exists(m_f->api->PathXML + QStringLiteral("payform.xml"));

            auto* pair = static_cast<QPushButton*>(w.Fields().at(4).Switch);
            // Switches the pair at place 5 from its list to the free text, which is why the check
            // below is expected to send that text with 5_type 1.
            pair->click();
            w.Fields().at(4).Edit->setText(QStringLiteral("своё"));
            w.btnCheckPayment->click();

            w.edtAmountWithComiss->clear();
            // A letter is no amount, so the counted field must become empty and not keep the 100
            // from before.
            QTest::keyClicks(w.edtAmountWithComiss, QStringLiteral("x"));
            emptied = w.edtAmount->text();
            w.btnCheckPayment->click();   // no amount: asked for, nothing sent
            return QDialog::Rejected;
        });
        script.then([&](QDialog& d) {
            auto& info = static_cast<TfmDlgShowInfo&>(d);
            infoHeading = info.lblInfo->text();
            infoText = info.mInfo->toPlainText();
            return QDialog::Accepted;
        });
        QVERIFY(!Repost(QString(), false));
        QVERIFY(amountsEnabled);
        // [Place] NumPoint is -1 here: the system commission comes on top and is not deducted.
        QVERIFY(Currency::parse(toShop) == Currency::parse(QStringLiteral("99.30")));
        // Compared as amounts and not as texts, so the way the field writes the number does not
        // matter.
        QVERIFY(Currency::parse(payment) == Currency::parse(QStringLiteral("100")));
        QVERIFY(emptied.isEmpty());
        QCOMPARE(missingInfo, QString());
        QVERIFY(payformFetched);
        QCOMPARE(infoHeading, m_f->api->LangMsg.GetMessage(QStringLiteral("info_about_comiss")));
        const QStringList lines = infoText.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 8);
        // The amounts and percents in the program's form; " Rur" is the box's own text.
        QVERIFY2(lines[0].endsWith(QStringLiteral(": 100") + DecimalSep() + QStringLiteral("00 Rur")), qPrintable(lines[0]));
        QVERIFY(lines[2].isEmpty() && lines[6].isEmpty());
        // The how_persent of 0.2 from the form is shown with two decimals, next to the form's
        // currency.
        QVERIFY(lines[5].contains(QStringLiteral(" RUB (0") + DecimalSep() + QStringLiteral("20%)")));
        QVERIFY(lines[7].endsWith(QStringLiteral(": 98") + DecimalSep() + QStringLiteral("80 Rur")));

        const QList<RecordedRequest> checks = RequestsOf(*m_f->server, QStringLiteral("check_momental"));
        // The button was pressed twice, but the second time without an amount, so only one check
        // may have been sent.
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks[0].param(QStringLiteral("form")), kOld);
        // Nobody typed 100: this is the payment counted back from 98.80, sent with a dot and two
        // decimals.
        QCOMPARE(checks[0].param(QStringLiteral("amount")), QStringLiteral("100.00"));
        // The check carries the day only, while the re-posting sends the time as well.
        QCOMPARE(checks[0].param(QStringLiteral("date_pay")), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(checks[0].param(QStringLiteral("5")), QStringLiteral("своё"));
        QCOMPARE(checks[0].param(QStringLiteral("5_type")), QStringLiteral("1"));
        QVERIFY(!checks[0].has(QStringLiteral("2410")));
        QCOMPARE(m_messages->lastText(), QStringLiteral("Заполните поле \"Сумма платежа\"."));
    }

    // The amount goes to the check and the payment as the number meant; a text that is none is refused naming
    // the field, and neither the check nor the payment is sent.
    void typedAmountsGoAsTheAmountMeant()
    {
        m_f->server->onCommand(QStringLiteral("check_momental"), [](const RecordedRequest&) {
            Answer a;
            a.resultText = QStringLiteral("Платеж возможен");
            return a;
        });
        struct Row
        {
            QString typed, sent;   // sent empty: refused
        };
        // Blanks between the thousands are dropped and a comma becomes a dot, but no digits are
        // added: 1500.5 stays as it is. Two commas make the text no number at all, so it is
        // refused in the same way as a word.
        const QList<Row> rows = {{QStringLiteral("1 500,50"), QStringLiteral("1500.50")},
                                 {QStringLiteral("1500.5"), QStringLiteral("1500.5")},
                                 {QStringLiteral("1,5"), QStringLiteral("1.5")},
                                 {QStringLiteral("1 234,560,00"), QString()},
                                 {QStringLiteral("сто"), QString()}};
        // Faults are gathered instead of stopping at the first, so one run reports every row that
        // went wrong.
        QStringList faults;
        DialogScript script;
        script.then([](QDialog& d) {
            ChooseOperator(static_cast<TfmMomental&>(d), "101");
            static_cast<TfmMomental&>(d).btnCheckOperator->click();
            return QDialog::Rejected;
        });
        script.then([&](QDialog& d) {
            auto& w = static_cast<TfmMomentalReconducting&>(d);
            // The script runs the dialog without showing it; typed keys reach only a window on the screen.
            w.show();
            if (!QTest::qWaitForWindowExposed(&w))
                faults << QStringLiteral("not shown");
            w.edtAmount->setFocus();
            for (const Row& row : rows) {
                // The server keeps the requests of all the rows, so a row is judged only by a
                // request that came after this count.
                const qsizetype before = RequestsOf(*m_f->server, QStringLiteral("check_momental")).size();
                m_messages->shown.clear();
                w.edtAmount->clear();
                testsupport::TypeText(w.edtAmount, row.typed);
                w.btnCheckPayment->click();
                const auto checks = RequestsOf(*m_f->server, QStringLiteral("check_momental"));
                // Empty when no new request came, which is exactly what the refused rows expect.
                const QString sent = checks.size() > before ? checks.last().param(QStringLiteral("amount")) : QString();
                // A refusal has to be a single box that names the field; the boxes were cleared at
                // the start of the row.
                const bool refusedByName = m_messages->shown.size() == 1
                                           && m_messages->lastText().contains(QStringLiteral("\"Сумма платежа\""));
                // The field must also keep the text as typed, whether the amount was sent or
                // refused.
                if (sent != row.sent || (row.sent.isEmpty() && !refusedByName) || w.edtAmount->text() != row.typed)
                    faults << row.typed + QStringLiteral(" -> ") + sent + QStringLiteral(" ") + m_messages->lastText();
            }
            // The payment reads the same field: a word stops it before anything is sent.
            w.edtAmount->clear();
            testsupport::TypeText(w.edtAmount, QStringLiteral("сто"));
            w.btnPay->click();
            // Two signs of a payment are looked at: a request on its way, and the form closed as
            // accepted.
            if (!RequestsOf(*m_f->server, QStringLiteral("pay_momental")).isEmpty() || w.result() == QDialog::Accepted)
                faults << QStringLiteral("the payment went with a word");
            return QDialog::Rejected;
        });
        QVERIFY(!Repost(QString(), false));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'|')));
    }

private:
    static QString DecimalSep();
    // Shared with the global message service, so the tests can read the boxes and queue the
    // answers while the program's code uses it.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
    std::unique_ptr<ServiceFixture> m_f;
};

// Asks the program for its separator at each call, so the expected texts follow the same setting
// as the window. The character is wrapped in a string to be joined with the others.
QString TestMomentalPay::DecimalSep()
{
    return QString(DecimalSeparator());
}

BREVANTO_QTEST(TestMomentalPay)

} // namespace tst_MomentalPay

#include "tst_MomentalPay.moc"
