#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class TIniFile;

// Saved login templates in Options.ini, section [option]: "TemplateArray" lists the identifiers in the
// order they were added; for each identifier N the keys "TemplateName_N", "TemplateUser_N",
// "TemplatePassword_N" (stored enciphered), "TemplateKey_N" and "TemplateServer_N".
struct TLoginTemplate
{
    QString Id;
    QString Name;
    QString User;
    QString Password;   // in clear; only its enciphered form is stored
    QString Key;        // the key file's full path
    QString Server;     // the server address
};

inline const QString TemplateSection = QStringLiteral("option");

// The identifiers of TemplateArray in order (blank items skipped).
QStringList TemplateIds(const TIniFile& Ini);
// The template of one identifier, its password deciphered; absent keys read as empty.
TLoginTemplate ReadTemplate(const TIniFile& Ini, const QString& Id);
// A new identifier: the smallest non-negative integer not yet listed, appended to TemplateArray at once.
// False with the reason when Options.ini cannot be written.
bool GetTemplateValue(TIniFile& Ini, QString& Id, QString& Err);
// Writes the five keys of Template.Id, in the order name, login, password, key file, server.
bool WriteTemplate(TIniFile& Ini, const TLoginTemplate& Template, QString& Err);
// Deletes the five keys of Id and removes Id from TemplateArray.
bool DeleteTemplate(TIniFile& Ini, const QString& Id, QString& Err);

// The password cipher of the templates: the settings' one, under the site's pass phrase.
QString CryptTemplatePassword(const QString& plain);
QString DecryptTemplatePassword(const QString& stored);

// "Шаблоны": names a template about to be saved.
class TFmSaveTemplate : public QDialog
{
    Q_OBJECT
public:
    explicit TFmSaveTemplate(QWidget* parent = nullptr);

    QLabel* lblInfo = nullptr;
    QLineEdit* edtNameTemplate = nullptr;
    QPushButton* btnSave = nullptr;
};

// The naming dialog with its field preset to Name; on "Сохранить" the template is written under Id (a new
// identifier when Id is empty) and the result is true. Closing the dialog writes nothing. A write that
// fails shows the error box and gives false.
bool DoSaveTemplate(const QString& Name, const QString& Id, const QString& User, TIniFile& Ini,
                    const QString& Server, const QString& Key, const QString& Password);
