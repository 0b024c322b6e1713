/*
 * Builds a modal form of membership data, fills it from one server command and hands the same
 * values to a report template. Text and date fields are put into two keyed lists as they are
 * created, and loading, printing and the date checks walk those lists, so one key ties a widget to
 * its row in the answer and its name in the report. The marital status combo box stays outside the
 * lists and is handled by hand in each place. Printing opens up only after a load that reports the
 * user as registered, because that load also supplies the registration date the report begins
 * with.
 */
#include "accounts/deposits/RegVelmora.h"

#include "core/Abort.h"
#include "core/channel/OlderCMD.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/DateText.h"
#include "shell/ModalRunner.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/lists/ListScreen.h"
#include "shell/dialogs/RequiredInput.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

TfmRegVelmora::TfmRegVelmora(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmRegVelmora"));
    setWindowTitle(QStringLiteral("Регистрация пайщика Velmora"));
    auto* layout = new QVBoxLayout(this);
    // Goes through TextField, so a phone lands in FTexts like any other text and only gets the
    // phone input set on top.
    const auto phoneField = [this](const char* key) {
        QLineEdit* e = TextField(key);
        SetPhoneInput(e);
        return e;
    };
    auto* form = new QFormLayout;
    AddRequiredRow(form, QStringLiteral("Фамилия, имя, отчество:"), TextField("name"));
    AddRequiredRow(form, QStringLiteral("Число, месяц и год рождения:"), DateField("date_birth", QStringLiteral("Число, месяц и год рождения")));
    AddRequiredRow(form, QStringLiteral("Адрес местожительства:"), TextField("jur_address"));
    AddRequiredRow(form, QStringLiteral("Телефон:"), phoneField("tel"));
    cbMiritalStatus = new QComboBox(this);
    cbMiritalStatus->setObjectName(QStringLiteral("cbMiritalStatus"));
    // Each status is stored as its own data: LoadData finds the server's value by that data and
    // ReportValues prints it. Changing one of these strings therefore breaks the match with what
    // the server sends.
    for (const QString& s : {QStringLiteral("Женат/замужем"), QStringLiteral("Холост/не замужем"),
                             QStringLiteral("Вдовец/вдова")})
        cbMiritalStatus->addItem(s, s);
    form->addRow(QStringLiteral("Семейное положение:"), cbMiritalStatus);
    MarkRequired(cbMiritalStatus);
    // A count, read as the amount field reads a whole number.
    edtChild = NewAmountField(this, "edt_child", QStringLiteral("Количество несовершеннолетних детей"),
                              TAmountField::TKind::Whole);
    // This field is not made by TextField, so it is listed by hand; otherwise the load would skip
    // it and the report would lack "child".
    FTexts.append({QStringLiteral("child"), edtChild});
    AddRequiredRow(form, QStringLiteral("Количество\nнесовершеннолетних детей:"), edtChild);
    layout->addLayout(form);

    auto* passport = new QGroupBox(QStringLiteral(" Паспорт (или другое удостоверение личности) "), this);
    auto* pf = new QFormLayout(passport);
    AddRequiredRow(pf, QStringLiteral("Серия:"), TextField("pasport_serial"));
    AddRequiredRow(pf, QStringLiteral("Номер:"), TextField("pasport_number"));
    AddRequiredRow(pf, QStringLiteral("Дата выдачи:"), DateField("pasport_date_delivery", QStringLiteral("Дата выдачи")));
    AddRequiredRow(pf, QStringLiteral("Кем выдан:"), TextField("pasport_place_delivery"));
    layout->addWidget(passport);
    auto* work = new QGroupBox(QStringLiteral(" Место работы "), this);
    auto* wf = new QFormLayout(work);
    AddRequiredRow(wf, QStringLiteral("Название организации:"), TextField("work_name"));
    AddRequiredRow(wf, QStringLiteral("Должность:"), TextField("work_post"));
    AddRequiredRow(wf, QStringLiteral("Телефон:"), phoneField("work_tel"));
    layout->addWidget(work);

    auto* buttons = new QHBoxLayout;
    btnPrint = new QPushButton(QStringLiteral("Печать заявления"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    // Stays off until LoadData sees "is_reg" equal to "1", which is also when DateReg is filled.
    btnPrint->setEnabled(false);
    btnReg = new QPushButton(QStringLiteral("Зарегистрироваться"), this);
    btnReg->setObjectName(QStringLiteral("btnReg"));
    btnReg->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnPrint);
    buttons->addStretch();
    buttons->addWidget(btnReg);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnReg, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnRegClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnPrintClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 560);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// The key serves twice: with a prefix it is the object name, and bare it is the entry in FTexts.
// "work_name" gives a widget named "edt_work_name" that is loaded and printed as "work_name".
// Calling this twice with one key would list two fields for the same value.
QLineEdit* TfmRegVelmora::TextField(const char* key)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("edt_") + QLatin1String(key));
    FTexts.append({QLatin1String(key), e});
    return e;
}

