// The check list in a combo's room shows as much of the checked texts as its width holds, at every width.
#include "shell/dialogs/CheckListCombo.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_CheckListCombo {

class TestCheckListCombo : public QObject
{
    Q_OBJECT
private slots:
    void theCheckedTextsFollowTheWidthTheLayoutGives()
    {
        QWidget form;
        auto* layout = new QHBoxLayout(&form);
        auto* combo = new TCheckListCombo(&form);
        layout->addWidget(combo);
        combo->SetEmptyText(QStringLiteral("== ВСЕ =="));
        for (const char* text : {"Новые сообщения в теме", "Не отвеченные сообщения в теме"}) {
            auto* item = new QListWidgetItem(QString::fromUtf8(text), combo->List());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
        const QString whole = QStringLiteral("Новые сообщения в теме, Не отвеченные сообщения в теме");
        QCOMPARE(combo->Button()->toolTip(), whole);

        // Filled before the layout placed it, as the filters are: narrow, the text is cut.
        form.resize(200, 40);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(combo->Text().endsWith(u'…'));

        form.resize(combo->Button()->fontMetrics().horizontalAdvance(whole) + 80, 40);
        QApplication::processEvents();
        QCOMPARE(combo->Text(), whole);

        form.resize(300, 40);
        QApplication::processEvents();
        QVERIFY(combo->Text().startsWith(QStringLiteral("Новые сообщения в теме")));
        QVERIFY(combo->Text().endsWith(u'…'));

        combo->List()->item(0)->setCheckState(Qt::Unchecked);
        combo->List()->item(1)->setCheckState(Qt::Unchecked);
        QCOMPARE(combo->Text(), QStringLiteral("== ВСЕ =="));
    }
};

BREVANTO_QTEST(TestCheckListCombo)

} // namespace tst_CheckListCombo

#include "tst_CheckListCombo.moc"
