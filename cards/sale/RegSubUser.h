#pragma once

#include "cards/sale/RegFields.h"
#include "core/channel/OlderCMD.h"
#include "core/local/UserKey.h"
#include "platform/report/ReportDataSource.h"
#include "shell/registration/KeyFileWriter.h"

#include <QStringList>
#include <QWizard>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Регистрация нового пользователя": registers a private person with the sale of a Varnel card. The fields the
// registration server wants for the country and region are built on the personal, bank and address pages from
// its answer; the end page prints the new client's papers and saves the new user's key file.
class TfmRegSubUser : public QWizard
{
    Q_OBJECT
public:
    enum TPage { pgMain, pgPersonal, pgLegal, pgBank, pgAddress, pgEnd };

    // `random` empty: the program's generator for the key file's padding.
    explicit TfmRegSubUser(QWidget* parent = nullptr, TRandomBelow random = {});
    ~TfmRegSubUser() override;

    // The login password's rule: empty, or 5 to 127 Latin letters, digits and _ - . ! @ $ % ^ * =.
    static bool PasswordAllowed(const QString& password);

    // Where the key file is proposed: in `folder`, the last piece of the server's certificate number (the new ID when
    // nothing is left of it), ending ".dat".
    static QString KeyFileProposal(const QString& folder, const QString& number, const QString& uid);
    // "&Далее >" of the main page: the checks, the field definitions, the fields built once, the address lists.
    bool MainNext();
    // The address that asks for the field definitions (it carries the login password: never logged or shown).
    QString ParamsAddress() const;
    // "Зарегистрировать" on the address page.
    void RegisterClick();
    // "Зарегистрировать" on the end page: the key for the new ID, written to the file the user chooses.
    void btnEndClick();
    // Every input's parameter keyword with the value it sends, static ones first, then the built ones by page.
    uCMD_::TFormFields RegistrationFields() const;

    // "&Печать Анкеты" of the address page.
    void PrintAnketaClick();
    void PrintRulesClick();
    void PrintWebAccessClick();
    void PrintIpdlClick();
    void PrintUserAnketaClick();
    // The questionnaire's data set "frxDataVarnelAnketa" and the web-access sheet's "frxUserDataSetWeb" as the
    // screen holds them now.
    TReportDataSourcePtr AnketaSource() const;
    TReportDataSourcePtr WebAccessSource() const;
    QString AnketaValue(const QString& name) const;

    // An input built from the definitions, by its parameter; null when none was built.
    QWidget* Field(const QString& param) const;
    bool HasBankPage() const { return FBankShown; }
    const QString& NewUid() const { return FUid; }
    const QString& ActivationCode() const { return FActivationCode; }
    // The key file last written; empty while none was.
    const QString& KeyFile() const { return FKeyFile; }

    QComboBox* cbCitizenship;
    QPushButton* btnAllCountries;
    QComboBox* cbCurr;
    QPushButton* btnRefreshCurr;
    QPushButton* btnAllCurr;
    QLineEdit* edtEmail;
    QLineEdit* edtMobile;
    QComboBox* cbRegion;
    QLineEdit* edtPassword;
    QLineEdit* edtRePassword;
    QLineEdit* edtPayPassword;
    QLineEdit* edtRePayPassword;
    QLineEdit* edtCardNumber;
    QLineEdit* edtSecretWord;
    QComboBox* cbPersCitizenship;
    QComboBox* cbJurCountry;
    QComboBox* cbJurRegion;
    QComboBox* cbJurCity;
    QPushButton* btnJurAllCountries;
    QComboBox* cbFactCountry;
    QComboBox* cbFactRegion;
    QComboBox* cbFactCity;
    QPushButton* btnFactAllCountries;
    QPushButton* btnPrintRules;
    QPushButton* btnWebAccess;
    QPushButton* btnPrintIpdl;
    QPushButton* btnPrintAnketa;

protected:
    bool validateCurrentPage() override;
    int nextId() const override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* NewFieldsPage(TPage id, const QString& subtitle, const QList<QPair<int, QString>>& groups);
    void LoadCurrencies();
    void CitizenshipChanged();
    void PrepareAddressLists();
    void UpdateButtons(int id);
    QString RegAddress(const QString& query) const;
    QList<QGroupBox*> GroupsOf(TPage id) const;
    bool PreviewOwnTemplate(const QString& fileName, const QByteArray& storedLayout,
                            const QList<TReportDataSourcePtr>& sources);

    QList<QWidget*> FStatic;
    QMap<int, QWidget*> FPages;
    bool FPersonalPending = true, FAddressPending = true, FBankPending = true;
    bool FBankShown = true;
    QString FUid, FActivationCode, FKeyFile;
    // The key the desk issued, kept until it is saved: a cancelled save can be made again.
    IUserKeyPtr FIssuedKey;
    QString FIssuedNumber, FIssuedText;
    QString FJurCity = QStringLiteral("1280"), FFactCity = QStringLiteral("1280");
    TRandomBelow FRandom;
};
