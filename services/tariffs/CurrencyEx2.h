#pragma once

#include "core/answers/ResultCMD.h"

#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
class QPushButton;
class TGrid;
class TMemTable;

// The currency picker "Валюты": the currencies with row check boxes and a search panel, and two boxes for any
// fiat and any user-defined currency.
class TFmCurrencyEx2 : public QDialog
{
    Q_OBJECT
public:
    explicit TFmCurrencyEx2(QWidget* parent = nullptr);
    ~TFmCurrencyEx2() override;

    // Shows the currencies of the answer's first table with the codes of the comma list ticked ("fiat" and
    // "custom" tick their boxes). False with the reason when the answer holds no usable table.
    bool Load(const IResultCMDPtr& currencies, const QString& codes, QString& error);
    // The ticked codes in table order, then "fiat" and "custom" for their boxes, joined by ",".
    QString Result() const;

    TGrid* grCurr = nullptr;
    QCheckBox* chkFiat = nullptr;
    QCheckBox* chkCustom = nullptr;
    QPushButton* btnSelect = nullptr;

private:
    void onSelect();

    std::unique_ptr<TMemTable> FTable;
    QString FResult;
};

// Fetches the currencies ("getlist_curr") and opens the picker over the comma list of codes; the chosen list,
// or an empty text when the picker was not confirmed or the list could not be fetched (the error box then).
QString GetCurrencys(const QString& codes, QWidget* parent = nullptr);
