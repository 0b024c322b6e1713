#pragma once

#include "shell/dialogs/AmountField.h"
#include "shell/registration/KeyFileWriter.h"

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TIniFile;

// "Генерация ключа": a new key for an existing user ID from the certificate number and control code of
// the registration letter, saved as the key file with its certificate and private key beside it; the
// letter's data can be asked for again. Each operation makes its own channel without client certificate.
// The session's key is not touched.
class TfmRegKeyGeneration : public QDialog
{
    Q_OBJECT
public:
    // Works on Options.ini of the data folder (or IniFileName when given) for the server list.
    explicit TfmRegKeyGeneration(QWidget* parent = nullptr, const QString& IniFileName = QString());
    ~TfmRegKeyGeneration() override;

    void btnEditServersClick();
    void btnSendClick();
    void btnOkClick();

    // The three files of the last key saved (".dat", ".key", ".crt").
    QStringList SavedFiles() const { return FSavedFiles; }

    // The source of the key file's padding; empty: the program's generator.
    TRandomBelow FRandom;

    QLabel* lblCaption = nullptr;
    QLabel* lblInfo = nullptr;
    TAmountField* edtId = nullptr;
    QLineEdit* edtNum = nullptr;
    QLineEdit* edtControlCode = nullptr;
    QComboBox* cbServerName = nullptr;
    QToolButton* btnEditServers = nullptr;
    QPushButton* btnSend = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QString SelectedServer() const;

    std::unique_ptr<TIniFile> FIni;
    QStringList FSavedFiles;
};

// F + B + ".dat", ".key" and ".crt" for a chosen name: its folder F and its name B with every occurrence
// of its extension removed (letter case ignored).
QStringList KeyGenerationFileNames(const QString& Chosen);
