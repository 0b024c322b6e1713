#pragma once

// Small things the per-user dialogs of the users list share.

#include "core/answers/DataSet.h"
#include "core/answers/ResultCMD.h"
#include "core/local/LangFile.h"
#include "core/service/dmApi.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QString>
#include <QWidget>

class QDialog;
class QFrame;
class QHBoxLayout;
class QLayout;
class QPushButton;

namespace userdlg {

// A language message, or its name when there is no service object.
inline QString Lang(const QString& name)
{
    return LangMessage(name);
}

// The language file's texts for the form; a file that cannot be applied leaves the built-in texts (and a
// log line).
inline void ApplyLang(QWidget* form)
{
    if (!dmApi)
        return;
    QString err;
    if (!SetFormLang(form, dmApi->LangFile, {}, err) && !err.isEmpty())
        dmApi->WriteError(err);
}

// A command whose new parameter bag holds `name` = `value`.
TOneCommand ParamCommand(const QString& title, const QString& cmd, const QString& script, const QString& name,
                         const QString& value);

// Sends the command with the error box on a failure or refusal but no information box on success; the
// answer (if any) in `res`.
bool SendQuiet(const TOneCommand& command, IResultCMDPtr& res);

// Sends as SendQuiet does and hands back the answer's table of that name, or its first table when `name` is
// empty; null after the error box. `res`, when given, receives the answer even when it holds no such table.
IDataSetPtr FetchTable(const TOneCommand& command, const QString& name = QString(), IResultCMDPtr* res = nullptr);

// The caption band at the top of a dialog: the framed panel "pnlCaption" with the bold label "lblCaption".
QFrame* CaptionBand(const QString& text, QWidget* parent);

// The confirming button (the default one) and the cancelling one, which rejects the dialog, right-aligned
// in a row. The confirming button's click is left to the caller.
QHBoxLayout* ButtonRow(QDialog* dialog, QPushButton*& ok, const QString& okName, const QString& okText,
                       QPushButton*& cancel, const QString& cancelText, bool cancelAutoDefault);

// The dialog's layout from top to bottom: the band, the fields, free space, the buttons.
void StackLayout(QWidget* dialog, QWidget* band, QLayout* fields, QLayout* buttons);

} // namespace userdlg
