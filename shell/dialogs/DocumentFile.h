#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

// Documents the server sends as Base64 text (contracts, questionnaires) saved as PDF files and opened.

// The bytes of a Base64 document; whitespace and line folding are allowed. False, with the reason, when the
// text is empty or not Base64 at all, so that no empty or broken file is ever written.
bool DecodeBase64Document(const QString& base64, QByteArray& body, QString& err);

// The name a PDF is saved under: ".pdf" is added unless the name already ends with it in any letter case.
QString WithPdfSuffix(const QString& FileName);

// Writes the whole file or nothing; false with the reason.
bool WriteDocumentFile(const QString& path, const QByteArray& body, QString& err);

// The text a failed save is reported with, the reason appended.
QString DocumentSaveError(const QString& reason);

// Gives the document's Base64 text, or false with the reason.
using TDocumentFetch = std::function<bool(QString& base64, QString& err)>;

// What the save dialog and the confirmation say.
struct TDocumentSave
{
    QString Caption{};
    QString ProposedName{};
    QString Filter = QStringLiteral("Документы (*.pdf)");
    // The confirmation: Saved + the file's path + ")", a line break, then Question.
    QString Saved = QStringLiteral("Файл успешно сохранен (");
    QString Question = QStringLiteral("Открыть файл?");
};

// Asks for a file name, fetches and decodes the document, writes it under the name with its ".pdf", asks
// whether to open it and opens it through the desktop service. Every failure shows (and logs)
// "Произошла ошибка при сохранении файла: " with the reason and writes nothing. True when the file was
// written; `written`, when given, receives its path. A cancelled save dialog fetches nothing.
bool SaveDocumentAsPdf(const TDocumentSave& save, const TDocumentFetch& fetch, QWidget* parent = nullptr,
                       QString* written = nullptr);
