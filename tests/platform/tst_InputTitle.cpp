// The one-value input of the program's message service shows its title whole, however short its prompt: the
// window is wider than the title by the room a title bar's buttons take.
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QInputDialog>
#include <QTimer>
#include <QtTest>

#include "tests/testmain/QtTestRegistry.h"

namespace tst_InputTitle {

class TestInputTitle : public QObject
{
    Q_OBJECT
private slots:
    void aShortPromptKeepsTheTitleWhole()
    {
        const QString title = QStringLiteral("Аннулирование всего что больше");
        int width = 0;
        int needed = 0;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            width = dialog->width();
            needed = dialog->fontMetrics().horizontalAdvance(title) + 100;
            dialog->reject();
        });
        poll.start();
        QString value;
        QVERIFY(!ui::qtMessageService()->inputValue(title, QStringLiteral("Введите сумму"), value, nullptr));
        QVERIFY(needed > 0);
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }
};

BREVANTO_QTEST(TestInputTitle)

} // namespace tst_InputTitle

#include "tst_InputTitle.moc"
