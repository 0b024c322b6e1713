// Every window a user reaches from the main window, two levels deep, on the demo set with every command granted: no
// label, read-only field, button, box title, choice or list entry shows a value in the server's form ("-5000.00 RUB",
// "Действителен до: 2024-02-14", "18.5% годовых") or its mark "None"; each shows it by the program's rule
// ("-5 000,00 RUB", "14.02.2024", "18,5%"). What a user types stays as typed, and the grids' cells have their own
// walks (tst_ShownValues).
#include "shell/mainwindow/MainForm.h"
#include "tests/support/DemoMainWindow.h"
#include "tests/support/EveryWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include "tests/testmain/QtTestRegistry.h"

namespace tst_ShownLabels {

namespace {

struct TServerForm
{
    const char* what;
    QRegularExpression pattern;
};

// Within a text: digits glued to a date or a figure belong to another number (an account, an address, a version
// "1.0.12"), and are not such a value.
const TServerForm kServerForms[] = {
    {"a date", QRegularExpression(QStringLiteral("(?<![\\d.:-])\\d{4}-\\d\\d-\\d\\d(?: \\d\\d:\\d\\d(?::\\d\\d)?)?(?![\\d-])"))},
    {"an amount", QRegularExpression(QStringLiteral("(?<![\\d.,])-?\\d+\\.\\d{2,}(?![\\d.])"))},
    {"a percent", QRegularExpression(QStringLiteral("(?<![\\d.,])-?\\d+\\.\\d+ ?%"))},
    {"the mark of no value", QRegularExpression(QStringLiteral("(?<![\\w])None(?![\\w])"))},
};

// The places whose texts carry such a figure as part of a name, each with its reason.
const QMap<QString, const char*> kNamesWithFigures = {
    {QStringLiteral("TfmPayLicense/cbProgram"), "a program's name ends with its version (\"1.12\"), which is no amount"},
};

// The texts a user reads in `root` besides its grids: where each stands ("window class/object name") and its text.
QList<std::pair<QString, QString>> ShownTexts(QWidget& root)
{
    QList<std::pair<QString, QString>> out;
    const auto place = [&root](const QObject& w) {
        return QString::fromLatin1(root.metaObject()->className()) + u'/' + w.objectName();
    };
    out.append({place(root) + QStringLiteral(" (title)"), root.window()->windowTitle()});
    for (const QLabel* l : root.findChildren<QLabel*>())
        out.append({place(*l), l->text()});
    for (const QLineEdit* e : root.findChildren<QLineEdit*>())
        // What a user may type stays as typed; a box a user cannot type into shows what the program put there.
        if (e->isReadOnly() && !qobject_cast<const QComboBox*>(e->parentWidget()))
            out.append({place(*e), e->text()});
    for (const QAbstractButton* b : root.findChildren<QAbstractButton*>())
        out.append({place(*b), b->text()});
    for (const QGroupBox* g : root.findChildren<QGroupBox*>())
        out.append({place(*g), g->title()});
    for (const QComboBox* c : root.findChildren<QComboBox*>())
        if (!c->isEditable())
            for (int i = 0; i < c->count(); ++i)
                out.append({place(*c), c->itemText(i)});
    for (const QListWidget* list : root.findChildren<QListWidget*>())
        for (int i = 0; i < list->count(); ++i)
            out.append({place(*list), list->item(i)->text()});
    return out;
}

} // namespace

class TestShownLabels : public QObject
{
    Q_OBJECT
private slots:
    void noWindowShowsAValueInTheServersForm()
    {
        testsupport::DemoSession demo;
        TfmMain window;
        QString why;
        QVERIFY2(testsupport::ShowDemoMainWindow(demo, window, QRect(0, 0, 1000, 700), why), qPrintable(why));

        QMap<QString, QString> faults;   // one line for each place and text, however many roads reach it
        int read = 0;
        const testsupport::TWindowWalk walk = testsupport::WalkEveryWindow(window, 2, [&](QWidget& w, const QString& path) {
            // The main window itself is read with each of its screens; its own frame holds no answer.
            if (&w == &window)
                return;
            for (const auto& [where, text] : ShownTexts(w)) {
                ++read;
                if (kNamesWithFigures.contains(where))
                    continue;
                for (const TServerForm& form : kServerForms) {
                    const QRegularExpressionMatch m = form.pattern.match(text);
                    if (!m.hasMatch())
                        continue;
                    const QString key = where + u'|' + text;
                    if (!faults.contains(key))
                        faults.insert(key, QStringLiteral("%1 (%2): %3 in the server's form \"%4\" in \"%5\"")
                                               .arg(where, path, QLatin1String(form.what), m.captured(), text.left(120)));
                    break;
                }
            }
        });
        qInfo("%lld windows reached, %d texts read", qlonglong(walk.Paths.size()), read);
        for (const QString& fault : std::as_const(faults))
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + QStringLiteral(" texts (above)")));
        QVERIFY2(walk.Enough(why), qPrintable(why));
    }
};

BREVANTO_QTEST(TestShownLabels)

} // namespace tst_ShownLabels

#include "tst_ShownLabels.moc"
