#pragma once

// The two small dialogs of the older ATM order editor: one card (or a range of them) and one cassette.

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TAmountField;
class QPushButton;
struct TIncassCardEntry;

// "Добавление карты": one card number or a range; the card orders of the card subsystem use it as well, so its
// operations stay as they are.
class TfrmIncassAddCard : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmIncassAddCard(QWidget* parent = nullptr);

    bool Execute();
    bool GetDiapason() const;
    // Exactly as typed.
    QString GetNumber() const;
    QString GetLastNumber() const;
    void SetNumber(const QString& number);
    // Asked on OK once the numbers read; a text it gives is shown and keeps the dialog open.
    std::function<QString()> Check;

    QLineEdit *edtNumber = nullptr, *edtLastNumber = nullptr;
    QCheckBox* chkDiapason = nullptr;
    QLabel* lblLastNumber = nullptr;
    QPushButton *btnApply = nullptr, *btnCancel = nullptr;

private:
    void ApplyClick();
    void UpdateRange();
};

// The dialog run for the shell's typed entry: the number put in first, the range box disabled on request, the
// typed values given back on OK.
bool RunIncassAddCard(TIncassCardEntry& entry, QWidget* parent);

// "Добавление кассеты": nominal and note count of one cassette; the caller's ID comes back unchanged.
class TfrmIncassAddCassete : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmIncassAddCassete(QWidget* parent = nullptr);

    QString CasseteID() const;
    void SetCasseteID(const QString& id);
    // 0 when none is chosen.
    int Nominal() const;
    void SetNominal(int nominal);
    // 0 when the edit holds no number; setting 0 empties it.
    int Count() const;
    void SetCount(int count);
    // nominal × count with thousands separators, "-" when either is 0.
    QString Amount() const;
    bool Execute();

    QLineEdit* edtId = nullptr;
    TAmountField* edtCount = nullptr;
    QLineEdit* edtSum = nullptr;
    QComboBox* cbNominal = nullptr;
    QPushButton *btnApply = nullptr, *btnCancel = nullptr;

private:
    void UpdateSum();
};
