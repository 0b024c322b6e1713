/*
 * Builds the dialog for a payment point, fills it for a new or an existing one and sends the
 * result to the server. CreationForm or CreationFormForEdit has to run before the dialog is shown;
 * both start the background load of the account list and fetch the object types. In editing, the
 * point's values and the account list may arrive in either order, so FZenkPending holds OK back
 * until ApplyLoadedZenk has both. OK then goes through SavePoint, which checks the input, collects
 * it with SaveParams and sends it; a refusal leaves the dialog open with what was typed.
 */
#include "network/points/RegisterPoint.h"

#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"
#include "shell/Named.h"
#include "shell/Pickers.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/dialogs/WorkSchedule.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kScript = QStringLiteral("semtra/register.py");
const QString kAddressScript = QStringLiteral("semtra/direct.py");
const QString kAcceptLater = QStringLiteral("Устанавливается после регистрации");

// Flags travel as the texts "1" and "0". CreationFormForEdit reads them back by comparing with
// "1", so an empty or unknown text counts as off.
QString Flag(const QCheckBox* box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// A missing column and a null cell both come back as an empty string, so a caller cannot tell the
// two apart.
QString Cell(const IDataSetPtr& table, const QString& name)
{
    QVariant v;
    return table->GetFieldValue(name, v) && !v.isNull() ? v.toString() : QString();
}

} // namespace

