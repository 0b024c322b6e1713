#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

// Counts how often files of one name in a folder are opened, by anyone, from the moment it is made: what
// tells a file read once from one read at every turn.
class TFileOpens
{
public:
    TFileOpens(const QString& folder, const QString& name) : FName(name.toUtf8())
    {
        FFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (FFd >= 0 && inotify_add_watch(FFd, QFile::encodeName(folder).constData(), IN_OPEN) < 0) {
            ::close(FFd);
            FFd = -1;
        }
    }
    ~TFileOpens()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFileOpens(const TFileOpens&) = delete;
    TFileOpens& operator=(const TFileOpens&) = delete;

    bool IsValid() const { return FFd >= 0; }

    // The opens since it was made; -1 when it cannot watch.
    int Count()
    {
        if (FFd < 0)
            return -1;
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t n = ::read(FFd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && QByteArray(event->name) == FName)
                    ++FCount;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return FCount;
    }

private:
    QByteArray FName;
    int FFd = -1;
    int FCount = 0;
};
