#pragma once

#include "core/channel/OlderCMD.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>

#include <optional>

class QCheckBox;
class QComboBox;
class TDateField;
class QPushButton;
class QToolButton;
class TEditableStringGrid;

// "Администрирование - курсы валют": the conversion rates of every currency against one base currency, set
// from a chosen date, with the two internal rates derived from each rate by the server's margin.
class TfmAdmRates : public QDialog
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("adm_getlist_rates");
    // The data columns the window relies on.
    enum { ColMark = 1, ColDst = 3, ColSmallName = 4, ColRate = 6, ColInnerRate = 7, ColInnerRateP = 8 };

    explicit TfmAdmRates(QWidget* parent = nullptr);
    ~TfmAdmRates() override;

    // Loads the currencies, chooses the rouble and loads its rates.
    void Prepare();
    void LoadRates();
    // The fields of "adm_set_rates", in the order the server reads them.
    uCMD_::TFormFields SaveFields() const;

    // r × (100 − margin) / 100 and r × (100 + margin) / 100, each rounded half away from zero to four decimals
    // and written in the shortest form with "."; nothing when the rate or the margin is no number.
    static std::optional<std::pair<QString, QString>> InnerRates(const QString& rate,
                                                                 const std::optional<QString>& margin);

    bool WasShow = false;
    uCMD_::TResultCMDPtr ResShow;
    // The answer's "margin" as it came; none when the answer had none.
    std::optional<QString> margin;

    QComboBox* cbCurr;
    QToolButton* btnUpdateCurr;
    TEditableStringGrid* sgShow;
    TDateField* dtpBegin;
    QCheckBox* chkRecount;
    QCheckBox* chkInverse;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnOkClick();
    void btnUpdateCurrClick();
    // Column 6 of the row gave a new rate: the internal rates follow it.
    void DeriveInnerRates(int row, const QString& rate);
    void SetWidths();
    // "Курс USD": the rate column's title and the row's currency, as a refusal names the cell.
    QString RateCaption(int row) const;
    // Every marked row's rate reads as a number; the first that does not is named in the error box and made
    // the current cell.
    bool RatesRead();

    QPointer<QLineEdit> FEditor;   // the cell editor made last
};

// Made, prepared, shown modally and freed.
bool ShowAdmRates(QWidget* parent);
