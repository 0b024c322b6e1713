// Dialogs whose choices show and hide parts keep the size they opened with: one made for the test, and the real
// ones on the demo set, each through the choices a user makes in it.
#include "cards/pins/PinLoadWizard.h"
#include "cards/pins/PinPickers.h"
#include "core/dictionaries/LocalData.h"
#include "settlement/payouts/InBank.h"
#include "settlement/payouts/OutBank.h"
#include "settlement/payouts/PosteRestante.h"
#include "shell/dialogs/SteadyDialogSize.h"
#include "tests/support/SessionKit.h"
#include "tests/cards/PinsTesting.h"
#include "tests/support/DemoSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_SteadyDialogSize {

namespace {

// As the dialogs that jumped: a long word-wrapped note, a tick that swaps two state lines and shows a panel.
class TChoiceDialog : public QDialog
{
public:
    // The test's own sample: everything the constructor makes is parented to the dialog or to its
    // panel, so Qt deletes it with the dialog and the raw pointers below stay valid exactly as
    // long.
    TChoiceDialog()
    {
        auto* layout = new QVBoxLayout(this);
        auto* note = new QLabel(QStringLiteral("Возможность покупать товары и услуги в интернет-магазинах, подключённых "
                                               "к платёжной системе, одним нажатием мышки."),
                                this);
        // A wrapped label's height depends on its width, so a dialog that changes width here would
        // also want another height.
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
        // The box starts unticked and toggled() is emitted only on a change, so the first state is
        // set by hand; without this call both state lines and the panel would open together.
        choose(false);
        // Called last, when the layout holds every part and the first choice has already hidden
        // what starts hidden.
        KeepSteadySize(*this);
    }
    // Keeps exactly one of the two state lines shown, and the panel together with "on".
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

// Picks by the item's data, not by its caption. findData() gives -1 for an unknown value, which
// clears the selection without reporting anything, so callers must notice a missing value by what
// follows.
void Select(QComboBox* combo, const QString& value)
{
    combo->setCurrentIndex(combo->findData(value));
}

// A dialog as it opens and the choices made in it, in order; each choice checks what it should have shown.
struct TSteadyRun
{
    // The choices hold raw pointers into this dialog, so they may run only while the run owns it.
    // Moving the unique_ptr in leaves the dialog where it was, and the pointers stay good.
    std::unique_ptr<QDialog> dialog;
    // A name for failure messages, kept as a pointer to a literal, and an action that returns
    // false when the dialog did not react as expected.
    QList<std::pair<const char*, std::function<bool()>>> choices;
};

using TMakeRun = std::function<TSteadyRun()>;

TSteadyRun ChoiceDialog()
{
    auto d = std::make_unique<TChoiceDialog>();
    TChoiceDialog* c = d.get();
    TSteadyRun run;
    // Starting from unticked, each of the three values changes the box, so each one emits
    // toggled(): open the panel, close it, open it again.
    for (bool checked : {true, false, true})
        run.choices.append({checked ? "ticked" : "unticked", [c, checked] {
                                // Both captures are copies, because the action runs long after
                                // this loop and function have ended.
                                c->tick->setChecked(checked);
                                // isVisible() is true only when the ancestors are shown too, so
                                // the choices work only after the test has shown the dialog.
                                return c->panel->isVisible() == checked;
                            }});
    run.dialog = std::move(d);
    return run;
}

TSteadyRun PosteRestante()
{
    auto d = std::make_unique<TfmPosteRestante>();
    TfmPosteRestante* p = d.get();
    p->Prepare();
    TSteadyRun run;
    run.choices.append({"an invoice found", [p] {
                            p->edtNumber->setText(QStringLiteral("4411"));
                            p->btnSearchClick();
                            // The payment panel must still be hidden here, so that the next choice
                            // really has something to reveal.
                            return p->pnlInvoice->isVisible() && !p->pnlPay->isVisible();
                        }});
    run.choices.append({"going to pay it", [p] {
                            p->btnGoPayClick();
                            return p->pnlPay->isVisible();
                        }});
    run.dialog = std::move(d);
    return run;
}

TSteadyRun BankTopUp()
{
    auto d = std::make_unique<TfmInBank>();
    TfmInBank* b = d.get();
    b->Prepare();
    TSteadyRun run;
    run.choices.append({"a country picked", [b] {
                            ComboSetValue(b->cbCountry, QStringLiteral("643"));
                            // Ties the step to the demo data: three entries for this country,
                            // which also guarantees that index 1 exists for the next choice.
                            return b->cbBank->count() == 3;
                        }});
    run.choices.append({"a bank with requisites picked", [b] {
                            b->cbBank->setCurrentIndex(1);
                            // findChildren() searches the whole subtree and counts hidden fields
                            // as well, so the six are all the line edits under the panel.
                            return b->pnlRequisites->findChildren<QLineEdit*>().size() == 6;
                        }});
    run.choices.append({"another country picked", [b] {
                            ComboSetValue(b->cbCountry, QStringLiteral("112"));
                            // Nothing about the content is checked here; the step exists for the
                            // size comparison the test makes after each choice.
                            return true;
                        }});
    run.dialog = std::move(d);
    return run;
}

TSteadyRun BankPayout()
{
    auto d = std::make_unique<TfmOutBank>();
    TfmOutBank* b = d.get();
    b->Prepare();
    TSteadyRun run;
    run.choices.append({"a country picked", [b] {
                            b->cbCountry->setCurrentIndex(0);
                            return !b->lblCountryCurr->text().isEmpty();
                        }});
    run.choices.append({"another country picked", [b] {
                            b->cbCountry->setCurrentIndex(b->cbCountry->count() - 1);
                            // With a single country the last index would be 0, the one already
                            // chosen, and nothing would change; more than one makes this a real
                            // switch.
                            return b->cbCountry->count() > 1;
                        }});
    run.dialog = std::move(d);
    return run;
}

TSteadyRun PinLoadWizardPages()
{
    auto d = std::make_unique<TfmPinLoadWizard>();
    TfmPinLoadWizard* w = d.get();
    TSteadyRun run;
    // Gives back a run with no dialog and no choices, which the test rejects before it shows
    // anything.
    if (!pinstest::AccountsLoaded(w->cbZenk))
        return run;
    // Copied into the actions that use it, since this local is gone when they run.
    const auto page = [w](int id) { return w->currentId() == id; };
    run.choices.append({"the file page", [w] {
                            w->next();
                            return w->LoadFile(pinstest::SampleFile("codes_attributes.xml"));
                        }});
    // These pages are not checked by id, only that the wizard left the page it was on. With the
    // file page before them and the mapping page after, next() is called four times to reach the
    // mapping.
    for (const char* step : {"the next page", "the one after it"})
        run.choices.append({step, [w] {
                                const int before = w->currentId();
                                w->next();
                                return w->currentId() != before;
                            }});
    run.choices.append({"the mapping page", [w, page] {
                            w->next();
                            return page(TfmPinLoadWizard::pMapping);
                        }});
    // Fills the mapping so that the later pages have something to list. Each picker is hidden
    // again before the next control is used, and the action itself reports no result.
    run.choices.append({"its sources chosen", [w] {
                            w->Choice()->OpenEmitent(w->btnEmitent);
                            w->Choice()->Picker(TPinPicker::TKind::Emitent)->PickLine(0);
                            w->Choice()->Picker(TPinPicker::TKind::Emitent)->hide();
                            w->Choice()->OpenService(w->btnService);
                            w->Choice()->Picker(TPinPicker::TKind::Service)->PickLine(1);
                            w->Choice()->Picker(TPinPicker::TKind::Service)->hide();
                            Select(w->cbNominalSrc, QStringLiteral("2"));
                            Select(w->cbNominalElem, QStringLiteral("service_id"));
                            Select(w->cbShopPinElem, QStringLiteral("serialno"));
                            Select(w->cbPriceElem, QStringLiteral("price"));
                            Select(w->cbPriceDealerSrc, QStringLiteral("1"));
                            w->edtPriceDealer->setText(QStringLiteral("95,50"));
                            return true;
                        }});
    run.choices.append({"the nominals page", [w] {
                            w->next();
                            // Checked before indexing, because the lists depend on the choices
                            // made on the mapping page; with fewer than two, the lines below would
                            // read past the end.
                            if (w->NominalLists.size() < 2)
                                return false;
                            Select(w->NominalLists[0], QStringLiteral("11"));
                            Select(w->NominalLists[1], QStringLiteral("12"));
                            return true;
                        }});
    run.choices.append({"the fields page", [w] {
                            w->next();
                            if (w->FieldNames.size() < 2)
                                return false;
                            Select(w->FieldNames[0], QStringLiteral("paycode"));
                            Select(w->FieldNames[1], QStringLiteral("paypassword"));
                            return true;
                        }});
    run.choices.append({"the preview page", [w, page] {
                            w->next();
                            return page(TfmPinLoadWizard::pPreview);
                        }});
    run.choices.append({"back to the mapping", [w, page] {
                            // The second condition ends the loop at id 0 or below, so a mapping
                            // page that is never met gives a failed check instead of an endless
                            // loop.
                            while (w->currentId() != TfmPinLoadWizard::pMapping && w->currentId() > 0)
                                w->back();
                            return page(TfmPinLoadWizard::pMapping);
                        }});
    run.dialog = std::move(d);
    return run;
}

} // namespace

} // namespace tst_SteadyDialogSize

