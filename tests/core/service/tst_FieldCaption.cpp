// A request refused for a character names the input as the window shows it, however its caption is laid out.
#include "core/channel/SEMTRAOperation.h"
#include "core/service/FieldCaption.h"
#include "core/service/dmApi.h"
#include "tests/support/ServiceFixture.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_FieldCaption {

class TestFieldCaption : public QObject
{
    Q_OBJECT
private slots:
    // Each way a caption stands beside its input, and the inputs nothing names (a placeholder does not).
    void captionsAsLaidOut()
    {
        QDialog dialog;
        auto* top = new QVBoxLayout(&dialog);
        auto* form = new QFormLayout;
        auto* formEdit = new QLineEdit;
        form->addRow(QStringLiteral("&Комментарий: *"), formEdit);
        top->addLayout(form);
        auto* grid = new QGridLayout;
        auto* gridEdit = new QPlainTextEdit;
        grid->addWidget(new QLabel(QStringLiteral("Назначение\nплатежа:")), 0, 0);
        grid->addWidget(gridEdit, 0, 1);
        auto* underEdit = new QLineEdit;
        grid->addWidget(new QLabel(QStringLiteral("Адрес:")), 1, 2);
        grid->addWidget(underEdit, 2, 2);
        top->addLayout(grid);
        auto* row = new QHBoxLayout;
        auto* rowCombo = new QComboBox;
        rowCombo->setEditable(true);
        row->addWidget(new QLabel(QStringLiteral("Город:")));
        row->addWidget(rowCombo);
        top->addLayout(row);
        auto* buddyEdit = new QLineEdit;
        auto* buddy = new QLabel(QStringLiteral("Фамилия"));
        buddy->setBuddy(buddyEdit);
        top->addWidget(buddyEdit);
        top->addWidget(buddy);
        auto* box = new QGroupBox(QStringLiteral(" Примечание "));
        auto* boxEdit = new QLineEdit(box);
        (new QVBoxLayout(box))->addWidget(boxEdit);
        top->addWidget(box);
        auto* hinted = new QLineEdit;
        hinted->setPlaceholderText(QStringLiteral("Телефон"));
        top->addWidget(hinted);
        auto* named = new QLineEdit;
        named->setProperty("caption", QStringLiteral("Код:"));
        top->addWidget(named);
        auto* bare = new QLineEdit;
        top->addWidget(bare);

        QCOMPARE(InputCaption(formEdit), QStringLiteral("Комментарий"));
        QCOMPARE(InputCaption(gridEdit), QStringLiteral("Назначение платежа"));
        QCOMPARE(InputCaption(underEdit), QStringLiteral("Адрес"));
        QCOMPARE(InputCaption(rowCombo), QStringLiteral("Город"));
        QCOMPARE(InputCaption(buddyEdit), QStringLiteral("Фамилия"));
        QCOMPARE(InputCaption(boxEdit), QStringLiteral("Примечание"));
        QCOMPARE(InputCaption(hinted), QString()); // an example or a hint, not a caption
        QCOMPARE(InputCaption(named), QStringLiteral("Код"));
        QCOMPARE(InputCaption(bare), QString());

        // The shown input that holds the character; two holding it are told apart by the whole value.
        dialog.show();
        formEdit->setText(QStringLiteral("Łukasz"));
        rowCombo->setEditText(QStringLiteral("Łódź"));
        QCOMPARE(ShownInputCaption(QStringLiteral("Łódź"), QStringLiteral("Ł")), QStringLiteral("Город"));
        QCOMPARE(ShownInputCaption(QStringLiteral("Ł"), QStringLiteral("Ł")), QString());
        QCOMPARE(ShownInputCaption(QStringLiteral("ő"), QStringLiteral("ő")), QString());
    }

