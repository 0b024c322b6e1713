/*
 * Shows a list of text lines as HTML in a modal preview window. PreviewHTML keeps the form on the
 * stack for the length of the modal run, SetLines feeds it the text joined by PreviewText, and
 * both the browser and its document answer resource requests with an empty value.
 */
#include "operations/management/PreviewHTML.h"

#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"

#include <QVBoxLayout>

QVariant TOfflineDocument::loadResource(int, const QUrl&)
{
    return {};
}

TOfflineTextBrowser::TOfflineTextBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // The replacement goes in before any text is set, because content belongs to the document; the
    // browser is its parent and so deletes it.
    setDocument(new TOfflineDocument(this));
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant TOfflineTextBrowser::loadResource(int, const QUrl&)
{
    return {};
}

TFmPreviewHTML::TFmPreviewHTML(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmPreviewHTML"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    Browser = new TOfflineTextBrowser(this);
    Browser->setObjectName(QStringLiteral("HtmlViewer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Browser);
    resize(760, 540);
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TFmPreviewHTML::SetLines(const QStringList& lines)
{
    Browser->setHtml(management::PreviewText(lines));
}

namespace management {

QString PreviewText(const QStringList& lines)
{
    QString html;
    // Lines go in as they are, so their own tags take effect. The last line gets its break too,
    // and an empty list gives an empty string.
    for (const QString& line : lines)
        html += line + QStringLiteral("<br>\n");
    return html;
}

void PreviewHTML(const QStringList& lines, QWidget* parent)
{
    TFmPreviewHTML form(parent);
    form.SetLines(lines);
    ExecModal(form);
}

} // namespace management
