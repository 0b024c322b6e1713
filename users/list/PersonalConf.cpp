/*
 * Turns a list of users into the text of an INI file and puts it on disk. PersonalConfAccount
 * settles which account and card number a row gets, PersonalConfText renders the finished rows to
 * bytes, and WritePersonalConf stores such bytes. The functions share no state, so the caller
 * carries the result of one to the next.
 */
#include "users/list/PersonalConf.h"

#include "platform/Codepage.h"
#include "platform/ErrorTexts.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void PersonalConfAccount(const QString& cardZenk, const QString& zenk, const QString& cards, QString& account,
                         QString& cardNumber)
{
    if (cardZenk.isEmpty() || cardZenk == QLatin1String("None")) {
        account = zenk;
        cardNumber = cards;
        return;
    }
    // For "55:700,66:800" only "55:700" counts, giving card 55 and account 700; a lone "55" gives
    // card 55 and an empty account.
    const QString pair = cardZenk.section(QLatin1Char(','), 0, 0);
    const qsizetype colon = pair.indexOf(QLatin1Char(':'));
    cardNumber = colon < 0 ? pair : pair.left(colon);
    account = colon < 0 ? QString() : pair.mid(colon + 1);
}

QByteArray PersonalConfText(const QList<TPersonalConfRow>& rows, const QString& storedPassword)
{
    QStringList lines;
    lines << QStringLiteral("[main]") << QStringLiteral("Item count = %1").arg(rows.size()) << QString();
    for (int i = 0; i < rows.size(); ++i) {
        const TPersonalConfRow& r = rows[i];
        // Sections count from 1: two rows give Item_1 and Item_2, in line with the count in
        // [main].
        lines << QStringLiteral("[Item_%1]").arg(i + 1) << QStringLiteral("ID = ") + r.Uid
              << QStringLiteral("Zenk = ") + r.Zenk << QStringLiteral("Card number = ") + r.CardNumber
              << QStringLiteral("Name = ") + r.Name << QStringLiteral("Login = ") + r.Login
              << QStringLiteral("Password = ") + storedPassword << QStringLiteral("Key file = ")
              << QStringLiteral("Pay password = ") << QStringLiteral("Point number = 0")
              << QStringLiteral("Category = -1") << QStringLiteral("Balance = ") + r.Balance
              << QStringLiteral("Checked = 0") << QStringLiteral("Number point = ")
              << QStringLiteral("Variant count = 0") << QString();
    }
    QByteArray out;
    for (const QString& line : lines)
        out += Cp1251::fromUnicodeLossy(line) + "\r\n";
    return out;
}

bool WritePersonalConf(const QString& path, const QByteArray& text, QString& error)
{
    const QByteArray target = QFile::encodeName(path);
    auto fail = [&](const QByteArray& temp, int code) {
        error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, SystemErrorText(code));
        if (!temp.isEmpty())
            ::unlink(temp.constData());
        return false;
    };
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // The temporary file sits beside the target because rename cannot cross file systems.
        // O_EXCL refuses a name that already exists, and only that error leads to another random
        // suffix.
        temp = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail(QByteArray(), errno);
    ::fchmod(fd, 0600);
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved before close, which may overwrite errno.
            const int code = errno;
            ::close(fd);
            return fail(temp, code);
        }
        // write may accept only part of the data, so the loop goes on from there.
        done += n;
    }
    // Flushing comes before the rename, so the target name is not switched to contents still
    // unwritten; until the rename the old file stays as it was.
    if (::fsync(fd) != 0 || ::close(fd) != 0)
        return fail(temp, errno);
    if (::rename(temp.constData(), target.constData()) != 0)
        return fail(temp, errno);
    return true;
}
