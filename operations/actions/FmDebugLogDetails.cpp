/*
 * Classifies the text of an exchange record, formats it to suit and shows it in a modal editor.
 * PreviewLogDetails builds the dialog on the stack and hands the text to LoadEditor, which takes
 * the kind from GetDataType, selects the lexer by it and only then sets the text from FormatData.
 * XML is parsed twice on this path: once to recognise it and once to produce the indented copy.
 */
#include "operations/actions/FmDebugLogDetails.h"

#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/SourceEditor.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

bool FormatXml(const QString& text, QString& formatted)
{
    QXmlStreamReader reader(text);
    QString out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    bool element = false;
    while (!reader.atEnd()) {
        reader.readNext();
        // What was copied so far stays in the local `out`; `formatted` is assigned only after a
        // complete parse, so a failed call leaves the caller's string as it was.
        if (reader.hasError())
            break;
        // Layout whitespace of the source would fight the writer's own indentation.
        if (reader.isWhitespace())
            continue;
        // Without a declaration in the source the writer adds none.
        if (reader.isStartDocument() && reader.documentVersion().isEmpty())
            continue;
        if (reader.isStartElement())
            element = true;
        writer.writeCurrentToken(reader);
    }
    if (reader.hasError() || !element)
        return false;
    formatted = out.trimmed();
    return true;
}

QString GetDataType(const QString& text)
{
    const QString trimmed = text.trimmed();
    QString kind = TSourceEditor::HtmlKind;
    QString unused;
    // Only the success of the parse matters here; the formatted text is dropped and made again by
    // FormatData.
    if (FormatXml(trimmed, unused))
        kind = TSourceEditor::XmlKind;
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    // Valid JSON that is not an object does not count: "[1,2]" parses without error, yet keeps the
    // HTML kind.
    if (error.error == QJsonParseError::NoError && json.isObject())
        kind = TSourceEditor::JsonKind;
    return kind;
}

QString FormatData(const QString& text, const QString& kind)
{
    const QString trimmed = text.trimmed();
    QString formatted;
    // If the kind says XML but the text does not parse, the trimmed text is returned instead.
    if (kind == TSourceEditor::XmlKind && FormatXml(trimmed, formatted))
        return formatted;
    return trimmed;
}

TFmDebugLogDetails::TFmDebugLogDetails(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmDebugLogDetails"));
    setWindowTitle(QStringLiteral("Отладочная информация"));
    Editor = new TSourceEditor(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Editor);
    resize(900, 600);
}

void TFmDebugLogDetails::LoadEditor(const QString& text)
{
    // Setting up the lexer and formatting a long record take a moment.
    const TWaitMiniScope wait(QStringLiteral("Загрузка визуального редактора"));
    FKind = GetDataType(text);
    Editor->SetLexerByName(FKind);
    Editor->setText(FormatData(text, FKind));
    // A record is looked at, never edited, whatever the command line says.
    Editor->setReadOnly(true);
}

bool PreviewLogDetails(const QString& Text, QWidget* parent)
{
    if (Text.isEmpty())
        return true;
    TFmDebugLogDetails viewer(parent);
    viewer.LoadEditor(Text);
    ExecModal(viewer);
    return true;
}
