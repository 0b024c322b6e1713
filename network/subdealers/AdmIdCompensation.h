#pragma once

#include "core/channel/OlderCMD.h"

#include <QColor>
#include <QDialog>
#include <QString>

#include <optional>

class QButtonGroup;
class TDateField;
class QLabel;
class QLineEdit;
class QMenu;
class TAmountField;
class QAction;
class QPushButton;
class QToolButton;
class TEditableStringGrid;
class TSubdealerIdEdit;

// "Внутреннее вознаграждение субдилеров": one subdealer's own remuneration per payment form beside the tariff's
// and the maximum percentage, edited one by one or by a rule, coloured by how each stands, saved from a date.
// Grid columns: 1 the server's flag and the change mark, 2 the payment form's code, 3 and 4 shown only,
// 5 the subdealer's percentage, 6 the tariff's, 7 the maximum.
class TfmAdmIdCompensation : public QDialog
{
    Q_OBJECT
public:
    enum { ColFlag = 1, ColPayform = 2, ColPersent = 5, ColTariff = 6, ColMax = 7 };
    enum TPersent { pFixed, pTariff, pMax, pFromMax };
    enum TFor { fAll, fNotSet, fBelowTariff, fAboveMax };

    explicit TfmAdmIdCompensation(QWidget* parent = nullptr);
    ~TfmAdmIdCompensation() override;

    // The request's fields of "sub_set_idcompensation", in the order they are sent.
    uCMD_::TFormFields SaveFields() const;
    void btnSetAllClick();
    void btnOkClick();
    void btnFindClick();
    void btnFindNextClick();
    void btnExcelClick();
    void edtIdButtonClick();

    // The background of a cell as the legend explains it; none for cells outside the data.
    std::optional<QColor> CellColor(int row, int col) const;

    bool WasShow = false;
    bool NeedUpdateName = true;
    QString findStr;
    int findRow = -1;

    TSubdealerIdEdit* edtId = nullptr;
    QToolButton* btnPickId = nullptr;
    QLabel* lblId = nullptr;
    QPushButton* btnFind = nullptr;
    QPushButton* btnFindNext = nullptr;
    QPushButton* btnExcel = nullptr;
    TEditableStringGrid* sgForm = nullptr;
    QMenu* pmGrid = nullptr;
    QAction* miFind = nullptr;
    QAction* miFindNext = nullptr;
    QButtonGroup* grpPersent = nullptr;
    TAmountField* edtFixed = nullptr;
    TAmountField* edtPersentFromMax = nullptr;
    QButtonGroup* grpFor = nullptr;
    QPushButton* btnSetAll = nullptr;
    TDateField* dtpBegin = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void build();
    void loadList(const QString& id);
    void grpPersentClick();
    void setFindText(const QString& text);
    void guarded(const std::function<void()>& handler);

    uCMD_::TResultCMDPtr ResShow;
};

// Opens the window for the subdealer `uid` (its list loaded at once) and shows it modally.
bool ShowAdmIdCompensation(const QString& uid, QWidget* parent = nullptr);
