/*
 * Fills a combo box with subdealers from the server, searches it by text and hands back the chosen
 * entry through public fields. The constructor requests the list itself, so a picker is filled
 * before it is first shown, and later only the refresh button asks again. The second half keeps
 * one picker alive between uses, together with weak references to the session objects it was
 * loaded under; SharedSubdealerPicker compares these on each call and rebuilds the picker when
 * they differ.
 */
#include "shell/dialogs/DlgSelectSubdealerOne.h"

#include "core/local/LangFile.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "platform/ui/MessageService.h"
#include "shell/dialogs/PickListSupport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using picklists::LangText;

TfmDlgSelectSubdealerOne::TfmDlgSelectSubdealerOne(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDlgSelectSubdealerOne"));
    setWindowTitle(QStringLiteral("Выбор субдилера"));

    lblSelect = new QLabel(QStringLiteral("Выберите субдилера:"), this);
    lblSelect->setObjectName(QStringLiteral("lblSelect"));
    cbId = new QComboBox(this);
    cbId->setObjectName(QStringLiteral("cbId"));
    cbId->setEditable(false);
    cbId->setMinimumWidth(360);
    lblSelect->setBuddy(cbId);

    auto button = [this](const char* objectName, const QString& caption, void (TfmDlgSelectSubdealerOne::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(objectName));
        // Without this a focused button would become the default one, and Enter would press it
        // instead of OK.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    btnOk = button("btnOk", QStringLiteral("OK"), &TfmDlgSelectSubdealerOne::btnOkClick);
    btnOk->setDefault(true);
    btnCancel = button("btnCancel", QStringLiteral("Отмена"), &QDialog::reject);
    btnRefresh = button("btnRefresh", QStringLiteral("Обновить список"), &TfmDlgSelectSubdealerOne::btnRefreshClick);
    btnFind = button("btnFind", QStringLiteral("Найти"), &TfmDlgSelectSubdealerOne::btnFindClick);
    btnFindNext = button("btnFindNext", QStringLiteral("Найти далее"), &TfmDlgSelectSubdealerOne::btnFindNextClick);
    btnFindNext->setEnabled(false);
    btnCopyId = button("btnCopyId", QStringLiteral("Копировать ID"), &TfmDlgSelectSubdealerOne::btnCopyIdClick);

    auto* tools = new QHBoxLayout;
    tools->addWidget(btnRefresh);
    tools->addWidget(btnFind);
    tools->addWidget(btnFindNext);
    tools->addWidget(btnCopyId);
    tools->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSelect);
    layout->addWidget(cbId);
    layout->addLayout(tools);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    FindS.clear();
    btnRefreshClick();
}

void TfmDlgSelectSubdealerOne::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising, and
    // must not reset a dialog in use.
    if (event->spontaneous())
        return;
    if (dmApi)
        dmApi->SetFormLang(this);
    // A reused picker still holds the previous outcome. Only the flag is reset: after a cancel, id
    // and name keep their older values, so callers must test ok first.
    ok = false;
}

void TfmDlgSelectSubdealerOne::btnRefreshClick()
{
    // Cleared before the request, so a failed refresh leaves an empty list, which btnOkClick
    // refuses.
    cbId->clear();
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Получение списка субдилеров"), QStringLiteral("sub_getlist_id"),
                         QStringLiteral("semtra/subdealer.py"), CreateHybridArray(), 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    const IDataSetPtr table = picklists::AnswerTable(res, QString(), err);
    // Column 0 is read as the ID and column 1 as the name, so a narrower table is refused before
    // any row is touched.
    if (!table || table->GetColCount() < 2) {
        ShowError(table ? QStringLiteral("В списке субдилеров нет столбца с именем") : err);
        return;
    }
    for (int row = 0; row < table->GetRowCount(); ++row) {
        const QString value = table->GetItem(row, 0).toString();
        const QString itemName = table->GetItem(row, 1).toString();
        // The second argument lands in Qt::UserRole, the default role that itemData and
        // currentData read. A row of 17 and North shows "17 North", with "17" as its value and
        // "North" under NameRole.
        cbId->addItem(value + QLatin1Char(' ') + itemName, value);
        cbId->setItemData(cbId->count() - 1, itemName, NameRole);
    }
}

void TfmDlgSelectSubdealerOne::btnOkClick()
{
    const int index = cbId->currentIndex();
    if (index < 0) {
        ShowInfo(LangText(QStringLiteral("message685")));
        return;
    }
    id = cbId->itemData(index).toString();
    name = cbId->itemData(index, NameRole).toString();
    ok = true;
    accept();
}

