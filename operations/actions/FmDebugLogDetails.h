#pragma once

#include <QDialog>
#include <QString>

class TSourceEditor;

// The kind of an exchange record, named as the source editor's lexers are: "HTML documents" unless the trimmed text is well-formed XML ("XML documents") or a JSON object ("Java
// script"); the JSON test comes last and wins.
QString GetDataType(const QString& text);
// The text's XML re-written one element per line, indented by nesting; false when it is not well-formed.
bool FormatXml(const QString& text, QString& formatted);
// The trimmed text as the viewer shows it for its kind: XML pretty-printed, the others as they are.
QString FormatData(const QString& text, const QString& kind);

// "Отладочная информация": one exchange record, formatted by its kind, read-only.
class TFmDebugLogDetails : public QDialog
{
    Q_OBJECT
public:
    explicit TFmDebugLogDetails(QWidget* parent = nullptr);

    void LoadEditor(const QString& text);

    QString FKind;
    TSourceEditor* Editor = nullptr;
};

// Shows one exchange record formatted by its kind (XML, JSON or HTML); nothing for an empty text. True.
bool PreviewLogDetails(const QString& Text, QWidget* parent = nullptr);
