/*
 * Edits a Windows-1251 template file in a code editor, next to a list of keywords that can be
 * inserted as markers. EditCheckTemplate chooses the file for the interface language, fills the
 * list, loads the text and runs the dialog modally. Saving goes through WriteFile, whether it
 * starts from the Save button or from the question CanClose asks about unsaved changes. FSaved
 * tells whether the editor's text still needs saving, while FWrote stays true after the first
 * successful write and becomes the editor's result. FFileName has to be set before LoadTemplate,
 * since loading, saving and restoring the default all build on it.
 */
#include "operations/actions/DlgTemplate.h"

#include "core/local/ConfigKRV.h"
#include "core/local/PrivateFiles.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "operations/actions/CheckReceipt.h"
#include "platform/Codepage.h"
#include "platform/ErrorTexts.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/DialogLanguage.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/SourceEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

using picklists::LangText;

TfmDlgTemplate::TfmDlgTemplate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDlgTemplate"));
    setWindowTitle(QStringLiteral("Редактирование шаблона"));
    resize(760, 480);

    listKeywords = new QListWidget(this);
    listKeywords->setObjectName(QStringLiteral("listKeywords"));
    connect(listKeywords, &QListWidget::itemDoubleClicked, this, &TfmDlgTemplate::btnInsertClick);
    SynMemo = new TSourceEditor(this);
    SynMemo->setObjectName(QStringLiteral("SynMemo"));
    SynMemo->SetLexerByName(TSourceEditor::KeywordKind);
    SynMemo->KeywordLexer()->AddKeyword(QStringLiteral("{"));
    SynMemo->KeywordLexer()->AddKeyword(QStringLiteral("}"));
    SynMemo->setFolding(QsciScintilla::NoFoldStyle);
    // setText emits textChanged just as typing does, so FLoading keeps the initial load from
    // counting as a user's change.
    connect(SynMemo, &QsciScintilla::textChanged, this, [this] {
        if (!FLoading)
            FSaved = false;
    });

    btnInsert = new QPushButton(this);
    btnInsert->setObjectName(QStringLiteral("btnInsert"));
    btnInsert->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    // Push buttons in a QDialog are auto-default unless told otherwise; turning that off here and
    // on the other two leaves Enter to the Save button.
    btnInsert->setAutoDefault(false);
    connect(btnInsert, &QPushButton::clicked, this, &TfmDlgTemplate::btnInsertClick);
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    connect(btnSave, &QPushButton::clicked, this, &TfmDlgTemplate::btnSaveClick);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &TfmDlgTemplate::reject);
    btnDef = new QPushButton(QStringLiteral("Загрузить исходный"), this);
    btnDef->setObjectName(QStringLiteral("btnDef"));
    btnDef->setAutoDefault(false);
    connect(btnDef, &QPushButton::clicked, this, &TfmDlgTemplate::btnDefClick);

    auto* keywords = new QWidget(this);
    auto* keywordsLayout = new QHBoxLayout(keywords);
    keywordsLayout->setContentsMargins(0, 0, 0, 0);
    keywordsLayout->addWidget(listKeywords, 1);
    keywordsLayout->addWidget(btnInsert, 0, Qt::AlignVCenter);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(keywords);
    splitter->addWidget(SynMemo);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 500});
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDef);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    ApplyDialogLanguage(this);
}

void TfmDlgTemplate::AddKeyword(const QString& name, const QString& caption)
{
    SynMemo->KeywordLexer()->AddKeyword(name);
    // Passing the list as parent appends the item and gives the list its ownership.
    auto* item = new QListWidgetItem(caption + QStringLiteral(" - ") + name, listKeywords);
    // btnInsertClick builds the marker from this stored name, not from the visible line.
    item->setData(Qt::UserRole, name);
}

bool TfmDlgTemplate::ReadFile(const QString& file, QString& text) const
{
    QFile f(file);
    // On failure the text is left untouched, so callers must go by the result.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    text = Cp1251::toUnicode(f.readAll());
    return true;
}

void TfmDlgTemplate::LoadTemplate()
{
    QString text;
    const bool read = ReadFile(FFileName, text);
    FLoading = true;
    SynMemo->setText(read ? text : QString());
    FLoading = false;
    // Set after a failed read too: the empty editor then closes without a question unless the user
    // types something.
    FSaved = true;
    if (!read)
        ShowMessage(LangText(QStringLiteral("message690")), TMsgDlgType::mtError);
}

