#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The result of a received registry: the text, the folder of the stored file on request.
class TFmShowDialog : public QDialog
{
    Q_OBJECT
public:
    TFmShowDialog(const QString& text, const QString& path, QWidget* parent = nullptr);

    void OpenFolderClick();

    QLabel* lblText = nullptr;
    QPushButton* btnOpenFolder = nullptr;
    QPushButton* btnOk = nullptr;

private:
    QString FPath;
};

// Shows the dialog; true when closed with "Ок".
bool ShowOpen(const QString& text, const QString& path, QWidget* parent = nullptr);
