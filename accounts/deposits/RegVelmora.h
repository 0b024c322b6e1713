#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QComboBox;
class TDateField;
class QLineEdit;
class QPushButton;
class TAmountField;

// "Регистрация пайщика Velmora": the user's membership data as the server holds it, and the printed
// membership application.
class TfmRegVelmora : public QDialog
{
    Q_OBJECT
public:
    static inline const QString TemplateName = QStringLiteral("RegVelmora.fr3");

    explicit TfmRegVelmora(QWidget* parent = nullptr);

    // Fetches the membership data and fills the fields; false (after the server's text) when refused.
    bool LoadData();
    // The values the application's template asks for by name.
    QList<QPair<QString, QVariant>> ReportValues() const;
    void btnRegClick();
    void btnPrintClick();

    QString DateReg;
    QPushButton* btnReg = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnPrint = nullptr;
    TAmountField* edtChild = nullptr;
    QComboBox* cbMiritalStatus = nullptr;
    QList<QPair<QString, QLineEdit*>> FTexts;
    QList<QPair<QString, TDateField*>> FDates;

private:
    QLineEdit* TextField(const char* key);
    TDateField* DateField(const char* key, const QString& caption);
};

// Shows the dialog modally; false when the data could not be fetched.
bool ShowRegVelmora(QWidget* parent = nullptr);
