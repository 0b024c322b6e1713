// The PIN screens as a user meets them, filled from the stand-in: with BREVANTO_SHOTS set (a run under a real
// display) each is saved as /tmp/shot-<name>.png; without it they are only built and shown offscreen.
#include "cards/pins/PinLoadWizard.h"
#include "cards/pins/PinList.h"
#include "cards/pins/PinPickers.h"
#include "cards/pins/PincodeSummary.h"
#include "tests/cards/PinsTesting.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QToolBox>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PinShots {

using namespace cardstest;

namespace {

// Picks by the item's data, not its shown text. findData() gives -1 for a value the list does not
// hold, and setCurrentIndex(-1) then leaves the combo with nothing chosen instead of failing here.
void Select(QComboBox* combo, const QString& value)
{
    combo->setCurrentIndex(combo->findData(value));
}

// With BREVANTO_SHOTS set, the window alone as /tmp/shot-<name>.png.
void ShotOf(QWidget& w, const QString& name)
{
    // grab() renders the widget with its children rather than the screen, so it needs no event
    // loop turn of its own.
    if (qEnvironmentVariableIsSet("BREVANTO_SHOTS"))
        w.grab().save(QStringLiteral("/tmp/shot-") + name + QStringLiteral(".png"));
}

} // namespace

class TestPinShots : public QObject
{
    Q_OBJECT

private slots:
    void wizardMappingAndPreview()
    {
        Session t;
        pinstest::Serve(*t.f.server);
        TfmPinLoadWizard w;
        // A failed QVERIFY leaves the slot at once, so the pages below are not walked with an
        // empty account list.
        QVERIFY(pinstest::AccountsLoaded(w.cbZenk));
        ShowAt(w, 900, 600);
        w.next();
        QVERIFY(w.LoadFile(pinstest::SampleFile("codes_attributes.xml")));
        // Three steps on from the loaded file is the mapping page; the next test walks the same
        // steps and checks that they end there.
        w.next();
        w.next();
        w.next();
        w.Choice()->OpenEmitent(w.btnEmitent);
        w.Choice()->Picker(TPinPicker::TKind::Emitent)->PickLine(0);
        w.Choice()->OpenService(w.btnService);
        w.Choice()->Picker(TPinPicker::TKind::Service)->PickLine(1);
        Select(w.cbNominalSrc, QStringLiteral("2"));
        Select(w.cbNominalElem, QStringLiteral("service_id"));
        Select(w.cbShopPinElem, QStringLiteral("serialno"));
        Select(w.cbPriceElem, QStringLiteral("price"));
        Select(w.cbPriceDealerSrc, QStringLiteral("1"));
        w.edtPriceDealer->setText(QStringLiteral("95,50"));
        ScreenShot(QStringLiteral("pin-wizard-mapping"));
        w.next();
        // The lists are indexed only after the step to their page, and the sample file has to
        // yield at least two of them.
        Select(w.NominalLists[0], QStringLiteral("11"));
        Select(w.NominalLists[1], QStringLiteral("12"));
        w.next();
        Select(w.FieldNames[0], QStringLiteral("paycode"));
        Select(w.FieldNames[1], QStringLiteral("paypassword"));
        w.next();
        // Arriving here shows that the choices above were enough for each page to let the wizard
        // on. The cast is needed because QCOMPARE wants both sides of one type and currentId() is
        // an int.
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pPreview));
        ScreenShot(QStringLiteral("pin-wizard-preview"));
    }

    void wizardKeepsItsSizeAndItsPickersInside()
    {
        // At the size it opens with, as a user meets it: choices and a long name leave the window as it was, and
        // every picker opens inside it.
        Session t;
        pinstest::Serve(*t.f.server);
        TfmPinLoadWizard w;
        QVERIFY(pinstest::AccountsLoaded(w.cbZenk));
        w.show();
        QApplication::processEvents();
        w.next();
        QVERIFY(w.LoadFile(pinstest::SampleFile("codes_attributes.xml")));
        w.next();
        w.next();
        w.next();
        QCOMPARE(w.currentId(), int(TfmPinLoadWizard::pMapping));
        // Pending layout work is done before measuring, or a late resize would look like one
        // caused by the choices.
        QApplication::processEvents();
        const QSize opened = w.size();
        // Taken with the window's frame and in screen coordinates, while size() above leaves the
        // frame out.
        const QRect window = w.frameGeometry();

        struct Pick
        {
            TPinPicker::TKind kind;
            QPushButton* button;
            int line;
        };
        for (const Pick& p : {Pick{TPinPicker::TKind::Emitent, w.btnEmitent, 0},
                              Pick{TPinPicker::TKind::Service, w.btnService, 1},
                              Pick{TPinPicker::TKind::Nominal, w.btnNominal, 0}}) {
            p.button->click();
            TPinPicker* picker = w.Choice()->Picker(p.kind);
            // The picker has to be up as soon as click() returns, since no events are processed in
            // between.
            QVERIFY(picker && picker->isVisible());
            QVERIFY2(window.contains(picker->frameGeometry()), picker->objectName().toLatin1());
            ShotOf(w, QStringLiteral("pin-wizard-picker-") + picker->objectName());
            picker->PickLine(p.line);
            // Hidden explicitly, so that the next turn starts without this picker whatever
            // PickLine() did with it.
            picker->hide();
        }
        // The long text replaces that of the service just picked, which would widen the window if
        // the combo asked for room to show it whole.
        w.cbService->setItemText(w.cbService->currentIndex(),
                                 QStringLiteral("Мобильная связь: пополнение счёта абонентов всех операторов страны"));
        Select(w.cbNominalSrc, QStringLiteral("2"));
        Select(w.cbPriceSrc, QStringLiteral("2"));
        // Layout requests are posted events: without this turn the size compared below could still
        // be the one from before the changes.
        QApplication::processEvents();
        ShotOf(w, QStringLiteral("pin-wizard-choices-made"));
        QCOMPARE(w.size(), opened);
        for (QPushButton* picker : {w.btnEmitent, w.btnService}) {
            // The button's corner is mapped into the wizard's own coordinates, and contains()
            // wants the whole button inside, so one cut off at the edge fails too.
            const QRect r(picker->mapTo(&w, QPoint()), picker->size());
            QVERIFY2(w.rect().contains(r), picker->objectName().toLatin1());
        }
    }

    void pinListAndSummary()
    {
        Session t;
        pinstest::Serve(*t.f.server);
        TfmPinList list;
        ShowAt(list, 1200, 500);
        list.cbStatus->setCurrentIndex(0);
        list.btnShow->click();
        QCOMPARE(list.vGrid->rowCount(), 5);
        ScreenShot(QStringLiteral("pin-list"));
        // ScreenShot() is given a name and no window, so the list is put away before the summary
        // comes up.
        list.hide();
        TfmPincodeSummary summary;
        ShowAt(summary, 900, 420);
        QCOMPARE(summary.tbGroups->count(), 3);
        ScreenShot(QStringLiteral("pin-summary"));
    }
};

BREVANTO_QTEST(TestPinShots)

} // namespace tst_PinShots

#include "tst_PinShots.moc"
