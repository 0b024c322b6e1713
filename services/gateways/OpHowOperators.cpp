/*
 * Runs the operators screen's commands through the command object held by dmApi. HowsRequest() and
 * BatchRequest() only describe a command, with unused parts left empty; Request() sends it and
 * hands back the answer's text and, if the caller passed a table, its columns and rows. Failures
 * end in false, so a caller may use the outputs only after true.
 */
#include "services/gateways/OpHowOperators.h"

#include "core/Abort.h"
#include "core/channel/OlderCMD.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"

TfmOpHowOperators::TfmOpHowOperators(QWidget* owner, QWidget* tabSheet) : THowOperatorsScreen(owner, tabSheet)
{
    setObjectName(QStringLiteral("fmOpHowOperators"));
    setWindowTitle(QStringLiteral("Переключение шлюзов"));
    Open();
}

THowOperatorsScreen::TRequest TfmOpHowOperators::HowsRequest() const
{
    return {QString(), QStringLiteral("getlist_how"), QString(), {}, QString()};
}

THowOperatorsScreen::TRequest TfmOpHowOperators::BatchRequest(const QString& howXml) const
{
    return {QString(), QStringLiteral("setlist_how_operator"), QString(), {{QStringLiteral("how_xml"), howXml}}, QString()};
}

bool TfmOpHowOperators::Request(const TRequest& request, THowOperatorsTable* table, QString& resultText)
{
    if (!dmApi || !dmApi->GetCMD_()) {
        ShowError(QStringLiteral("CMD is empty"));
        return false;
    }
    uCMD_::TFormFields fields;
    for (const auto& [name, value] : request.Params)
        fields.AddFormField(name, value);
    uCMD_::TResultCMDPtr res;
    try {
        res = dmApi->GetCMD_()->SendCMD(fields, request.Cmd, false, 100, 1);
    } catch (const EAbort&) {
        return false;   // the transport failure was shown
    }
    // A refusal must not read like success.
    if (res->result != 0) {
        ShowError(res->result_text);
        return false;
    }
    // Set before the table is looked for, so the text is already filled in if the lookup below
    // then fails.
    resultText = res->result_text;
    // A null table marks a command whose result code and text are enough.
    if (!table)
        return true;
    const uCMD_::TResultFields* t = request.Table.isEmpty() ? res->Table.get() : res->GetNamedTable(request.Table, false);
    if (!t) {
        ShowError((dmApi ? dmApi->LangMsg.GetMessage(QStringLiteral("message654")) : QStringLiteral("message654"))
                  + (request.Table.isEmpty() ? request.Cmd : request.Table));
        return false;
    }
    table->Columns = t->ColName;
    table->Rows = t->Data;
    return true;
}
