#pragma once

// The table every amount input is walked through: typed texts after a click into the preset "0,00", each sending
// the amount meant or refused with the field named. A subsystem's test lists its dialogs; this runs them.

#include "core/dictionaries/LoadDB.h"
#include "platform/Decimal.h"
#include "shell/dialogs/AmountField.h"
#include "tests/support/SessionKit.h"
#include "tests/support/TypedText.h"

#include <QHash>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace testsupport {

// One amount input of a dialog: the dialog, made and filled apart from its amount, `field` the input and `send`
// the dialog's button.
struct TOpenedInput
{
    std::unique_ptr<QWidget> dialog;
    TAmountField* field = nullptr;
    std::function<void()> send;
};

struct TAmountInput
{
    const char* name;
    QString cmd;
    QString param;
    QString caption;      // named in the refusal
    bool whole = false;
    int wireDecimals = -1;   // decimals the request always carries (two for the partner percent); -1: as typed
    std::function<TOpenedInput()> open;
    // Where the amount sits in the request when it is not a parameter of its own (a row of a request text).
    std::function<QString(const standin::RecordedRequest&)> sentAmount = {};
    // The largest value taken (a percent's 100); a larger one is refused with the field named.
    std::optional<Decimal> maximum = {};
    // The request writes the number's shortest text ("1500.5" for "1 500,50").
    bool shortest = false;
};

template <class D>
TOpenedInput Opened(std::unique_ptr<D> d, TAmountField* field, std::function<void()> send)
{
    d->show();
    return {std::move(d), field, std::move(send)};
}

// The commands the inputs send answered with a success, so that each dialog goes its way after the send.
inline void AnswerSuccess(SessionKit& s, const QStringList& cmds)
{
    for (const QString& cmd : cmds)
        s.f.server->onCommand(cmd, [](const standin::RecordedRequest&) {
            standin::Answer a = standin::Answer::success();
            a.resultText = QStringLiteral("Выполнено");
            return a;
        });
}

// What was typed into the table, and what an input of its kind sends for it; empty: refused.
inline QStringList TypedAmounts()
{
    return {QStringLiteral("1 500,50"), QStringLiteral("1500.5"), QStringLiteral("1,5"), QStringLiteral("сто"),
            QStringLiteral("1 234,560,00"), QStringLiteral("1 500")};
}
inline QString AmountMeant(const QString& typed, bool whole, int wireDecimals)
{
    static const QHash<QString, QString> amounts{{QStringLiteral("1 500,50"), QStringLiteral("1500.50")},
                                                 {QStringLiteral("1500.5"), QStringLiteral("1500.5")},
                                                 {QStringLiteral("1,5"), QStringLiteral("1.5")},
                                                 {QStringLiteral("1 500"), QStringLiteral("1500")}};
    if (whole)
        return typed == QLatin1String("1 500") ? QStringLiteral("1500") : QString();
    const QString wire = amounts.value(typed);
    if (wire.isEmpty() || wireDecimals < 0)
        return wire;
    return Decimal::parse(wire)->toString(wireDecimals, wireDecimals, QLatin1Char('.'));
}

// The field entered by a click into its preset, then the text typed key by key.
inline void ClickAndType(TAmountField* field, const QString& typed)
{
    field->clearFocus();
    field->SetValue(Decimal());
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(2, field->height() / 2));
    TypeText(field, typed);
}

