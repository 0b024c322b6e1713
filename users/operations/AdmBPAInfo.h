#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/ResultCMD.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QDate>
#include <QString>

class QComboBox;
class TDateField;
class QLabel;
class QLineEdit;
class QPushButton;

// "Служебная информация...": who registered the user and who verified them, when, and the number of the
// paper folder, for the payment-agent department.
class TfmAdmBPAInfo : public TOneCommandDialog
{
    Q_OBJECT
public:
    explicit TfmAdmBPAInfo(QWidget* parent = nullptr);

    // Reads the user's data, shows the dialog modally; true when saved.
    bool Execute(const QString& UserId);
    // The reading part of Execute ("adm_getlist_bpa_info"); failures are shown and leave the dialog as it is.
    void LoadInfo(const QString& UserId);

    // The check date; invalid while none is set.
    QDate CheckDate() const;
    void SetCheckDate(const QDate& date);
    // The agent-user list is shown (a registrar whose agent users are chosen, not typed).
    bool BpaListShown() const;

    QString FUserID;
    IDataSetPtr FRegistrator;
    IDataSetPtr FChecker;
    IDataSetPtr FTableList;
    IResultCMDPtr FRes;

    QComboBox* cbRegistrator = nullptr;
    TDateField* dtpCheckDate = nullptr;
    QComboBox* cbChecker = nullptr;
    QLineEdit* edtFolderNumber = nullptr;
    QLabel* lblBpaUser = nullptr;
    QLineEdit* edtBpaUser = nullptr;
    QComboBox* cbBpaUser = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void btnApplyClick();
    // Shows the agent-user part that the chosen registrar needs.
    void RegistratorChanged();

private:
    void fillList(QComboBox* combo, const IDataSetPtr& table, const QString& value);
};
