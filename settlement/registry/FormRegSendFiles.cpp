/*
 * Collects file paths for sending in a dialog that can add and remove them. FFiles holds the full
 * paths and lbFiles the bare names, row for row, so both must change together. AddClick passes the
 * chosen paths to AddFiles, which filters them; DeleteClick takes out the current row from both.
 * SendFiles runs the dialog and copies the paths out only after it was accepted.
 */
#include "settlement/registry/FormRegSendFiles.h"

#include "core/service/MessageBoxes.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TFormSendFiles::TFormSendFiles(const QString& filter, const QString& folder, QWidget* parent)
    : QDialog(parent), FFilter(filter), FFolder(folder)
{
    setObjectName(QStringLiteral("FormSendFiles"));
    setWindowTitle(QStringLiteral("Выбор файлов реестра"));
    auto* layout = new QVBoxLayout(this);
    lbFiles = new QListWidget(this);
    lbFiles->setObjectName(QStringLiteral("lbFiles"));
    layout->addWidget(lbFiles, 1);
    auto* buttons = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("Добавить"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDelete = new QPushButton(QStringLiteral("Удалить"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnSend = new QPushButton(QStringLiteral("Отправить"), this);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    buttons->addWidget(btnSend);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnAdd, &QPushButton::clicked, this, &TFormSendFiles::AddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFormSendFiles::DeleteClick);
    connect(btnSend, &QPushButton::clicked, this, &TFormSendFiles::SendClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only switches the button on; when the list runs empty the row becomes -1, and switching off
    // is left to updateButtons.
    connect(lbFiles, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            btnDelete->setEnabled(true);
    });
    resize(460, 300);
}

void TFormSendFiles::AddClick()
{
    AddFiles(ui::messages().chooseFiles(QStringLiteral("Выбор файлов реестра"), FFolder, FFilter, this));
}

// Each path is judged on its own, and a refused one does not stop the rest. With "/a/r.txt"
// listed, a second "/a/r.txt" is passed over silently, "/b/r.txt" brings the error box naming
// "/a/r.txt", and "/b/s.txt" after it is still added.
void TFormSendFiles::AddFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (path.isEmpty() || FFiles.contains(path))
            continue;
        const QString name = QFileInfo(path).fileName();
        const auto same = std::find_if(FFiles.cbegin(), FFiles.cend(),
                                       [&name](const QString& f) { return QFileInfo(f).fileName() == name; });
        if (same != FFiles.cend()) {
            ShowError(QStringLiteral("Файл с именем ") + name + QStringLiteral(" уже выбран: ") + *same);
            continue;
        }
        FFiles.append(path);
        lbFiles->addItem(QFileInfo(path).fileName());
    }
    if (!FFiles.isEmpty())
        btnSend->setEnabled(true);
}

void TFormSendFiles::DeleteClick()
{
    const int row = lbFiles->currentRow();
    // The row is -1 when no line is current.
    if (row < 0 || row >= FFiles.size())
        return;
    FFiles.removeAt(row);
    // takeItem gives up the list's ownership of the item, so it has to be deleted here.
    delete lbFiles->takeItem(row);
    // Comes after the removal, since taking the item can move the current row and run the handler
    // that enables btnDelete.
    updateButtons();
}

void TFormSendFiles::updateButtons()
{
    if (FFiles.isEmpty()) {
        btnSend->setEnabled(false);
        btnDelete->setEnabled(false);
    }
}

void TFormSendFiles::SendClick()
{
    accept();
}

// On cancel `files` keeps what the caller had in it.
bool SendFiles(QStringList& files, const QString& filter, const QString& folder, QWidget* parent)
{
    TFormSendFiles dialog(filter, folder, parent);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    files = dialog.Files();
    return true;
}
