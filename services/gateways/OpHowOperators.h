#pragma once

#include "services/gateways/AdmHowOperators.h"

// The older "Переключение шлюзов": the operators screen on the older command path, without the per-form
// operations and the turnover column.
class TfmOpHowOperators : public THowOperatorsScreen
{
    Q_OBJECT
public:
    TfmOpHowOperators(QWidget* owner, QWidget* tabSheet);

protected:
    bool Request(const TRequest& request, THowOperatorsTable* table, QString& resultText) override;
    TRequest HowsRequest() const override;
    TRequest BatchRequest(const QString& howXml) const override;
    QString FetchScript() const override { return QString(); }
    bool Older() const override { return true; }
};
