// The gateway-on-form editor against the stand-in: its three modes, what it loads and sends, and the form
// picker it shares with its caller.
#include "core/dictionaries/LocalData.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "services/gateways/TransactParamsHowInfo.h"
#include "tests/services/GatewayTesting.h"
#include "tests/shell/WhenModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_TransactParamsHowInfo {

using namespace standin;
using namespace gatewaytest;
using testsupport::ServiceFixture;

namespace {

// The demo answers, except for the commands a test scripts itself.
void Serve(ServiceFixture& f, const QStringList& scripted = {})
{
    // The login comes first, then the dictionary, then the demo answers. QVERIFY2 returns from
    // this helper only, so a failed keyword load is recorded as a failure while the calling test
    // still carries on.
    f.LogIn();
    QString err;
    QVERIFY2(LoadKeywords(f, err), qPrintable(err));
    QStringList cmds{"getlist_how",         "getparams_transact",         "getlist_transact",
                     "adm_getparams_how_operator", "adm_setparams_how_operator", "getlist_form_how_fields",
                     "setlist_form_how_fields"};
    // A command named in scripted gets no demo answer here, so the test registers its own handler
    // with onCommand once Serve has returned.
    for (const QString& c : scripted)
        cmds.removeAll(c);
    ServeFixtures(*f.server, cmds);
}

// Reads one parameter of the latest save of the setting. The two bracketed markers keep three
// cases apart: no save was sent, the save lacked the parameter, or the parameter was there but
// empty, which comes back as an empty string.
QString Param(const ServiceFixture& f, const QString& name)
{
    const QList<RecordedRequest> saves = RequestsOf(*f.server, QStringLiteral("adm_setparams_how_operator"));
    if (saves.isEmpty())
        return QStringLiteral("<no save>");
    return saves.last().has(name) ? saves.last().param(name) : QStringLiteral("<absent>");
}

// Turns the list into "number:name" strings in list order, the number coming from the item's
// Qt::UserRole data, for example "1:Номер телефона". With checkedOnly false the unticked items are
// included too.
QStringList Fields(const QListWidget* list, bool checkedOnly)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (!checkedOnly || list->item(i)->checkState() == Qt::Checked)
            out.append(list->item(i)->data(Qt::UserRole).toString() + QLatin1Char(':') + list->item(i)->text());
    return out;
}

// A fields list of the given numbers for one form.
Answer FieldsAnswer(const QList<QStringList>& rows)
{
    Answer a;
    a.tables = {Table(QStringLiteral("fields"), {"f_field", "f_name"}, rows)};
    return a;
}

// The loaded setting with some of its values replaced.
Answer HowInfo(const QList<QPair<QString, QString>>& values)
{
    // The columns and the row below are matched by position, thirteen of each, so a column added
    // to one list needs its value at the same place in the other.
    QStringList columns{"active", "how_num", "how_calculation_type", "how_commission_percent",
                        "how_commission_plusmoney", "how_commission_minlimit", "how_commission_maxlimit",
                        "export_active", "export_commission_access", "export_commission_config",
                        "export_commission_add_how_commission", "export_commission_excess_how_commission",
                        "limit_fields"};
    QStringList row{"1", "X1", "0", "1.5", "2.00", "5.00", "300.00", "1", "1", "1", "1", "1", "1"};
    // The name must be one of the columns above: indexOf gives -1 for an unknown one, which is no
    // valid index into the row. For example "limit_fields" is found at index 12 and replaces the
    // last "1".
    for (const auto& [name, value] : values)
        row[columns.indexOf(name)] = value;
    Answer a;
    a.tables = {Table(QStringLiteral("how_info"), columns, {row})};
    return a;
}

} // namespace

