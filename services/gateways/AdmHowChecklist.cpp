/*
 * Loads the items of a form's choice list for one gateway into a grid, lets the user pick an
 * action and edit the values, and sends the result back as one string. Prepare must succeed before
 * the dialog is shown, because it creates the item lines that the other methods walk. Choosing an
 * action rewrites the value column, and saving reads the grid and the action list again, so the
 * widgets themselves are the only store of the edited data. Both requests go through one local
 * send helper, whose null answer means "stop, nothing more to show".
 */
#include "services/gateways/AdmHowChecklist.h"

#include "core/Abort.h"
#include "core/channel/OlderCMD.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Without dmApi the message name itself is returned, so the grid titles are still not blank.
QString msg(const char* name)
{
    return dmApi ? dmApi->LangMsg.GetMessage(QLatin1String(name)) : QLatin1String(name);
}

// Sends an older command; none when the transport failed (its box shown).
uCMD_::TResultCMDPtr send(const uCMD_::TFormFields& fields, const QString& cmd)
{
    if (!dmApi || !dmApi->GetCMD_()) {
        ShowError(QStringLiteral("CMD is empty"));
        return nullptr;
    }
    // An EAbort from SendCMD becomes a null answer, so callers need a single check; other
    // exceptions pass through.
    try {
        return dmApi->GetCMD_()->SendCMD(fields, cmd, false, 100, 1);
    } catch (const EAbort&) {
        return nullptr;
    }
}

} // namespace