// The search runs over the shown text, so a part of the ID matches as well as a part of the name.
int TfmDlgSelectSubdealerOne::findFrom(int from) const
{
    for (int i = std::max(from, 0); i < cbId->count(); ++i)
        if (cbId->itemText(i).contains(FindS, Qt::CaseInsensitive))
            return i;
    return -1;
}

void TfmDlgSelectSubdealerOne::btnFindClick()
{
    QString text;
    // Cancelling or entering nothing leaves the earlier search text in force for the next-match
    // button.
    if (!ui::messages().inputValue(LangText(QStringLiteral("message680")), LangText(QStringLiteral("message681")),
                                   text, this) ||
        text.isEmpty())
        return;
    FindS = text;
    btnFindNext->setEnabled(true);
    const int hit = findFrom(0);
    if (hit >= 0)
        cbId->setCurrentIndex(hit);
    else
        ShowInfo(LangText(QStringLiteral("message682")));
}

// Searches on from the current item, not from the last hit, so picking another item by hand moves
// the starting point. With five items, matches at 1 and 3 and item 3 current, findFrom(4) gives
// -1; after the user confirms, the search restarts and stops at 1.
void TfmDlgSelectSubdealerOne::btnFindNextClick()
{
    // An empty string is contained in every text and would match each item.
    if (FindS.isEmpty())
        return;
    const int current = cbId->currentIndex();
    if (current == cbId->count() - 1) {
        ShowInfo(LangText(QStringLiteral("message683")));
        return;
    }
    if (const int hit = findFrom(current + 1); hit >= 0) {
        cbId->setCurrentIndex(hit);
        return;
    }
    // From item 0 the search above has already covered everything the restart would, so there is
    // nothing to ask.
    if (current == 0)
        return;
    if (ShowConfirm(LangText(QStringLiteral("message684"))) != 1)
        return;
    // From the top again; the first item itself is not looked at.
    cbId->setCurrentIndex(0);
    if (const int hit = findFrom(1); hit >= 0)
        cbId->setCurrentIndex(hit);
}

void TfmDlgSelectSubdealerOne::btnCopyIdClick()
{
    if (cbId->currentIndex() < 0)
        return;
    // Qt does not support exceptions leaving a slot, so a failed copy ends in an error box here.
    try {
        StrToClipbrd(cbId->currentData().toString(), dmApi ? dmApi->Log() : nullptr);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

namespace {

// A weak reference, so that holding it keeps no session alive; `held` tells a session that has gone
// from one that never was.
template <typename T>
struct TSessionPart
{
    std::weak_ptr<T> object;
    bool held = false;

    void Set(const std::shared_ptr<T>& now)
    {
        object = now;
        held = bool(now);
    }
    // An expired reference locks to null, which would equal a null `now`; the expired test keeps a
    // session that ended from passing for "no session". When nothing was held, only null matches.
    bool Is(const std::shared_ptr<T>& now) const { return held ? !object.expired() && object.lock() == now : !now; }
};

// The shared picker and the session it was made for.
struct TSharedPicker
{
    // Becomes null by itself if the dialog is deleted elsewhere, and the next request then builds
    // a new one.
    QPointer<TfmDlgSelectSubdealerOne> picker;
    TSessionPart<ICMD> channel;
    TSessionPart<IUserKey> key;
};

TSharedPicker& Shared()
{
    static TSharedPicker shared;
    return shared;
}

} // namespace

TfmDlgSelectSubdealerOne& SharedSubdealerPicker()
{
    TSharedPicker& shared = Shared();
    const ICMDPtr channel = dmApi ? dmApi->CMD() : nullptr;
    const IUserKeyPtr key = dmApi ? dmApi->UserKey : nullptr;
    if (shared.picker && (!shared.channel.Is(channel) || !shared.key.Is(key)))
        DropSharedSubdealerPicker();
    if (!shared.picker) {
        shared.channel.Set(channel);
        shared.key.Set(key);
        shared.picker = new TfmDlgSelectSubdealerOne(nullptr);
    }
    return *shared.picker;
}

// Deletes the dialog at once, so a reference obtained from SharedSubdealerPicker must not be used
// after this call.
void DropSharedSubdealerPicker()
{
    TSharedPicker& shared = Shared();
    delete shared.picker.data();
    shared.picker.clear();
    shared.channel = {};
    shared.key = {};
}
