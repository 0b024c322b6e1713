#pragma once

#include "core/channel/OlderCMD.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QComboBox;
class QListWidget;
class QPushButton;

// The small windows that choose an emitent, a service of the chosen emitent or a nominal of the chosen
// service, and add, edit or delete entries through their editors. Each opens beside the button that asked for
// it, does not block its caller, closes when it loses the focus and writes the choice straight into the
// caller's lists.
class TPinPicker : public QWidget
{
    Q_OBJECT
public:
    enum class TKind { Emitent, Service, Nominal };

    TPinPicker(TKind kind, QWidget* owner);
    ~TPinPicker() override;

    TKind Kind() const { return FKind; }
    // The caller's lists: the one the picker fills and the ones a choice empties.
    QPointer<QComboBox> Emitent, Service, Nominal;
    // Run after a nominal was picked (the manual entry builds its field rows).
    std::function<void()> AfterPick;

    // Fetches as the kind asks, fills the list for the caller's current choice and shows the window: below
    // `anchor`, right edges aligned, kept inside the anchor's window (and its screen).
    void ShowBelow(QWidget* anchor);
    void Fetch();
    void Fill();
    // A double-click on line `line`: the caller's list gets it and the picker closes. Group headers pick
    // nothing.
    void PickLine(int line);

    void RefreshClick();
    void AddClick();
    void EditClick();
    void DeleteClick();

    uCMD_::TResultCMD* Answer() const { return FRes.get(); }
    const QList<int>& Codes() const { return FCodes; }

    QListWidget* lbList = nullptr;
    QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnRefresh = nullptr;

protected:
    bool event(QEvent* e) override;

private:
    // The number of the chosen line; 0 without one.
    int SelectedCode() const;
    bool IsHeader(int line) const;
    // Runs an editor while the picker is hidden, then fetches and shows itself again.
    void RunEditor(bool edit);
    void ShowAgain();

    TKind FKind;
    uCMD_::TResultCMDPtr FRes;
    QList<int> FCodes;
    QPoint FTopLeft;
    bool FInEditor = false;
};

// The emitent, service and nominal lists of a screen with the buttons beside them: the pickers are created
// once, owned by the screen and freed with it. The service picker needs an emitent ("message257", then the
// emitent picker opens) and the nominal picker a service ("message262", then the service picker opens).
class TPinClassChoice : public QObject
{
    Q_OBJECT
public:
    TPinClassChoice(QWidget* owner, QComboBox* emitent, QComboBox* service, QComboBox* nominal);

    // Opens a picker at the right edge and top of `button`.
    void OpenEmitent(QWidget* button);
    void OpenService(QWidget* button);
    void OpenNominal(QWidget* button);
    // Where the pickers open when a check sends the user to another one.
    QPointer<QWidget> EmitentButton, ServiceButton, NominalButton;
    std::function<void()> AfterNominal;

    TPinPicker* Picker(TPinPicker::TKind kind) const;

private:
    TPinPicker* Ensure(TPinPicker::TKind kind);
    void Open(TPinPicker::TKind kind, QWidget* button);

    QWidget* FOwner;
    QComboBox *FEmitent, *FService, *FNominal;
    QPointer<TPinPicker> FPickers[3];
};
