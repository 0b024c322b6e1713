#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace standin {

// The stand-in writes its answers itself (pugixml), independent of the client's own builder,
// so that the client's parser is checked against a second writer.
struct AnswerColumn
{
    QString name;
    QString caption;
    QString type = QStringLiteral("str");
    QString display = QStringLiteral("show"); // empty: attribute left out
};

struct AnswerTable
{
    QString name;
    QList<AnswerColumn> columns;
    QList<QStringList> rows;
};

struct Answer
{
    int status = 2;
    int result = 0;
    QString resultText = QStringLiteral("Операция успешно завершена.");
    QString statusText = QStringLiteral("Команда выполнена");
    qint64 transact = 0;
    QString extTransact;   // empty: the request's own mark is echoed
    QString date;          // empty: the server's local time, yyyyMMddhhmmss
    QList<QPair<QString, QString>> advanced;
    QList<AnswerTable> tables;

    static Answer success() { return {}; }
    static Answer refusal(int result, const QString& text)
    {
        Answer a;
        a.result = result;
        a.resultText = text;
        return a;
    }
    Answer& value(const QString& name, const QString& v)
    {
        advanced.append({name, v});
        return *this;
    }
};

// The answer document in UTF-8 with its declaration.
QByteArray writeAnswer(const Answer& answer);

// An answer document (a fixture file) read back into an Answer: status, result, texts, the named values and
// every table with its columns; false with the reason when the file is missing or not such a document.
bool readAnswerFile(const QString& path, Answer& answer, QString* error = nullptr);

} // namespace standin