// Lets QTest carry the factory in a data column. The macro has to stand at global scope, which is
// why the namespace is closed before it and opened again after.
Q_DECLARE_METATYPE(tst_SteadyDialogSize::TMakeRun)

namespace tst_SteadyDialogSize {

class TestSteadyDialogSize : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this with the slot of the same name without "_data" and runs that slot once
    // per row. Rows hold factories, not dialogs, so that each dialog is built only after its
    // session is ready.
    void aChoiceNeitherGrowsNorWidensTheDialog_data()
    {
        QTest::addColumn<TMakeRun>("make");
        QTest::newRow("a dialog made for the test") << TMakeRun(ChoiceDialog);
        QTest::newRow("poste restante payment") << TMakeRun(PosteRestante);
        QTest::newRow("bank top-up") << TMakeRun(BankTopUp);
        QTest::newRow("bank payout") << TMakeRun(BankPayout);
        QTest::newRow("PIN load wizard, page to page") << TMakeRun(PinLoadWizardPages);
    }
    void aChoiceNeitherGrowsNorWidensTheDialog()
    {
        QFETCH(TMakeRun, make);
        // Declared before the run, so it is destroyed after it: the dialog never outlives the
        // session it works with.
        testsupport::DemoSession demo;
        QString why;
        QVERIFY2(demo.Ready(why), qPrintable(why));
        // Has to precede make(), because the wizard's factory already checks for loaded accounts
        // while it builds the run.
        pinstest::Serve(*demo.f.server);

        TSteadyRun run = make();
        QVERIFY(run.dialog && !run.choices.isEmpty());
        QDialog& window = *run.dialog;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Taken once, after the window is exposed, and used for every step. Comparing with the
        // opening size instead of the previous step also catches a drift of a few pixels per
        // choice.
        const QSize opened = window.size();
        // Row names become screenshot names: "bank top-up" gives "bank-top-up-0-opened", then
        // "bank-top-up-1" after the first choice.
        const QString row = QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-');
        testsupport::ScreenShot(row + QStringLiteral("-0-opened"));
        int step = 0;
        for (const auto& [what, choose] : run.choices) {
            QVERIFY2(choose(), qPrintable(QLatin1String(what) + u' ' + demo.Errors().join(u';')));
            // Layout changes after showing or hiding a part arrive as posted events; without
            // handling them the size would be read before the dialog had a chance to jump.
            QApplication::processEvents();
            testsupport::ScreenShot(row + u'-' + QString::number(++step));
            // Exact equality, so a dialog that shrinks fails just as one that grows.
            QVERIFY2(window.size() == opened, qPrintable(QStringLiteral("%1: %2×%3, opened %4×%5")
                                                             .arg(QLatin1String(what))
                                                             .arg(window.width())
                                                             .arg(window.height())
                                                             .arg(opened.width())
                                                             .arg(opened.height())));
            // Everything the choice shows fits in the size the dialog opened with.
            QVERIFY2(window.minimumSizeHint().width() <= opened.width(), what);
            // A window held at one size can still have contents that ask for more, which the size
            // comparison above would not notice.
            QVERIFY2(window.minimumSizeHint().height() <= opened.height(), what);
        }
        QVERIFY(demo.Errors().isEmpty());
    }
};

BREVANTO_QTEST(TestSteadyDialogSize)

} // namespace tst_SteadyDialogSize

#include "tst_SteadyDialogSize.moc"
