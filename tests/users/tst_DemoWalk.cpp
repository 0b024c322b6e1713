// Every operation of the users list's pop-up menus against the demo data set, as a user of the demo meets
// them: each dialog is opened, its first fetches run, and it is closed; no operation may end in a
// technical box (a table or column the answer lacks).
#include "core/service/WaitWindow.h"
#include "platform/MemTable.h"
#include "platform/ui/DesktopService.h"
#include "shell/ShellOpeners.h"
#include "tests/support/DemoSession.h"
#include "tests/support/ModalCloser.h"
#include "users/RegDataOpeners.h"
#include "users/UserAccountOpeners.h"
#include "users/UserCommandOpeners.h"
#include "users/UsersListOpeners.h"
#include "users/list/AdmListUsers.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_DemoWalk {

namespace {

using testsupport::ModalCloser;

// What a box says when the answer does not hold what the client reads: never a user's matter.
bool Technical(const QString& text)
{
    static const QStringList marks{QStringLiteral("not exist"),          QStringLiteral("Не найдена таблица"),
                                   QStringLiteral("Не найдена секция"),  QStringLiteral("Не найден атрибут"),
                                   QStringLiteral("Нет таблицы"),        QStringLiteral("fixture not found"),
                                   QStringLiteral("Не найден файл"),     QStringLiteral("Файл не найден"),
                                   QStringLiteral("File not found")};
    for (const QString& m : marks)
        if (text.contains(m, Qt::CaseInsensitive))
            return true;
    return false;
}

// The actions of a menu and of its submenus, depth first, with the path of captions that leads to each.
void CollectActions(QMenu* menu, const QString& path, QList<QPair<QString, QAction*>>& out)
{
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QString caption = path.isEmpty() ? a->text() : path + QStringLiteral(" / ") + a->text();
        if (a->menu())
            CollectActions(a->menu(), caption, out);
        else
            out.append({caption, a});
    }
}

// The demo session with the user's passports, a recording desktop, the users list's openers and the report
// templates the program's data folder is seeded with.
struct WalkSession : testsupport::DemoSession
{
    WalkSession()
    {
        if (!error.isEmpty() || !LogIn(error))
            return;
        f.api->UserKey->SetPassports(user.passportSerial.split(u','));
        f.api->UserKey->SetPassportsCode(user.passportCode.split(u','));
        desktop = std::make_shared<ui::RecordingDesktopService>();
        ui::setDesktopService(desktop);
        RegisterShellOpeners();
        RegisterUserAccountOpeners();
        RegisterUserCommandOpeners();
        RegisterRegDataOpeners();
        RegisterUsersListOpeners();
        QDir().mkpath(f.api->PathReport);
        const QDir reports(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/Reports"));
        for (const QString& name : reports.entryList(QDir::Files))
            QFile::copy(reports.filePath(name), f.api->PathReport + name);
    }
    ~WalkSession() { ui::setDesktopService(nullptr); }

    std::shared_ptr<ui::RecordingDesktopService> desktop;
};

// Closes what an operation left open beside the list (screens and windows that are not modal).
void CloseNewWindows(const QSet<QWidget*>& before)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!before.contains(w) && w->isVisible() && !qobject_cast<TfmWaitMini*>(w))
            w->close();
    QTest::qWait(20);
}

} // namespace

class TestDemoWalk : public QObject
{
    Q_OBJECT

private slots:
    void everyPopupOperationAgainstTheDemo()
    {
        WalkSession demo;
        QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
        QString err;
        QVERIFY2(demo.LoadSessionDictionaries(err), qPrintable(err));

        QWidget sheet;
        sheet.resize(1300, 700);
        auto* list = new TfmAdmListUsers(&sheet, &sheet);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QStringList failures;
        auto technical = [&](const QString& caption) {
            for (const auto& s : demo.messages->shown)
                if (Technical(s.text))
                    failures << caption + QStringLiteral(": ") + s.text;
            demo.messages->shown.clear();
        };
        technical(QStringLiteral("the list opening"));
        QVERIFY(list->Refresh());
        technical(QStringLiteral("Показать"));
        QVERIFY(list->HasRows());

        // One walk on a user without a deferred recall, one on a user with one, and the menu of several.
        const QString recalled = [&] {
            for (int row = 0; row < list->DataSet()->RecordCount(); ++row)
                if (list->Value(row, QStringLiteral("recall_date_need")) != QLatin1String("None"))
                    return list->Value(row, QStringLiteral("uid"));
            return QString();
        }();
        QVERIFY2(!recalled.isEmpty(), "the demo list has a user with a deferred recall");
        const QString plain = list->Value(0, QStringLiteral("uid"));

        int walked = 0;
        ModalCloser closer;
        auto walk = [&](QMenu* menu, const QString& uid, const QString& label) {
            QList<QPair<QString, QAction*>> actions;
            CollectActions(menu, QString(), actions);
            for (const auto& [caption, action] : actions) {
                list->DataSet()->SetRecNo(list->FindRow(QStringLiteral("uid"), uid));
                emit menu->aboutToShow();
                for (QMenu* sub : menu->findChildren<QMenu*>())
                    emit sub->aboutToShow();
                if (!action->isEnabled())
                    continue;
                const QWidgetList shown = QApplication::topLevelWidgets();
                const QSet<QWidget*> before(shown.cbegin(), shown.cend());
                action->trigger();
                QTest::qWait(50);
                CloseNewWindows(before);
                technical(label + caption);
                ++walked;
            }
        };
        walk(list->pmUser, plain, QString());
        walk(list->pmUser, recalled, QStringLiteral("(recalled) "));
        // Again, each dialog confirmed with what it shows first.
        closer.Confirm = true;
        walk(list->pmUser, plain, QStringLiteral("(confirmed) "));
        closer.Confirm = false;
        list->DataSet()->SetMarked(0, true);
        list->DataSet()->SetMarked(1, true);
        list->UpdateMarks();
        QCOMPARE(list->CurrentPopup(), list->pmUsers);
        walk(list->pmUsers, plain, QStringLiteral("(several) "));
        closer.Confirm = true;
        walk(list->pmUsers, plain, QStringLiteral("(several, confirmed) "));
        QVERIFY(walked > 40);
        qInfo("walked %d operations; dialogs met: %s", walked, qPrintable(closer.Met.join(u',')));
        for (const QString& failure : failures)
            qWarning("%s", qPrintable(failure));
        QVERIFY2(failures.isEmpty(), qPrintable(QString::number(failures.size()) + QStringLiteral(" technical boxes, first: ")
                                                + failures.value(0)));
    }
};

BREVANTO_QTEST(TestDemoWalk)

} // namespace tst_DemoWalk

#include "tst_DemoWalk.moc"
