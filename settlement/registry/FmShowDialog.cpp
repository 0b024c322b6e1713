/*
 * Shows a message with two ways on: "Ок" closes the dialog, while the folder button asks the
 * desktop service to reveal the stored path and leaves the dialog open. ShowOpen builds it on the
 * stack, runs it modally and turns the result into a bool.
 */
#include "settlement/registry/FmShowDialog.h"

#include "core/service/MessageBoxes.h"
#include "platform/ui/DesktopService.h"
#include "shell/ModalRunner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFmShowDialog::TFmShowDialog(const QString& text, const QString& path, QWidget* parent)
    : QDialog(parent), FPath(path)
{
    setObjectName(QStringLiteral("FmShowDialog"));
    setWindowTitle(QStringLiteral("Информация"));
    auto* layout = new QVBoxLayout(this);
    lblText = new QLabel(text, this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setWordWrap(true);
    lblText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblText);
    auto* buttons = new QHBoxLayout;
    btnOpenFolder = new QPushButton(QStringLiteral("Открыть папку с файлом"), this);
    btnOpenFolder->setObjectName(QStringLiteral("btnOpenFolder"));
    btnOk = new QPushButton(QStringLiteral("Ок"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Enter accepts the dialog rather than opening the folder.
    btnOk->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(btnOpenFolder);
    buttons->addWidget(btnOk);
    layout->addLayout(buttons);
    connect(btnOpenFolder, &QPushButton::clicked, this, &TFmShowDialog::OpenFolderClick);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(420);
}

// The path is used only here, at the click, so a file that cannot be revealed shows up as an error
// box and not when the dialog opens.
void TFmShowDialog::OpenFolderClick()
{
    if (!ui::desktop().revealFile(FPath))
        ShowError(QStringLiteral("Не удалось открыть папку с файлом ") + FPath);
}

// Closing by Esc or the window's cross rejects the dialog and gives false.
bool ShowOpen(const QString& text, const QString& path, QWidget* parent)
{
    TFmShowDialog dialog(text, path, parent);
    return ExecModal(dialog) == QDialog::Accepted;
}
