#pragma once

#include "core/channel/OlderCMD.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;

// The duplicate cards of one owner over the older command path: listed, added by number and removed.
class TfrmAdmRipList : public QDialog
{
    Q_OBJECT
public:
    static inline const QString ListKey = QStringLiteral("getlist_ripcards");

    explicit TfrmAdmRipList(QWidget* parent = nullptr);

    // Keeps the owner, fetches and shows the dialog modally; true only for a result of OK, which no control gives.
    bool Execute(const QString& ownerId);
    void btnRefreshClick();
    void btnAddClick();
    void btnDeleteClick();

    QTreeWidget* lvCards = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnClose = nullptr;

private:
    // Sends a command of the dialog; a refusal is shown in a plain box. The answer becomes the last one either way.
    bool send(const QString& cmd, const uCMD_::TFormFields& fields);
    void updateDelete();

    QString FOwnerId;
    uCMD_::TResultCMDPtr FAnswer;
};
