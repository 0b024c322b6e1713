/*
 * Maps registry codes to what people and the file system see: captions, colours, folder names and
 * extensions. The functions are independent and keep no state, and each has an answer for a value
 * outside its enum, so integers from elsewhere can be passed without a prior check.
 */
#include "settlement/registry/RegStatus.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

QString RegStatusToString(int status)
{
    // The enum has int as its fixed underlying type, so casting any int is well defined. Code 0
    // (rsNone) has no case and shares the default caption with unknown codes such as 42.
    switch (TRegStatus(status)) {
    case TRegStatus::rsNotCreated:
        return QStringLiteral("Не сформирован");
    case TRegStatus::rsCreated:
        return QStringLiteral("Сформирован");
    case TRegStatus::rsRecieveByCorrespondent:
        return QStringLiteral("Получен корреспондентом");
    case TRegStatus::rsAccepted:
        return QStringLiteral("Проверен и корректен");
    case TRegStatus::rsError:
        return QStringLiteral("Ошибка");
    case TRegStatus::rsPassed:
        return QStringLiteral("Пропущен");
    case TRegStatus::rsOnRegeneration:
        return QStringLiteral("На переформировании");
    default:
        return QStringLiteral("Не определен");
    }
}

QString ExchangeDirectionToString(TExchangeDirection direction)
{
    switch (direction) {
    case TExchangeDirection::edIn:
        return QStringLiteral("in");
    case TExchangeDirection::edOut:
        return QStringLiteral("out");
    }
    // Reached when an integer outside the enum was cast to it. The switch has no default, which
    // lets compilers warn when a new direction is added without a case.
    return QStringLiteral("unknown");
}

QString MessagePartFolder(TMessagePartType part)
{
    switch (part) {
    case TMessagePartType::mptArchive:
        return QStringLiteral("archive");
    case TMessagePartType::mptSign:
        return QStringLiteral("sign");
    case TMessagePartType::mptIni:
        return QStringLiteral("ini");
    }
    return QString();
}

// The dot is part of the result, because regstorage::BuildFileName appends it directly after the
// date.
QString MessagePartExtension(TMessagePartType part)
{
    switch (part) {
    case TMessagePartType::mptArchive:
        return QStringLiteral(".zip");
    case TMessagePartType::mptSign:
        return QStringLiteral(".sign");
    case TMessagePartType::mptIni:
        return QStringLiteral(".ini");
    }
    return QString();
}

QColor RegStatusColor(int status)
{
    if (status == int(TRegStatus::rsAccepted))
        return QColor(0xE2, 0xFF, 0xE2);
    if (status == int(TRegStatus::rsError))
        return QColor(0xFF, 0xE2, 0xE2);
    return QColor(Qt::white);
}

void SetPanelColor(int status, QWidget* shape)
{
    if (!shape)
        return;
    // Works on a copy of the current palette, so the widget's other colour roles stay as they
    // were.
    QPalette p = shape->palette();
    p.setColor(QPalette::Window, RegStatusColor(status));
    shape->setPalette(p);
    // An ordinary child widget does not paint its own palette background by default; without this
    // the new colour could stay invisible.
    shape->setAutoFillBackground(true);
}
