#pragma once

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
