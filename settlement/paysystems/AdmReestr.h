#pragma once

#include "core/channel/OlderCMD.h"
#include "settlement/paysystems/ReestrPaysGrid.h"
#include "shell/lists/ChildForm.h"

class QAction;
class QCheckBox;
class QComboBox;
class TDateField;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QWidget;

// "Реестры ПС": the payments of an outside payment system that are in no registry yet, marked and built into a
// registry, with a note per payment; the system's registries with their paid and unpaid totals, their
// payments, the paid status and the archive; the search for a registry or a payment.
class TfmAdmReestr : public TChildForm
{
    Q_OBJECT
public:
    TfmAdmReestr(QWidget* owner, QWidget* tabSheet);
    explicit TfmAdmReestr(QWidget* owner);
    ~TfmAdmReestr() override;

    // The payment systems (done on show).
    void LoadPaySystems();
    // "Обновить" of the payments page.
    void RefreshPays();
    void MarkAll(bool marked);
    void MarkCurrent(bool marked);
    void ChangeNote();
    // "Сформировать реестр из выделенных".
    void BuildReestr();
    // "Обновить" of the registries page.
    void RefreshReestrs();
    void MarkPaid();
    void ShowReestrPays();
    void ToArchive();
    // The search dialog on its payment (0) or registry (1) page.
    void Find(int page);

    // The "user_income" of a registry of these marked directions ("1" input, "0" output) under the type
    // filter's value; empty when the marks hold both directions under "==ВСЕ==".
    static QString RegistryDirection(const QString& typeFilter, const QStringList& markedDirections);
    // "1" for a direction text that is the language's word for input, else "0".
    static QString DirectionOf(const QString& text);

    QComboBox* cbPaySystem;
    QComboBox* cbType;
    QTabWidget* pcPages;
    QRadioButton* rbAllPays;
    QRadioButton* rbPeriod;
    QWidget* pnlPeriod;
    TDateField* dtpFrom;
    TDateField* dtpTo;
    QComboBox* cbPeriod;
    QPushButton* btnRefreshPays;
    QPushButton* btnMarkAll;
    QPushButton* btnUnmarkAll;
    QPushButton* btnBuild;
    QPushButton* btnFindPay;
    TReestrPaysGrid Pays;
    QMenu* pmPays;
    QCheckBox* chkArchive;
    QPushButton* btnRefreshReestrs;
    QPushButton* btnPaid;
    QPushButton* btnReestrPays;
    QPushButton* btnArchive;
    QPushButton* btnFindReestr;
    QTableWidget* sgReestr;
    QMenu* pmReestr;
    QStatusBar* sbStatus;
    QLabel* lblPaysTotal;
    QLabel* lblReestrTotal;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    QString CurrentReestr() const;

    uCMD_::TResultCMDPtr FReestrs;
    bool FWasShowReestrs = false;
    bool FSystemsLoaded = false;
};
