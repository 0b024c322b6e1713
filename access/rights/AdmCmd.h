#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"
#include "shell/dialogs/EditorDialog.h"
#include "shell/lists/ChildForm.h"

#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TCheckListCombo;
class TGrid;
class TMemTable;

// "Подтверждение удаления": the question, the force box and "Удалить".
class TfmDlgDelete : public QDialog
{
    Q_OBJECT
public:
    explicit TfmDlgDelete(QWidget* parent = nullptr);
    QLabel* lblQuestion = nullptr;
    QCheckBox* chkForce = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnCancel = nullptr;
};

// "Подгруппы": a subgroup's name, group, description and commands; saved with one command.
class TfmAdmCmdSubgroup : public QDialog
{
    Q_OBJECT
public:
    TfmAdmCmdSubgroup(TOperationType mode, TMemTable* commands, const QString& subgroup, QWidget* parent = nullptr);

    // The subgroup's parameters from the server (edit mode); false after the error box.
    bool LoadSubgroup();
    void AddCommandsClick();
    void DeleteCommandClick();
    void SaveClick();
    // The command numbers of the list, in order, joined by ",".
    QString Commands() const;

    QLabel* lblInfo = nullptr;
    QComboBox* cbGroup = nullptr;
    QLineEdit* edtName = nullptr;
    QPlainTextEdit* mComment = nullptr;
    QListWidget* ListCMD = nullptr;
    QPushButton* btnAddCmd = nullptr;
    QPushButton* btnDelCmd = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TMemTable* FDataSetListCMD;
    TOperationType FOperationType;
    QString FSubgroup;
};

// "Справочник команд": the command groups above, the current group's subgroups below.
class TfmAdmCmd : public TChildForm
{
    Q_OBJECT
public:
    explicit TfmAdmCmd(QWidget* owner, QWidget* tabSheet = nullptr);
    ~TfmAdmCmd() override;

    bool Refresh();
    void FindCmdClick();
    void ClearFilterClick();
    void AddGroupClick();
    void RenameGroupClick();
    void DeleteGroupClick();
    void CloneGroupClick();
    void AddSubgroupClick();
    void EditSubgroupClick();
    void DeleteSubgroupClick();
    void CloneSubgroupClick();
    void AccessClick();

    // A copy of the subgroup, as a new one, in the target group; false after the error box.
    bool AddSubroupDontShow(const QString& subgroup, const QString& targetGroup);
    bool EditCMDSubGroup(TOperationType mode, const QString& subgroup);

    QString CurrentGroup(const char* field = "code") const;
    QString CurrentSubgroup(const char* field = "code") const;
    // The subgroup rows the grid shows for the current group, in grid order.
    QList<int> ShownSubgroups() const;
    QString Filter() const { return FFiltre; }

    TMemTable* Groups() const { return FDatasetGroup.get(); }
    TMemTable* Subgroups() const { return FDataSetSubgroup.get(); }
    TMemTable* Commands() const { return FDataSetListCMD.get(); }

    QPushButton* btnShow = nullptr;
    TCheckListCombo* cbPassports = nullptr;
    QPushButton* btnFindCmd = nullptr;
    QPushButton* btnClearFilter = nullptr;
    QPushButton* btnAddGroup = nullptr;
    QPushButton* btnRename = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClone = nullptr;
    QPushButton* btnAddSubgroup = nullptr;
    QPushButton* btnEditSubgroup = nullptr;
    QPushButton* btnDeleteSubgroup = nullptr;
    QPushButton* btnCloneSubgroup = nullptr;
    QPushButton* btnAccess = nullptr;
    TGrid* gridGroup = nullptr;
    TGrid* gridSubgroup = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList checkedPassports() const;
    void applyDetail();
    void updateButtons();
    void saveLayouts();
    void loadLayouts();
    static bool selectRow(TMemTable& table, const QString& code);

    std::unique_ptr<TMemTable> FDatasetGroup, FDataSetSubgroup, FDataSetListCMD;
    IDataSetPtr FTableCMD, FTablePassports, FGroupTable, FSubgroupTable;
    IHybridArrayPtr FPassportGroups;
    QString FFiltre;
    bool FWasShow = false;
    bool FShown = false;
};
