#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

class QComboBox;
class TDateField;
class QLabel;
class QPushButton;

// The file name of a municipal registry: the template with "DD", "MM", "YYYY" and "YY" of the end date put in
// (in that order), and the template's base name with those tokens taken out; both end in ".dbf".
struct TMunicipalFileName
{
    QString fileName;
    QString baseName;
};
TMunicipalFileName MunicipalFileName(const QString& nameTemplate, const QDate& endDate);

// "Экспорт реестров платежей в DBF-формат": the utility-payment registry of one operator and period written into
// a dBase file made from its template in the data folder's "dbf/".
class TfmStMunicipalDBF : public QDialog
{
    Q_OBJECT
public:
    explicit TfmStMunicipalDBF(QWidget* parent = nullptr);
    ~TfmStMunicipalDBF() override;

    // Fills the operators (the user's own payment forms).
    void Prepare();
    // "Сохранить файл...".
    void btnSaveClick();
    // The operators 6717 and 6718 choose their file names.
    void OperatorChanged();

    QLabel* lblHeading;
    QLabel* lblNote;
    QComboBox* cbOperator;
    TDateField* dtpStart;
    TDateField* dtpEnd;
    QComboBox* cbFormat;
    QComboBox* cbFileName;
    QComboBox* cbEncoding;
    QPushButton* btnSave;
    QPushButton* btnClose;
};

bool ShowStMunicipalDBF(QWidget* parent);
