#pragma once

#include "settlement/registry/RegOpen.h"

#include <QDialog>
#include <QList>

class QListWidget;
class QPushButton;

// The choice among the files of a stored registry, by the lines of its description.
class TFormSelectFiles : public QDialog
{
    Q_OBJECT
public:
    TFormSelectFiles(const QList<TRegChoice>& choices, QWidget* parent = nullptr);

    void SelectClick();
    // The selected lines in list order.
    QList<int> Selected() const;

    QListWidget* lbFiles = nullptr;
    QPushButton *btnSelect = nullptr, *btnCancel = nullptr;
};

// -1 when cancelled, else the position of the current line; `selected` gets the chosen lines' positions.
int SelectFiles(const QList<TRegChoice>& choices, QList<int>& selected, QWidget* parent = nullptr);