// The counterpart of TextField for dates, with the prefix "dtp_" and the list FDates.
TDateField* TfmRegVelmora::DateField(const char* key, const QString& caption)
{
    auto* e = new TDateField(caption, this);
    e->setObjectName(QStringLiteral("dtp_") + QLatin1String(key));
    e->setCalendarPopup(true);
    FDates.append({QLatin1String(key), e});
    return e;
}

// The checks all come before the first field is touched, so a failed or refused answer leaves the
// form as it was and printing still disabled.
bool TfmRegVelmora::LoadData()
{
    if (!dmApi || !dmApi->GetCMD_())
        return false;
    uCMD_::TResultCMDPtr res;
    try {
        res = dmApi->GetCMD_()->SendCMD({}, QStringLiteral("getparams_velmora"), false);
    } catch (const EAbort&) {
        return false;   // the failure is shown
    }
    if (!res)
        return false;
    if (res->result != 0) {
        ShowMessage(res->result_text, TMsgDlgType::mtInformation);
        return false;
    }
    // An answer without a table is read as an empty one, so the lookups below need no null check.
    const uCMD_::TResultFields empty;
    const uCMD_::TResultFields& table = res->Table ? *res->Table : empty;
    // The table holds one parameter a row: the key is looked up in the "param" column and the text
    // comes from "value" in the same row.
    auto value = [&](const QString& key) {
        return table.FindFieldValue(QStringLiteral("param"), QStringLiteral("value"), key);
    };
    // "-1" stands for a value that is not there and shows as an empty field, while a real "0" for
    // the number of children passes through unchanged.
    for (const auto& [key, edit] : FTexts) {
        const QString v = value(key);
        edit->setText(v == QLatin1String("-1") ? QString() : v);
    }
    for (const auto& [key, edit] : FDates) {
        const QString v = value(key);
        edit->setDate(DateFromMysqlformat(v == QLatin1String("-1") ? QString() : v));
    }
    // findData gives -1 for a status that is not in the list, and setting index -1 leaves the
    // combo box with nothing selected.
    const int status = cbMiritalStatus->findData(value(QStringLiteral("mirital_status")));
    cbMiritalStatus->setCurrentIndex(status);
    const QString lang = res->GetAnswerValue(QStringLiteral("is_reg")) == QLatin1String("1") ? QStringLiteral("message373")
                                                                                              : QStringLiteral("message374");
    // The date is kept as the server's text and turned into a date only in ReportValues.
    if (res->GetAnswerValue(QStringLiteral("is_reg")) == QLatin1String("1")) {
        DateReg = res->GetAnswerValue(QStringLiteral("date_reg"));
        btnPrint->setEnabled(true);
    }
    if (dmApi) {
        const QString caption = dmApi->LangMsg.GetMessage(lang);
        // With no text for the message, the button keeps the caption given in the constructor.
        if (!caption.isEmpty())
            btnReg->setText(caption);
    }
    return true;
}

void TfmRegVelmora::btnRegClick()
{
    throw std::runtime_error(QStringLiteral("Код не реализован!").toStdString());
}

// Reads the widgets, not the server's answer, so edits made since the load are printed. The names
// are the same keys LoadData looks up, plus "date_reg", and the template depends on them.
QList<QPair<QString, QVariant>> TfmRegVelmora::ReportValues() const
{
    QList<QPair<QString, QVariant>> values;
    const QDate reg = DateFromMysqlformat(DateReg);
    values.append({QStringLiteral("date_reg"),
                   FormatDate(reg) + QStringLiteral(" г.")});
    // The number of children goes out in the form Wire() gives, not as the text displayed in the
    // field.
    for (const auto& [key, edit] : FTexts)
        values.append({key, edit == edtChild ? edtChild->Wire() : edit->text()});
    for (const auto& [key, edit] : FDates)
        values.append({key, FormatDate(edit->date())});
    // With no status selected the data is an invalid QVariant, which becomes an empty string.
    values.append({QStringLiteral("mirital_status"), cbMiritalStatus->currentData().toString()});
    return values;
}

void TfmRegVelmora::btnPrintClick()
{
    // The first date that is not taken ends the print before any report is built.
    for (const auto& [key, edit] : FDates)
        if (!edit->Take())
            return;
    // Only the verdict of Take matters here; ReportValues reads the count from the field again.
    QString children;
    if (!edtChild->Take(children))
        return;
    TListScreen::ShowTemplateReport(TemplateName, {}, ReportValues(), QStringLiteral("Файл не найден: "));
}

bool ShowRegVelmora(QWidget* parent)
{
    // The lambda writes to locals by reference, and both live until ExecModal has returned, so it
    // may run before or during the modal loop. If it never runs, `loaded` stays false.
    TfmRegVelmora dialog(parent);
    bool loaded = false;
    LoadAfterRightCheck(&dialog, [&dialog, &loaded] { return loaded = dialog.LoadData(); });
    ExecModal(dialog);
    return loaded;
}
