#pragma once

#include "core/channel/OlderCMD.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Регистрация партнера - разработчика ПО": the logged-in user registers as a software developer partner or,
// once registered, edits the partner data.
class TfmRegProgramer : public QDialog
{
    Q_OBJECT
public:
    explicit TfmRegProgramer(QWidget* parent = nullptr);

    // Loads the partner data: registration mode unless the user is a registered partner. False (nothing to
    // show) when the request could not be delivered; its box was shown.
    bool Prepare();
    // The fields of the save, in the order the server reads them.
    uCMD_::TFormFields SaveFields() const;

    bool prReg = true;

    QLabel* lblHeader;
    QLineEdit* edtTel;
    QLineEdit* edtEmail;
    QLineEdit* edtUrl;
    QPlainTextEdit* mAdvanced;
    QPlainTextEdit* mRealized;
    QPlainTextEdit* mPartRealized;
    QLineEdit* edtExperience;
    QLineEdit* edtBisnessKinds;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void btnOkClick();
    // The first failed check shows its message and takes the focus to its field.
    bool CheckFailed();
    QString Lang(const QString& name) const;
};

// Made and shown without blocking the main window; freed when closed. Null when the partner data could not be
// fetched: nothing is shown then.
TfmRegProgramer* ShowRegProgramer(QWidget* parent);
