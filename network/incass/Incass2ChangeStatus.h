#pragma once

#include "network/incass/IncassKit.h"

#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;

// Sets the status of one incassation order, chosen from the server's status dictionary.
class TfmIncassChangeStatus : public QDialog
{
    Q_OBJECT
public:
    // Loads the dictionary at once.
    explicit TfmIncassChangeStatus(QWidget* parent = nullptr);

    // Keeps the order, selects its status, shows the dialog modally; true when the server took the change.
    bool Execute(const QString& status, const QString& order);
    // Keeps the order and selects its status without showing (Execute does this first).
    void Prepare(const QString& status, const QString& order);
    QString GetStatus() const;
    // Selects the first line of exactly that code; no change when none has it.
    void SetStatus(const QString& status);

    void ApplyClick();

    QListWidget* lbStatus = nullptr;
    QPushButton *btnApply = nullptr, *btnCancel = nullptr;

private:
    void UpdateApply();

    incass::TIncassStatuses FStatuses;
    QString FOrder;
};