// Walks every input through every typed text; the first mismatch fails the calling test with its row.
inline void WalkAmountInputs(SessionKit& s, const QList<TAmountInput>& inputs)
{
    for (const TAmountInput& input : inputs)
        for (const QString& typed : TypedAmounts()) {
            const QString row = QStringLiteral("%1, typed \"%2\"").arg(QLatin1String(input.name), typed);
            QString meant = AmountMeant(typed, input.whole, input.wireDecimals);
            if (const std::optional<Decimal> value = Decimal::parse(meant)) {
                if (input.maximum && *value > *input.maximum)
                    meant.clear();
                else if (input.shortest)
                    meant = value->toPlainString();
            }
            TOpenedInput opened = input.open();
            QVERIFY2(QTest::qWaitForWindowExposed(opened.dialog.get()), qPrintable(row));
            // An account list filled in the background is waited for, as a user sees it arrive before paying.
            QTRY_VERIFY2(TThreadListZenk::Running() == 0, qPrintable(row));
            const qsizetype before = s.Sent(input.cmd).size();
            s.messages->shown.clear();
            ClickAndType(opened.field, typed);
            QVERIFY2(opened.field->text() == typed, qPrintable(row + QStringLiteral(": shows ") + opened.field->text()));
            opened.send();
            const auto sent = s.Sent(input.cmd);
            const QString boxes = s.Boxes().join(u'|');
            if (meant.isEmpty()) {
                QVERIFY2(sent.size() == before, qPrintable(row + QStringLiteral(": was sent")));
                QVERIFY2(s.Boxes().size() == 1 && boxes.startsWith(QLatin1String("E:"))
                             && boxes.contains(u'"' + input.caption + u'"'),
                         qPrintable(row + QStringLiteral(": ") + boxes));
                QVERIFY2(opened.dialog->isVisible(), qPrintable(row + QStringLiteral(": closed")));
                QVERIFY2(opened.field->text() == typed, qPrintable(row + QStringLiteral(": input lost")));
            } else {
                QVERIFY2(sent.size() == before + 1, qPrintable(row + QStringLiteral(": not sent; ") + boxes));
                const QString amount =
                    input.sentAmount ? input.sentAmount(sent.last()) : sent.last().param(input.param);
                QVERIFY2(amount == meant, qPrintable(row + QStringLiteral(": sent ") + amount));
            }
        }
}

// The code inputs (form and cheque numbers, IDs) of the same dialogs: digits go out as typed, leading zeros and all;
// a blank, a mark or a word among them is refused with the field named, nothing sent and the text kept.
inline void WalkCodeInputs(SessionKit& s, const QList<TAmountInput>& inputs)
{
    const std::pair<QString, QString> cases[] = {{QStringLiteral("0042"), QStringLiteral("0042")},
                                                 {QStringLiteral("7589"), QStringLiteral("7589")},
                                                 {QStringLiteral("7 589"), QString()},
                                                 {QStringLiteral("1,5"), QString()},
                                                 {QStringLiteral("сто"), QString()}};
    for (const TAmountInput& input : inputs)
        for (const auto& [typed, meant] : cases) {
            const QString row = QStringLiteral("%1, typed \"%2\"").arg(QLatin1String(input.name), typed);
            TOpenedInput opened = input.open();
            QVERIFY2(QTest::qWaitForWindowExposed(opened.dialog.get()), qPrintable(row));
            const qsizetype before = s.Sent(input.cmd).size();
            s.messages->shown.clear();
            ClickAndType(opened.field, typed);
            opened.send();
            const auto sent = s.Sent(input.cmd);
            const QString boxes = s.Boxes().join(u'|');
            if (meant.isEmpty()) {
                QVERIFY2(sent.size() == before, qPrintable(row + QStringLiteral(": was sent")));
                QVERIFY2(boxes == QStringLiteral("E:В поле \"%1\" должны быть только цифры, а не \"%2\".")
                                      .arg(input.caption, typed),
                         qPrintable(row + QStringLiteral(": ") + boxes));
                QVERIFY2(opened.field->text() == typed, qPrintable(row + QStringLiteral(": input lost")));
            } else {
                QVERIFY2(sent.size() == before + 1, qPrintable(row + QStringLiteral(": not sent; ") + boxes));
                QVERIFY2(sent.last().param(input.param) == meant,
                         qPrintable(row + QStringLiteral(": sent ") + sent.last().param(input.param)));
            }
        }
}

} // namespace testsupport
