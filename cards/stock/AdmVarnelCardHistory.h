#pragma once

#include "shell/lists/ListScreen.h"

#include <QString>

class QCheckBox;
class TDateField;

// "История изменений карты": the change history of one card, over a period when its box is checked. Lives in a
// modal window of its own (GetHistCardState).
class TfmAdmVarnelCardHistory : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("only_fields");

    TfmAdmVarnelCardHistory(QWidget* owner, QWidget* sheet);

    const QString& CardNumber() const { return FCardNumber; }
    void SetCardNumber(const QString& number) { FCardNumber = number; }

    QCheckBox* chkPeriod = nullptr;
    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;

private:
    QString FCardNumber;
};
