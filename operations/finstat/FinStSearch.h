#pragma once

#include "core/answers/HybridArray.h"
#include "operations/finstat/OperationListKit.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class TMemTable;

// "Параметры поиска": the additional filters of an operations list. It edits a working copy of the
// caller's record; GetFmSearchTransact copies it back when the dialog ends with OK.
class TfmFinStSearch : public QDialog
{
    Q_OBJECT
public:
    explicit TfmFinStSearch(QWidget* parent = nullptr);
    ~TfmFinStSearch() override;

    // The accounts as "number=text" lines; an empty list leaves the choice to be loaded on line.
    void SetZenks(const QStringList& zenks);
    // Program name = program code; the list gets "==ВСЕ==" first.
    void SetPrograms(const IHybridArrayPtr& programs);
    // Shown text = point number, the caller's "all" entry included.
    void SetPoints(const IHybridArrayPtr& points);
    // The commands table ("code", "cmd", "description"); "Код операции:" is enabled only when it has rows.
    void SetCommands(TMemTable* commands);
    // Copies the record into the working copy and shows it.
    void SetTypeLocal(const TTypeLocal& filter);
    const TTypeLocal& TypeLocal() const { return FTypeLocal; }

    QLabel* lblHeader = nullptr;
    QGroupBox* gbTransact = nullptr;
    QGroupBox* gbSumZenk = nullptr;
    QGroupBox* gbAdditional = nullptr;

    TAmountField* edtTransactNum = nullptr;
    TAmountField* edtCheckNum = nullptr;
    QLineEdit* edtOptData = nullptr;
    TAmountField* edtSubjParam = nullptr;
    QPushButton* btnSubjParam = nullptr;
    QLineEdit* edtRealHow = nullptr;
    QLineEdit* edtCmdCodes = nullptr;
    QPushButton* btnCmdCodes = nullptr;

    QComboBox* cbSumType = nullptr;
    QLineEdit* edtSum = nullptr;
    QLineEdit* edtSum2 = nullptr;
    QComboBox* cbZenk = nullptr;
    QComboBox* cbCurr = nullptr;
    QPushButton* btnAllCurr = nullptr;
    QComboBox* cbCurrCorr = nullptr;
    QPushButton* btnAllCurrCorr = nullptr;

    QComboBox* cbObjectNum = nullptr;
    QComboBox* cbSubjCode = nullptr;
    QComboBox* cbProgramCode = nullptr;
    QComboBox* cbPointCode = nullptr;
    QLineEdit* edtCardIndex = nullptr;
    QLineEdit* edtCardNumber = nullptr;
    QCheckBox* chkArchive = nullptr;

    QPushButton* btnSearch = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    // "Задать параметры поиска": the fields into the working copy, then OK; a used amount that does not
    // read as a number is refused with the error box and the focus on its field.
    void btnSearchClick();
    // "Очистить фильтр": every field the dialog writes back to "no filter" except the amount condition
    // and its amounts, then OK.
    void btnClearClick();
    void btnSubjParamClick();
    void btnCmdCodesClick();
    void btnAllCurrClick();
    void btnAllCurrCorrClick();
    // Enables the first amount unless "== ВСЕ ==" and shows the second only for "Диапазон".
    void cbSumTypeChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The first idle moment after showing: accounts on line when none were handed in, the amounts and
    // the amount condition.
    void FormIdle();
    void SelectZenk(const QString& zenk);
    QString ReadZenk() const;

    TTypeLocal FTypeLocal;
    TMemTable* FCommands = nullptr;
    bool FIdleDone = false;
};

// Opens the dialog over the caller's lists and record (each list may be null; empty accounts are
// loaded on line). True when it ended with "Задать параметры поиска" or "Очистить фильтр"; only then
// is `filter` changed.
bool GetFmSearchTransact(const QStringList* zenks, const IHybridArrayPtr& programs, const IHybridArrayPtr& points,
                         TTypeLocal& filter, TMemTable* commands, QWidget* parent = nullptr);
