/*
 * Shows and saves the record of who registered a user, who checked them and when, as a dialog
 * around two server commands. Execute calls LoadInfo, which keeps the whole answer in FRes, fills
 * the two combos from its tables and calls RegistratorChanged; btnApplyClick later sends the
 * edited values for FUserID. The kept answer matters after loading, because a change of registrar
 * looks up the agent users in it without asking the server again. Which of edtBpaUser and
 * cbBpaUser is displayed is also state: it decides where btnApplyClick takes the agent user from.
 */
#include "users/operations/AdmBPAInfo.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/FieldRefusal.h"
#include "users/UserDialogSupport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString kScript = QStringLiteral("semtra/admin.py");
// The date edit's lowest date stands for "no date set".

void AddFormEntries(QComboBox* combo)
{
    // Starting entries for both combos. They remain only until a reading succeeds, since fillList
    // clears the combo before adding the server's rows.
    const QList<QPair<QString, QString>> entries = {
        {QStringLiteral("==ВСЕ=="), QStringLiteral("-1")},
        {QStringLiteral("Не проверен"), QStringLiteral("0")},
        {QStringLiteral("Подозрение на некорректность данных"), QStringLiteral("1")},
        {QStringLiteral("Формально одобрен"), QStringLiteral("2")},
        {QStringLiteral("Проверен"), QStringLiteral("3")},
        {QStringLiteral("Хакер"), QStringLiteral("4")},
        {QStringLiteral("Мошенник"), QStringLiteral("5")},
    };
    for (const auto& [text, value] : entries)
        ComboAddItem(combo, text, value);
}

// A column absent from the table reads as empty text, so callers need no check of their own for
// it.
QString Cell(const IDataSetPtr& table, int row, const QString& column)
{
    const int c = table->GetHeader()->IndexOf(column);
    return c < 0 ? QString() : table->GetItem(row, c).toString();
}

} // namespace

