/*
 * Gives the user dialogs common building blocks for talking to the server and for their layout. A
 * dialog builds a request with ParamCommand and sends it with SendQuiet, or with FetchTable when
 * it wants a table back. CaptionBand and ButtonRow make the parts that StackLayout then puts
 * together.
 */
#include "users/UserDialogSupport.h"

#include "core/service/MessageBoxes.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace userdlg {

TOneCommand ParamCommand(const QString& title, const QString& cmd, const QString& script, const QString& name,
                         const QString& value)
{
    TOneCommand c;
    c.Title = title;
    c.Cmd = cmd;
    c.Script = script;
    c.Params = CreateHybridArray();
    c.Params->SetItems(name, value);
    return c;
}

bool SendQuiet(const TOneCommand& command, IResultCMDPtr& res)
{
    TOneCommandReport report;
    report.InfoOnSuccess = false;
    return SendOneCommand(command, &res, nullptr, report);
}

IDataSetPtr FetchTable(const TOneCommand& command, const QString& name, IResultCMDPtr* res)
{
    IResultCMDPtr answer;
    const bool sent = SendQuiet(command, answer);
    // Handed over before the checks, so the caller can still read other values of the answer when
    // the table is missing.
    if (res)
        *res = answer;
    // No message here: SendQuiet has already reported the failure. The box below is for an answer
    // that came but lacks the table.
    if (!sent)
        return nullptr;
    QString err;
    IDataSetPtr table;
    const bool found = name.isEmpty() ? answer->GetTableByIndex(0, table, err)
                                      : answer->GetTableByName(name, table, err);
    if (!found) {
        ShowError(err);
        return nullptr;
    }
    return table;
}

QFrame* CaptionBand(const QString& text, QWidget* parent)
{
    auto* band = new QFrame(parent);
    band->setObjectName(QStringLiteral("pnlCaption"));
    band->setFrameShape(QFrame::StyledPanel);
    auto* lblCaption = new QLabel(text, band);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    // Starting from the label's own font keeps its family and size and changes only the weight.
    QFont bold = lblCaption->font();
    bold.setBold(true);
    lblCaption->setFont(bold);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->addWidget(lblCaption);
    return band;
}

QHBoxLayout* ButtonRow(QDialog* dialog, QPushButton*& ok, const QString& okName, const QString& okText,
                       QPushButton*& cancel, const QString& cancelText, bool cancelAutoDefault)
{
    ok = new QPushButton(okText, dialog);
    ok->setObjectName(okName);
    ok->setDefault(true);
    cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // When this is left on, a focused cancel button takes Enter; switched off, Enter stays with
    // the confirming button.
    if (!cancelAutoDefault)
        cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    // The row has no parent yet; the caller has to add it to a layout, for instance through
    // StackLayout.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}

void StackLayout(QWidget* dialog, QWidget* band, QLayout* fields, QLayout* buttons)
{
    // Installs itself as the dialog's layout, so the dialog must not have one already.
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(band);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

} // namespace userdlg
