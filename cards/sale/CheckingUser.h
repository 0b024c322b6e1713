#pragma once

#include "core/answers/DataSet.h"
#include "shell/dialogs/AmountField.h"

#include <QWizard>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TGrid;
class TMemTable;

// "Начальная проверка": finds a client among the system's users by surname and one identifier, shows the client's
// data and binds a new Varnel card with a secret word to the client; prints the client's papers.
class TfmCheckingUser : public QWizard
{
    Q_OBJECT
public:
    static inline const QString Script = QStringLiteral("semtra/varnel_card.py");

    explicit TfmCheckingUser(QWidget* parent = nullptr);
    ~TfmCheckingUser() override;

    // Shown modally; true unless closed (which is the only way out).
    bool Execute();

    void SearchClick();
    // "&Готово": sells the card to the client of step 3.
    void SellClick();
    // "&Отмена": back to step 1 with every search field and the found list emptied.
    void CancelClick();
    void DetailsClick();
    void HistoryClick();
    void ApplicationClick();
    void RulesClick();
    void AnketaClick();
    void IpdlClick();

    bool Found() const;
    TMemTable& Users() const { return *FUsers; }

    QLineEdit* edtSurname;
    QLineEdit* edtPhone;
    QLineEdit* edtEmail;
    TAmountField* edtId;
    QLineEdit* edtZenk;
    QPushButton* btnSearch;
    QLabel* lblClient;
    QLabel* lblResult;
    TGrid* grdUsers;
    QLineEdit* edtUserId;
    QLineEdit* edtMobile;
    QLineEdit* edtName;
    QLineEdit* edtPassport;
    QLineEdit* edtUserEmail;
    QLineEdit* edtCardNumber;
    QLineEdit* edtSecretWord;
    QPushButton* btnDetails;
    QPushButton* btnHistory;
    QPushButton* btnApplication;
    QPushButton* btnRules;
    QPushButton* btnAnketa;
    QPushButton* btnIpdl;

public slots:
    void accept() override;

protected:
    void initializePage(int id) override;

private:
    class TSearchPage;
    // The client fields of step 3 from a row of the found users.
    void ShowClient(int row);

    TSearchPage* FSearchPage;
    std::unique_ptr<TMemTable> FUsers;
};