    // Through the gateway: the refusal names "Комментарий" where the request says "comment", and nothing is sent;
    // a value no shown input holds keeps its wire name.
    void refusalNamesTheShownCaption()
    {
        testsupport::ServiceFixture f;
        f.LogIn();
        f.server->onCommand(QStringLiteral("plain_cmd"), [](const standin::RecordedRequest&) { return standin::Answer(); });
        const int before = f.server->requestCount();
        QDialog dialog;
        auto* form = new QFormLayout(&dialog);
        auto* comment = new QPlainTextEdit;
        form->addRow(QStringLiteral("Комментарий:"), comment);
        comment->setPlainText(QStringLiteral("Привет,\nŁukasz"));
        dialog.show();

        auto params = CreateHybridArray();
        params->SetItems(QStringLiteral("comment"), QStringLiteral("Привет,\r\nŁukasz"));
        IResultCMDPtr res;
        QString err;
        QVERIFY(!f.api->SendCMDUI(QStringLiteral("Отправка"), QStringLiteral("plain_cmd"), QStringLiteral("semtra/krv.py"),
                                  params, 1, 0, res, err));
        QVERIFY2(err.startsWith(QStringLiteral("Поле \"Комментарий\" содержит символ \"Ł\" (U+0141)")), qPrintable(err));
        QCOMPARE(f.server->requestCount(), before);

        params->SetItems(QStringLiteral("note"), QStringLiteral("ő"));
        params->SetItems(QStringLiteral("comment"), QStringLiteral("Привет"));
        QVERIFY(!f.api->SendCMDUI(QStringLiteral("Отправка"), QStringLiteral("plain_cmd"), QStringLiteral("semtra/krv.py"),
                                  params, 1, 0, res, err));
        QVERIFY2(err.startsWith(QStringLiteral("Поле \"note\" содержит символ \"ő\"")), qPrintable(err));
        QCOMPARE(f.server->requestCount(), before);

        // The character is named before a number the command cannot take in the same request.
        auto payment = CreateHybridArray();
        payment->SetItems(QStringLiteral("amount"), QStringLiteral("сто"));
        payment->SetItems(QStringLiteral("comment"), QStringLiteral("Привет,\r\nŁukasz"));
        QVERIFY(!f.api->SendCMDUI(QStringLiteral("Отправка"), QStringLiteral("check_momental"),
                                  QStringLiteral("semtra/krv.py"), payment, 1, 0, res, err));
        QVERIFY2(err.startsWith(QStringLiteral("Поле \"Комментарий\" содержит символ \"Ł\" (U+0141)")), qPrintable(err));

        // An entry the channel adds itself is no input of the window's, even where one shows the same text.
        comment->setPlainText(QStringLiteral("Łódź"));
        f.api->CMD()->GetPostParamsDefault()->SetItems(QStringLiteral("terminal"), QStringLiteral("Łódź"));
        auto plain = CreateHybridArray();
        plain->SetItems(QStringLiteral("comment"), QStringLiteral("Привет"));
        QVERIFY(!f.api->SendCMDUI(QStringLiteral("Отправка"), QStringLiteral("plain_cmd"), QStringLiteral("semtra/krv.py"),
                                  plain, 1, 0, res, err));
        QVERIFY2(err.startsWith(QStringLiteral("Поле \"terminal\" содержит символ \"Ł\" (U+0141)")), qPrintable(err));
        QCOMPARE(f.server->requestCount(), before);
    }

    // A worker of a batch sends on a channel of its own: its refusal names the caption too, nothing sent.
    void aWorkersRefusalNamesTheShownCaption()
    {
        testsupport::ServiceFixture f;
        QString why;
        QVERIFY2(f.LogInWithKeyFile(why), qPrintable(why));
        const int before = f.server->requestCount();
        QDialog dialog;
        auto* form = new QFormLayout(&dialog);
        auto* comment = new QLineEdit;
        form->addRow(QStringLiteral("Комментарий:"), comment);
        comment->setText(QStringLiteral("Łukasz"));
        dialog.show();

        const ISEMTRAOperationPtr operation = CreateSEMTRAOperation(QStringLiteral("plain_cmd"), QStringLiteral("semtra/krv.py"));
        operation->GetParams()->SetItems(QStringLiteral("comment"), QStringLiteral("Łukasz"));
        CreateThreadCollection()->Run(CreateCollectionOperation({operation}));
        QVERIFY(operation->GetResult());
        QCOMPARE(operation->GetResult()->GetResult(), 1);
        QVERIFY2(operation->GetResult()->GetResult_text().startsWith(
                     QStringLiteral("Поле \"Комментарий\" содержит символ \"Ł\" (U+0141)")),
                 qPrintable(operation->GetResult()->GetResult_text()));
        QCOMPARE(f.server->requestCount(), before);
    }
};

BREVANTO_QTEST(TestFieldCaption)

} // namespace tst_FieldCaption

#include "tst_FieldCaption.moc"
