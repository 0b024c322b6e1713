#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/lists/ChildForm.h"

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

// "Список имеющихся пин-кодов": the PIN codes the server holds, by status, emitent, service and nominal, with
// activation, statuses set by hand, deletion, print and export.
class TfmPinList : public TChildForm
{
    Q_OBJECT
public:
    TfmPinList(QWidget* owner, QWidget* tabSheet);
    explicit TfmPinList(QWidget* owner = nullptr);
    ~TfmPinList() override;

    void ShowClick();
    void EmitentChanged();
    void ServiceChanged();
    void ActivateClick();
    void SetStatusClick(int status);
    void DeleteClick();
    bool ExportClick();
    void PrintClick();
    // What the actions menu offers as it opens.
    void UpdateActions();

    bool WasShow() const { return FWasShow; }
    uCMD_::TResultCMD* Answer() const { return FRes.get(); }
    // Column "code" of the focused row; empty without one.
    QString CurrentCode() const;

    QComboBox *cbStatus = nullptr, *cbEmitent = nullptr, *cbService = nullptr, *cbNominal = nullptr;
    QPushButton* btnShow = nullptr;
    QToolButton* btnActions = nullptr;
    QMenu *pmActions = nullptr, *miStatus = nullptr;
    QAction *miRefresh = nullptr, *miActivate = nullptr, *miDelete = nullptr, *miExport = nullptr, *miPrint = nullptr,
            *miColumns = nullptr;
    QTableWidget* vGrid = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void SaveWidths();
    // Amounts by the program's rule, and the columns nobody has sized yet fitted to captions and texts.
    void ShowAmountsAndFit();

    uCMD_::TResultCMDPtr FRes;
    bool FWasShow = false;
};