TfmRegisterPoint::TfmRegisterPoint(QWidget* parent) : QDialog(parent)
{
    build();
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmRegisterPoint::build()
{
    setObjectName(QStringLiteral("fmRegisterPoint"));
    setWindowTitle(QStringLiteral("Регистрация дилерской точки по приему платежей"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    edtName = Named(new QLineEdit(this), "edtName");
    edtName->setToolTip(QStringLiteral("Произвольное название пункта"));
    top->addRow(QStringLiteral("Название пункта:"), edtName);
    MarkRequired(edtName);
    // This text stays for a new point; in editing, ApplyLoadedZenk replaces it with the loaded
    // acceptance state.
    lblAccept = Named(new QLabel(kAcceptLater, this), "lblAccept");
    top->addRow(QStringLiteral("Акцепт: "), lblAccept);
    layout->addLayout(top);

    pcMain = Named(new QTabWidget(this), "pcMain");
    layout->addWidget(pcMain, 1);

    tsCommon = Named(new QWidget, "tsCommon");
    auto* commonLayout = new QVBoxLayout(tsCommon);
    auto* common = Named(new QGroupBox(QStringLiteral(" Общая информация "), tsCommon), "grpCommon");
    auto* cf = new QFormLayout(common);
    edtTel = Named(new QLineEdit(common), "edtTel");
    cf->addRow(QStringLiteral("Техническая поддержка:"), edtTel);
    MarkRequired(edtTel);
    cbTypeObject = Named(new QComboBox(common), "cbTypeObject");
    cf->addRow(QStringLiteral("Тип объекта:"), cbTypeObject);
    MarkRequired(cbTypeObject);
    cbZenk = Named(new QComboBox(common), "cbZenk");
    cbZenk->setMinimumWidth(320);
    cf->addRow(QStringLiteral("Счет:"), cbZenk);
    MarkRequired(cbZenk);
    // Only the address dialog writes the address: typing into it does nothing.
    edtAddress = Named(new QLineEdit(common), "edtAddress");
    edtAddress->setReadOnly(true);
    QAction* pick =
        edtAddress->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("btnAddress"));
    pick->setToolTip(QStringLiteral("Выбрать адрес"));
    // An exception must not leave a slot and pass through Qt's event loop, so it is caught here
    // and shown in a box. The OK handler below does the same.
    connect(pick, &QAction::triggered, this, [this] {
        try {
            btnAddressClick();
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()));
        }
    });
    cf->addRow(QStringLiteral("Адрес:"), edtAddress);
    MarkRequired(edtAddress);
    chkActive = Named(new QCheckBox(QStringLiteral("Активность точки"), common), "chkActive");
    chkActive->setChecked(true);
    cf->addRow(QString(), chkActive);
    commonLayout->addWidget(common);
    commonLayout->addStretch();
    pcMain->addTab(tsCommon, QStringLiteral("Общая информация"));

    tsAutorize = Named(new QWidget, "tsAutorize");
    auto* authLayout = new QVBoxLayout(tsAutorize);
    chkAutorize = Named(
        new QCheckBox(QStringLiteral("Открыть доступ в программу для приема платежей на точке"), tsAutorize),
        "chkAutorize");
    authLayout->addWidget(chkAutorize);
    grpAutorize = Named(new QGroupBox(QStringLiteral("Авторизационные данные"), tsAutorize), "grpAutorize");
    auto* af = new QFormLayout(grpAutorize);
    edtLogin = Named(new QLineEdit(grpAutorize), "edtLogin");
    edtPassword = Named(new QLineEdit(grpAutorize), "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPasswordDuble = Named(new QLineEdit(grpAutorize), "edtPasswordDuble");
    edtPasswordDuble->setEchoMode(QLineEdit::Password);
    af->addRow(QStringLiteral("Логин:"), edtLogin);
    MarkRequired(edtLogin);
    af->addRow(QStringLiteral("Пароль:"), edtPassword);
    MarkRequired(edtPassword);
    af->addRow(QStringLiteral("Повтор пароля:"), edtPasswordDuble);
    MarkRequired(edtPasswordDuble);
    // The box starts unticked and toggled fires only on a change, so the group's first state has
    // to be set by hand to match it.
    grpAutorize->setEnabled(false);
    authLayout->addWidget(grpAutorize);
    auto* keyHint = Named(new QLabel(QStringLiteral("Для генерации ключа зайдите в меню \"Меню\" - \"Регистрация "
                                                    "дополнительных пользователей\" - \"Список дополнительный "
                                                    "пользователей\", найдите в списке соответствующего пользователя "
                                                    "и сгенерируйте ему ключ."),
                                     tsAutorize),
                          "lblKeyHint");
    keyHint->setWordWrap(true);
    authLayout->addWidget(keyHint);
    authLayout->addStretch();
    connect(chkAutorize, &QCheckBox::toggled, grpAutorize, &QWidget::setEnabled);
    pcMain->addTab(tsAutorize, QStringLiteral("Авторизация на точке"));

    tsSchedule = Named(new QWidget, "tsSchedule");
    auto* scheduleLayout = new QVBoxLayout(tsSchedule);
    Schedule = Named(new TWorkScheduleBox(QStringLiteral(" Время работы "), tsSchedule), "grpSchedule");
    scheduleLayout->addWidget(Schedule);
    scheduleLayout->addStretch();
    pcMain->addTab(tsSchedule, QStringLiteral("Режим работы"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = Named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = Named(new QPushButton(QStringLiteral("Отмена"), this), "btnCancel");
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // The dialog is accepted only after SavePoint returned true; a failed check, a refused command
    // or an exception leaves it open for another try.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        try {
            if (SavePoint())
                accept();
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()));
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The background loader fills the list with the combo's signals blocked; its model still reports the rows.
    // The edited point's account is applied after the loader has chosen its first entry.
    connect(cbZenk->model(), &QAbstractItemModel::rowsInserted, this, [this] {
        // The zero timer postpones the call until the model has finished inserting, because
        // ApplyLoadedZenk may insert a row itself. Several insertions can queue several calls; the
        // first one that finds rows clears FZenkPending and the later ones return at once.
        if (FZenkPending)
            QTimer::singleShot(0, this, [this] { ApplyLoadedZenk(); });
    });
    resize(560, 440);
}

// A load that could not be started is passed to WriteError and not reported to the caller, so both
// preparation methods carry on without knowing. The rows arrive later, through the rowsInserted
// handler set up in build().
void TfmRegisterPoint::StartZenkLoad()
{
    if (!dmApi || !dmApi->LoadDB)
        return;
    QString err;
    if (!dmApi->LoadDB->LoadZenks(cbZenk, err, QString(), QStringLiteral("-1"), QString(), QString(), false, true))
        dmApi->WriteError(err);
}

// The request carries FTypePoint, so the callers set that field first. The answer is one table
// holding several groups of parameters, of which the rows of the group "object" become the entries
// of cbTypeObject.
bool TfmRegisterPoint::SelectDopParam()
{
    if (!dmApi)
        return false;
    auto params = CreateHybridArray();
    params->SetItems(QStringLiteral("type_point"), QString::number(FTypePoint));
    IResultCMDPtr res;
    QString err;
    if (!dmApi->SendCMDUI(QStringLiteral("Получение списка типов объектов и идентификации"),
                          QStringLiteral("getlist_additional_params"), kScript, params, 1, 0, res, err)) {
        ShowError(err);
        return false;
    }
    // Cleared after the command has succeeded: a refused command keeps the earlier entries, while
    // an answer without a table leaves the list empty.
    cbTypeObject->clear();
    IDataSetPtr table;
    if (!listload::FirstTable(res, table, err) || !table) {
        ShowError(err);
        return false;
    }
    table->ResetRowCur();
    while (table->Next())
        if (Cell(table, QStringLiteral("Group")) == QLatin1String("object"))
            ComboAddItem(cbTypeObject, Cell(table, QStringLiteral("title")), Cell(table, QStringLiteral("Code")));
    // A combo box selects its first entry by itself when it is filled. Going back to -1 leaves the
    // choice to the user, or to ComboSetValue when a point is being edited.
    cbTypeObject->setCurrentIndex(-1);
    return true;
}

// FZenkPending stays false here, so OK is enabled from the start and AccountsReady() is true even
// while the account list is still loading.
bool TfmRegisterPoint::CreationForm(int TypePoint)
{
    FMode = TMode::New;
    FTypePoint = TypePoint;
    StartZenkLoad();
    return SelectDopParam();
}

// The steps run from the checks to the controls: the point's values are fetched, its type is
// compared, the object types are loaded, and then the inputs are filled. The account comes last,
// because its list may not have arrived yet.
bool TfmRegisterPoint::CreationFormForEdit(int TypePoint, const QString& NumPoint, QString& Err)
{
    Err.clear();
    StartZenkLoad();
    FMode = TMode::Edit;
    FTypePoint = TypePoint;
    FNumPoint = NumPoint;
    setWindowTitle(LangMessage(QStringLiteral("message333")) + NumPoint);
    if (!dmApi)
        return false;

    auto params = CreateHybridArray();
    params->SetItems(QStringLiteral("num_point"), NumPoint);
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    // Without the point's values OK would overwrite it with empty ones: no dialog then.
    if (!dmApi->SendCMDUI(QStringLiteral("Получение параметров дилерской точки"), QStringLiteral("getparams_point"),
                          kScript, params, 1, 0, res, err)
        || !listload::FirstTable(res, table, err) || !table) {
        ShowError(err);
        return false;
    }

    QHash<QString, QString> v;
    // Built once and kept for later calls. v receives nothing but these names, so a value that is
    // to be read from the table further down must be listed here, or it reads as empty.
    static const QStringList names = [] {
        QStringList n{QStringLiteral("type_point")};
        n << TWorkScheduleBox::ParamNames();
        n << QStringList{"address", "tel", "active", "accept", "name_point", "object", "zenk"};
        return n;
    }();
    table->ResetRowCur();
    // All rows are gathered into one map. If a name occurs in several rows the last one wins, and
    // a null there overwrites an earlier value with an empty string.
    while (table->Next())
        for (const QString& name : names) {
            QVariant cell;
            if (table->GetFieldValue(name, cell))
                v[name] = cell.isNull() ? QString() : cell.toString();
        }
    // The address is kept as a code, which is what SaveParams sends; the text in edtAddress is
    // looked up from it further down and is for display.
    FAddressIndex = v.value(QStringLiteral("address"));

    bool isNumber = false;
    const int loadedType = v.value(QStringLiteral("type_point")).trimmed().toInt(&isNumber);
    // Only a readable, non-zero type can contradict the requested one. With TypePoint 2, a loaded
    // "3" stops with the warning, while "", "0" or a text that is no number lets the loading go
    // on.
    if (isNumber && loadedType != 0 && loadedType != TypePoint) {
        ui::messages().showMessage(ui::MessageKind::Warning, LangMessage(QStringLiteral("message")),
                                   LangMessage(QStringLiteral("message334")), this);
        return false;
    }
    // Must come before the "object" value is applied below: SelectDopParam refills cbTypeObject
    // and removes its selection.
    if (!SelectDopParam())
        return false;

    Schedule->Load([&v](const QString& name) { return v.value(name); });
    edtTel->setText(v.value(QStringLiteral("tel")));
    QString full;
    if (!FAddressIndex.isEmpty() && pickers::GetFastFullAddress(FAddressIndex, kAddressScript, full))
        edtAddress->setText(full);
    chkActive->setChecked(v.value(QStringLiteral("active")) == QLatin1String("1"));
    edtName->setText(v.value(QStringLiteral("name_point")));
    ComboSetValue(cbTypeObject, v.value(QStringLiteral("object")));

    // The log-in data are values of the answer itself and not columns of the table, so they are
    // read from res and not from v.
    chkAutorize->setChecked(res->GetAnswerValue(QStringLiteral("is_login")) == QLatin1String("1"));
    grpAutorize->setEnabled(chkAutorize->isChecked());
    edtLogin->setText(res->GetAnswerValue(QStringLiteral("login_point")));
    edtPassword->setText(res->GetAnswerValue(QStringLiteral("password_point")));
    // The loaded password is copied into the repeat field, so a point saved without touching the
    // password passes the comparison in CheckidenParams.
    edtPasswordDuble->setText(edtPassword->text());

    // The list may still be loading: until it is there, OK would send its first account and so move the
    // point to another settlement account.
    FLoadedZenk = v.value(QStringLiteral("zenk"));
    FLoadedAccept = v.value(QStringLiteral("accept"));
    FZenkPending = true;
    btnOK->setEnabled(false);
    // The rows may have arrived while FZenkPending was still false, and the rowsInserted handler
    // ignored them then. In that case the account is applied here; otherwise the handler does it
    // later.
    if (cbZenk->count() > 0)
        ApplyLoadedZenk();
    return true;
}

// Called directly and from queued timers, so it has to bear being called too early or more than
// once: without a pending account or without rows it changes nothing.
void TfmRegisterPoint::ApplyLoadedZenk()
{
    if (!FZenkPending || cbZenk->count() == 0)
        return;
    // Cleared before the insertion below, which raises rowsInserted again and would otherwise
    // queue another call.
    FZenkPending = false;
    // The search goes by the entries' data, not by their shown text. For a loaded account "A7"
    // missing from the list it gives -1; "A7" is then inserted at index 0 as both text and data,
    // and selected.
    int index = cbZenk->findData(FLoadedZenk);
    if (index < 0 && !FLoadedZenk.isEmpty()) {
        // The point's account is not among the listed ones: keep it rather than move the point to another.
        cbZenk->insertItem(0, FLoadedZenk, FLoadedZenk);
        index = 0;
    }
    if (index >= 0)
        cbZenk->setCurrentIndex(index);
    // Anything but "1", an empty value included, is shown as not accepted, in red.
    const bool accepted = FLoadedAccept == QLatin1String("1");
    lblAccept->setText(LangMessage(accepted ? QStringLiteral("message335") : QStringLiteral("message336")));
    lblAccept->setStyleSheet(accepted ? QStringLiteral("color: blue;") : QStringLiteral("color: red;"));
    // The counterpart of the disabling in CreationFormForEdit: from here on OK sends the account
    // chosen above.
    btnOK->setEnabled(true);
}

// The tab is brought to the front first, since a field on a hidden page could not be seen when the
// message points to it.
void TfmRegisterPoint::Warn(const QString& message, QWidget* tab, QWidget* focus)
{
    if (tab)
        pcMain->setCurrentWidget(tab);
    RefuseTypedField(focus, LangMessage(message));
}

// Empty required inputs are refused before the passwords are compared. With the log-in on, "abc"
// against "abd" stops at message346; with it off, the same two texts are not compared at all.
bool TfmRegisterPoint::CheckidenParams()
{
    // The log-in's inputs are disabled, and not asked for, while the log-in is off.
    if (!RequiredFilled(this))
        return false;
    if (chkAutorize->isChecked() && edtPassword->text() != edtPasswordDuble->text()) {
        Warn(QStringLiteral("message346"), tsAutorize, edtPassword);
        return false;
    }
    return true;
}

// Serves both commands, with the fields in a fixed order. The log-in name and password are sent as
// they stand even when "is_login" is "0".
IHybridArrayPtr TfmRegisterPoint::SaveParams() const
{
    auto p = CreateHybridArray();
    p->SetItems(QStringLiteral("active"), Flag(chkActive));
    p->SetItems(QStringLiteral("system"), QStringLiteral("1"));
    p->SetItems(QStringLiteral("type_point"), QString::number(FTypePoint));
    p->SetItems(QStringLiteral("is_login"), Flag(chkAutorize));
    p->SetItems(QStringLiteral("login_point"), edtLogin->text());
    p->SetItems(QStringLiteral("password_point"), edtPassword->text());
    p->SetItems(QStringLiteral("name_point"), edtName->text());
    // With nothing selected the account goes out as an empty string, not as the value of some
    // entry.
    p->SetItems(QStringLiteral("zenk"), cbZenk->currentIndex() >= 0 ? ComboGetValue(cbZenk) : QString());
    p->SetItems(QStringLiteral("address"), FAddressIndex);
    p->SetItems(QStringLiteral("type_object"), ComboGetValue(cbTypeObject));
    p->SetItems(QStringLiteral("tel"), edtTel->text());
    p->SetItems(QStringLiteral("work_type"), LangMessage(QStringLiteral("message347")));
    for (const auto& [name, value] : Schedule->Values())
        p->SetItems(name, value);
    // The number tells the server which point to change, so a new point is sent without it.
    if (FMode == TMode::Edit)
        p->SetItems(QStringLiteral("num_point"), FNumPoint);
    return p;
}

// FZenkPending is tested here as well as through the disabled OK button, because the method is
// public and can be called without the button.
bool TfmRegisterPoint::SavePoint()
{
    if (FZenkPending || !CheckidenParams() || !dmApi)
        return false;
    IResultCMDPtr res;
    QString err;
    const QString cmd = FMode == TMode::New ? QStringLiteral("register_point") : QStringLiteral("setparams_point");
    if (!dmApi->SendCMDUI(QStringLiteral("Настройка параметров дилерской точки"), cmd, kScript, SaveParams(), 1, 0,
                          res, err)) {
        ShowError(err);
        return false;
    }
    // The server's own text is shown while the dialog is still open; the OK handler closes it
    // after this returns.
    ShowInfo(res->GetResult_text());
    return true;
}

// The picker works on copies, starting from the present code. A cancelled choice leaves the point
// as it was, and a confirmed one replaces the code and its text together, so that the two keep
// naming the same address.
void TfmRegisterPoint::btnAddressClick()
{
    QString code = FAddressIndex, full, office;
    if (!pickers::GetAddressFromUser(code, full, office, false, kAddressScript, this))
        return;
    FAddressIndex = code;
    edtAddress->setText(full);
}
