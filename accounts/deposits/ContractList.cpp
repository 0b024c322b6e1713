/*
 * Holds what contract list screens share: the type filter, the start of a list request, amount
 * formats, saving a contract as PDF and signing it. A derived screen supplies the commands,
 * scripts and parameters. SetUpContractList must come first, because it creates the type combo box
 * that LoadTypes and BeginRequest use. After a signing the shown row is updated in place, without
 * fetching the list again.
 */
#include "accounts/deposits/ContractList.h"

#include "accounts/deposits/TypeCombos.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/dialogs/DocumentFile.h"
#include "shell/dialogs/PickListSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

// Rows count from zero, so a table of 3 records accepts 0 to 2; any other row, or a table without
// the column, is left untouched. The table's current record moves to the given row.
void MarkContractSigned(TMemTable& table, int row, const QString& text)
{
    if (row < 0 || row >= table.RecordCount() || table.FindField(QStringLiteral("system_write")) < 0)
        return;
    table.SetRecNo(row);
    // A value can be set only between Edit and Post, and Post is what stores it.
    table.Edit();
    table.SetValue(QStringLiteral("system_write"), text);
    table.Post();
}

TContractListScreen::TContractListScreen(bool admin, TContractTypesCommand types, QWidget* owner, QWidget* tabSheet)
    : TListScreen(owner, tabSheet), FAdmin(admin), FTypes(std::move(types))
{
}

TContractListScreen::TContractListScreen(bool admin, TContractTypesCommand types, QWidget* owner)
    : TListScreen(owner), FAdmin(admin), FTypes(std::move(types))
{
}

void TContractListScreen::SetUpContractList(const QString& gridKey, const QString& typeCaption)
{
    SetGridKey(gridKey);
    SetRowKeyField(QStringLiteral("zenk"));
    FilterAt<QLabel>(0, 0, "lblType", typeCaption);
    cbType = FilterAt<QComboBox>(0, 1, "cbType");
    cbType->setMinimumWidth(200);
    btnShow->setDefault(true);
    connect(Grid()->View(), &QAbstractItemView::clicked, this, [this] { UpdateActions(); });
    Grid()->SetTitleSorter([](TGrid& g, int field) { DBGridTitleBtnClick(g, field); });
    // Runs after each fetch: the show button comes back only if there is a type to ask for, and
    // the actions are matched to the new rows.
    connect(this, &TListScreen::listFetched, this, [this] {
        FRequested = true;
        btnShow->setEnabled(cbType->count() > 0);
        UpdateActions();
    });
}

void TContractListScreen::LoadTypes()
{
    QString err;
    if (!LoadTypeFilter(cbType, FTypes.Title, FTypes.Command, FTypes.Script, FTableTypes, err))
        ShowError(err);
    // Reached after a failed load too, so the button follows what the combo box really holds.
    btnShow->setEnabled(cbType->count() > 0);
}

bool TContractListScreen::BeginRequest(TListRequest& request, const QString& title, const QString& cmd,
                                       const QString& script)
{
    // Without a type there is nothing to request; the request is left unchanged and the caller
    // must not send it.
    if (cbType->count() == 0)
        return false;
    request.Title = title;
    request.Cmd = cmd;
    request.Script = script;
    request.Tries = 2;
    request.WaitMs = 100;
    return true;
}

void TContractListScreen::AfterFill()
{
    const TMemTable& table = *DataSet();
    // Columns are picked by data type, not by name, so a new decimal column gets the format
    // without a change here.
    for (int field = 0; field < int(table.FieldDefs().size()); ++field)
        if (table.Field(field).DataType == TFieldType::Decimal)
            Grid()->SetColumnDisplayFormat(field, QStringLiteral("#,###,###,###,##0.00"));
}

void TContractListScreen::SaveContractPdf(
    const QString& cmd, const QString& script, const IHybridArrayPtr& params,
    const std::function<bool(const IResultCMDPtr&, QString& base64, QString& reason)>& read)
{
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Получение параметров для печати договора"), cmd, script, params, 2, 100, res,
                         err)) {
        ShowError(err);
        return;
    }
    TDocumentSave save;
    save.Saved = QStringLiteral("Договор успешно сохранен (");
    save.Question = QStringLiteral("Открыть договор?");
    // The callback holds res and read by reference, so it must not be kept beyond this call.
    SaveDocumentAsPdf(
        save, [&res, &read](QString& base64, QString& reason) { return read(res, base64, reason); }, this);
}

bool TContractListScreen::SignContract(const QString& cmd, const QString& script, const IHybridArrayPtr& params,
                                       const QString& signedText)
{
    // Taken before the request, so the mark goes to the row that was current when signing began.
    const int row = DataSet()->RecNo();
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Подписание документов системой"), cmd, script, params, 2, 100, res, err)) {
        ShowError(err);
        return false;
    }
    MarkContractSigned(*DataSet(), row, signedText);
    // Follows the marking so that the actions are judged by the row's new state.
    UpdateActions();
    ShowInfo(res->GetResult_text());
    return true;
}
