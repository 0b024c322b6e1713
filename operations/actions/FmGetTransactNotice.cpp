/*
 * Collects the classification of a notice, asks the server to build it and writes the returned
 * document to a file the operator picks. GetTransactNotice creates the window, fills its lists
 * through InitForm, puts in the transaction numbers and runs it modally. Each press of the button
 * then makes one full pass: request, Base64 decoding, choice of path, writing. A failure at any
 * step ends the pass with a message and leaves the window open.
 */
#include "operations/actions/FmGetTransactNotice.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/DocumentFile.h"
#include "shell/dialogs/FileTypes.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One name serves three lookups: the keyword lists in InitForm, the server command, and the file
// masks for the save dialog. Changing it affects all three.
const QString kCmd = QStringLiteral("get_transact_notice");

QComboBox* NewList(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setMinimumWidth(320);
    return combo;
}

// "*.xml;*.txt" as a file dialog's filter.
QString DialogFilter(const QString& masks)
{
    // Qt separates the patterns inside one filter by spaces, so "*.xml;*.txt" becomes "ФЭС (*.xml
    // *.txt)". Empty masks give an empty filter rather than a label with empty brackets.
    if (masks.isEmpty())
        return QString();
    return QStringLiteral("ФЭС (") + QString(masks).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace

TFmGetTransactNotice::TFmGetTransactNotice(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmGetTransactNotice"));
    setWindowTitle(QStringLiteral("Формирование ФЭС"));
    QLabel* header = CreateHeaderBand(QStringLiteral("Здесь вы можете сформировать ФЭС"), this);

    cbTypeFES = NewList(this, "cbTypeFES");
    cbInfoType = NewList(this, "cbInfoType");
    cbOperationsType = NewList(this, "cbOperationsType");
    cbOperCode = NewList(this, "cbOperCode");
    edtTransactNum = new QLineEdit(this);
    edtTransactNum->setObjectName(QStringLiteral("edtTransactNum"));
    // The numbers come from the opener through GetTransactNotice and are sent as they stand, so
    // the operator can see them but not change them.
    edtTransactNum->setReadOnly(true);
    mmOperationsComments = new QPlainTextEdit(this);
    mmOperationsComments->setObjectName(QStringLiteral("mmOperationsComments"));
    mmOperationsComments->setFixedHeight(70);
    cbAdditOperCode = NewList(this, "cbAdditOperCode");
    cbEspOperation = NewList(this, "cbEspOperation");
    cbTerror = NewList(this, "cbTerror");
    cbUnusualOperCode = NewList(this, "cbUnusualOperCode");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Тип ФЭС:"), cbTypeFES);
    form->addRow(QStringLiteral("Тип информации ФЭС:"), cbInfoType);
    form->addRow(QStringLiteral("Тип операции:"), cbOperationsType);
    form->addRow(QStringLiteral("Код вида операции:"), cbOperCode);
    form->addRow(QStringLiteral("Номер транзакции:"), edtTransactNum);
    form->addRow(QStringLiteral("Комментарии для операций:"), mmOperationsComments);
    form->addRow(QStringLiteral("Дополнительный вид операции:"), cbAdditOperCode);
    form->addRow(QStringLiteral("Использование ЭСП:"), cbEspOperation);
    form->addRow(QStringLiteral("Финансирование терроризма:"), cbTerror);
    form->addRow(QStringLiteral("Признак необычности операции:"), cbUnusualOperCode);

    btnOk = new QPushButton(QStringLiteral("Сформировать"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnOk->setToolTip(QStringLiteral("Установить статус транзакции"));
    connect(btnOk, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnOkClick(); }); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    // Each key is both the keyword under which a list is loaded and the name of its request
    // parameter. btnOkClick spells the same keys again, so a renamed key has to be changed in both
    // places.
    FLists = {{cbTypeFES, QStringLiteral("fes_type"), true},
              {cbInfoType, QStringLiteral("info_type"), true},
              {cbOperationsType, QStringLiteral("operations_type"), true},
              {cbOperCode, QStringLiteral("oper_code"), true},
              {cbAdditOperCode, QStringLiteral("addit_oper_code"), false},
              {cbEspOperation, QStringLiteral("esp_operation"), false},
              {cbTerror, QStringLiteral("terror"), false},
              {cbUnusualOperCode, QStringLiteral("unusual_oper_code"), false}};
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TFmGetTransactNotice::InitForm()
{
    for (const TList& list : FLists) {
        QString err;
        bool ok = false;
        // An exception from the loader is turned into the same error text as an ordinary refusal,
        // so both end in one message below.
        try {
            ok = TLocalData::LoadToComboBox(list.Combo, kCmd, false, err, list.Key);
        } catch (const std::exception& e) {
            err = QString::fromUtf8(e.what());
        }
        if (!ok) {
            ShowError(err);
            // The lists after the failed one are not loaded. The window still opens, because
            // GetTransactNotice does not learn of the failure.
            return;
        }
    }
}

QString TFmGetTransactNotice::SafeFileName(const QString& name)
{
    // The server's name may carry a folder of its own (either separator): only its last part is offered.
    const QString base = QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    // "C:\out\a.xml" is reduced to "a.xml". A name such as "in/.." would leave "..", which is a
    // folder and not a file, so an empty name is proposed instead.
    return base == QLatin1String(".") || base == QLatin1String("..") ? QString() : base;
}

void TFmGetTransactNotice::btnOkClick()
{
    IHybridArrayPtr params = CreateHybridArray();
    // An unselected list is handled in two ways: with `always` its key is sent with an empty
    // value, without it the key is left out altogether. For example, no choice in cbTypeFES still
    // sends "fes_type", while no choice in cbTerror sends no "terror".
    auto list = [&](QComboBox* combo, const QString& key, bool always) {
        if (combo->currentIndex() >= 0)
            params->SetItems(key, ComboGetValue(combo));
        else if (always)
            params->SetItems(key, QString());
    };
    list(cbAdditOperCode, QStringLiteral("addit_oper_code"), false);
    list(cbEspOperation, QStringLiteral("esp_operation"), false);
    list(cbTypeFES, QStringLiteral("fes_type"), true);
    list(cbInfoType, QStringLiteral("info_type"), true);
    // An empty comment is left out of the request rather than sent as an empty value.
    if (!mmOperationsComments->toPlainText().isEmpty())
        params->SetItems(QStringLiteral("operations_comments"), mmOperationsComments->toPlainText());
    list(cbOperationsType, QStringLiteral("operations_type"), true);
    list(cbOperCode, QStringLiteral("oper_code"), true);
    list(cbTerror, QStringLiteral("terror"), false);
    params->SetItems(QStringLiteral("transact_num"), edtTransactNum->text());
    list(cbUnusualOperCode, QStringLiteral("unusual_oper_code"), false);

    IResultCMDPtr res;
    QString err;
    // The answer in `res` is read only after this check has passed; on failure the entered
    // classification stays in the window for another attempt.
    if (!picklists::Send(QStringLiteral("Формирование уведомления ФЭС"), kCmd, QStringLiteral("semtra/statistics.py"),
                         params, 2, 100, res, err)) {
        ShowError(err);
        return;
    }
    // A body that is empty or not Base64 would become an empty or cut file reported as saved.
    QByteArray body;
    // Decoding happens before the save dialog opens, so the operator is not asked for a path when
    // there is nothing to write.
    if (!DecodeBase64Document(res->GetAnswerValue(QStringLiteral("body")), body, err)) {
        ShowError(QStringLiteral("Сервер не прислал файл ФЭС: ") + err);
        return;
    }
    const QString filter = DialogFilter(SessionFilesInfo().Filter(kCmd, QStringLiteral("name")));
    FSaveName = SafeFileName(res->GetAnswerValue(QStringLiteral("name")));
    const QString path = ui::messages().chooseFile(windowTitle(), FSaveName, filter, true, this);
    // Cancelling the save dialog is not an error and shows no message. The received document is
    // dropped, and pressing the button again sends a new request.
    if (path.isEmpty())
        return;
    if (!WriteDocumentFile(path, body, err)) {
        ShowError(QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(": ") + err);
        return;
    }
    // The window is not closed after saving, so another notice can be formed for the same numbers
    // with a different classification.
    ShowInfo(QStringLiteral("Файл успешно сохранен!"));
}

bool GetTransactNotice(const QString& FTransactNum, QWidget* parent)
{
    TFmGetTransactNotice window(parent);
    window.InitForm();
    // The numbers are set before the modal loop starts, since btnOkClick reads them back from this
    // field.
    window.edtTransactNum->setText(FTransactNum);
    ExecModal(window);
    // The result does not tell whether a file was saved.
    return false;
}
