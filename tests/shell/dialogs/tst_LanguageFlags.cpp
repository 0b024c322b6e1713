// The language menus' pictures on the editors' buttons.
#include "shell/dialogs/LanguageFlags.h"
#include "tests/support/LanguageFlagCheck.h"

#include <QAction>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_LanguageFlags {

class TestLanguageFlags : public QObject
{
    Q_OBJECT
private slots:
    void theTwoBuiltInLanguagesHaveTheirOwnPictures()
    {
        // At 24 by 16 pixels each of the three bands is about 5.3 rows high, so the rows 2, 7 and
        // 13 read below fall well inside the top, middle and bottom bands, clear of their blended
        // edges.
        const QImage ru = LanguageFlag(0).pixmap(24, 16).toImage();
        const QImage en = LanguageFlag(1).pixmap(24, 16).toImage();
        QVERIFY(!ru.isNull() && !en.isNull());
        QVERIFY(ru != en);
        // The Russian flag: white, blue and red bands from the top.
        QCOMPARE(QColor(ru.pixel(12, 2)), QColor(Qt::white));
        QCOMPARE(QColor(ru.pixel(12, 7)), QColor(0x00, 0x39, 0xa6));
        QCOMPARE(QColor(ru.pixel(12, 13)), QColor(0xd5, 0x2b, 0x1e));
        // A number past the last picture or below zero gives a null icon rather than the nearest
        // picture; the button tests below rely on this for 7 and -1.
        QVERIFY(LanguageFlag(2).isNull());
        QVERIFY(LanguageFlag(-1).isNull());
    }

    void buttonsShowThePictureOrElseTheCaption_data()
    {
        QTest::addColumn<int>("image");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("style");
        // The kind only matters when there is a picture: Flag then shows it alone and Caption puts
        // the text beside it. Without one, both fall back to text only, so a button is never
        // blank.
        QTest::newRow("flag with a picture") << 1 << int(TLanguageButton::Flag) << int(Qt::ToolButtonIconOnly);
        QTest::newRow("language button") << 0 << int(TLanguageButton::Caption) << int(Qt::ToolButtonTextBesideIcon);
        QTest::newRow("flag without a picture") << 7 << int(TLanguageButton::Flag) << int(Qt::ToolButtonTextOnly);
        QTest::newRow("no number") << -1 << int(TLanguageButton::Caption) << int(Qt::ToolButtonTextOnly);
    }
    void buttonsShowThePictureOrElseTheCaption()
    {
        QFETCH(int, image);
        QFETCH(int, kind);
        QFETCH(int, style);
        QToolButton button;
        ShowLanguage(&button, QStringLiteral("EN"), image, TLanguageButton(kind));
        QCOMPARE(button.text(), QStringLiteral("EN"));
        QCOMPARE(button.toolTip(), QStringLiteral("EN"));
        QCOMPARE(int(button.toolButtonStyle()), style);
        // The expected value comes from LanguageFlag itself, so the rows with 7 and -1 require
        // that no flag is shown.
        QCOMPARE(testsupport::ShowsLanguageFlag(&button, image), !LanguageFlag(image).isNull());
    }

    void aMenuEntryCarriesItsImageNumber()
    {
        QAction numbered(QStringLiteral("RU"));
        numbered.setData(0);
        QAction plain(QStringLiteral("DE"));
        QCOMPARE(LanguageImageIndex(&numbered), 0);
        // An empty QVariant converts to 0, which is a real picture number, so an entry without
        // data has to be told apart and reported as -1.
        QCOMPARE(LanguageImageIndex(&plain), -1);
        QCOMPARE(LanguageImageIndex(nullptr), -1);
    }
};

BREVANTO_QTEST(TestLanguageFlags)

} // namespace tst_LanguageFlags

#include "tst_LanguageFlags.moc"
