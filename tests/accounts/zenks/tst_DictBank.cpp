// The bank-account dictionary against the stand-in: opening says once that the list is not there yet, the
// element dialog in add mode takes the short country list and the requisites of 643, a country without
// requisites leaves the group 50 pixels high, and edit mode fills the fields and requisites of the account.

#include "tests/accounts/TransferTestKit.h"

#include "accounts/AccountsOpeners.h"
#include "accounts/zenks/DictBank.h"
#include "core/dictionaries/LocalData.h"
#include "tests/shell/DialogScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_DictBank {

using namespace trftest;

namespace {

// The dictionaries the element dialog reads from the cache, fetched once as the login would.
void FillCaches(Session& s)
{
    for (const char* cmd : {"getlist_countries_mini", "getlist_curr_mini", "getlist_countries", "getlist_curr"})
        s.Fixture(QStringLiteral("dictionaries"), QLatin1String(cmd));
    QString err;
    QVERIFY2(TLocalData::UpdateCountriesMini(err), qPrintable(err));
    QVERIFY2(TLocalData::UpdateCurrMini(err), qPrintable(err));
    QVERIFY2(TLocalData::UpdateCountries(err), qPrintable(err));
    QVERIFY2(TLocalData::UpdateCurr(err), qPrintable(err));
    s.f.server->clearRequests();
}

// Requisites for 643 from the file, none for any other country.
void RequisitesBy643(Session& s)
{
    s.f.server->onCommand(QStringLiteral("getlist_bankout_requisite"), [](const RecordedRequest& r) {
        standin::Answer a;
        if (r.param(QStringLiteral("country")) == QStringLiteral("643")) {
            standin::AnswerTable t;
            t.name = QStringLiteral("requisite");
            for (const char* c : {"r_param", "param", "value"})
                t.columns.append({QLatin1String(c), QLatin1String(c)});
            t.rows = {{"БИК", "bik", ""}, {"Корр. счет", "korr_account", ""}, {"ИНН", "inn", ""}};
            a.tables.append(t);
        }
        return a;
    });
}

QStringList LabelsOf(QGroupBox* box)
{
    QStringList out;
    for (QLabel* l : box->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        out << l->text();
    return out;
}

} // namespace

class TestDictBank : public QObject
{
    Q_OBJECT
private slots:
    // Opening presses "Обновить" once; "Добавить" still opens the element dialog with the requisites of 643.
    void openAndAdd()
    {
        Session s;
        FillCaches(s);
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getlist_bankout_requisite"));
        RegisterAccountsOpeners();
        testsupport::DialogScript script;
        QStringList requisites, captions;
        QString country, title;
        script.then([&](QDialog& d) {
            auto* dict = qobject_cast<TfmDictBank*>(&d);
            if (!dict)
                return int(QDialog::Rejected);
            captions << QString::number(dict->sgShow->rowCount() - 1);
            dict->btnAdd->click();
            return int(QDialog::Rejected);
        });
        script.then([&](QDialog& d) {
            auto* elem = qobject_cast<TfmDictBankElem*>(&d);
            if (!elem)
                return int(QDialog::Rejected);
            title = elem->windowTitle();
            captions << elem->lblHeader->text() << elem->btnSave->text();
            country = elem->cbCountry->currentData().toString();
            for (QLineEdit* e : elem->RequisiteEdits)
                requisites << e->property("helpKeyword").toString();
            return int(QDialog::Rejected);
        });
        QVERIFY(RunDialog(QStringLiteral("TfmDictBank"), {}));
        QCOMPARE(script.shown, QStringList({"fmDictBank", "fmDictBankElem"}));
        QCOMPARE(s.Boxes(), QStringList({"E:Код не реализован"}));
        QCOMPARE(country, QStringLiteral("643"));
        QCOMPARE(title, s.Lang("message671"));
        QCOMPARE(captions, QStringList({"1", s.Lang("message671"), s.Lang("message672")}));
        QCOMPARE(requisites, QStringList({"bik", "korr_account", "inn"}));
        const auto sent = s.Sent(QStringLiteral("getlist_bankout_requisite"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]), QStringList({"country=643", "mini=1"}));
    }

