#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/lists/ChildForm.h"

#include <QDialog>
#include <QHash>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class TAmountField;
class QTabWidget;
class QTableWidget;
class QToolButton;

// "Администрирование - модели терминалов": the catalogue of payment-terminal models in a banded view, with
// adding, editing and deleting. Everything goes over the older command path.
class TfmAdmTerminalModel : public TChildForm
{
    Q_OBJECT
public:
    TfmAdmTerminalModel(QWidget* owner, QWidget* tabSheet);
    explicit TfmAdmTerminalModel(QWidget* owner = nullptr);
    ~TfmAdmTerminalModel() override;

    void RefreshClick();
    void AddClick();
    void EditClick();
    void DeleteClick();
    bool ExportClick();
    void PrintClick();
    void ColumnsClick();

    bool WasShow() const { return FWasShow; }
    uCMD_::TResultCMD* Answer() const { return FRes.get(); }
    // The focused record's "num_model"; empty without one.
    QString CurrentModel() const;
    // The band caption over a field of the list.
    static QString BandOf(const QString& field);

    QTableWidget* vGrid = nullptr;
    QPushButton *btnRefresh = nullptr, *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr;
    QToolButton* btnActions = nullptr;
    QMenu* pmActions = nullptr;
    QAction *miAdd = nullptr, *miEdit = nullptr, *miDelete = nullptr, *miRefresh = nullptr, *miExport = nullptr,
            *miPrint = nullptr, *miColumns = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void SaveWidths();
    // The answer field shown in a grid column.
    QString FieldOfColumn(int column) const;
    // Opens the model dialog in a mode and fetches the list again afterwards.
    void OpenModel(int action, int modelNum);

    uCMD_::TResultCMDPtr FRes;
    QStringList FColumnFields;
    bool FWasShow = false;
};

// "Добавление новой модели": a model with its devices and dimensions (action 4 = add, 5 = edit). The model
// itself is not saved here; new device entries are added to the dictionaries.
class TfmAdmModelCreate : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAdmModelCreate(QWidget* parent = nullptr);

    int action = 4;
    int ModelNum = 0;
    // The new-device dialog's result: "-1" while nothing was added.
    QString NewModelCode = QStringLiteral("-1");
    QString NewModelText;

    // The device lists from the dictionary answer; rows of other groups are left out.
    void LoadDevices();
    // What showing does: the OK caption by the mode and, when editing, the stored model.
    void Prepare();
    // The new-device dialog of a group; the entry it adds is chosen in the group's list.
    void NewDeviceClick(int group, const QString& caption);
    void OkClick();
    // The list of a device group; null for a group without one.
    QComboBox* GroupList(int group) const { return FLists.value(group); }

    QTabWidget* pcMain = nullptr;
    QLineEdit *edtName = nullptr, *edtKorpus = nullptr;
    TAmountField* edtPrice = nullptr;
    QComboBox *cbTypeCorr = nullptr, *cbTypeBillValidator = nullptr, *cbTypePrinter = nullptr, *cbTypeMonitor = nullptr,
              *cbTypeSensor = nullptr, *cbTypeTimer = nullptr, *cbTypeModem = nullptr, *cbTypeInstallation = nullptr,
              *cbMonitorNum = nullptr;
    TAmountField *edtCreateSrok = nullptr, *edtHardSize = nullptr, *edtHeight = nullptr, *edtWidth = nullptr,
                 *edtDepth = nullptr, *edtWeight = nullptr;
    QSlider* trackEstimation = nullptr;
    QCheckBox *chkActive = nullptr, *chkIbp = nullptr;
    QPlainTextEdit* mNote = nullptr;
    QPushButton *btnOk = nullptr, *btnClose = nullptr, *btnNewCorr = nullptr;

    void setVisible(bool visible) override;

private:
    QHash<int, QComboBox*> FLists;
    bool FPrepared = false;
};

// "Добавить модель": one new device entry of a group.
class TfmDlgNewModel : public QDialog
{
    Q_OBJECT
public:
    TfmDlgNewModel(TfmAdmModelCreate* opener, int group, const QString& caption, QWidget* parent = nullptr);

    void OkClick();

    QLabel* lblCaption = nullptr;
    QLineEdit* edtName = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;

private:
    TfmAdmModelCreate* FOpener;
    int FGroup;
};
