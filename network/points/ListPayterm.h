#pragma once

#include "shell/dialogs/AmountField.h"
#include "shell/lists/OlderListScreen.h"

#include <QColor>
#include <QString>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

// "Терминалы оплаты": the payment terminals of the dealer, or of the subdealers named in the filter, with
// their registration, editing, deletion, acceptance, commission and incassation.
class TfmListPayterm : public TOlderListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_payterm");

    TfmListPayterm(QWidget* owner, QWidget* tabSheet);
    // A window of its own (tests, screenshots).
    explicit TfmListPayterm(QWidget* owner);

    // Set by the openers; nothing reads it.
    int CodeGroup = 0;
    bool WasChangeCheck = false;

    // The form fields of "getlist_payterm".
    uCMD_::TFormFields ListFields() const;
    void btnShowClick() override;

    void RegisterOwnClick();
    void RegisterSubdealerClick();
    void EditClick();
    void DeleteClick();
    void AcceptClick();
    void CommissionClick();
    void IncassClick();
    void FilterButtonClick();

    // The background a data or title cell is drawn with.
    QColor CellColor(int row, int col) const;

    TAmountField* edtId = nullptr;
    QToolButton* btnSubdealers = nullptr;
    QToolButton* btnRegister = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;

    QAction* miRefresh = nullptr;
    QMenu* miRegisterMenu = nullptr;
    QAction* miRegisterOwn = nullptr;
    QAction* miRegisterSub = nullptr;
    QAction* miEdit = nullptr;
    QAction* miCommission = nullptr;
    QAction* miIncass = nullptr;
    QAction* miDelete = nullptr;
    QAction* miAccept = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    // Opens the terminal dialog; true when it closed with OK.
    bool RunTerminalDialog(int act, const QString& uid, const QString& numTerm);
    QString OwnId() const;

    bool FShownOnce = false;
    bool FFetchAsked = false;
};

// Opens the main window's terminal list (or takes the one already open), puts `uid` into its filter and
// fetches the list.
void ShowTerminalsOf(const QString& uid, QWidget* parent);
