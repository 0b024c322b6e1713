#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/lists/ChildForm.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class TDateField;
class QLabel;
class QPainter;
class QPushButton;
class QRadioButton;
class QRect;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class QWidget;
class QBarSeries;
class QChart;
class QChartView;
class QGraphicsSimpleTextItem;

// The whole calendar month holding the day that lies as many days before `today` as today's month has:
// usually the previous month, two months back early in a month after a short one.
std::pair<QDate, QDate> DefaultChartPeriod(const QDate& today);

// One point of a chart: its label, value and colour (invalid: the series' own).
struct TChartPoint
{
    QString Label;
    double Value = 0;
    QColor Color;
};

// "Диаграммы": the user's turnover as charts over a period (by provider, period, point, weekday, incomings,
// subdealer), each from one command, with the answer beside the chart and print previews of both.
class TfmStDiagram : public TChildForm
{
    Q_OBJECT
public:
    enum TKind { ckProvider, ckPeriod, ckPoint, ckWeekday, ckIncome, ckSubdealer };

    TfmStDiagram(QWidget* owner, QWidget* tabSheet);
    explicit TfmStDiagram(QWidget* owner);
    ~TfmStDiagram() override;

    // "Today" of the default period; tests set it before a screen is made.
    static std::function<QDate()> Clock;

    // "Перерисовать".
    void Redraw();
    TKind Kind() const;
    void SetKind(TKind kind);
    // The fields the chosen kind sends.
    uCMD_::TFormFields RequestFields() const;
    static QString Command(TKind kind);
    // The chart's points as drawn last.
    const QList<TChartPoint>& Points() const { return FPoints; }
    // The sums above the bars of the point and weekday charts, as drawn.
    QStringList BarLabels() const;
    // "Показать таблицу данных".
    void ToggleTable();
    void PrintChart();
    void PrintTable();
    // The chart drawn onto a page: fitted to the page's width, kept in proportion.
    void RenderChart(QPainter& painter, const QRect& page);
    // The payment form picked last on a page's tree.
    QString PayformOf(QTreeWidget* tree) const;

    QButtonGroup* rgKind;
    TDateField* dtpFrom;
    TDateField* dtpTo;
    QCheckBox* chkWithSub;
    QCheckBox* chkExcludeUser;
    QStackedWidget* pcOptions;
    QCheckBox* chkTop10;
    QComboBox* cbPeriodPoint;
    QTreeWidget* tvPeriodPayform;
    QButtonGroup* rgPeriod;
    QCheckBox* chkGroupHours;
    QCheckBox* chkShowSum;
    QCheckBox* chkShowReward;
    QWidget* pnlPoints;
    QList<QCheckBox*> PointBoxes;
    QComboBox* cbWeekdayPoint;
    QComboBox* cbIncomeOp;
    QComboBox* cbSubject;
    QTreeWidget* tvIncomePayform;
    QButtonGroup* rgIncomePeriod;
    QCheckBox* chkIncomeGroupHours;
    QCheckBox* chkFirstLevel;
    QPushButton* btnRedraw;
    QPushButton* btnTable;
    QPushButton* btnPrint;
    QChartView* chartView;
    QChart* chart;
    QWidget* pnlTable;
    QTableWidget* tblData;
    QLabel* lblPointsError;

private:
    void build();
    void BuildOptions();
    QWidget* NewPayformTree(QTreeWidget*& tree, const char* name);
    void LoadPayforms();
    void LoadPoints();
    void FillPoints(const uCMD_::TResultFields* table);
    void FillTable(const uCMD_::TResultFields* table);
    void DrawPoints();
    void PlaceBarLabels();
    QString PeriodValue(QButtonGroup* group, QCheckBox* groupHours) const;

    QList<TChartPoint> FPoints;
    QBarSeries* FBars = nullptr;
    QList<QGraphicsSimpleTextItem*> FBarLabels;
    uCMD_::TResultCMDPtr FAnswer;
    bool FPointsLoaded = false;
};
