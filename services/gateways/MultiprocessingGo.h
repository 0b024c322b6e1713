#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"
#include "shell/dialogs/AmountField.h"
#include "shell/lists/ChildForm.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TCheckListCombo;
class TGrid;
class TMemTable;

// "Переключение шлюзов": the payment forms with their current and recommended gateway, priority mode and delay.
// Rows are changed in the grid or many at once and marked; "Сохранить" sends the marked rows in one document.
class TfmMultiprocessingGo : public TChildForm
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_how_oper");
    static inline const QString MarkField = QStringLiteral("edit_param");

    TfmMultiprocessingGo(QWidget* owner, QWidget* tabSheet);
    ~TfmMultiprocessingGo() override;

    // Fetches the forms under the filters; asks first when rows are marked. False when nothing was copied.
    bool Refresh();
    void btnSaveClick();
    void btnMassSetClick();
    void btnColumnsClick();
    void btnExportClick();
    void btnPossibleClick();
    // The gateways of the current row's form; `savePriority`: the double-click path, which also saves the mode.
    void FormHows(bool savePriority);

    // A choice made in a list cell of a row ("how", "recommend_how": an item "code:name"; "how_priority",
    // "delay": the shown text).
    void ChooseCell(int row, const QString& field, const QString& chosen);
    // The items of a row's "how" and "recommend_how" lists, ":Не выбран" last.
    QStringList RowHowItems(int row) const;
    // The shown texts of the fixed lists.
    static QStringList PriorityTexts();
    static QStringList DelayTexts();

    bool IsRowMarked(int row) const;
    void SetRowMarked(int row, bool marked);
    int MarkedCount() const;
    // The full elements of the marked rows, in table order.
    QStringList MarkedRows() const;

    TMemTable* Table() const { return FTable.get(); }
    QString Value(int row, const QString& field) const;
    const IHybridArrayPtr& HowsMap() const { return FHowsMap; }

    QLabel* lblForm = nullptr;
    TAmountField* edtForm = nullptr;
    QLabel* lblName = nullptr;
    QLineEdit* edtName = nullptr;
    QLabel* lblGroup = nullptr;
    TCheckListCombo* cbGroup = nullptr;
    QCheckBox* chkWork = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnColumns = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnPossible = nullptr;
    QGroupBox* gbMass = nullptr;
    QComboBox* cbMassHow = nullptr;
    QComboBox* cbMassPriority = nullptr;
    QComboBox* cbMassRecommend = nullptr;
    QComboBox* cbMassDelay = nullptr;
    QPushButton* btnMassSet = nullptr;
    TGrid* Grid = nullptr;
    QMenu* pmGrid = nullptr;
    QAction* miFormHows = nullptr;
    QAction* actRefresh = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The grid's cells from the keyboard: F2 or Enter drops the current cell's list (Esc closes it), Space,
    // F2 or Enter toggles the mark.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadDictionaries();
    bool fetch();
    bool copyAnswer(const IDataSetPtr& table, QString& err);
    void layOutGrid(const IDataSetPtr& table);
    void installDelegates();
    void saveWidths();
    void afterMarksCounted();
    bool sendRows(const QStringList& rows, QString& resultText, QString& err);
    void setCell(int row, const QString& field, const QVariant& value);
    QString howName(const QString& code) const;
    void showCellList(int row, const QString& field, const QRect& cellRect);
    void updateActions();

    std::unique_ptr<TMemTable> FTable;
    IDataSetPtr FAnswerTable;
    IHybridArrayPtr FHowsMap;
    QList<QPair<QString, QString>> FHows;   // code, name, in the server's order
    bool FFetching = false;

    friend class THowGoDelegate;
};
