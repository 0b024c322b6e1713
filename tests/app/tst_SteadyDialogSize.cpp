// A dialog whose choices show and hide parts keeps the size it opened with.
#include "shell/dialogs/SteadyDialogSize.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// As the dialogs that jumped: a long word-wrapped note, a tick that swaps two state lines and shows a panel.
class TChoiceDialog : public QDialog
{
public:
    TChoiceDialog()
    {
        auto* layout = new QVBoxLayout(this);
        auto* note = new QLabel(QStringLiteral("Возможность покупать товары и услуги в интернет-магазинах, подключённых "
                                               "к платёжной системе, одним нажатием мышки."),
                                this);
        note->setWordWrap(true);
        layout->addWidget(note);
        tick = new QCheckBox(QStringLiteral("Оплата в один клик"), this);
        layout->addWidget(tick);
        on = new QLabel(QStringLiteral("Возможность включена"), this);
        off = new QLabel(QStringLiteral("Возможность выключена"), this);
        layout->addWidget(on);
        layout->addWidget(off);
        panel = new QWidget(this);
        auto* inner = new QVBoxLayout(panel);
        inner->addWidget(new QLabel(QStringLiteral("Сумма к оплате и реквизиты получателя платежа по счёту"), panel));
        inner->addWidget(new QPushButton(QStringLiteral("Оплатить"), panel));
        layout->addWidget(panel);
        layout->addWidget(new QPushButton(QStringLiteral("OK"), this));
        connect(tick, &QCheckBox::toggled, this, [this](bool checked) { choose(checked); });
        choose(false);
        KeepSteadySize(*this);
    }
    void choose(bool checked)
    {
        on->setVisible(checked);
        off->setVisible(!checked);
        panel->setVisible(checked);
    }

    QCheckBox* tick = nullptr;
    QLabel* on = nullptr;
    QLabel* off = nullptr;
    QWidget* panel = nullptr;
};

} // namespace

class TestSteadyDialogSize : public QObject
{
    Q_OBJECT
private slots:
    void aChoiceNeitherGrowsNorWidensTheDialog()
    {
        TChoiceDialog dialog;
        QDialog& window = dialog;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize opened = window.size();
        QVERIFY(!dialog.panel->isVisible() && !dialog.on->isVisible() && dialog.off->isVisible());
        for (bool checked : {true, false, true}) {
            dialog.tick->setChecked(checked);
            QApplication::processEvents();
            QCOMPARE(dialog.panel->isVisible(), checked);
            QCOMPARE(window.size(), opened);
        }
        // Everything the choice shows fits in the size the dialog opened with.
        QVERIFY(window.layout()->totalMinimumSize().width() <= opened.width());
        QVERIFY(window.layout()->totalMinimumSize().height() <= opened.height());
    }
};

QTEST_MAIN(TestSteadyDialogSize)
#include "tst_SteadyDialogSize.moc"
