#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

// What the support desk's screens share: the topic status words and their filter entries, the row look, the
// names of files that come from the other side, and the normalised passport line.
namespace support {

inline const QString kSupportScript = QStringLiteral("semtra/support.py");
inline const QString kRightsScript = QStringLiteral("semtra/rights.py");
inline const QString kSubdealerScript = QStringLiteral("semtra/subdealer.py");
inline const QString kStatisticsScript = QStringLiteral("semtra/statistics.py");
inline const QString kRegisterScript = QStringLiteral("semtra/register.py");
inline const QString kNotfinScript = QStringLiteral("semtra/notfin_service.py");
// The right that arms the second hidden step of the topics list and the correspondence.
inline constexpr int kTrustRight = 73411;

// One entry of the status check list: its tag, caption and the word(s) it sends.
struct TStatusEntry
{
    int Tag;
    QString Caption;
    QString Words;
};
const QList<TStatusEntry>& StatusEntries();
// The word(s) of a tag; "status not found (n)" for any other number.
QString GetStatusText(int tag);
// The "status" parameter: the words of the checked tags in the order of the entries; "-1" for none.
QString StatusParam(const QList<int>& checkedTags);

// Rows waiting for staff are pink, the others white; the current row or a selected cell a shade darker.
QColor TopicRowColor(const QString& status, bool current);
// The icon of a status word (a neutral one for any word without its own) and of an urgency code (none for a
// code other than "1", "2", "3").
QIcon StatusIcon(const QString& status);
QIcon UrgencyIcon(const QString& urgency);
// The icons of the actions "Закрыть тему" and "Ответ не требуется", which the archive and ignore rows share.
QIcon CloseTopicIcon();
QIcon IgnoreTopicIcon();

// A file name the other side sent, reduced to its last component so that it cannot leave the folder it is
// written to; `fallback` when nothing usable is left.
QString SafeFileName(const QString& name, const QString& fallback);
// The bytes as UTF-8 text; as they are (one character a byte) when they are not UTF-8.
QString Utf8OrAsIs(const QByteArray& bytes);
// The picture and its file name from an avatar value ("<base64 picture>:<base64 name>;..."); false when the
// value holds no picture.
bool DecodeAvatar(const QString& value, QByteArray& picture, QString& fileName);

// A passport line checked and normalised ("1234 567890"); false with the message to show.
bool PrepairData(const QString& line, QString& normalised, QString& error);

// The kind of an unread notification, decided by its title.
enum class TInformerKind { Support, Money, News };
TInformerKind InformerKind(const QString& title);

// The whole days from `created` ("yyyy-MM-dd hh:mm:ss") to `now`; false when it does not read as a date.
bool DaysSince(const QString& created, const QDateTime& now, qint64& days);

} // namespace support
