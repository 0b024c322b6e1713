#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The field-value condition "Условие по значениям полей": one row per condition item (field number and value),
// every row to hold at once.
class TfmAddRuleValue : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAddRuleValue(QWidget* parent = nullptr);

    // Rows for the condition's text form (one empty row for an empty text). False with the message when an
    // item does not split into a number and a value.
    bool Load(const QString& text, QString& error);
    // The text form of the rows; valid after the dialog was accepted.
    QString Result() const { return FResult; }

    struct TRow
    {
        QLineEdit* Num = nullptr;
        QLineEdit* Value = nullptr;
        QLabel* And = nullptr;
    };
    const QList<TRow>& Rows() const { return FRows; }
    void AddRow(const QString& num = QString(), const QString& value = QString());

    QPushButton* btnAdd = nullptr;
    QPushButton* btnSave = nullptr;

private:
    void onSave();

    QGridLayout* FGrid = nullptr;
    QList<TRow> FRows;
    QString FResult;
};

// Opens the dialog over the condition text: true with the new text when closed with "Сохранить"; false (the
// caller keeps its text) otherwise, or after the message when the text cannot be read.
bool RuleList(const QString& text, QString& result, QWidget* parent = nullptr);
