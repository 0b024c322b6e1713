#pragma once

// A user-ID filter field with its search button, as the lists of deposits, terminals or statistics have
// it: the button picks a user, or several, through shell/Pickers.h, and the field takes the IDs only when
// the pick was confirmed. It knows nothing of the users subsystem.

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

class TUserIdField : public QWidget
{
    Q_OBJECT
public:
    explicit TUserIdField(bool many, QWidget* parent = nullptr);

    void btnSearchClick();

    QLineEdit* edtId = nullptr;
    QLabel* lblName = nullptr;
    QToolButton* btnSearch = nullptr;

private:
    bool FMany;
};
