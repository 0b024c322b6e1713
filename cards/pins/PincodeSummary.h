#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/lists/ChildForm.h"

class QPushButton;
class QToolBox;

// "Пин-коды (сводка)": how many codes are available, one group per figure column of the server's summary, and
// the same figures printed as text.
class TfmPincodeSummary : public TChildForm
{
    Q_OBJECT
public:
    TfmPincodeSummary(QWidget* owner, QWidget* tabSheet);
    explicit TfmPincodeSummary(QWidget* owner = nullptr);
    ~TfmPincodeSummary() override;

    void RefreshClick();
    void PrintClick();
    void ReserveClick();
    // The printed text of the kept answer; empty before the first answer.
    QString SummaryText() const;

    uCMD_::TResultCMD* Answer() const { return FRes.get(); }

    QPushButton *btnRefresh = nullptr, *btnPrint = nullptr, *btnReserve = nullptr;
    QToolBox* tbGroups = nullptr;

private:
    void build();

    uCMD_::TResultCMDPtr FRes;
};