void TfmDlgTemplate::btnInsertClick()
{
    QListWidgetItem* item = listKeywords->currentItem();
    // A list widget can keep a current item that is no longer selected, so both are checked before
    // anything is inserted.
    if (!item || !item->isSelected())
        return;
    // The keyword the line was made from: a caption holding " - " cannot split it.
    const QString marker = FPrefix + item->data(Qt::UserRole).toString() + FSuffix;
    // The marker goes in through the clipboard, so it replaces a selection as an ordinary paste
    // does; the clipboard's earlier text is put back afterwards. With the default prefix and
    // suffix, the keyword "chek" is inserted as "<%chek%>".
    QClipboard* clipboard = QApplication::clipboard();
    const QString before = clipboard->text();
    clipboard->setText(marker);
    SynMemo->paste();
    clipboard->setText(before);
    FSaved = false;
    SynMemo->setFocus();
}

void TfmDlgTemplate::btnDefClick()
{
    QString text;
    // The default lies beside the template under the same name plus ".default". If it cannot be
    // read, the editor keeps its text.
    if (!ReadFile(FFileName + QStringLiteral(".default"), text)) {
        ShowMessage(LangText(QStringLiteral("message688")), TMsgDlgType::mtError);
        return;
    }
    // Loaded without FLoading, because this is a real change: the template file itself stays as it
    // was until the user saves.
    SynMemo->setText(text);
    FSaved = false;
}

bool TfmDlgTemplate::WriteFile()
{
    // The file is 1251: a character it has no byte for would be written as "?", so nothing is written and the
    // text stays as typed for the user to mend.
    const QString text = SynMemo->text();
    QByteArray bytes;
    if (!Cp1251::fromUnicode(text, bytes)) {
        ShowError(Cp1251::unencodableText(QStringLiteral("Шаблон"), Cp1251::firstUnencodable(text)));
        return false;
    }
    QString reason;
    if (!WriteDataFile(FFileName, bytes, reason)) {
        ShowError(QStringLiteral("Файл не записан: ") + reason);
        return false;
    }
    // Reached only after a successful write, so a failed one leaves the text marked as unsaved.
    FSaved = true;
    FWrote = true;
    return true;
}

void TfmDlgTemplate::btnSaveClick()
{
    // When the write fails the dialog stays open with the text still in the editor.
    if (WriteFile())
        accept();
}

bool TfmDlgTemplate::CanClose()
{
    if (FSaved)
        return true;
    // Yes lets the window close only if the write succeeds, No drops the changes, and any other
    // answer keeps the window open.
    switch (ui::messages().ask(ui::MessageKind::Confirmation, windowTitle(), LangText(QStringLiteral("message689")),
                               this, true)) {
    case ui::Answer::Yes: return WriteFile();
    case ui::Answer::No: return true;
    default: return false;
    }
}

// The Cancel button and the Escape key both arrive here, so neither can skip the question about
// unsaved changes.
void TfmDlgTemplate::reject()
{
    if (CanClose())
        QDialog::reject();
}

void TfmDlgTemplate::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open after a cancelled question or a failed write.
    if (CanClose())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

bool EditCheckTemplate(QWidget* parent)
{
    const QString lang = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Main->Lang() : TMainOpt::DefaultLang;
    TfmDlgTemplate w(parent);
    w.FFileName = CheckTemplateFile(dmApi ? dmApi->PathSettings : QString(), lang);
    // Each pair is the keyword as it stands in a marker and the key of its caption in the language
    // texts.
    const std::pair<const char*, const char*> keywords[] = {
        {"chek", "check_num"},          {"transact", "transact"},         {"date", "payment_date"},
        {"oper", "provider"},           {"summpay", "amount_before"},     {"summend", "amount_after"},
        {"curr", "currency"},           {"persent", "comiss_persent"},    {"comiss", "comiss_shop"},
        {"syspersent", "sys_persent"},  {"syscomiss", "sys_comiss"},      {"params", "payment_params"}};
    for (const auto& [name, caption] : keywords)
        w.AddKeyword(QLatin1String(name), LangText(QLatin1String(caption)));
    w.LoadTemplate();
    ExecModal(w);
    // Wrote() is used rather than the dialog's result, because answering Yes while cancelling also
    // saves the file although the dialog then ends as rejected.
    return w.Wrote();
}
