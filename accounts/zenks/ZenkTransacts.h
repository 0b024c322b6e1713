#pragma once

#include "shell/Openers.h"
#include "shell/lists/ListScreen.h"

#include <QString>

class TDateField;
class QLineEdit;
class QListWidget;
class QPushButton;
class TCheckListCombo;

// "Проводки по счету": the entries of one account over a period, by status.
class TfmZenkTransacts : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("zenk_transacts");

    TfmZenkTransacts(QWidget* owner, QWidget* tabSheet);
    explicit TfmZenkTransacts(QWidget* owner);
    ~TfmZenkTransacts() override;

    // The fields an opener sets: "edtAccount" (text), "dtpBegin" and "dtpEnd" (dates).
    void ApplyArgs(const TOpenArgs& args);
    // The status codes a fetch sends: the checked ones, or every one when none is checked.
    QString StatusCodes() const;
    void btnExportClick();

    QLineEdit* edtAccount = nullptr;
    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    TCheckListCombo* cbStatus = nullptr;
    QListWidget* clbStatus = nullptr;
    QPushButton* btnExport = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;

private:
    void build();
    void FillStatuses();
};

// Shows the entries of `zenk` for the last seven days and fetches them: in the main window's entries tab when
// it holds a screen, else in a window of its own.
void OpenZenkTransacts(const QString& zenk);
