#pragma once

#include "platform/ui/MessageService.h"

#include <QList>
#include <QQueue>

namespace ui {

// For tests: records every message and answers from a script (OK or Yes, the given value, no file by default).
class RecordingMessageService final : public IMessageService
{
public:
    struct Shown
    {
        MessageKind kind;
        QString title;
        QString text;
        bool question = false;     // asked with Yes and No
        bool withCancel = false;   // ... and Cancel
    };

    QList<Shown> shown;
    // Answers to the next boxes; OK (Yes for a question) when empty. A question takes Ok as Yes, Discard as No
    // and Cancel as No (Cancel where offered), so a script written for a confirmation still reads.
    QQueue<Answer> answers;
    QQueue<QString> inputs;          // values for the next questions; cancelled when empty
    QQueue<QString> files;           // paths for the next file or folder choices; cancelled when empty
    QQueue<QStringList> fileLists;   // paths for the next several-file choices; cancelled when empty
    QQueue<QString> fileTypes;       // the types chosen with the next files to write; the one offered when empty

    Answer showMessage(MessageKind kind, const QString& title, const QString& text, QWidget*) override
    {
        shown.append({kind, title, text});
        return answers.isEmpty() ? Answer::Ok : answers.dequeue();
    }
    Answer ask(MessageKind kind, const QString& title, const QString& text, QWidget*, bool withCancel) override
    {
        shown.append({kind, title, text, true, withCancel});
        const Answer a = answers.isEmpty() ? Answer::Yes : answers.dequeue();
        if (a == Answer::Ok)
            return Answer::Yes;
        if (a == Answer::Discard)
            return Answer::No;
        if (a == Answer::Cancel)
            return withCancel ? Answer::Cancel : Answer::No;
        return a;
    }
    bool inputValue(const QString& title, const QString& prompt, QString& value, QWidget*) override
    {
        shown.append({MessageKind::Information, title, prompt});
        if (inputs.isEmpty())
            return false;
        value = inputs.dequeue();
        return true;
    }
    QString chooseFile(const QString&, const QString&, const QString&, bool, QWidget*) override
    {
        return files.isEmpty() ? QString() : files.dequeue();
    }
    QString chooseSaveFile(const QString&, const QString&, const QString&, QString& chosenFilter, QWidget*) override
    {
        if (!fileTypes.isEmpty())
            chosenFilter = fileTypes.dequeue();
        return files.isEmpty() ? QString() : files.dequeue();
    }
    QStringList chooseFiles(const QString&, const QString&, const QString&, QWidget*) override
    {
        return fileLists.isEmpty() ? QStringList() : fileLists.dequeue();
    }
    QString chooseFolder(const QString&, const QString&, QWidget*) override
    {
        return files.isEmpty() ? QString() : files.dequeue();
    }

    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
};

} // namespace ui
