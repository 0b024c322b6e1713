#pragma once

// The empty row of the amount table: an amount input left empty is refused with its caption named, nothing
// is sent and the dialog stays open. Kept apart from the typed rows, whose check is that the field shows what
// was typed.

#include "tests/support/AmountInputTable.h"

namespace testsupport {

inline void RefuseEmptyInputs(SessionKit& s, const QList<TAmountInput>& inputs)
{
    for (const TAmountInput& input : inputs) {
        const QString row = QStringLiteral("%1, left empty").arg(QLatin1String(input.name));
        TOpenedInput opened = input.open();
        QVERIFY2(QTest::qWaitForWindowExposed(opened.dialog.get()), qPrintable(row));
        const qsizetype before = s.Sent(input.cmd).size();
        s.messages->shown.clear();
        opened.field->clear();
        QTest::mouseClick(opened.field, Qt::LeftButton, {}, QPoint(2, opened.field->height() / 2));
        opened.send();
        const QString boxes = s.Boxes().join(u'|');
        QVERIFY2(s.Sent(input.cmd).size() == before, qPrintable(row + QStringLiteral(": was sent")));
        QVERIFY2(s.Boxes().size() == 1 && boxes.startsWith(QLatin1String("E:"))
                     && boxes.contains(u'"' + input.caption + u'"'),
                 qPrintable(row + QStringLiteral(": ") + boxes));
        QVERIFY2(opened.dialog->isVisible(), qPrintable(row + QStringLiteral(": closed")));
    }
}

} // namespace testsupport
