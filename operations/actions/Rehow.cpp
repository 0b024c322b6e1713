/*
 * Shows where a payment is being processed and lets the operator send it to another handler or
 * mark it successful. GetDataFromReHow builds the window, GetData fills the labels, the handler
 * list and the parameter list from one server answer, and the window is run modally once that has
 * worked. Both actions end in Finish, which sends the command and closes the window with accept()
 * on success. That accepted result is what the caller receives as true.
 */
#include "operations/actions/Rehow.h"

#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kRehowFin = QStringLiteral("semtra/fin.py");

QLabel* ValueLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Works without the service object too; the clipboard helper then gets a null log.
void Copy(const QString& text)
{
    StrToClipbrd(text, dmApi ? dmApi->Log() : nullptr);
}

} // namespace

TfmRehow::TfmRehow(const QString& transact, QWidget* parent) : QDialog(parent), FTransact(transact)
{
    setObjectName(QStringLiteral("fmRehow"));
    setWindowTitle(QStringLiteral("Перекидка платежа на другой шлюз"));

    auto* gbData = new QGroupBox(QStringLiteral("Данные о платеже"), this);
    gbData->setObjectName(QStringLiteral("gbData"));
    lblTransact = ValueLabel(gbData, "lblTransact");
    lblOperator = ValueLabel(gbData, "lblOperator");
    lblHow = ValueLabel(gbData, "lblHow");
    lblHowResult = ValueLabel(gbData, "lblHowResult");
    lblHowResult->setWordWrap(true);
    auto* form = new QFormLayout(gbData);
    form->addRow(QStringLiteral("Транзакция:"), lblTransact);
    form->addRow(QStringLiteral("Оператор:"), lblOperator);
    form->addRow(QStringLiteral("Текущий обработчик:"), lblHow);
    form->addRow(QStringLiteral("Статус обработки:"), lblHowResult);

    auto* lblList = new QLabel(QStringLiteral("Доступные обработчики:"), this);
    lblList->setObjectName(QStringLiteral("lblHows"));
    cbHow = new QComboBox(this);
    cbHow->setObjectName(QStringLiteral("cbHow"));

    pAction = new QMenu(this);
    pAction->setObjectName(QStringLiteral("pAction"));
    QMenu* copy = pAction->addMenu(QStringLiteral("Копировать"));
    miCopyParam = copy->addAction(QStringLiteral("Значение первого параметра"));
    miCopyTransact = copy->addAction(QStringLiteral("Номер транзакции"));
    miCopyHowResult = copy->addAction(QStringLiteral("Статус обработки"));
    // These three are the server's to offer later; chosen now they do nothing.
    miChangeParams = pAction->addAction(QStringLiteral("Перекинуть, изменив параметры..."));
    miSelfOk = pAction->addAction(QStringLiteral("Пометить успешным"));
    miResend = pAction->addAction(QStringLiteral("Послать заново на обработку по текущему шлюзу"));
    miRefuse = pAction->addAction(QStringLiteral("Отказать"));
    // value(0) yields an empty string when the answer brought no parameters, where plain indexing
    // would go out of range.
    connect(miCopyParam, &QAction::triggered, this, [this] { Copy(FParams.value(0)); });
    connect(miCopyTransact, &QAction::triggered, this, [this] { Copy(FTransact); });
    // The text is taken from the label at the click, so it is the status from the latest GetData.
    connect(miCopyHowResult, &QAction::triggered, this, [this] { Copy(lblHowResult->text()); });
    connect(miSelfOk, &QAction::triggered, this, [this] { GuardedAction([this] { miSelfOkClick(); }); });

    btnGo = new QPushButton(QStringLiteral("Перекинуть с теми же параметрами"), this);
    btnGo->setObjectName(QStringLiteral("btnGo"));
    btnGo->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Отмена"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // With auto-default off, moving the focus to this button doesn't make it the default, so Enter
    // does not turn into a cancel just because the focus passed here.
    btnClose->setAutoDefault(false);
    btnAction = new QToolButton(this);
    btnAction->setObjectName(QStringLiteral("btnAction"));
    btnAction->setText(QStringLiteral("Действия"));
    // In this mode only the arrow part opens the menu by itself. The main part emits clicked,
    // which is why btnActionClick is connected below to open the same menu.
    btnAction->setPopupMode(QToolButton::MenuButtonPopup);
    btnAction->setMenu(pAction);
    connect(btnGo, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnGoClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAction, &QToolButton::clicked, this, &TfmRehow::btnActionClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAction);
    buttons->addStretch();
    buttons->addWidget(btnGo);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbData);
    layout->addWidget(lblList);
    layout->addWidget(cbHow);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(520, 320);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Empties all shown values before asking, so a failed request leaves blanks and not the data of an