    // Rows stand 24 pixels apart from 24; the group ends 10 below the last edit, or is 50 high without one;
    // the dialog ends 85 below the group.
    void requisiteGeometry()
    {
        Session s;
        FillCaches(s);
        RequisitesBy643(s);
        TfmDictBankElem d{QString()};
        QVERIFY(d.Prepare());
        d.show();
        QCOMPARE(d.RequisiteEdits.size(), 3);
        QCOMPARE(LabelsOf(d.gbParams), QStringList({"БИК: *", "Корр. счет: *", "ИНН: *"}));
        QCOMPARE(d.RequisiteEdits[2]->geometry(), QRect(148, 72, 234, 21));
        QCOMPARE(d.gbParams->height(), 72 + 21 + 10);
        QCOMPARE(d.height(), d.gbParams->y() + d.gbParams->height() + 85);
        Shot(d, QStringLiteral("bank-account.png"));

        const int other = d.cbCountry->findData(QStringLiteral("398"));
        QVERIFY(other >= 0);
        d.cbCountry->setCurrentIndex(other);
        const auto sent = s.Sent(QStringLiteral("getlist_bankout_requisite"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].param(QStringLiteral("country")), QStringLiteral("398"));
        QVERIFY(d.RequisiteEdits.isEmpty());
        QVERIFY(LabelsOf(d.gbParams).isEmpty());
        QCOMPARE(d.gbParams->height(), 50);
        QCOMPARE(d.height(), d.gbParams->y() + 50 + 85);

        // "Сохранить" has no server command yet.
        s.messages->shown.clear();
        d.btnSave->click();
        QCOMPARE(s.Boxes(), QStringList({"E:Код не реализован."}));
        QVERIFY(d.isVisible());
    }

    // Edit mode reads the account and shows its own requisite values.
    void editMode()
    {
        Session s;
        FillCaches(s);
        s.Fixture(QStringLiteral("accounts"), QStringLiteral("getparams_bankself"));
        RequisitesBy643(s);
        TfmDictBankElem d(QStringLiteral("11"));
        QVERIFY(d.Prepare());
        QCOMPARE(d.windowTitle(), s.Lang("message673"));
        QCOMPARE(d.btnSave->text(), s.Lang("message315"));
        const auto sent = s.Sent(QStringLiteral("getparams_bankself"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(OwnParams(sent[0]), QStringList({"bank_code=11"}));
        QVERIFY(s.Sent(QStringLiteral("getlist_bankout_requisite")).isEmpty());
        QCOMPARE(d.edtBankName->text(), QStringLiteral("АО Банк Ульвенор"));
        QCOMPARE(d.edtSettlAccount->text(), QStringLiteral("40702810900000000011"));
        QCOMPARE(d.cbCountry->currentData().toString(), QStringLiteral("643"));
        QCOMPARE(d.cbCurr->currentData().toString(), QStringLiteral("810"));
        QCOMPARE(d.RequisiteEdits.size(), 2);
        QCOMPARE(d.RequisiteEdits[0]->text(), QStringLiteral("044525111"));
        QCOMPARE(d.gbParams->height(), 24 + 24 + 21 + 10);
    }

    // With nothing listed, editing and deleting do nothing.
    void emptyListActions()
    {
        Session s;
        TfmDictBank d;
        testsupport::DialogScript script;
        d.btnEdit->click();
        d.btnDelete->click();
        d.miDelete->trigger();
        QVERIFY(script.shown.isEmpty());
        QVERIFY(s.Boxes().isEmpty());
        QVERIFY(s.Sent(QStringLiteral("delete_bankself")).isEmpty());
        QCOMPARE(d.sgShow->columnCount(), 20);
    }
};

BREVANTO_QTEST(TestDictBank)

} // namespace tst_DictBank

#include "tst_DictBank.moc"
