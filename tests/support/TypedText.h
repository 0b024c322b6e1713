#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace testsupport {

// Types `text` into the focused `widget` key by key, as a keyboard with any layout would, Cyrillic, blanks of
// every kind and all (QTest::keyClicks takes ASCII only).
inline void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace testsupport