TfmAdmHowChecklist::TfmAdmHowChecklist(const QString& form, const QString& how, const QString& howText,
                                       const QString& formName, QWidget* parent)
    : QDialog(parent), FForm(form), FHow(how)
{
    setObjectName(QStringLiteral("fmAdmHowChecklist"));
    setWindowTitle(QStringLiteral("Настройка списка выбора для шлюза"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    lblOperator = new QLabel(formName, this);
    lblOperator->setObjectName(QStringLiteral("lblOperator"));
    lblHow = new QLabel(howText, this);
    lblHow->setObjectName(QStringLiteral("lblHow"));
    lblFieldName = new QLabel(this);
    lblFieldName->setObjectName(QStringLiteral("lblFieldName"));
    cbAction = new QComboBox(this);
    // The second text is the item's hidden value: it is sent as "operation" on saving and matched
    // with the "type" column on loading.
    cbAction->setObjectName(QStringLiteral("cbAction"));
    ComboAddItem(cbAction, QStringLiteral("<<< Выберите действие >>>"), QString());
    ComboAddItem(cbAction, QStringLiteral("Игнорировать"), QStringLiteral("ignore"));
    ComboAddItem(cbAction, QStringLiteral("Подставлять в Account (только Cyberplat)"), QStringLiteral("account"));
    ComboAddItem(cbAction, QStringLiteral("Отправлять в качестве параметра платежа"), QStringLiteral("param"));
    ComboAddItem(cbAction, QStringLiteral("Подставлять код оператора"), QStringLiteral("operator"));
    cbAction->setCurrentIndex(0);
    top->addRow(QStringLiteral("Оператор:"), lblOperator);
    top->addRow(QStringLiteral("Шлюз:"), lblHow);
    top->addRow(QStringLiteral("Название поля:"), lblFieldName);
    top->addRow(QStringLiteral("Действие:"), cbAction);
    root->addLayout(top);

    sgList = new QTableWidget(1, 3, this);
    sgList->setObjectName(QStringLiteral("sgList"));
    sgList->horizontalHeader()->hide();
    sgList->verticalHeader()->hide();
    sgList->setSelectionMode(QAbstractItemView::SingleSelection);
    sgList->setColumnWidth(0, 90);
    sgList->setColumnWidth(1, 220);
    sgList->setColumnWidth(2, 125);
    sgList->setColumnHidden(2, true);
    // The title cells must be created here: a new QTableWidget has no items, and the loop below
    // uses item(0, c) without a null check.
    setCell(0, 0, msg("message523"));
    setCell(0, 1, msg("message524"));
    setCell(0, 2, QString());
    // The header line is the grid's first line, as fixed cells.
    for (int c = 0; c < 3; ++c) {
        QTableWidgetItem* title = sgList->item(0, c);
        title->setFlags(Qt::ItemIsEnabled);
        title->setBackground(palette().button());
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
    }
    root->addWidget(sgList, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);

    // The activated signal comes from the user's choice, not from setCurrentIndex in code, so
    // loading a saved action in Prepare does not run ActionChosen over the values just loaded.
    connect(cbAction, &QComboBox::activated, this, [this] { ActionChosen(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 380);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// An existing item is reused, so the title cells keep their flags and bold font when a title
// changes; a new item becomes the table's property.
void TfmAdmHowChecklist::setCell(int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = sgList->item(row, column))
        item->setText(text);
    else
        sgList->setItem(row, column, new QTableWidgetItem(text));
}

QString TfmAdmHowChecklist::cellText(int row, int column) const
{
    const QTableWidgetItem* item = sgList->item(row, column);
    return item ? item->text() : QString();
}

// A null answer returns silently because send has dealt with it, while a non-zero result is shown
// here with the server's text.
bool TfmAdmHowChecklist::Prepare()
{
    const uCMD_::TResultCMDPtr res =
        send({{QStringLiteral("form"), FForm}, {QStringLiteral("how"), FHow}}, QStringLiteral("adm_getparams_how_checklist"));
    if (!res)
        return false;
    if (res->result != 0) {
        ShowError(res->result_text);
        return false;
    }
    const uCMD_::TResultFields* t = res->Table.get();
    const int rows = t ? t->RowCount : 0;
    // One line per item: lines without an item would be saved as empty pairs.
    sgList->setRowCount(1 + rows);
    for (int i = 0; i < rows; ++i) {
        setCell(i + 1, 0, t->GetFieldValue(QStringLiteral("code"), i));
        setCell(i + 1, 1, t->GetFieldValue(QStringLiteral("text"), i));
        setCell(i + 1, 2, t->GetFieldValue(QStringLiteral("value"), i));
        // The action and field name belong to the whole list but are read from each row, so the
        // last row decides. With no rows both widgets stay as they were.
        const QString type = t->GetFieldValue(QStringLiteral("type"), i);
        if (type.isEmpty())
            cbAction->setCurrentIndex(0);
        else
            ComboSetValue(cbAction, type);
        lblFieldName->setText(t->GetFieldValue(QStringLiteral("field_name"), i));
    }
    return true;
}

// Hides or refills the value column to suit the action. For an item with code "5", "account" and
// "param" put "5" into column 2 and "operator" empties it. Hiding the column leaves its cells
// untouched, and Values still reads them.
void TfmAdmHowChecklist::ActionChosen()
{
    const QString action = ComboGetValue(cbAction);
    const bool third = action == QLatin1String("account") || action == QLatin1String("param")
                       || action == QLatin1String("operator");
    sgList->setColumnHidden(2, !third);
    if (!third)
        return;
    setCell(0, 2, action == QLatin1String("account") ? QStringLiteral("Account")
                  : action == QLatin1String("param") ? msg("message521")
                                                     : msg("message522"));
    sgList->setColumnWidth(2, 125);
    // Values typed earlier are overwritten here, so the action has to be chosen before the values
    // are edited.
    for (int r = 1; r < sgList->rowCount(); ++r)
        setCell(r, 2, action == QLatin1String("operator") ? QString() : cellText(r, 0));
}

// Items "1" with value "A" and "2" with value "B" give "1:A;2:B". The text column is not sent, and
// a grid without items gives an empty string.
QString TfmAdmHowChecklist::Values() const
{
    QStringList pairs;
    for (int r = 1; r < sgList->rowCount(); ++r)
        pairs.append(cellText(r, 0) + QLatin1Char(':') + cellText(r, 2));
    return pairs.join(QLatin1Char(';'));
}

// Columns 0 and 2 are checked because they are the ones Values joins. A text that is returned
// contains a separator and so cannot be empty, which keeps the empty result unambiguous.
QString TfmAdmHowChecklist::UnsendableText() const
{
    for (int r = 1; r < sgList->rowCount(); ++r)
        for (int c : {0, 2})
            if (const QString t = cellText(r, c); t.contains(QLatin1Char(':')) || t.contains(QLatin1Char(';')))
                return t;
    return QString();
}

// The separators are checked before anything is sent, and the dialog closes only after the server
// answers with result 0.
void TfmAdmHowChecklist::btnSaveClick()
{
    if (const QString bad = UnsendableText(); !bad.isEmpty()) {
        ShowError(QStringLiteral("Значение \"%1\" не может быть сохранено: символы \":\" и \";\" разделяют "
                                 "элементы списка.").arg(bad));
        return;
    }
    const uCMD_::TResultCMDPtr res = send({{QStringLiteral("form"), FForm},
                                           {QStringLiteral("how"), FHow},
                                           {QStringLiteral("operation"), ComboGetValue(cbAction)},
                                           {QStringLiteral("values"), Values()}},
                                          QStringLiteral("adm_setparams_how_checklist"));
    if (!res)
        return;
    // A refusal must not read like success: the dialog stays with what was typed.
    if (res->result != 0) {
        ShowError(res->result_text);
        return;
    }
    ShowMessage(res->result_text, TMsgDlgType::mtInformation);
    accept();
}

// When Prepare fails the dialog is dropped without being shown.
void AdmHowChecklist(const QString& form, const QString& how, const QString& howText, const QString& formName,
                     QWidget* parent)
{
    TfmAdmHowChecklist dialog(form, how, howText, formName, parent);
    if (dialog.Prepare())
        ExecModal(dialog);
}
