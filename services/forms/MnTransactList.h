#pragma once

#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/EditorDialog.h"
#include "shell/lists/ListScreen.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;
class TCheckListCombo;

// "Формы": the payment forms of the system under the chosen filters, coloured by their status, where
// forms are registered, copied, changed, accepted and deleted.
class TfmMnTransactList : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_transact");
    static constexpr int RightAccept = 78465;

    TfmMnTransactList(QWidget* owner, QWidget* tabSheet);
    // A window of its own (tests, screenshots).
    explicit TfmMnTransactList(QWidget* owner);
    ~TfmMnTransactList() override;

    // The form editor the list opens (code, mode); true when it saved. Tests put their own here.
    using TEditorOpener = std::function<bool(const QString& code, TOperationType mode, QWidget* parent)>;
    static TEditorOpener& EditorOpener();

    // The colour of a row by its status text; none for a text the list does not know.
    static std::optional<QColor> StatusColor(const QString& statusText);

    // The request parameters the filters give now, in the order they are sent.
    IHybridArrayPtr FilterParams() const;

    void btnAddClick();
    void btnCloneClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnAcceptClick();
    void btnSubdealerClick();
    void miCurrClick();
    void miControlClick();
    // Enables "Акцепт формы" by the right and the current row's "accept".
    void UpdateAccept();

    // ---- Controls
    QComboBox* cbStatus = nullptr;
    TCheckListCombo* cbGroup = nullptr;
    QListWidget* clbGroup = nullptr;
    QLineEdit* edtInfo = nullptr;
    QComboBox* cbActive = nullptr;
    QComboBox* cbAccept = nullptr;
    QComboBox* cbValidation = nullptr;
    QLineEdit* edtForm = nullptr;
    TAmountField* edtSubdealer = nullptr;
    QToolButton* btnSubdealer = nullptr;
    QCheckBox* chkAllSubdealers = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnClone = nullptr;
    QPushButton* btnDelete = nullptr;
    QToolButton* btnSettings = nullptr;
    QMenu* pmSettings = nullptr;
    QAction* miGeneral = nullptr;
    QAction* miAccept = nullptr;
    QAction* miCurr = nullptr;        // never shown
    QMenu* pmGrid = nullptr;
    QAction* miGridAdd = nullptr;
    QAction* miGridClone = nullptr;
    QAction* miGridDelete = nullptr;
    QAction* miGridGeneral = nullptr;
    QAction* miGridAccept = nullptr;
    QMenu* pmControl = nullptr;       // no control shows it
    QAction* miControl = nullptr;
    QLabel* lblLoading = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void AfterFill() override;
    QMenu* PopupMenu() override;
    void RowDoubleClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void buildFilters();
    void buildButtons();
    void loadGroups();
    bool deleteForm(const QString& code, QString& resultText);
};
