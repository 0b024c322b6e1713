#pragma once

#include "accounts/zenks/SubCorrDialog.h"
#include "core/channel/OlderCMD.h"
#include "platform/Currency.h"

#include <QString>

// "Списание овердрафта": writes an amount off the overdraft of a subdealer's account, one of the dealer's own
// accounts being the other side. The administrator's variant may exceed the subdealer's balance. A refusal
// shows the server's text and keeps the input.
class TfmSubCorrOver : public TSubCorrDialog
{
    Q_OBJECT
public:
    explicit TfmSubCorrOver(bool admin, QWidget* parent = nullptr);

    bool admin = false;
    uCMD_::TResultCMDPtr ResZenk;

public slots:
    void LoadSubdealer(const QString& id);
    void cbZenkChange();
    void btnOkClick();
    void btnAddPersonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The chosen account's row of the account table; -1 when there is none.
    int ChosenRow() const;
    // The amount set to a limit it exceeded, with the program's decimal separator.
    void CutAmount(const Currency& limit);
};

// Makes the dialog, writes the ID in when given (which loads the subdealer) and shows it; true on OK.
bool RunSubCorrOver(const QString& uid, bool admin, QWidget* parent = nullptr);
