#pragma once

#include "shell/lists/ChildForm.h"

#include <QString>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;
namespace uCMD_ { class TResultFields; }

// "Настройка системных комиссий": the system commission of every operation for one tariff group, shown
// only; the gaps of the shown table can be filled from another group.
class TfmAdmSemtraPersent : public TChildForm
{
    Q_OBJECT
public:
    explicit TfmAdmSemtraPersent(QWidget* owner);
    TfmAdmSemtraPersent(QWidget* owner, QWidget* tabSheet);

    // The grid's columns, in order.
    static const QStringList& Fields();

    // Shows the group chosen in the combo; false when nothing was shown (the reason shown).
    bool btnShowClick();
    // Fills the empty rows from the group `num`; false when nothing was filled.
    bool FillFrom(const QString& num);

    QComboBox* cbTariff = nullptr;
    QPushButton* btnShow = nullptr;
    QToolButton* btnFill = nullptr;
    QMenu* pmFill = nullptr;
    QTableWidget* Grid = nullptr;
    QLabel* lblEmpty = nullptr;

private:
    void build();
    void loadGroups();
    bool load(const QString& group, bool onlyGaps);
    void fillRow(int row, const uCMD_::TResultFields& table, int answerRow);
    void updateEmpty();
};
