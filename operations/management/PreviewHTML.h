#pragma once

#include <QDialog>
#include <QStringList>
#include <QTextBrowser>
#include <QTextDocument>

// A document that loads nothing a text refers to (the stock one falls back to reading local files).
class TOfflineDocument : public QTextDocument
{
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};

// A browser that never fetches what a text refers to: news bodies are written by hand and may name
// outside pictures, style sheets or local files; a preview must not reach any of them.
class TOfflineTextBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit TOfflineTextBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

// "Предварительный просмотр": the body of a news item as HTML.
class TFmPreviewHTML : public QDialog
{
    Q_OBJECT
public:
    explicit TFmPreviewHTML(QWidget* parent = nullptr);

    void SetLines(const QStringList& lines);

    TOfflineTextBrowser* Browser = nullptr;
};

namespace management {
// Each line followed by "<br>" and a line break, so that the body's own line breaks show.
QString PreviewText(const QStringList& lines);
// Shows the lines as HTML, modally.
void PreviewHTML(const QStringList& lines, QWidget* parent = nullptr);
} // namespace management
