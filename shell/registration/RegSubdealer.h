#pragma once

#include "core/answers/ResultCMD.h"
#include "core/channel/CMD.h"
#include "shell/dialogs/AmountField.h"
#include "shell/registration/KeyFileWriter.h"

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TIniFile;
namespace ui { class RadioGroup; }

// The registration of a new user (a legal entity or an individual entrepreneur) in two steps: "reg" sends
// the authorisation data, "end" confirms with the data of the letter and brings the new key, which is saved
// as a key file. Talks to "qm/reg.py" over its own channel without client certificate. Closes with OK once
// the registration is complete.
class TfmRegSubdealer : public QDialog
{
    Q_OBJECT
public:
    // Works on Options.ini of the data folder (or IniFileName when given) for the server list.
    explicit TfmRegSubdealer(QWidget* parent = nullptr, const QString& IniFileName = QString());
    ~TfmRegSubdealer() override;

    // What happens when the dialog is shown: the server of FRegServer selected, the caption, the channel.
    void FormShow();
    // The user picked another server.
    void cbServerNameChange(int index);
    void btnFirstRegClick();
    void btnEndClick();

    // Set by the openers before the dialog is shown.
    QString FRegServer;
    bool FSubdealer = false;
    // The dialog's own channel (for FRegServer).
    ICMDPtr FCMD;
    // The source of the key file's padding; empty: the program's generator.
    TRandomBelow FRandom;

    QLabel* lblCaption = nullptr;
    QLabel* lblInfo = nullptr;
    QComboBox* cbServerName = nullptr;
    ui::RadioGroup* rbStatus = nullptr;
    QGroupBox* grpAuth = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtPassword2 = nullptr;
    QLineEdit* edtFullName = nullptr;
    QLineEdit* edtEmail = nullptr;
    QPushButton* btnFirstReg = nullptr;
    QGroupBox* grpEnd = nullptr;
    QLabel* lblEndInfo = nullptr;
    QLineEdit* edtNum = nullptr;
    QLineEdit* edtControlCode = nullptr;
    TAmountField* edtUID = nullptr;
    QPushButton* btnEnd = nullptr;

    // The "code" of the answer of "reg".
    QString RegCode() const { return FRegCode; }
    // The key file the completed registration wrote; empty when the user cancelled the save.
    QString SavedKeyFile() const { return FSavedKeyFile; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void MakeChannel();
    // Offers to save the new key file until it is written or the user cancels; the file written, or empty.
    QString SaveKeyFile(const IUserKey& Key, const IResultCMDPtr& Answer);

    std::unique_ptr<TIniFile> FIni;
    QString FRegCode;
    QString FSavedKeyFile;
};
