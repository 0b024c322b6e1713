#pragma once

#include "shell/lists/ListScreen.h"

#include <QString>

#include <functional>

class QComboBox;
class TMemTable;

// Shows the row's contract as signed with the given text, without asking for the list again; a row gone or a
// list without the signing column is left alone.
void MarkContractSigned(TMemTable& table, int row, const QString& text);

// The commands a contract list asks its types with.
struct TContractTypesCommand
{
    QString Title;
    QString Command;
    QString Script;
};

// The base of the deposits and credits lists: the contracts of one type filter (which "Показать" follows),
// keyed by their account, with money columns as money, the contract as a PDF file and its signing by the
// system.
class TContractListScreen : public TListScreen
{
    Q_OBJECT
public:
    TContractListScreen(bool admin, TContractTypesCommand types, QWidget* owner, QWidget* tabSheet);
    TContractListScreen(bool admin, TContractTypesCommand types, QWidget* owner);

    bool Admin() const { return FAdmin; }
    // The types of the last type request.
    IDataSetPtr TableTypes() const { return FTableTypes; }

    // The type filter from the server; "Показать" is enabled exactly when it has items.
    void LoadTypes();
    // The items that depend on the current row (what a click on the grid or an opening menu does).
    virtual void UpdateActions() = 0;

    QComboBox* cbType = nullptr;

protected:
    // The grid key, the row key "zenk", the type filter at the filter grid's top left and what a fetch and a
    // click on the grid update; called first by the screen's own build.
    void SetUpContractList(const QString& gridKey, const QString& typeCaption);
    // The request's title, command and tries; false while there are no types to ask for.
    bool BeginRequest(TListRequest& request, const QString& title, const QString& cmd, const QString& script);
    void AfterFill() override;

    // True once a list was asked for, whatever came of it.
    bool Requested() const { return FRequested; }
    // Asks for the contract and saves the document `read` takes from the answer as a PDF file.
    void SaveContractPdf(const QString& cmd, const QString& script, const IHybridArrayPtr& params,
                         const std::function<bool(const IResultCMDPtr&, QString& base64, QString& reason)>& read);
    // Has the system sign the current row's contract; the row then reads `signedText`. False after the error box.
    bool SignContract(const QString& cmd, const QString& script, const IHybridArrayPtr& params,
                      const QString& signedText);

private:
    bool FAdmin = false;
    bool FRequested = false;
    TContractTypesCommand FTypes;
    IDataSetPtr FTableTypes;
};
