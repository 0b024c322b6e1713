#pragma once

#include "core/channel/OlderCMD.h"
#include "platform/report/ReportDataSource.h"
#include "shell/lists/ChildForm.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <vector>

class QCheckBox;
class TDateField;
class QPushButton;
class QTreeWidget;

// One card sold over the period.
struct RReestrCards
{
    QDateTime SellDate;        // null for "None"
    qint32 OrderNum = 0;
    QString CardNum;           // at most 16 characters
    QString Name;              // holder's name, "/", agent's name
    quint8 OutType = 4;        // 0 office, 1 ATM, 2 mail, 3 agent, 4 none
    quint8 BackType = 4;
};

// The channel of a sale: type_out 2 by another agent than the office counts as type 1; then 0 is the ATM, 1 an
// agent, 2 the office and anything else none.
quint8 CardOutType(const QString& typeOut, const QString& agentId, const QString& officeAgentId);
// "yyyy-mm-dd hh:nn:ss" by character positions; null for "None" or a text that gives no valid date and time.
QDateTime CardSellDate(const QString& text);

// The card registry: every card sold over a period with the channel it went out through, totals per channel,
// and the prints of the card list, the registry and the card rests.
class TfmAdmVarnelCardReestr : public TChildForm
{
    Q_OBJECT
public:
    TfmAdmVarnelCardReestr(QWidget* owner, QWidget* tabSheet);
    explicit TfmAdmVarnelCardReestr(QWidget* owner);
    ~TfmAdmVarnelCardReestr() override;

    void btnRefreshClick();
    void PrintCardList();
    void PrintReestr();
    void PrintRest();
    TReportDataSourcePtr CardListSource() const;
    TReportDataSourcePtr ReestrSource() const;
    QList<QPair<QString, QVariant>> RestVariables() const;

    const std::vector<RReestrCards>& Records() const { return FRecords; }

    int AllOffice = 0, AllATM = 0, AllMail = 0, AllAgent = 0;
    int OutATM = 0, OutAgent = 0;
    int SellATM = 0, SellAgent = 0, SellFiz = 0;

    QCheckBox* chkPeriod = nullptr;
    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnPrintList = nullptr;
    QPushButton* btnPrintReestr = nullptr;
    QPushButton* btnPrintRest = nullptr;
    QTreeWidget* lvReestr = nullptr;

private:
    void build();
    void rebuildList();
    void periodToggled(bool on);

    std::vector<RReestrCards> FRecords;
    uCMD_::TResultCMDPtr FAnswer;
};
