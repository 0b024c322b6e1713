/*
 * Lets the operator pick one of the questionnaires the server lists and save it as a PDF or open
 * it in the desktop's viewer. GetListDocument sets the user id, loads the list and shows the
 * dialog if loading succeeded. Saving and opening both go through FetchDocument, which requests
 * the chosen document anew at each click; nothing is cached. Opening writes a temporary file whose
 * path is kept in a list, and the listed files are deleted when the dialog closes or is destroyed.
 */
#include "users/operations/GetListDocumentPrintType.h"

#include "core/dictionaries/LocalData.h"
#include "core/local/UserFolders.h"
#include "core/service/MessageBoxes.h"
#include "platform/ui/DesktopService.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/DocumentFile.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "users/UserDialogSupport.h"

#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace {

const QString kScript = QStringLiteral("semtra/direct.py");

} // namespace

TFmGetListDocumentPrintType::TFmGetListDocumentPrintType(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmGetListDocumentPrintType"));
    setWindowTitle(QStringLiteral("Анкеты"));
    setMinimumWidth(460);

    auto* lblHeader = new QLabel(QStringLiteral("Выберите необходимую анкету и сохраните её на компьютер"), this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setWordWrap(true);
    QFont bold = lblHeader->font();
    bold.setBold(true);
    lblHeader->setFont(bold);
    auto* lblDocuments = new QLabel(QStringLiteral("Доступные анкеты:"), this);
    lblDocuments->setObjectName(QStringLiteral("lblDocuments"));
    cbDocuments = new QComboBox(this);
    cbDocuments->setObjectName(QStringLiteral("cbDocuments"));
    lblDocuments->setBuddy(cbDocuments);
    // The handler touches btnSave and btnOpen, which are created further down, so the list must
    // stay empty until both exist.
    connect(cbDocuments, &QComboBox::currentIndexChanged, this, &TFmGetListDocumentPrintType::updateButtons);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    btnSave = button("btnSave", QStringLiteral("Сохранить"));
    btnOpen = button("btnOpen", QStringLiteral("Открыть"));
    btnPrint = button("btnPrint", QStringLiteral("Печать"));
    btnPrint->setEnabled(false);
    btnPrint->hide();
    connect(btnSave, &QPushButton::clicked, this, &TFmGetListDocumentPrintType::btnSaveClick);
    connect(btnOpen, &QPushButton::clicked, this, &TFmGetListDocumentPrintType::btnOpenClick);

    auto* field = new QHBoxLayout;
    field->addWidget(lblDocuments);
    field->addWidget(cbDocuments, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSave);
    buttons->addWidget(btnOpen);
    buttons->addWidget(btnPrint);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addLayout(field);
    layout->addStretch(1);
    layout->addLayout(buttons);

    updateButtons();
    userdlg::ApplyLang(this);
}

TFmGetListDocumentPrintType::~TFmGetListDocumentPrintType()
{
    removeTemporaryFiles();
}

QString TFmGetListDocumentPrintType::DisplayName(const QString& name)
{
    // The suffix is the part after the last dot: for "Form.PDF.pdf" it is "pdf", and removing
    // ".pdf" without regard to case leaves "Form". A name without a dot comes back unchanged.
    const QString suffix = QFileInfo(name).suffix();
    if (suffix.isEmpty())
        return name;
    QString shown = name;
    shown.remove(QLatin1Char('.') + suffix, Qt::CaseInsensitive);
    return shown;
}

QString TFmGetListDocumentPrintType::SafeFileName(const QString& name)
{
    static const QRegularExpression unsafe(QStringLiteral(R"([/\\:*?"<>|\x00-\x1f])"));
    QString safe = name;
    safe.replace(unsafe, QStringLiteral("_"));
    // One pass can leave a new pair behind, so it repeats until none is left: "a...b" becomes
    // "a..b", then "a.b".
    while (safe.contains(QLatin1String("..")))
        safe.replace(QLatin1String(".."), QLatin1String("."));
    safe = safe.trimmed();
    // Leading dots go last, so "../x" ends as "_x": the slash becomes an underscore, the pair
    // shrinks to one dot, and that dot is dropped. A name of dots alone ends empty and becomes
    // "document".
    while (safe.startsWith(QLatin1Char('.')))
        safe.remove(0, 1);
    return safe.isEmpty() ? QStringLiteral("document") : safe;
}

void TFmGetListDocumentPrintType::updateButtons()
{
    const bool chosen = cbDocuments->currentIndex() >= 0;
    btnSave->setEnabled(chosen);
    btnOpen->setEnabled(chosen);
}

bool TFmGetListDocumentPrintType::LoadDocuments()
{
    TOneCommand c;
    c.Title = QStringLiteral("Получение списка анкет для печати");
    c.Cmd = QStringLiteral("getlist_document_print_type");
    c.Script = kScript;
    c.Tries = 2;
    c.WaitMs = 100;
    const IDataSetPtr table = userdlg::FetchTable(c);
    if (!table)
        return false;
    const int code = table->GetHeader()->IndexOf(QStringLiteral("code"));
    const int name = table->GetHeader()->IndexOf(QStringLiteral("name"));
    cbDocuments->clear();
    // A table lacking either column adds no rows; the list then stays empty, yet the method still
    // returns true and both buttons are disabled.
    for (int row = 0; code >= 0 && name >= 0 && row < table->GetRowCount(); ++row)
        ComboAddItem(cbDocuments, DisplayName(table->GetItem(row, name).toString()),
                     table->GetItem(row, code).toString());
    cbDocuments->setCurrentIndex(cbDocuments->count() > 0 ? 0 : -1);
    // Called directly because Qt emits no index change when the index stays the same, as with an
    // empty list that was at -1 already.
    updateButtons();
    return true;
}

bool TFmGetListDocumentPrintType::FetchDocument(QByteArray& body, QString& err)
{
    body.clear();
    TOneCommand c;
    c.Title = QStringLiteral("Печать анкеты");
    c.Cmd = QStringLiteral("document_print");
    c.Script = kScript;
    c.Params = CreateHybridArray();
    c.Params->SetItems(QStringLiteral("code"), ComboGetValue(cbDocuments));
    c.Params->SetItems(QStringLiteral("uid"), FUId);
    c.Tries = 2;
    c.WaitMs = 100;
    TOneCommandReport report;
    // Both reports are turned off: the failure text travels back in err, and the calling button
    // handler decides how it is shown.
    report.InfoOnSuccess = false;
    report.ErrorOnFailure = false;
    IResultCMDPtr res;
    if (!SendOneCommand(c, &res, &err, report))
        return false;
    return DecodeBase64Document(res->GetAnswerValue(QStringLiteral("file_body")), body, err);
}

void TFmGetListDocumentPrintType::btnSaveClick()
{
    GuardedAction([this] {
        if (cbDocuments->currentIndex() < 0)
            return;
        TDocumentSave save;
        save.Caption = QStringLiteral("Сохранить анкету");
        // The whole proposed name is cleaned, since the list text came from the server. "Form" for
        // user 15 is proposed as "Form 15.pdf".
        save.ProposedName =
            SafeFileName(cbDocuments->currentText() + QLatin1Char(' ') + FUId + QStringLiteral(".pdf"));
        // No document, no file: a failed request must not leave an empty file reported as saved.
        SaveDocumentAsPdf(
            save,
            [this](QString& base64, QString& err) {
                QByteArray body;
                if (!FetchDocument(body, err))
                    return false;
                base64 = QString::fromLatin1(body.toBase64());
                return true;
            },
            this);
    });
}

void TFmGetListDocumentPrintType::btnOpenClick()
{
    GuardedAction([this] {
        if (cbDocuments->currentIndex() < 0)
            return;
        QByteArray body;
        QString err;
        if (!FetchDocument(body, err)) {
            ShowError(err);
            return;
        }
        // A fresh UUID as the name keeps repeated openings of the same document from overwriting a
        // file a viewer may still hold, and keeps server text out of the path.
        const QString path = QDir(PathTemporary()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces)
                                                            + QStringLiteral(".pdf"));
        if (!WriteDocumentFile(path, body, err)) {
            ShowError(DocumentSaveError(err));
            return;
        }
        // Give the file system a moment before another program reads the file.
        QEventLoop pause;
        QTimer::singleShot(100, &pause, &QEventLoop::quit);
        // This local loop keeps handling events during the 100 ms, so the window still repaints
        // and reacts to input, unlike with a blocking sleep.
        pause.exec();
        FListFiles.append(path);
        ui::desktop().openFile(path);
    });
}

void TFmGetListDocumentPrintType::removeTemporaryFiles()
{
    for (const QString& path : std::as_const(FListFiles))
        QFile::remove(path);
    FListFiles.clear();
}

void TFmGetListDocumentPrintType::done(int result)
{
    // In QDialog accept, reject and the window's close button all end in done, so the temporary
    // files are removed on each of these ways out.
    removeTemporaryFiles();
    QDialog::done(result);
}

bool GetListDocument(const QString& UserId, QWidget* parent)
{
    TFmGetListDocumentPrintType dialog(parent);
    dialog.FUId = UserId;
    if (!dialog.LoadDocuments())
        return false;
    return ExecModal(dialog) == QDialog::Accepted;
}
