#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// "Массовая регистрация": users registered at once from a workbook the server reads, with the passport series
// to assign and the way their registrations are confirmed; the server's result workbook is saved by staff.
class TFmMassReg : public QDialog
{
    Q_OBJECT
public:
    explicit TFmMassReg(QWidget* parent = nullptr);

    void ChooseFileClick();
    void ChoosePassportsClick();
    // Sets the series to assign (codes joined by ",", their names shown).
    void SetPassports(const QString& codes, const QString& names);
    void ExampleClick();
    void RegistryMassClick();
    // Saves the kept result; true when it was written (the dialog then closes).
    bool SaveResultClick();

    bool HasResult() const { return !FResult.isEmpty(); }

    QLineEdit* edtFile = nullptr;
    QToolButton* btnFile = nullptr;
    QLineEdit* edtPassport = nullptr;
    QToolButton* btnPassport = nullptr;
    QRadioButton* rbAuto = nullptr;
    QRadioButton* rbClient = nullptr;
    QPushButton* btnExample = nullptr;
    QPushButton* btnRegistryMass = nullptr;
    QPushButton* btnSaveResult = nullptr;
    QPushButton* btnClose = nullptr;

private:
    QString FPassportCodes;
    QByteArray FResult;
};

// The name chosen in the save dialog with `suffix` added unless it already ends so (in any case).
QString WithSuffix(const QString& fileName, const QString& suffix);
QString WithXlsExtension(const QString& fileName);

// What a file the server sent is, by its first bytes: a newer workbook (a ZIP package), an RTF text, else the
// older workbook the server's files normally are. The save dialog offers and names it so.
struct TReceivedFileKind
{
    QString Suffix;
    QString Filter;
};
TReceivedFileKind ReceivedFileKind(const QByteArray& bytes);
