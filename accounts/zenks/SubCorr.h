#pragma once

#include "accounts/zenks/SubCorrDialog.h"

#include <QString>

class QComboBox;

// "Корректирующее списание средств с субдилерского счета": takes money back from a subdealer's account and
// credits one of the dealer's own accounts. A refused or failed request keeps the input.
class TfmSubCorr : public TSubCorrDialog
{
    Q_OBJECT
public:
    explicit TfmSubCorr(QWidget* parent = nullptr);

    QComboBox* cbZenkSelf = nullptr;

public slots:
    void LoadSubdealer(const QString& id);
    void btnOkClick();
};

// Makes the dialog, writes the ID in when given (which loads the subdealer) and shows it; true on OK.
bool RunSubCorr(const QString& uid, QWidget* parent = nullptr);
