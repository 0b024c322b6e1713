/*
 * Turns a topic's status and urgency into filter words, colours and icons, cleans up file names,
 * texts and avatars that come from the other side, checks passport lines and sorts notifications
 * by title. StatusEntries() is the table behind GetStatusText() and StatusParam(), while the
 * colour and icon functions compare the status words themselves, so a new status has to be added
 * in both places. The functions that can fail return false and hand their results back through
 * reference arguments.
 */
#include "access/support/SupportModel.h"

#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QStringDecoder>
#include <QStyle>

namespace support {

const QList<TStatusEntry>& StatusEntries()
{
    static const QList<TStatusEntry> entries{
        {0, QStringLiteral("Новые сообщения в теме"), QStringLiteral("wait_admin")},
        {1, QStringLiteral("Не отвеченные сообщения в теме"), QStringLiteral("read_admin")},
        {2, QStringLiteral("Отвечено, не просмотрено пользователем"), QStringLiteral("wait_user")},
        {3, QStringLiteral("Отвечено, просмотрено пользователем"), QStringLiteral("read_user")},
        {4, QStringLiteral("Закрытая тема или в архиве"), QStringLiteral("archive,close")},
        {5, QStringLiteral("Ответ администратора не требуется"), QStringLiteral("ignore_admin")},
    };
    return entries;
}

QString GetStatusText(int tag)
{
    for (const TStatusEntry& e : StatusEntries())
        if (e.Tag == tag)
            return e.Words;
    return QStringLiteral("status not found (%1)").arg(tag);
}

// Walks the table rather than the argument, so the order of `checkedTags` does not matter and
// unknown tags drop out. Tags {4, 0} give "wait_admin,archive,close": tag 4 alone brings two
// words.
QString StatusParam(const QList<int>& checkedTags)
{
    QStringList words;
    for (const TStatusEntry& e : StatusEntries())
        if (checkedTags.contains(e.Tag))
            words << e.Words;
    return words.isEmpty() ? QStringLiteral("-1") : words.join(u',');
}

QColor TopicRowColor(const QString& status, bool current)
{
    const bool waiting = status == QLatin1String("wait_admin") || status == QLatin1String("read_admin");
    QColor c = waiting ? QColor(245, 197, 221) : QColor(Qt::white);
    // The lowest component of either base colour is 197, so taking off 51 stays within range: pink
    // becomes (194, 146, 170) and white (204, 204, 204). A darker base colour could fall below
    // zero here.
    if (current)
        c = QColor(c.red() - 51, c.green() - 51, c.blue() - 51);
    return c;
}

namespace {

// Looked up once: the grid asks for an icon on every paint of a cell.
QIcon Themed(const char* name, QStyle::StandardPixmap fallback)
{
    // The key is the theme name alone, so the fallback of the first call for a name is the one
    // that is kept.
    static QHash<QString, QIcon> icons;
    const QString key = QLatin1String(name);
    auto it = icons.find(key);
    if (it == icons.end())
        it = icons.insert(key, QIcon::fromTheme(key, QApplication::style()->standardIcon(fallback)));
    return *it;
}

} // namespace

QIcon CloseTopicIcon()
{
    return Themed("mail-mark-read", QStyle::SP_DialogCloseButton);
}

QIcon IgnoreTopicIcon()
{
    return Themed("mail-mark-notjunk", QStyle::SP_DialogNoButton);
}

QIcon StatusIcon(const QString& status)
{
    if (status == QLatin1String("wait_admin"))
        return Themed("mail-unread", QStyle::SP_MessageBoxWarning);
    if (status == QLatin1String("read_admin"))
        return Themed("mail-read", QStyle::SP_MessageBoxQuestion);
    if (status == QLatin1String("wait_user"))
        return Themed("mail-replied", QStyle::SP_ArrowForward);
    if (status == QLatin1String("read_user"))
        return Themed("mail-forwarded", QStyle::SP_DialogApplyButton);
    if (status == QLatin1String("archive"))
        return CloseTopicIcon();
    if (status == QLatin1String("ignore_admin"))
        return IgnoreTopicIcon();
    return Themed("mail-message", QStyle::SP_FileIcon);
}

QIcon UrgencyIcon(const QString& urgency)
{
    if (urgency == QLatin1String("1"))
        return Themed("emblem-default", QStyle::SP_ArrowDown);
    if (urgency == QLatin1String("2"))
        return Themed("emblem-important", QStyle::SP_MessageBoxInformation);
    if (urgency == QLatin1String("3"))
        return Themed("dialog-warning", QStyle::SP_MessageBoxCritical);
    return QIcon();
}

QString SafeFileName(const QString& name, const QString& fallback)
{
    QString base = name;
    // Both separators count, whatever the platform: "C:\docs/a.txt" is cut after the slash and
    // gives "a.txt". lastIndexOf() returns -1 for a missing separator, so a plain name stays
    // whole.
    const qsizetype cut = std::max(base.lastIndexOf(u'/'), base.lastIndexOf(u'\\'));
    if (cut >= 0)
        base = base.mid(cut + 1);
    QString clean;
    for (const QChar c : base)
        if (c.category() != QChar::Other_Control && c != u':')
            clean += c;
    // Trimming comes before the comparison, so that ".. " is recognised as ".." and replaced by
    // the fallback as well.
    clean = clean.trimmed();
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        return fallback;
    return clean;
}

QString Utf8OrAsIs(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoding happens in this conversion to QString, so hasError() has a meaning only after
    // it.
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

// Reads only the part before the first ';' and splits it at ':'. "QUJD:YS5wbmc=;x" gives the bytes
// "ABC" and the name "a.png". Both outputs are cleared first, so a failed call leaves nothing from
// an earlier one; a missing name still returns true with an empty `fileName`.
bool DecodeAvatar(const QString& value, QByteArray& picture, QString& fileName)
{
    picture.clear();
    fileName.clear();
    const QString first = value.section(u';', 0, 0);
    const QString pictureText = first.section(u':', 0, 0);
    const QString nameText = first.section(u':', 1, 1);
    const auto decoded = QByteArray::fromBase64Encoding(pictureText.toLatin1());
    if (!decoded || decoded.decoded.isEmpty())
        return false;
    picture = decoded.decoded;
    const auto name = QByteArray::fromBase64Encoding(nameText.toLatin1());
    if (name)
        fileName = Utf8OrAsIs(name.decoded);
    return true;
}

namespace {

// Accepts ASCII digits only, unlike QChar::isDigit(), and refuses an empty text.
bool Digits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

bool PrepairData(const QString& line, QString& normalised, QString& error)
{
    // This length check also guards the at(4) and mid(5) below, which need the characters to be
    // there.
    if (line.size() < 10) {
        error = QStringLiteral("Длина серии и номера паспорта меньше 10 символов (") + line + u')';
        return false;
    }
    if (Digits(line.left(4)) && line.at(4) == u' ' && Digits(line.mid(5))) {
        normalised = line;
        return true;
    }
    // Spaces in other places are tolerated: "12 34 567890" is joined to "1234567890", split into
    // "1234" and "567890" and returned as "1234 567890".
    QString joined = line;
    joined.remove(u' ');
    const QString series = joined.left(4);
    const QString number = joined.mid(4);
    if (Digits(series) && Digits(number) && number.size() == 6) {
        normalised = series + u' ' + number;
        return true;
    }
    error = QStringLiteral("Некорректные данные: серия (") + series + QStringLiteral(") или номер (") + number
            + u')';
    return false;
}

TInformerKind InformerKind(const QString& title)
{
    if (title.contains(QStringLiteral("Сообщение от технической поддержки")))
        return TInformerKind::Support;
    if (title.contains(QStringLiteral("Приход средств в размере")))
        return TInformerKind::Money;
    return TInformerKind::News;
}

bool DaysSince(const QString& created, const QDateTime& now, qint64& days)
{
    const QDateTime at = QDateTime::fromString(created, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid())
        return false;
    // The integer division drops the part of a day: 90000 seconds are 1 day, 86399 seconds are 0.
    days = at.secsTo(now) / 86400;
    return true;
}

} // namespace support
