// A label or a tip renders no markup its screen did not ask for: a server's text with tags is shown as it came.
#include "platform/ui/PlainTexts.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QToolTip>
#include <QTest>
#include <QVBoxLayout>
#include <QWizard>

#include "tests/testmain/QtTestRegistry.h"

namespace tst_PlainTexts {

class TestPlainTexts : public QObject
{
    Q_OBJECT
private slots:
    void labelsShowTheirTextAsItCameUnlessAskedForRichText()
    {
        ShowTextsPlain();
        ShowTextsPlain();   // once is enough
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

    void tipsShowTheirTextAsItCame_data()
    {
        QTest::addColumn<bool>("ofAnItem");
        QTest::newRow("a widget's tip") << false;
        QTest::newRow("an item view's tip") << true;
    }
    void tipsShowTheirTextAsItCame()
    {
        QFETCH(bool, ofAnItem);
        ShowTextsPlain();
        const QString markup = QStringLiteral("<b>Основной</b> <img src=\"x.png\">");
        QListWidget list;
        auto* item = new QListWidgetItem(QStringLiteral("счет"), &list);
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QWidget* target = ofAnItem ? list.viewport() : static_cast<QWidget*>(&list);
        if (ofAnItem)
            item->setToolTip(markup);
        else
            list.setToolTip(markup);
        const QPoint at = ofAnItem ? list.visualItemRect(item).center() : QPoint(5, 5);
        QHelpEvent help(QEvent::ToolTip, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), Qt::convertFromPlainText(markup));
        QToolTip::hideText();
    }

    void aWizardsPageTitlesArePlainToo()
    {
        ShowTextsPlain();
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

BREVANTO_QTEST(TestPlainTexts)

} // namespace tst_PlainTexts

#include "tst_PlainTexts.moc"
