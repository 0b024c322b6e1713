// A label renders no markup its screen did not ask for: a server's text with tags is shown as it came.
#include "platform/ui/PlainLabels.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWizard>

#include "tests/testmain/QtTestRegistry.h"

namespace tst_PlainLabels {

class TestPlainLabels : public QObject
{
    Q_OBJECT
private slots:
    void labelsShowTheirTextAsItCameUnlessAskedForRichText()
    {
        ShowLabelTextsPlain();
        ShowLabelTextsPlain();   // once is enough
        const QString markup = QStringLiteral("<b>Платеж</b> <img src=\"file:///etc/passwd\"> <a href=\"x\">сюда</a>");
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* before = new QLabel(markup, &page);         // text given before the label is first shown
        auto* after = new QLabel(&page);                  // text given once it is on screen
        auto* link = new QLabel(QStringLiteral("<a href=\"#\">Пересчитать</a>"), &page);
        link->setTextFormat(Qt::RichText);                // a link the screen offers
        for (QLabel* l : {before, after, link})
            layout->addWidget(l);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        after->setText(markup);

        QCOMPARE(before->textFormat(), Qt::PlainText);
        QCOMPARE(after->textFormat(), Qt::PlainText);
        QCOMPARE(link->textFormat(), Qt::RichText);
        // Shown whole, tags and all: as wide as the text with its tags, not as the rendered words.
        QVERIFY(before->sizeHint().width() >= before->fontMetrics().horizontalAdvance(markup));
    }

    void aWizardsPageTitlesArePlainToo()
    {
        ShowLabelTextsPlain();
        QWizard wizard;
        auto* page = new QWizardPage;
        page->setTitle(QStringLiteral("<b>Загрузка</b>"));
        page->setSubTitle(QStringLiteral("<i>из файла</i>"));
        wizard.addPage(page);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        QCOMPARE(wizard.titleFormat(), Qt::PlainText);
        QCOMPARE(wizard.subTitleFormat(), Qt::PlainText);
    }
};

BREVANTO_QTEST(TestPlainLabels)

} // namespace tst_PlainLabels

#include "tst_PlainLabels.moc"
