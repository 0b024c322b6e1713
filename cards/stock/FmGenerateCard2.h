#pragma once

#include "core/answers/ResultCMD.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The card-list line as the generation sends it: split like a comma-separated text (commas and blanks separate,
// double quotes enclose), exactly two parts, blanks removed, a 16-character card number; false with the message.
bool CheckCardLine(const QString& line, QString& result, QString& error);
// A range field aligned to the template's X count: padded with "0" to that length, then leading "0"s dropped
// while it is longer.
QString AlignRange(const QString& value, int xCount);

// "Генерация карт": new cards made on the server from a number template and a range, or from a list of card
// numbers with their outside accounts; the generated cards are exported to a CSV file.
class TFmGenerateCard2 : public QDialog
{
    Q_OBJECT
public:
    explicit TFmGenerateCard2(QWidget* parent = nullptr);

    // The card types "getlist_mcard_type"; none is chosen afterwards.
    void GetListCardType();
    void SerComponentsEnabledState();
    void TemplateLeft();
    void RangeLeft();
    void UpdateCount();
    void btnGenerateClick();
    void btnExportClick();

    int FXCharCount = 0;
    bool FIsExample = true;

    QRadioButton* rbRange = nullptr;
    QRadioButton* rbList = nullptr;
    QGroupBox* gbRange = nullptr;
    QGroupBox* gbList = nullptr;
    QLineEdit* edtTemplate = nullptr;
    TAmountField* edtFirst = nullptr;
    TAmountField* edtLast = nullptr;
    QLabel* lblCount = nullptr;
    QPlainTextEdit* mList = nullptr;
    QLineEdit* edtOwner = nullptr;
    TAmountField* edtMonth = nullptr;
    TAmountField* edtYear = nullptr;
    QLineEdit* edtBik = nullptr;
    QComboBox* cbType = nullptr;
    QPushButton* btnGenerate = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showExample();
    QStringList listLines() const;

    IResultCMDPtr FAnswer;
};

// Creates the dialog, shows it modally and frees it.
bool GenerateCard2Dialog(QWidget* parent = nullptr);
