// Every label a user meets behind the main window's commands and the shared entry points, on the demo set, shows
// its text as plain text: a server's text can never be rendered as markup. The few labels that offer a link of
// the program's own are named here, each with its reason; a new rich label must join them.
#include "shell/mainwindow/MainEntries.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoMainWindow.h"
#include "tests/support/EveryEntry.h"
#include "tests/support/ModalCloser.h"

#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QSet>
#include <QTest>

#include "tests/testmain/QtTestRegistry.h"

namespace tst_PlainTextLabels {

namespace {

// Window or screen class and object name of the labels that show the program's own links.
const QMap<QString, const char*> kRichLabels = {
    {QStringLiteral("TfmAdmWesternBankpoint/lblTerritories"), "the link to the territories' editor"},
    {QStringLiteral("TfmWhatNew/lblSkinLink"), "the link to the skin settings"},
    {QStringLiteral("TfmAdminNewsParams/lblMore"), "the link that opens the rest of the news text"},
    {QStringLiteral("TfmPayLicense/lblRecount"), "the link that recounts the price"},
};

QString Place(const QLabel& label)
{
    const QWidget* owner = label.parentWidget();
    while (owner && !owner->isWindow() && !owner->inherits("TChildForm"))
        owner = owner->parentWidget();
    return QString::fromLatin1(owner ? owner->metaObject()->className() : "?") + u'/' + label.objectName();
}

void Inspect(QWidget& root, QMap<QString, QString>& faults, int& seen)
{
    for (QLabel* label : root.findChildren<QLabel*>()) {
        ++seen;
        // A label on a page not shown yet is polished, as Qt polishes it before it first shows.
        label->ensurePolished();
        if (label->textFormat() == Qt::PlainText)
            continue;
        const QString place = Place(*label);
        if (!kRichLabels.contains(place) || label->textFormat() != Qt::RichText)
            faults.insert(place, QStringLiteral("%1: format %2, text \"%3\"")
                                     .arg(place)
                                     .arg(int(label->textFormat()))
                                     .arg(label->text().left(60)));
    }
}

} // namespace

class TestPlainTextLabels : public QObject
{
    Q_OBJECT

private slots:
    void everyLabelShowsPlainTextButTheProgramsOwnLinks()
    {
        testsupport::DemoSession demo;
        TfmMain window;
        QString why;
        QVERIFY2(testsupport::ShowDemoMainWindow(demo, window, QRect(0, 0, 1000, 700), why), qPrintable(why));

        QMap<QString, QString> faults;
        int seen = 0;
        testsupport::ModalCloser closer;
        closer.StillTicks = 5;
        closer.Inspect = [&](QWidget& w) { Inspect(w, faults, seen); };
        testsupport::OpenEveryEntry(window, {TEntryKind::Dialog, TEntryKind::Tab},
                                    [&](const QString&, const std::function<void()>& open) {
                                        testsupport::RunAndInspectNewWindows(open, &window, [&](QWidget& w) {
                                            Inspect(w, faults, seen);
                                        });
                                        Inspect(window, faults, seen);
                                    });
        qInfo("%d labels read", seen);
        for (const QString& fault : faults)
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" labels (above)")));
        QVERIFY(seen > 500);
    }
};

BREVANTO_QTEST(TestPlainTextLabels)

} // namespace tst_PlainTextLabels

#include "tst_PlainTextLabels.moc"
