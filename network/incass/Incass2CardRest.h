#pragma once

#include "network/incass/IncassKit.h"
#include "shell/ModalRunner.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

// The cards the collectors found at unloading: the server's expected cards of the card Reject cassette and of
// the card tube, marked as found, plus the cards they add.
class TfmIncass2CardRest : public QDialog
{
    Q_OBJECT
public:
    explicit TfmIncass2CardRest(QWidget* parent = nullptr);

    incass::TCardListRest rejectCard, tubeCard;

    // Fills both lists (every card unmarked), shows the dialog modally; true on "Сохранить".
    bool Execute();
    // Fills the lists without showing (Execute does this first).
    void Prepare();
    // "number,code" of the marked cards of each list, joined by ";".
    QString GetRejectData() const;
    QString GetTubeData() const;
    bool Changed() const { return FChanged; }

    enum class TGroup { Reject, Tube };
    void AddCard(TGroup group);
    void MarkAll(TGroup group, bool checked);

    QTreeWidget *lvReject = nullptr, *lvTube = nullptr;
    QToolButton *btnRejectAdd = nullptr, *btnRejectAll = nullptr, *btnRejectNone = nullptr;
    QToolButton *btnTubeAdd = nullptr, *btnTubeAll = nullptr, *btnTubeNone = nullptr;
    QPushButton *btnSave = nullptr, *btnCancel = nullptr;

private:
    void Fill(QTreeWidget* list, const incass::TCardListRest& cards);
    QString Data(const QTreeWidget* list, const incass::TCardListRest& cards) const;
    void SetChanged();
    void UpdateButtons();

    bool FChanged = false;
    bool FFilling = false;
};

// Asks for one card to add: its type from the server's card types (or typed) and its number.
class TfmIncass2CardRestAdd : public QDialog
{
    Q_OBJECT
public:
    // Loads the card types at once.
    explicit TfmIncass2CardRestAdd(QWidget* parent = nullptr);
    bool Execute() { return ExecModal(*this) == QDialog::Accepted; }
    QString GetCardNum() const;
    QString GetCardType() const;
    // The chosen type's code; a typed text that matches no type gives its own number (0 when it is none).
    int GetCodeType() const;

    QComboBox* cbCardType = nullptr;
    QLineEdit* edtCardNum = nullptr;
    QPushButton *btnApply = nullptr, *btnCancel = nullptr;
};
