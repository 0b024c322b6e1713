#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// "Создание счета": an ordinary account of the user's own: type, currency, name and, for agent accounts,
// the superior agent's account.
class TfmCreateZenk : public QDialog
{
    Q_OBJECT
public:
    // The agents' accounts belong to this type only.
    static inline const QString AgentType = QStringLiteral("6");

    explicit TfmCreateZenk(QWidget* parent = nullptr);

    // Fills the lists; false (after the error box) when the account types cannot be loaded.
    bool Prepare();
    // Shows the agent row for the agent type, loading its accounts the first time.
    void cbTypeChange();
    // Sends "create_zenk"; closes with OK on success.
    void btnCreateClick();
    bool AgentRowShown() const;

    QComboBox* cbCurr = nullptr;
    QComboBox* cbType = nullptr;
    QLineEdit* edtName = nullptr;
    QLabel* lblAgent = nullptr;
    QComboBox* cbAgent = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnCancel = nullptr;
};

// The currency the settings' country starts the dialog with.
QString DefaultCurrencyOfCountry(int countryCode);

// Runs the dialog; true when an account was created.
bool AddZenk(const QString& Caption, QWidget* parent = nullptr);
