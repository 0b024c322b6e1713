#pragma once

#include "shell/Openers.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// "Добро пожаловать!": the first choice of a new user. Its result: Accepted with NextWizard() 10 for the
// registration wizard, 1 ("Yes") for the login, rejected otherwise. Closing stores the check box in
// [Main] ShowWelcomeDialog.
class TfmWelcome : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ResultYes = 2;

    explicit TfmWelcome(QWidget* parent = nullptr);

    int NextWizard() const { return FNextWizard; }

    void btnWizardClick();
    void btnWhatNewClick();
    void btnLoginClick();
    void btnAboutFeaturesClick();

    // Opens the what's-new window; tests replace it.
    std::function<void(QWidget* parent)> OpenWhatNew;

    void done(int result) override;

private:
    QPushButton* OptionButton(const QString& name, const QString& caption, const QString& heading, int column,
                              QWidget* grid);

    QCheckBox* chkShow = nullptr;
    QPushButton *btnWizard = nullptr, *btnWhatNew = nullptr, *btnLogin = nullptr, *btnAboutFeatures = nullptr;
    int FNextWizard = 0;
};

// What the welcome window's registration road opens the registration with, as the login dialog would: the
// settings' host as the server (before any login, when there is none, the first server of the list, which
// the login dialog selects), the caption "reg_ulvenor_user" and the heading "reg_user" of the language file.
TOpenArgs WelcomeRegistrationArgs();