TfmAdmBPAInfo::TfmAdmBPAInfo(QWidget* parent) : TOneCommandDialog(parent)
{
    setObjectName(QStringLiteral("fmAdmBPAInfo"));
    setWindowTitle(QStringLiteral("Служебная информация..."));

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    cbRegistrator = new QComboBox(this);
    cbRegistrator->setObjectName(QStringLiteral("cbRegistrator"));
    AddFormEntries(cbRegistrator);
    // Empty until a check is recorded.
    dtpCheckDate = NewDateField(this, "dtpCheckDate", QStringLiteral("Дата проверки"));
    dtpCheckDate->setCalendarPopup(true);
    dtpCheckDate->SetOptional(true);
    cbChecker = new QComboBox(this);
    cbChecker->setObjectName(QStringLiteral("cbChecker"));
    AddFormEntries(cbChecker);
    edtFolderNumber = new QLineEdit(this);
    edtFolderNumber->setObjectName(QStringLiteral("edtFolderNumber"));
    lblBpaUser = label("lblBpaUser", QStringLiteral("БПА пользователь:"));
    edtBpaUser = new QLineEdit(this);
    edtBpaUser->setObjectName(QStringLiteral("edtBpaUser"));
    cbBpaUser = new QComboBox(this);
    cbBpaUser->setObjectName(QStringLiteral("cbBpaUser"));
    cbBpaUser->hide();
    // Connected after the starting entries are added. RegistratorChanged also returns at once
    // while FRegistrator is null, so nothing switches before LoadInfo has read the table.
    connect(cbRegistrator, &QComboBox::currentIndexChanged, this, &TfmAdmBPAInfo::RegistratorChanged);

    btnApply = new QPushButton(QStringLiteral("Применить"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnApply, &QPushButton::clicked, this, &TfmAdmBPAInfo::btnApplyClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(label("lblRegistrator", QStringLiteral("Регистратор:")), 0, 0);
    fields->addWidget(cbRegistrator, 0, 1);
    fields->addWidget(label("lblCheckDate", QStringLiteral("Дата проверки:")), 1, 0);
    fields->addWidget(dtpCheckDate, 1, 1, Qt::AlignLeft);
    fields->addWidget(label("lblChecker", QStringLiteral("Проверку провел:")), 2, 0);
    fields->addWidget(cbChecker, 2, 1);
    fields->addWidget(label("lblFolderNumber", QStringLiteral("Номер папки:")), 3, 0);
    fields->addWidget(edtFolderNumber, 3, 1);
    fields->addWidget(lblBpaUser, 4, 0);
    auto* bpa = new QHBoxLayout;
    bpa->addWidget(edtBpaUser, 1);
    bpa->addWidget(cbBpaUser, 1);
    fields->addLayout(bpa, 4, 1);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(368, sizeHint().height());

    userdlg::ApplyLang(this);
}

QDate TfmAdmBPAInfo::CheckDate() const
{
    return dtpCheckDate->date();
}

void TfmAdmBPAInfo::SetCheckDate(const QDate& date)
{
    dtpCheckDate->setDate(date);
}

// Uses isHidden and not isVisible: a child of a dialog that is not yet on screen is not visible,
// while isHidden follows the show and hide calls of RegistratorChanged, which LoadInfo runs before
// the dialog opens.
bool TfmAdmBPAInfo::BpaListShown() const
{
    return !cbBpaUser->isHidden();
}

void TfmAdmBPAInfo::fillList(QComboBox* combo, const IDataSetPtr& table, const QString& value)
{
    // Without the blocker, refilling cbRegistrator would fire RegistratorChanged for passing
    // states, such as the first added row becoming current. LoadInfo calls it once itself, after
    // the stored value is selected.
    const QSignalBlocker blocker(combo);
    combo->clear();
    // A null table leaves the combo empty.
    for (int row = 0; table && row < table->GetRowCount(); ++row)
        ComboAddItem(combo, Cell(table, row, QStringLiteral("name")), Cell(table, row, QStringLiteral("num")));
    ComboSetValue(combo, value);
}

void TfmAdmBPAInfo::LoadInfo(const QString& UserId)
{
    // Set before the request, so btnApplyClick has its user even when the reading fails.
    FUserID = UserId;
    TOneCommand c;
    c.Title = QStringLiteral("Получение списка параметров для учёта по отделу БПА");
    c.Cmd = QStringLiteral("adm_getlist_bpa_info");
    c.Script = kScript;
    c.Params = CreateHybridArray();
    c.Params->SetItems(QStringLiteral("uid"), UserId);
    IResultCMDPtr res;
    if (!userdlg::SendQuiet(c, res))
        return;
    FRes = res;

    QString err;
    // Both tables are dropped before the reading and again on failure, so neither can hold rows of
    // an earlier answer. One failing does not stop the other or the plain fields from being
    // filled.
    FRegistrator.reset();
    FChecker.reset();
    if (!res->GetTableByName(QStringLiteral("receptionist"), FRegistrator, err)) {
        FRegistrator.reset();
        ShowError(err);
    }
    if (!res->GetTableByName(QStringLiteral("checking"), FChecker, err)) {
        FChecker.reset();
        ShowError(err);
    }
    fillList(cbRegistrator, FRegistrator, res->GetAnswerValue(QStringLiteral("receptionist")));
    RegistratorChanged();
    fillList(cbChecker, FChecker, res->GetAnswerValue(QStringLiteral("checking")));
    const QString date = res->GetAnswerValue(QStringLiteral("checking_date"));
    if (!date.isEmpty())
        SetCheckDate(DateFromMysqlformat(date));
    edtFolderNumber->setText(res->GetAnswerValue(QStringLiteral("folder_number")));
}

// Finds the chosen value in the "num" column and switches the agent-user part by that row's type.
// With num "7" and type "2" the list is shown and filled from the table "bpa_user_7"; with type
// "0" the text field is shown with the answer's "bpa_user". A value that matches no row changes
// nothing, and if a num occurs twice the last such row decides.
void TfmAdmBPAInfo::RegistratorChanged()
{
    if (!FRegistrator)
        return;
    const QString value = ComboGetValue(cbRegistrator);
    for (int row = 0; row < FRegistrator->GetRowCount(); ++row) {
        if (Cell(FRegistrator, row, QStringLiteral("num")) != value)
            continue;
        if (Cell(FRegistrator, row, QStringLiteral("type")) != QLatin1String("0")) {
            edtBpaUser->hide();
            cbBpaUser->show();
            resize(791, height());
            cbBpaUser->clear();
            QString err;
            FTableList.reset();
            if (!FRes || !FRes->GetTableByName(QStringLiteral("bpa_user_") + value, FTableList, err)) {
                FTableList.reset();
                ShowError(err);
            }
            for (int r = 0; FTableList && r < FTableList->GetRowCount(); ++r)
                cbBpaUser->addItem(Cell(FTableList, r, QStringLiteral("name")));
            // A choice is asked for, not assumed.
            cbBpaUser->setCurrentIndex(-1);
        } else {
            cbBpaUser->hide();
            edtBpaUser->show();
            resize(560, height());
            // Replaces whatever was typed: coming back to a registrar of type "0" restores the
            // loaded agent user.
            edtBpaUser->setText(FRes ? FRes->GetAnswerValue(QStringLiteral("bpa_user")) : QString());
        }
    }
}

bool TfmAdmBPAInfo::Execute(const QString& UserId)
{
    // The outcome is not examined, so the dialog opens even after a failed reading.
    LoadInfo(UserId);
    return TOneCommandDialog::Execute();
}

void TfmAdmBPAInfo::btnApplyClick()
{
    GuardedAction([this] {
        QDate checked;
        if (!dtpCheckDate->Take(checked))
            return;
        // The field is optional, so Take can succeed without a date; saving still needs one, hence
        // this second check.
        if (!checked.isValid()) {
            ShowError(QStringLiteral("Необходимо указать дату проверки."));
            return;
        }
        // Read once, so the check below and the value sent agree on the source.
        const bool fromList = BpaListShown();
        if (fromList && cbBpaUser->currentIndex() < 0) {
            RefuseTypedField(cbBpaUser, QStringLiteral("Необходимо выбрать значение из списка."));
            return;
        }
        TOneCommand c;
        c.Title = QStringLiteral("Сохранение информации о пользователе для отдела БПА");
        c.Cmd = QStringLiteral("adm_set_bpa_info");
        c.Script = kScript;
        c.Params = CreateHybridArray();
        c.Params->SetItems(QStringLiteral("uid"), FUserID);
        c.Params->SetItems(QStringLiteral("receptionist"), ComboGetValue(cbRegistrator));
        // While the agent users are listed, the chosen one is what the server is told.
        c.Params->SetItems(QStringLiteral("bpa_user"), fromList ? cbBpaUser->currentText() : edtBpaUser->text());
        c.Params->SetItems(QStringLiteral("checking_date"), WireDate(checked));
        c.Params->SetItems(QStringLiteral("checking"), ComboGetValue(cbChecker));
        c.Params->SetItems(QStringLiteral("folder_number"), edtFolderNumber->text());
        SendAndClose(c);
    });
}
