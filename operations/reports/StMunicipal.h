#pragma once

#include "core/channel/OlderCMD.h"
#include "platform/Currency.h"
#include "shell/lists/ChildForm.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class QAction;
class QComboBox;
class TDateField;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;
class TExcel;

// "Коммунальные платежи": the utility payments accepted for one of the user's own payment forms in a period,
// with the registry "Форма №1" grouped by settlement centre.
class TfmStMunicipal : public TChildForm
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_municipal");

    TfmStMunicipal(QWidget* owner, QWidget* tabSheet);
    // A window of its own (tests, screenshots).
    explicit TfmStMunicipal(QWidget* owner);
    ~TfmStMunicipal() override;

    // What "Форма №1" puts in its sheet.
    struct TForm1Header
    {
        QDate Begin, End;
        QString Provider;    // the first line of the title
        QString Recipient;   // A2
        QDateTime Printed;   // F2
    };
    // Writes the registry of the answer's rows (in answer order) into the sheet. False with the reason, and
    // nothing written, when an amount does not read as a number.
    static bool WriteForm1(TExcel& excel, const uCMD_::TResultFields* table, const TForm1Header& header,
                           QString& error);
    // Every "sum_pay" and "comiss" of the answer reads as an amount (an empty one as nothing); false with the
    // row that does not.
    static bool CheckAmounts(const uCMD_::TResultFields* table, QString& error);
    // An amount rounded to two decimals, halves to the even neighbour, with the program's separator.
    static QString RoundedText(const Currency& amount);

    void btnShowClick();
    void miDetailsClick();
    void miExportClick();
    void miForm1Click();
    void miPrintClick();

    uCMD_::TResultCMD* Answer() const { return FResShow.get(); }
    QString CurrentValue(const QString& field) const;

    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    QComboBox* cbPayform = nullptr;
    QPushButton* btnShow = nullptr;
    QToolButton* btnActions = nullptr;
    QTableWidget* sgList = nullptr;
    QMenu* pmGrid = nullptr;
    QMenu* pmExport = nullptr;
    QAction* miRefresh = nullptr;
    QAction* miDetails = nullptr;
    QAction* miExportSimple = nullptr;
    QAction* miForm1 = nullptr;
    QAction* miPrint = nullptr;
    QAction* miSearch = nullptr;
    QAction* miUnsearch = nullptr;

private:
    void build();
    uCMD_::TFormFields Fields(bool sorted) const;

    uCMD_::TResultCMDPtr FResShow;
};