// Each test builds its own fixture and dialog and calls the dialog's methods directly instead of
// running it modally. It then checks three things: the widgets, the requests recorded by the
// server, and the boxes recorded by the message service.
class TestTransactParamsHowInfo : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test runs init before each test function, so every test starts with an empty list of
        // shown boxes. Tests that check boxes twice clear that list themselves in between.
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    // Runs after a failed test as well, so the recorder is not left installed once the test is
    // over.
    void cleanup() { ui::setMessageService(nullptr); }

    // An empty gateway number with the last argument false opens the editor for a new setting. The
    // test follows the defaults from the widgets to the parameters of the save.
    void addModeOpensWithDefaultsAndSendsZeroCommission()
    {
        ServiceFixture f;
        Serve(f);
        TMemTable forms;
        TfmTransactParamsHowInfo dialog(QStringLiteral("101 - Мобильный оператор «Север»"), QStringLiteral("101"),
                                        QString(), &forms, false);
        QVERIFY(dialog.Prepare());
        QVERIFY2(m_messages->shown.isEmpty(), qPrintable(Boxes(*m_messages).join('|')));
        // Without a gateway there is no setting to ask for, so the only data requested for the
        // form is its list of fields.
        QVERIFY(RequestsOf(*f.server, QStringLiteral("adm_getparams_how_operator")).isEmpty());
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getparams_transact")).last().param("type_data"),
                 QStringLiteral("fields"));
        QCOMPARE(dialog.lbFields->count(), 9);
        QCOMPARE(dialog.lbFields->item(0)->text(), QStringLiteral("Номер телефона"));
        QVERIFY(!dialog.edtForm->isEnabled() && dialog.cbHow->isEnabled());
        // Index -1 means that no gateway is chosen, and this is the state the first save below is
        // refused for.
        QCOMPARE(dialog.cbHow->currentIndex(), -1);
        QVERIFY(dialog.chkActive->isChecked() && dialog.chkExport->isChecked());
        QVERIFY(dialog.Commission.rbNone->isChecked() && dialog.Compensation.rbNone->isChecked());
        QVERIFY(dialog.rbAddHow->isChecked() && dialog.rbExcessUp->isChecked());
        for (QComboBox* c : {dialog.cbCalcType, dialog.cbHowPercentType, dialog.cbHowRound,
                             dialog.Commission.cbPercentRule, dialog.Compensation.cbRound})
            QCOMPARE(c->currentIndex(), 0);
        QCOMPARE(ComboGetValue(dialog.cbCalcType), QStringLiteral("0"));
        // The gateway's commission block is disabled here although the calculation type already
        // stands at "0", the type that enables it when an existing setting is edited. The save
        // below sends its four values as zero.
        QVERIFY(!dialog.gbHowCommission->isEnabled());
        QVERIFY(!dialog.Commission.pnlFormula->isEnabled());

        // The first save has no gateway and only raises the box. Choosing 102 in the same dialog
        // and saving again succeeds, so the refusal leaves the editor usable.
        dialog.btnSaveClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Необходимо выбрать шлюз."});
        ComboSetValue(dialog.cbHow, QStringLiteral("102"));
        QCOMPARE(dialog.cbHow->currentText(), QStringLiteral("102: ОСМП, договор 7/2023"));
        dialog.btnSaveClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Param(f, "form"), QStringLiteral("101"));
        QCOMPARE(Param(f, "how"), QStringLiteral("102"));
        // Values that are not set are still sent, as a plain "0". A parameter left out of the
        // request would read "<absent>" here and fail the comparison.
        for (const char* zero : {"how_commission_percent", "how_commission_plusmoney", "how_commission_minlimit",
                                 "how_commission_maxlimit", "min_summ", "max_summ", "limit_fields_count_day",
                                 "export_commission_access", "export_compensation_config"})
            QCOMPARE(Param(f, zero), QStringLiteral("0"));
        // The adding option sends the add flag as "1" and leaves the excess parameter out
        // altogether. With the commission included in the sum, as in the edit test below, both
        // parameters are sent.
        QCOMPARE(Param(f, "export_commission_add_how_commission"), QStringLiteral("1"));
        QCOMPARE(Param(f, "export_commission_excess_how_commission"), QStringLiteral("<absent>"));
        // The form's own commission limits keep two decimals even when zero, unlike the gateway's
        // limits above, which go out as "0".
        QCOMPARE(Param(f, "export_commission_minlimit"), QStringLiteral("0.00"));
        // With no field ticked the parameter is still sent, but empty. A missing one would read
        // "<absent>".
        QCOMPARE(Param(f, "limit_fields"), QString());
        QCOMPARE(Param(f, "export_active"), QStringLiteral("1"));
    }

    // A gateway number with the last argument true opens the existing setting of that form and
    // gateway. No forms table is needed, because neither the form nor the gateway can be changed
    // in this mode.
    void editLoadsTheSettingAndSendsWhatTheBoxesShow()
    {
        ServiceFixture f;
        Serve(f);
        TfmTransactParamsHowInfo dialog(QStringLiteral("101 - Мобильный оператор «Север»"), QStringLiteral("101"),
                                        QStringLiteral("101"), nullptr, true);
        QVERIFY(dialog.Prepare());
        QVERIFY2(m_messages->shown.isEmpty(), qPrintable(Boxes(*m_messages).join('|')));
        // The setting is looked up by form and gateway together. Both are 101 in this test, and
        // the slash keeps the two numbers apart in one comparison.
        const RecordedRequest load = RequestsOf(*f.server, QStringLiteral("adm_getparams_how_operator")).last();
        QCOMPARE(load.param("form") + '/' + load.param("how"), QStringLiteral("101/101"));
        QVERIFY(!dialog.cbHow->isEnabled() && !dialog.edtForm->isEnabled());
        QCOMPARE(dialog.edtHowNum->text(), QStringLiteral("MTS-7701"));
        QVERIFY(dialog.chkMinSumm->isChecked() && dialog.chkMaxSumm->isChecked());
        // The boxes show sums with a decimal comma and two decimals, while the request uses a
        // point: "10,00" here is sent as "10" further down.
        QCOMPARE(dialog.edtMinSumm->text(), QStringLiteral("10,00"));
        QVERIFY(dialog.gbHowCommission->isEnabled());
        QCOMPARE(dialog.edtHowPercent->text(), QStringLiteral("1,50"));
        QVERIFY(dialog.chkHowMin->isChecked() && dialog.chkHowMax->isChecked());
        QCOMPARE(dialog.edtHowMax->text(), QStringLiteral("300,00"));
        // The reward shows what came and takes no input.
        QCOMPARE(dialog.edtCmpPercent->text(), QStringLiteral("0,70"));
        QCOMPARE(dialog.edtCmpMin->text(), QStringLiteral("1,00"));
        // Its percent type and rounding by the words of the reward's lists, not their codes.
        QCOMPARE(dialog.edtCmpPercentType->text() + '|' + dialog.edtCmpRound->text(), QStringLiteral("Процент от суммы|Без округления"));
        for (QLineEdit* e : {dialog.edtCmpPercent, dialog.edtCmpPlus, dialog.edtCmpMin, dialog.edtCmpMax,
                             dialog.edtCmpPercentType, dialog.edtCmpRound})
            QVERIFY(e->isReadOnly());
        // Only the sum of the day pair is set; the count of the month pair only.
        QVERIFY(dialog.chkDay->isChecked() && dialog.edtDayCount->isEnabled() && dialog.edtDayAmount->isEnabled());
        // Thousands are separated by a no-break space, so an ordinary space in the expected text
        // would not match. The box text "1 500,00" goes to the server as "1500.00".
        QCOMPARE(dialog.edtDayCount->text() + '|' + dialog.edtDayAmount->text(), QStringLiteral("0|1\u00A0500,00"));
        QVERIFY(dialog.chkMonth->isChecked());
        QCOMPARE(dialog.edtMonthCount->text() + '|' + dialog.edtMonthAmount->text(), QStringLiteral("10|50\u00A0000,00"));
        QVERIFY(dialog.chkUserDay->isChecked() && !dialog.chkUserMonth->isChecked());
        // Only the ticked fields are listed. Their numbers, 1 and 3, are what the save below joins
        // into "1,3".
        QCOMPARE(Fields(dialog.lbFields, true), (QStringList{"1:Номер телефона", "3:Номер договора"}));
        QVERIFY(dialog.Commission.rbFormula->isChecked() && dialog.Compensation.rbAsHow->isChecked());
        QCOMPARE(dialog.Commission.edtPercent->text(), QStringLiteral("12,50"));
        QVERIFY(dialog.rbHowIncluded->isChecked() && dialog.rbExcessError->isChecked());
        QVERIFY(dialog.pnlExcess->isEnabled());
        // The upper limit of the form's commission is unticked, and that is why its parameter is
        // expected as "0.00" after the save.
        QVERIFY(dialog.Commission.chkMin->isChecked() && !dialog.Commission.chkMax->isChecked());

        dialog.pcMain->setCurrentIndex(1);
        Screenshot(&dialog, QStringLiteral("how-on-form-editor"));

        // Three edits are made before the save: a limit is unticked, and two numbers are typed
        // with a decimal comma. Everything else must go back as it was loaded.
        dialog.chkHowMax->setChecked(false);
        dialog.edtHowPercent->setText(QStringLiteral("12,5"));
        dialog.edtMaxSumm->setText(QStringLiteral("15000,50"));
        dialog.btnSaveClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Unticking the box is enough to send "0", although the loaded limit was 300,00. The lower
        // limit stays ticked and keeps its loaded value.
        QCOMPARE(Param(f, "how_commission_maxlimit"), QStringLiteral("0"));
        QCOMPARE(Param(f, "how_commission_minlimit"), QStringLiteral("5.00"));
        QCOMPARE(Param(f, "how_commission_percent"), QStringLiteral("12.5"));
        // The sum limits lose their trailing zeros on the way out: "15000,50" becomes "15000.5"
        // and "10,00" becomes "10". The amounts and commission values checked below keep two
        // decimals.
        QCOMPARE(Param(f, "max_summ"), QStringLiteral("15000.5"));
        QCOMPARE(Param(f, "min_summ"), QStringLiteral("10"));
        QCOMPARE(Param(f, "limit_fields"), QStringLiteral("1,3"));
        // The day pair is sent whole: the count that was not set goes as "0" beside the amount of
        // 1500.00.
        QCOMPARE(Param(f, "limit_fields_count_day") + '|' + Param(f, "limit_fields_amount_day"),
                 QStringLiteral("0|1500.00"));
        QCOMPARE(Param(f, "limit_fields_count_day_from_user"), QStringLiteral("3"));
        QCOMPARE(Param(f, "export_commission_percent"), QStringLiteral("12.50"));
        // The commission included in the sum gives the add flag "0", and the choice to report an
        // excess as an error gives "2".
        QCOMPARE(Param(f, "export_commission_add_how_commission") + '|'
                     + Param(f, "export_commission_excess_how_commission"),
                 QStringLiteral("0|2"));
        QCOMPARE(Param(f, "export_commission_maxlimit"), QStringLiteral("0.00"));
        // Taking the reward as the gateway has it is sent as access "1" with config "0". In the
        // add test, where no reward is chosen, config is "0" as well, so access has to be read
        // along with it.
        QCOMPARE(Param(f, "export_compensation_access") + '|' + Param(f, "export_compensation_config"),
                 QStringLiteral("1|0"));
        // The gateway's reward is only displayed in this editor, so none of its values may go back
        // to the server. The loop looks at every parameter name of every recorded save.
        for (const RecordedRequest& r : RequestsOf(*f.server, QStringLiteral("adm_setparams_how_operator")))
            for (const QString& name : r.names())
                QVERIFY2(!name.startsWith(QLatin1String("how_compensation_")), qPrintable(name));
    }

    // The answer still carries a percent of 1.5 and limits of 5.00 and 300.00, but its calculation
    // type is "1". The editor must then ignore those values, both on load and on save.
    void otherCalculationTypeLoadsNoGatewayValues()
    {
        ServiceFixture f;
        Serve(f, {"adm_getparams_how_operator"});
        f.server->onCommand(QStringLiteral("adm_getparams_how_operator"), [](const RecordedRequest&) {
            return HowInfo({{"how_calculation_type", "1"},
                            {"export_commission_add_how_commission", "0"},
                            {"export_commission_excess_how_commission", ""}});
        });
        TfmTransactParamsHowInfo dialog(QStringLiteral("101"), QStringLiteral("101"), QStringLiteral("101"), nullptr,
                                        true);
        QVERIFY(dialog.Prepare());
        QCOMPARE(ComboGetValue(dialog.cbCalcType), QStringLiteral("1"));
        QVERIFY(!dialog.gbHowCommission->isEnabled());
        QCOMPARE(dialog.edtHowPercent->text(), QStringLiteral("0"));
        QVERIFY(!dialog.chkHowMin->isChecked() && !dialog.chkHowMax->isChecked());
        // An empty excess choice means the adding option, whatever the add flag says.
        QVERIFY(dialog.rbAddHow->isChecked());
        // Saving without touching anything sends zeros in place of the 1.5, 2.00, 5.00 and 300.00
        // that the server returned.
        dialog.btnSaveClick();
        for (const char* zero : {"how_commission_percent", "how_commission_plusmoney", "how_commission_minlimit",
                                 "how_commission_maxlimit"})
            QCOMPARE(Param(f, zero), QStringLiteral("0"));
        // The flag was loaded as "0" and goes back as "1", because the save follows the radio
        // button and the empty excess choice had selected the adding one.
        QCOMPARE(Param(f, "export_commission_add_how_commission"), QStringLiteral("1"));

        // Back to the formula: the blocks come alive.
        dialog.cbCalcType->setCurrentIndex(0);
        QVERIFY(dialog.gbHowCommission->isEnabled());
    }

    // A gateway number with the last argument false makes a copy: the setting of 101 is loaded as
    // in editing, but form and gateway stay open to change and the save goes to the form chosen
    // last.
    void cloneToAnotherFormReloadsItsFields()
    {
        ServiceFixture f;
        Serve(f, {"getparams_transact", "adm_getparams_how_operator"});
        // The two forms share field numbers 1 and 3 under different names, while 2 exists only on
        // the first form and 7 only on form 102. This shows whether the ticks follow numbers or
        // names.
        f.server->onCommand(QStringLiteral("getparams_transact"), [](const RecordedRequest& r) {
            if (r.param("form") == QLatin1String("102"))
                return FieldsAnswer({{"1", "Лицевой счет"}, {"3", "Адрес"}, {"7", "Показания"}});
            return FieldsAnswer({{"1", "Телефон"}, {"2", "Тариф"}, {"3", "Договор"}});
        });
        // All three fields of the first form are limited, so each of them starts ticked and the
        // one that disappears with the change of form can be noticed.
        f.server->onCommand(QStringLiteral("adm_getparams_how_operator"),
                            [](const RecordedRequest&) { return HowInfo({{"limit_fields", "1,2,3"}}); });
        TMemTable forms;
        TfmTransactParamsHowInfo dialog(QStringLiteral("101 - Мобильный оператор «Север»"), QStringLiteral("101"),
                                        QStringLiteral("101"), &forms, false);
        QVERIFY(dialog.Prepare());
        QVERIFY(dialog.edtForm->isEnabled() && dialog.btnForm->isEnabled() && dialog.cbHow->isEnabled());
        QCOMPARE(Fields(dialog.lbFields, true).size(), 3);

        // The handler has to be set up before btnFormClick, since that call returns only after the
        // picker is closed. Inside it the second row is selected, record numbers being counted
        // from zero, and that row is form 102.
        WhenModal<TfmAdmFormsList>([](TfmAdmFormsList* picker) {
            TMemTable* t = picker->Grid->Table();
            QVERIFY(t->RecordCount() == 6);
            QVERIFY(!picker->Grid->ColumnVisible(t->FindField(QStringLiteral("active"))));
            t->SetRecNo(1);
            picker->btnSelect->click();
        });
        dialog.btnFormClick();
        QCOMPARE(dialog.FormNum(), QStringLiteral("102"));
        QCOMPARE(dialog.edtForm->text(), QStringLiteral("102 - Водоканал города"));
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("getparams_transact")).last().param("form"),
                 QStringLiteral("102"));
        // The new form's fields replace the old ones, and ticks are carried over by number. From
        // 1, 2 and 3 the fields 1 and 3 stay ticked, 2 is gone, and 7 arrives unticked.
        QCOMPARE(Fields(dialog.lbFields, false), (QStringList{"1:Лицевой счет", "3:Адрес", "7:Показания"}));
        QCOMPARE(Fields(dialog.lbFields, true), (QStringList{"1:Лицевой счет", "3:Адрес"}));
        // The caller's table keeps the forms for the next pick.
        QCOMPARE(forms.RecordCount(), 6);

        dialog.btnSaveClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The copy is saved under the new form but keeps the source's gateway, and the limited
        // fields are those still ticked after the change.
        QCOMPARE(Param(f, "form"), QStringLiteral("102"));
        QCOMPARE(Param(f, "how"), QStringLiteral("101"));
        QCOMPARE(Param(f, "limit_fields"), QStringLiteral("1,3"));
    }

    // Covers two failures: a save refused by the server, after which the editor is not accepted,
    // and missing keywords, for which Prepare itself returns false.
    void failuresAreShownAndKeepTheDialog()
    {
        ServiceFixture f;
        Serve(f, {"adm_setparams_how_operator"});
        TfmTransactParamsHowInfo dialog(QStringLiteral("101"), QStringLiteral("101"), QStringLiteral("101"), nullptr,
                                        true);
        QVERIFY(dialog.Prepare());
        // The text of the refusal is expected in the box exactly as the server gave it, with
        // nothing added before or after.
        f.server->onCommand(QStringLiteral("adm_setparams_how_operator"), [](const RecordedRequest&) {
            return Answer::refusal(5, QStringLiteral("Шлюз уже настроен на форму"));
        });
        dialog.btnSaveClick();
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Шлюз уже настроен на форму"});
        QVERIFY(dialog.result() != int(QDialog::Accepted));

        // A keyword list the dictionary lacks keeps the editor closed.
        f.api->KeywordsVal.reset();
        // The box of the refused save is dropped first, so that the single box counted below
        // belongs to the second dialog.
        m_messages->shown.clear();
        TfmTransactParamsHowInfo broken(QStringLiteral("101"), QStringLiteral("101"), QString(), nullptr, false);
        QVERIFY(!broken.Prepare());
        QCOMPARE(m_messages->shown.size(), 1);
    }

    // Follows the templates tab through one editing session: load, clone, reorder, save, delete
    // everything and save again. Later checks depend on the row order left by earlier steps.
    void fieldTemplatesCloneMoveAndSaveAsUtf8()
    {
        ServiceFixture f;
        Serve(f);
        TfmTransactParamsHowInfo dialog(QStringLiteral("101"), QStringLiteral("101"), QStringLiteral("101"), nullptr,
                                        true);
        QVERIFY(dialog.Prepare());
        const RecordedRequest load = RequestsOf(*f.server, QStringLiteral("getlist_form_how_fields")).last();
        QCOMPARE(load.path + '?' + load.param("how") + '/' + load.param("form"),
                 QStringLiteral("/semtra/reg_transact.py?101/101"));
        TMemTable* t = dialog.FieldsTable();
        QCOMPARE(t->RecordCount(), 3);
        QVERIFY(dialog.btnFieldsEdit->isEnabled() && dialog.btnFieldsDel->isEnabled());
        const QString doc = dialog.FieldsDocument();
        // The document states its own size: the three loaded rows and four columns appear as
        // attributes of the table element.
        QVERIFY2(doc.contains(QStringLiteral("<table name=\"form_how_fields\" row=\"3\" col=\"4\">")), qPrintable(doc));
        QVERIFY(doc.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
        // Each column is described by an element that bears the column's name and holds its
        // caption as text, so "name" carries "Наименование".
        QVERIFY(doc.contains(QStringLiteral("<colnames><name>Наименование</name><template>Шаблон</template>"
                                            "<type>Номер типа</type><type_text>Тип</type_text></colnames>"))
                || doc.contains(QStringLiteral("<name>Наименование</name>")));
        QVERIFY(doc.indexOf(QStringLiteral("<status>2</status>")) < doc.indexOf(QStringLiteral("<table"))
                && doc.indexOf(QStringLiteral("<table")) < doc.indexOf(QStringLiteral("<ext_transact>")));

        // A clone keeps template and kind, takes a new name and goes last.
        t->SetRecNo(0);
        // Both clicks on the save button happen in one opening of the window. The first is refused
        // for the empty name and leaves the window open, so the second can succeed once the name
        // is filled in.
        WhenModal<TFmFieldFormHowFields>([](TFmFieldFormHowFields* d) {
            QVERIFY(d->edtName->text().isEmpty());
            QCOMPARE(d->edtTemplate->text(), QStringLiteral("7<1>"));
            d->btnSave->click();   // no name yet: refused
            d->edtName->setText(QStringLiteral("лицевой счёт"));
            d->btnSave->click();
        });
        // Passing otAdd to the edit handler clones the current row instead of changing it: three
        // rows become four, and the copy stands at index 3.
        dialog.btnFieldsEditClick(otAdd);
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Не заполнено название поля."});
        QCOMPARE(t->RecordCount(), 4);
        QCOMPARE(t->Cell(3, t->FindField("name")).toString(), QStringLiteral("лицевой счёт"));
        QCOMPARE(t->Cell(3, t->FindField("template")).toString(), QStringLiteral("7<1>"));
        QCOMPARE(t->Cell(3, t->FindField("type")).toString() + '|' + t->Cell(3, t->FindField("type_text")).toString(),
                 QStringLiteral("1|константа, передаётся как есть"));

        // Moves stop at the ends.
        t->SetRecNo(0);
        dialog.moveField(-1);
        QCOMPARE(t->Cell(0, t->FindField("name")).toString(), QStringLiteral("account"));
        // The row trades places with its neighbour and the cursor goes with it: "account" moves
        // from 0 to 1, and "тариф" takes its place at 0.
        dialog.moveField(1);
        QCOMPARE(t->RecNo(), 1);
        QCOMPARE(t->Cell(0, t->FindField("name")).toString() + ',' + t->Cell(1, t->FindField("name")).toString(),
                 QStringLiteral("тариф,account"));
        // Index 3 is the last of the four rows, so a move down changes nothing and the cursor
        // stays.
        t->SetRecNo(3);
        dialog.moveField(1);
        QCOMPARE(t->RecNo(), 3);

        // The box about the missing field name is still recorded from the clone step and would
        // fail the check after the save.
        m_messages->shown.clear();
        dialog.btnSaveClick();
        QVERIFY2(m_messages->shown.isEmpty(), qPrintable(Boxes(*m_messages).join('|')));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        RecordedRequest save = RequestsOf(*f.server, QStringLiteral("setlist_form_how_fields")).last();
        QCOMPARE(save.param("how") + '/' + save.param("form"), QStringLiteral("101/101"));
        // The document goes out as UTF-8 bytes, not as code page 1251.
        QVERIFY(save.rawBody.contains(QByteArray("лицевой").toPercentEncoding()));
        QVERIFY(save.rawBody.contains(QByteArray("%D1%82%D0%B0%D1%80%D0%B8%D1%84")));   // "тариф"
        // These are the same five letters in code page 1251, one byte each, where UTF-8 above
        // takes two bytes for each letter.
        QVERIFY(!save.rawBody.contains(QByteArray("%F2%E0%F0%E8%F4")));
        // The rest of the request keeps the channel's rule.
        QVERIFY(save.rawBody.contains(QByteArray("form=101")));

        // Every template deleted: the empty table is sent.
        while (!t->IsEmpty())
            dialog.btnFieldsDelClick();
        // With no row left there is nothing to edit or move, so these buttons go off together with
        // the last deletion.
        QVERIFY(!dialog.btnFieldsEdit->isEnabled() && !dialog.btnFieldsUp->isEnabled());
        // The earlier save already accepted the dialog, so its result is cleared before the second
        // save.
        dialog.setResult(0);
        dialog.btnSaveClick();
        // The second request shows that an empty table is not skipped, which is how the deletion
        // of the last template reaches the server.
        QCOMPARE(RequestsOf(*f.server, QStringLiteral("setlist_form_how_fields")).size(), 2);
        save = RequestsOf(*f.server, QStringLiteral("setlist_form_how_fields")).last();
        // The row count may be read either from the decoded parameter or from the raw body, where
        // row="0" is percent-encoded.
        QVERIFY(save.param("fields").contains(QStringLiteral("row=\"0\"")) || save.rawBody.contains("row%3D%220%22"));
        QVERIFY(!save.rawBody.contains("colvalues"));
    }

    void fieldTemplatesOfANewSettingAndAFailedSave()
    {
        ServiceFixture f;
        Serve(f, {"setlist_form_how_fields"});
        // This refusal also guards the first half of the test: had the new setting sent any
        // templates, its save would have met the refusal.
        f.server->onCommand(QStringLiteral("setlist_form_how_fields"), [](const RecordedRequest&) {
            return Answer::refusal(4, QStringLiteral("Неверный шаблон"));
        });
        TfmTransactParamsHowInfo add(QStringLiteral("101"), QStringLiteral("101"), QString(), nullptr, false);
        QVERIFY(add.Prepare());
        QVERIFY(RequestsOf(*f.server, QStringLiteral("getlist_form_how_fields")).isEmpty());
        // In a new setting, adding a template only raises one box and leaves the table empty. The
        // save that follows therefore succeeds without a templates request.
        add.btnFieldsAddClick();
        QCOMPARE(m_messages->shown.size(), 1);
        QVERIFY(add.FieldsTable()->IsEmpty());
        ComboSetValue(add.cbHow, QStringLiteral("101"));
        add.btnSaveClick();
        QCOMPARE(add.result(), int(QDialog::Accepted));
        QVERIFY(RequestsOf(*f.server, QStringLiteral("setlist_form_how_fields")).isEmpty());

        // The setting is saved, the templates are refused: the dialog stays with the reason.
        m_messages->shown.clear();
        TfmTransactParamsHowInfo edit(QStringLiteral("101"), QStringLiteral("101"), QStringLiteral("101"), nullptr,
                                      true);
        QVERIFY(edit.Prepare());
        edit.pcMain->setCurrentIndex(4);
        edit.resize(860, 640);
        Screenshot(&edit, QStringLiteral("how-on-form-fields"));
        edit.btnSaveClick();
        // The box joins the name of the tab that failed with the server's own reason, so the user
        // can tell the templates from the rest of the setting.
        QCOMPARE(Boxes(*m_messages), QStringList{"E:Данные вкладки \"Поля\", не удается сохранить! Неверный шаблон"});
        QVERIFY(edit.result() != int(QDialog::Accepted));
    }

    // The templates' rows are elements named after the answer's columns: a column that cannot name one refuses
    // the save of the tab with its name, and no malformed document is sent.
    void fieldTemplatesWithAColumnThatCannotNameAnElement()
    {
        ServiceFixture f;
        Serve(f, {"getlist_form_how_fields"});
        f.server->onCommand(QStringLiteral("getlist_form_how_fields"), [](const RecordedRequest&) {
            Answer a;
            // The fifth column has a colon in its name, the character XML uses to separate a
            // namespace prefix, while the other four are plain names.
            a.tables.append(Table(QStringLiteral("form_how_fields"), {"name", "template", "type", "type_text", "ext:id"},
                                  {{"account", "<1>", "1", "константа, передаётся как есть", "7"}}));
            return a;
        });
        TfmTransactParamsHowInfo edit(QStringLiteral("101"), QStringLiteral("101"), QStringLiteral("101"), nullptr,
                                      true);
        // Loading accepts such a column and shows the row. The name is checked only when the
        // document for the save is built.
        QVERIFY(edit.Prepare());
        QCOMPARE(edit.FieldsTable()->RecordCount(), 1);
        edit.btnSaveClick();
        QCOMPARE(Boxes(*m_messages),
                 QStringList{"E:Данные вкладки \"Поля\", не удается сохранить! Имя столбца \"ext:id\" не может быть "
                             "именем элемента XML; таблица не отправлена."});
        QVERIFY(RequestsOf(*f.server, QStringLiteral("setlist_form_how_fields")).isEmpty());
        QVERIFY(edit.result() != int(QDialog::Accepted));
    }

private:
    // Shared with the message service for the length of one test, so boxes raised by a dialog can
    // be read and cleared here.
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

// The class declares Q_OBJECT inside a .cpp file, so the .moc include below the namespace has to
// stay: it brings in the generated meta-object code.
BREVANTO_QTEST(TestTransactParamsHowInfo)

} // namespace tst_TransactParamsHowInfo

#include "tst_TransactParamsHowInfo.moc"