// earlier load. On success it refills the labels, cbHow and FParams from the single answer.
bool TfmRehow::GetData()
{
    lblTransact->setText(FTransact);
    lblOperator->clear();
    lblHow->clear();
    lblHowResult->clear();
    FParams.clear();
    // Must be read before clear(), which drops the items together with their codes; it is used
    // below to restore the selection.
    const QString chosen = cbHow->currentData().toString();
    cbHow->clear();

    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("transact"), FTransact);
    IResultCMDPtr res;
    IDataSetPtr table;
    QString err;
    // The table is requested only if the send succeeded, because `res` is not usable otherwise.
    // Both steps write to the same `err`, so the box shows the reason of whichever one failed.
    if (!picklists::Send(QStringLiteral("Получить параметры возможности перекидки платежа на другой шлюз"),
                         QStringLiteral("getparams_rehow"), kRehowFin, params, 2, 100, res, err)
        || !(table = picklists::AnswerTable(res, QString(), err))) {
        ShowError(err);
        return false;
    }
    table->ResetRowCur();
    while (table->Next())
        cbHow->addItem(table->GetFieldByName(QStringLiteral("name")).toString(),
                       table->GetFieldByName(QStringLiteral("code")).toString());
    // With no earlier choice the first handler is selected, or none if the list is empty. After a
    // reload the earlier code is looked up again: if "B" was chosen and only "A" and "C" came
    // back, findData gives -1 and nothing is selected.
    cbHow->setCurrentIndex(chosen.isEmpty() ? (cbHow->count() ? 0 : -1) : cbHow->findData(chosen));
    lblOperator->setText(res->GetAnswerValue(QStringLiteral("operator")));
    lblHow->setText(res->GetAnswerValue(QStringLiteral("how_name")));
    lblHowResult->setText(res->GetAnswerValue(QStringLiteral("how_result")));
    // Numbering starts at 1 and the first empty value ends the list. With param1 = "55", param2 =
    // "7", param3 empty and param4 = "9", FParams holds "55" and "7", and param4 is never read.
    for (int k = 1;; ++k) {
        const QString value = res->GetAnswerValue(QStringLiteral("param") + QString::number(k));
        if (value.isEmpty())
            break;
        FParams.append(value);
    }
    return true;
}

// Common ending of both actions. On failure the error is shown and the window stays open with its
// data, so the operator can choose again or cancel; on success the server's text is shown first
// and accept() then closes the window.
void TfmRehow::Finish(const QString& cmd, const QString& title, bool withHow)
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("transact"), FTransact);
    // Only the transfer names a target handler; marking as successful sends the transaction number
    // alone. With nothing selected in cbHow, "new_how" is still sent, as an empty string.
    if (withHow)
        params->SetItems(QStringLiteral("new_how"), cbHow->currentIndex() < 0 ? QString() : cbHow->currentData().toString());
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(title, cmd, kRehowFin, params, 2, 100, res, err)) {
        ShowError(err);
        return;
    }
    ShowMessage(res->GetResult_text(), TMsgDlgType::mtInformation);
    accept();
}

void TfmRehow::btnGoClick()
{
    Finish(QStringLiteral("do_rehow"), QStringLiteral("Перекинуть платеж на другой шлюз"), true);
}

void TfmRehow::miSelfOkClick()
{
    // Any answer other than Yes, including closing the question, returns before a request is sent
    // and leaves the window open.
    if (ui::messages().ask(ui::MessageKind::Confirmation, QStringLiteral("Подтвердите операцию"),
                           QStringLiteral("Пометить транзакцию успехом?"), this)
        != ui::Answer::Yes)
        return;
    Finish(QStringLiteral("do_rehow_self_ok"), QStringLiteral("Пометить успешным платеж в обработке"), false);
}

void TfmRehow::btnActionClick()
{
    // The point (0, height) in the button's own coordinates is its lower left corner; popup()
    // needs screen coordinates, hence the mapping.
    pAction->popup(btnAction->mapToGlobal(QPoint(0, btnAction->height())));
}

// The window lives on the stack for the length of the call. False covers both a failed load, where
// it never appears, and a cancelled window.
bool GetDataFromReHow(const QString& FTransact, QWidget* parent)
{
    TfmRehow window(FTransact, parent);
    if (!window.GetData())
        return false;
    return ExecModal(window) == QDialog::Accepted;
}
