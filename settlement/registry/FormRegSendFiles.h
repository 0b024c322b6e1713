#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

// Gathers the files of one outgoing registry: the list shows names, the dialog keeps the full paths.
class TFormSendFiles : public QDialog
{
    Q_OBJECT
public:
    TFormSendFiles(const QString& filter, const QString& folder, QWidget* parent = nullptr);

    void AddClick();
    void DeleteClick();
    void SendClick();
    // Adds the paths not yet in the list; a file whose name is already listed from another folder is refused in
    // the error box, since the archive holds one file per name.
    void AddFiles(const QStringList& paths);

    QStringList Files() const { return FFiles; }

    QListWidget* lbFiles = nullptr;
    QPushButton *btnAdd = nullptr, *btnDelete = nullptr, *btnSend = nullptr, *btnCancel = nullptr;

private:
    void updateButtons();

    QString FFilter, FFolder;
    QStringList FFiles;
};

// True when closed with "Отправить", `files` then holding the chosen full paths (possibly none).
bool SendFiles(QStringList& files, const QString& filter, const QString& folder, QWidget* parent = nullptr);
