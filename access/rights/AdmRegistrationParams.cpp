/*
 * Edits the fields of the user registration form for a chosen country and user status, as rows of
 * one grid. ShowClick asks the server for the list and appendRow turns each answer row into cells;
 * buttons add, move and remove rows; SaveClick has BuildDocument turn the whole grid into one
 * document and sends it. The grid itself holds the state: the hidden edit column, the cell flags
 * and the colour carry the system lock, and the number column is the sort order that is sent. A
 * second small dialog takes a regular expression and accepts it only while it is valid.
 */
#include "access/rights/AdmRegistrationParams.h"

#include "access/rights/RightsCommon.h"
#include "core/channel/MarkedRowRequest.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/ErrorTexts.h"
#include "shell/ModalRunner.h"
#include "shell/Pickers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/lists/ColumnFit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace rights;

namespace {

// Background of a row whose edit flag is "0"; the note under the grid explains it to the user.
const QColor kSystemRow(0xD8, 0xD8, 0xD8);

// Ties a group's number on the wire to two message keys: one for the text a loaded row shows, one
// for the text that the in-cell list offers and a save looks for.
struct TGroupTexts
{
    int Number;
    const char* Shown;
    const char* Compared;
};

// The order here is the order of the entries in the in-cell list. A number that is not in the
// table, 14 for example, leaves the group cell of a loaded row empty.
const TGroupTexts kGroups[] = {{11, "message597", "message584"}, {12, "message598", "message585"},
                               {13, "message599", "message586"}, {21, "message600", "message587"},
                               {22, "message601", "message588"}, {23, "message602", "message589"},
                               {31, "message603", "message590"}, {32, "message604", "message591"},
                               {41, "message605", "message592"}};
// The position carries the meaning: entry k stands for control number k + 1. ShowClick reads
// kControls[control - 1] and BuildDocument writes k + 1, so reordering the entries would change
// the numbers that are saved.
const char* const kControls[] = {"message594", "message595", "message596"};

// An in-cell list of fixed entries.
class TListDelegate : public QStyledItemDelegate
{
public:
    // The entries are fetched once, while the dialog is built, and held for the delegate's life.
    TListDelegate(QStringList entries, QObject* parent) : QStyledItemDelegate(parent), FEntries(std::move(entries)) {}
    // The view supplies the parent and disposes of the editor when the edit ends, so the delegate
    // keeps no pointer to it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(parent);
        combo->addItems(FEntries);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        // findText gives -1 for a text that is not among the entries, such as the empty group of a
        // new row, and the box then opens with nothing chosen.
        combo->setCurrentIndex(combo->findText(index.data().toString()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The cell receives the caption, not a number; BuildDocument translates it back. If
        // nothing was chosen, the current text is empty and so is the cell.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }

private:
    QStringList FEntries;
};

// Parses a whole number and allows blanks around it: " 12 " gives 12. An empty or non-numeric text
// shows the error box and returns false, and value is then 0, which is what toInt gives on
// failure.
bool toNumber(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    if (!ok)
        ShowError(QLatin1Char('"') + text + QStringLiteral("\" не является целым числом"));
    return ok;
}

} // namespace

// ---- Regular expression input ---------------------------------------------------------------------------

TfmRegExpInput::TfmRegExpInput(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmRegExpInput"));
    setWindowTitle(QStringLiteral("Регулярное выражение"));
    edtExpression = Named<QLineEdit>(this, "edtExpression");
    lblCheck = Named<QLabel>(this, "lblCheck");
    btnOk = Named<QPushButton>(this, "btnOk", QStringLiteral("OK"));
    btnCancel = Named<QPushButton>(this, "btnCancel", QStringLiteral("Отмена"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Выражение:"), this));
    layout->addWidget(edtExpression);
    layout->addWidget(lblCheck);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(420, 130);
    // Runs on each change of the text, so the button can be pressed only while the expression
    // compiles: "[a" disables it and names the error, "[a]" enables it again. An empty expression
    // is valid, which lets the user clear a field's expression.
    connect(edtExpression, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QRegularExpression re(text);
        lblCheck->setText(re.isValid() ? QString() : QStringLiteral("Ошибка в выражении: ") + RegexErrorText(re));
        btnOk->setEnabled(re.isValid());
    });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- Registration form parameters -----------------------------------------------------------------------

// The lists offer the texts a save compares with, so that a chosen entry always saves as its number.
QStringList TfmAdmRegistrationParams::GroupEntries()
{
    QStringList entries;
    for (const TGroupTexts& g : kGroups)
        entries << Msg(g.Compared);
    return entries;
}

// One set of keys serves both showing and saving here, so the kinds need no second column of texts
// as the groups do.
QStringList TfmAdmRegistrationParams::ControlEntries()
{
    QStringList entries;
    for (const char* c : kControls)
        entries << Msg(c);
    return entries;
}

TfmAdmRegistrationParams::TfmAdmRegistrationParams(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAdmRegistrationParams"));
    setWindowTitle(QStringLiteral("Параметры регистрации пользователей"));
    cbCountry = Named<QComboBox>(this, "cbCountry");
    cbCountry->setMinimumWidth(220);
    btnAllCountries = Named<QPushButton>(this, "btnAllCountries", QStringLiteral("…"));
    btnAllCountries->setToolTip(QStringLiteral("Показать все страны"));
    auto* status = Named<QGroupBox>(this, "rbStatus", QStringLiteral(" Статус пользователя "));
    rbNatural = Named<QRadioButton>(status, "rbNatural", QStringLiteral("Физическое лицо"));
    rbLegal = Named<QRadioButton>(status, "rbLegal", QStringLiteral("Юридическое лицо"));
    // One of the two is checked from the start, so userType has a definite answer before the user
    // touches anything. Sharing the group box as parent makes the buttons exclude each other.
    rbNatural->setChecked(true);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->addWidget(rbNatural);
    statusLayout->addWidget(rbLegal);
    btnShow = Named<QPushButton>(this, "btnShow", QStringLiteral("Показать"));

    // Cells are addressed by the TColumn constants, so the captions below must stay in that order;
    // a new column needs its place in both.
    ViewMain = Named<QTableWidget>(this, "ViewMain", 0, int(cCount));
    ViewMain->setHorizontalHeaderLabels({QStringLiteral("№ п/п"), QStringLiteral("Группа"), QStringLiteral("Код поля"),
                                         QStringLiteral("Название поля"), QStringLiteral("Тип"),
                                         QStringLiteral("Обязательное"), QStringLiteral("Регулярное выражение"),
                                         QStringLiteral("Все страны"), QStringLiteral("Редактирование")});
    // The flag is kept as a hidden cell rather than in a separate list, so that it travels with
    // the row when swapRows moves it.
    ViewMain->setColumnHidden(cEdit, true);
    ViewMain->verticalHeader()->hide();
    ViewMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    ViewMain->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is given as parent because a view does not take ownership of a column's delegate;
    // the grid's destruction then frees both.
    ViewMain->setItemDelegateForColumn(cGroup, new TListDelegate(GroupEntries(), ViewMain));
    ViewMain->setItemDelegateForColumn(cControl, new TListDelegate(ControlEntries(), ViewMain));
    ViewMain->setColumnWidth(cGroup, 220);
    ViewMain->setColumnWidth(cName, 200);
    ViewMain->setColumnWidth(cRe, 180);
    WidenToCaptions(ViewMain);

    btnAdd = Named<QPushButton>(this, "btnAdd", QStringLiteral("+"));
    btnAdd->setToolTip(QStringLiteral("Добавить поле"));
    Up = Named<QPushButton>(this, "Up", QStringLiteral("▲"));
    Up->setToolTip(QStringLiteral("Переместить вверх"));
    btnDown = Named<QPushButton>(this, "btnDown", QStringLiteral("▼"));
    btnDown->setToolTip(QStringLiteral("Переместить вниз"));
    btnRemove = Named<QPushButton>(this, "btnRemove", QStringLiteral("−"));
    btnRemove->setToolTip(QStringLiteral("Удалить"));
    btnRegExp = Named<QPushButton>(this, "btnRegExp", QStringLiteral("Регулярное выражение…"));
    btnSave = Named<QPushButton>(this, "btnSave", QStringLiteral("Сохранить"));
    btnClose = Named<QPushButton>(this, "btnClose", QStringLiteral("Закрыть"));

    auto* layout = new QVBoxLayout(this);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Страна:"), this));
    filters->addWidget(cbCountry);
    filters->addWidget(btnAllCountries);
    filters->addWidget(status);
    filters->addStretch();
    filters->addWidget(btnShow);
    layout->addLayout(filters);
    auto* middle = new QHBoxLayout;
    middle->addWidget(ViewMain, 1);
    auto* tools = new QVBoxLayout;
    for (QPushButton* b : {btnAdd, Up, btnDown, btnRemove})
        tools->addWidget(b);
    tools->addStretch();
    middle->addLayout(tools);
    layout->addLayout(middle, 1);
    auto* note = new QLabel(QStringLiteral("Выделение строки серым цветом означает системный запрет на редактирование "
                                           "данного параметра.\nПорядок сортировки для системных полей игнорируется"),
                            this);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRegExp);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    resize(1000, 560);

    // Runs a member handler inside GuardedAction. The member pointer is captured by value, since
    // the connection outlives this constructor call.
    const auto on = [this](QPushButton* b, void (TfmAdmRegistrationParams::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { GuardedAction([this, handler] { (this->*handler)(); }); });
    };
    on(btnShow, &TfmAdmRegistrationParams::ShowClick);
    on(btnAdd, &TfmAdmRegistrationParams::AddFieldClick);
    on(Up, &TfmAdmRegistrationParams::UpClick);
    on(btnDown, &TfmAdmRegistrationParams::DownClick);
    on(btnRemove, &TfmAdmRegistrationParams::RemoveClick);
    on(btnRegExp, &TfmAdmRegistrationParams::RegExpClick);
    on(btnSave, &TfmAdmRegistrationParams::SaveClick);
    connect(btnAllCountries, &QPushButton::clicked, this,
            [this] { GuardedAction([this] { TLocalData::LoadCountries(cbCountry, false, QString()); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The box is first filled through LoadCountriesMini; the button beside it calls LoadCountries
    // on the same box. The grid itself stays empty until the user asks for a list.
    LoadAfterRightCheck(this, [this] { GuardedAction([this] { TLocalData::LoadCountriesMini(cbCountry, false, QString()); }); });
    // Comes last, when the widgets exist with their names and captions. Without dmApi the captions
    // set above remain.
    if (dmApi)
        dmApi->SetFormLang(this);
}

// A save leaves the dialog open for further work and the close button ends it as rejected, so the
// result does not tell whether something was saved.
bool TfmAdmRegistrationParams::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

// The wire code of the chosen status: "2" for a legal person, otherwise "1". It is read from the
// buttons at the moment of the call, for loading and for saving alike.
QString TfmAdmRegistrationParams::userType() const
{
    return rbLegal->isChecked() ? QStringLiteral("2") : QStringLiteral("1");
}

// Adds one row at the end from texts given in TColumn order. A list shorter than cCount does no
// harm, because value() gives an empty text past its end.
void TfmAdmRegistrationParams::appendRow(const QStringList& cells)
{
    const int row = ViewMain->rowCount();
    ViewMain->insertRow(row);
    // Only an exact "0" locks the row; an empty flag leaves it open. The lock is then carried by
    // the flags of the single cells, which the grid honours by itself.
    const bool system = cells.value(cEdit) == QLatin1String("0");
    for (int c = 0; c < cCount; ++c) {
        auto* item = new QTableWidgetItem;
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // These two columns keep their value as a check mark without text, and a value other than
        // "1" reads as unchecked. In a locked row the mark is shown but cannot be toggled.
        if (c == cNeedly || c == cAllCountry) {
            item->setCheckState(cells.value(c) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
            if (!system)
                flags |= Qt::ItemIsUserCheckable;
        } else {
            item->setText(cells.value(c));
            // Number, field code and name stay read-only in open rows too. The editable flag of
            // the expression cell also serves RegExpClick as its test for the lock.
            if (!system && (c == cGroup || c == cControl || c == cRe))
                flags |= Qt::ItemIsEditable;
        }
        item->setFlags(flags);
        if (system)
            item->setBackground(kSystemRow);
        ViewMain->setItem(row, c, item);
    }
}

void TfmAdmRegistrationParams::ShowClick()
{
    uCMD_::TResultCMDPtr answer =
        SendOlder({{QStringLiteral("country"), ComboGetValue(cbCountry)}, {QStringLiteral("usertype"), userType()}},
                  QStringLiteral("adm_getlist_regparams"));
    // The old rows go before the answer is examined, so a failed request leaves an empty grid
    // rather than rows of another country or status.
    ViewMain->setRowCount(0);
    if (!answer)
        return;
    if (answer->result != 0) {
        ShowError(answer->result_text);
        return;
    }
    const uCMD_::TResultFields* table = answer->Table.get();
    for (int r = 0; table && r < table->RowCount; ++r) {
        int group = 0, control = 0;
        if (!toNumber(table->GetFieldValue(QStringLiteral("group"), r), group)
            || !toNumber(table->GetFieldValue(QStringLiteral("control"), r), control))
            return;
        QString groupText, controlText;
        for (const TGroupTexts& g : kGroups)
            if (g.Number == group)
                groupText = Msg(g.Shown);
        // The range check protects the array index: 1 reads kControls[0] and 3 reads kControls[2].
        // Another number leaves the kind empty, and the user has to choose one before a save.
        if (control >= 1 && control <= 3)
            controlText = Msg(kControls[control - 1]);
        // The values must follow TColumn, because appendRow assigns them by position. The number
        // is made here from the place in the answer: answer row 0 becomes "1".
        appendRow({QString::number(r + 1), groupText, table->GetFieldValue(QStringLiteral("num_param"), r),
                   table->GetFieldValue(QStringLiteral("r_param"), r), controlText,
                   table->GetFieldValue(QStringLiteral("needly"), r), table->GetFieldValue(QStringLiteral("re"), r),
                   table->GetFieldValue(QStringLiteral("all_country"), r),
                   table->GetFieldValue(QStringLiteral("edit"), r)});
    }
}

void TfmAdmRegistrationParams::AddFieldClick()
{
    QString number, name;
    if (!pickers::SelectField(number, name, this))
        return;
    // The group starts empty, so BuildDocument refuses the row until the user has chosen one. The
    // closing "1" is the edit flag and leaves the row open to changes.
    appendRow({QString::number(ViewMain->rowCount() + 1), QString(), number, name, Msg("message582"),
               QStringLiteral("0"), QString(), QStringLiteral("0"), QStringLiteral("1")});
    // Puts the cursor on the group, which the user has to fill in next.
    ViewMain->setCurrentCell(ViewMain->rowCount() - 1, cGroup);
}

// Exchanges two rows by moving the items themselves, so texts, check marks and flags need no
// copying. The numbers stay in place: a field moved from row 2 to row 1 is saved with sort value
// 1.
void TfmAdmRegistrationParams::swapRows(int a, int b)
{
    // Every cell but the number moves, the hidden edit flag, the colour and the lock with it.
    for (int c = cGroup; c < cCount; ++c) {
        // takeItem empties the cell and hands the item over. Both are taken before either is set,
        // because setItem deletes an item that it replaces.
        QTableWidgetItem* first = ViewMain->takeItem(a, c);
        QTableWidgetItem* second = ViewMain->takeItem(b, c);
        ViewMain->setItem(a, c, second);
        ViewMain->setItem(b, c, first);
    }
    // The number column takes the colour and lock of the row that now stands there.
    for (int r : {a, b}) {
        // Number cells have the same flags in locked and open rows, so the background is all that
        // has to follow.
        QTableWidgetItem* number = ViewMain->item(r, cSort);
        number->setBackground(ViewMain->item(r, cGroup)->background());
    }
}

// Writes 1 to n into the number column, which is what a save sends as the sort value.
void TfmAdmRegistrationParams::renumber()
{
    for (int r = 0; r < ViewMain->rowCount(); ++r)
        ViewMain->item(r, cSort)->setText(QString::number(r + 1));
}

// With no current row, a press only selects the top row and moves nothing; on the top row it has
// no effect.
void TfmAdmRegistrationParams::UpClick()
{
    const int row = ViewMain->currentRow();
    if (row < 0) {
        if (ViewMain->rowCount() > 0)
            ViewMain->setCurrentCell(0, cGroup);
        return;
    }
    if (row == 0)
        return;
    swapRows(row, row - 1);
    // The selection follows the moved row, so repeated presses carry the same field further up.
    // The column is kept at 0 or above because currentColumn can be -1.
    ViewMain->setCurrentCell(row - 1, qMax(ViewMain->currentColumn(), 0));
}

// The mirror of UpClick: with no current row it selects the last one, and the last row goes no
// lower.
void TfmAdmRegistrationParams::DownClick()
{
    const int row = ViewMain->currentRow();
    if (row < 0) {
        if (ViewMain->rowCount() > 0)
            ViewMain->setCurrentCell(ViewMain->rowCount() - 1, cGroup);
        return;
    }
    if (row >= ViewMain->rowCount() - 1)
        return;
    swapRows(row, row + 1);
    ViewMain->setCurrentCell(row + 1, qMax(ViewMain->currentColumn(), 0));
}

void TfmAdmRegistrationParams::RemoveClick()
{
    if (ViewMain->rowCount() == 0)
        return;
    // With no current row, the last one is removed.
    int row = ViewMain->currentRow();
    if (row < 0)
        row = ViewMain->rowCount() - 1;
    // Carries the row to the end by swaps and cuts it off there. Removing A from A, B, C gives B,
    // A, C, then B, C, A, and the last row is dropped.
    for (; row < ViewMain->rowCount() - 1; ++row)
        swapRows(row, row + 1);
    ViewMain->removeRow(ViewMain->rowCount() - 1);
    renumber();
}

void TfmAdmRegistrationParams::RegExpClick()
{
    // Taken before the dialog opens, so the result goes to the row that was current when the
    // button was pressed.
    const int row = ViewMain->currentRow();
    TfmRegExpInput dialog(this);
    // Starts from the last accepted expression, not from the cell's own text, so one expression
    // can be put into several rows in turn.
    dialog.edtExpression->setText(FLastExpression);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    // Remembered even when no row is current; it is then offered at the next opening. A cancelled
    // dialog leaves the old one in place.
    FLastExpression = dialog.edtExpression->text();
    if (row < 0)
        return;
    QTableWidgetItem* cell = ViewMain->item(row, cRe);
    // The expression cell of a system row lacks the editable flag, so its text stays as it came.
    if (cell && (cell->flags() & Qt::ItemIsEditable))
        cell->setText(FLastExpression);
}

// Reads the grid from top to bottom and stops at the first row without a known group or kind,
// naming its number. The output is written only after the last row has passed, so a refusal leaves
// it untouched.
bool TfmAdmRegistrationParams::BuildDocument(QString& document)
{
    QList<TRowAttributes> rows;
    for (int r = 0; r < ViewMain->rowCount(); ++r) {
        const QString number = ViewMain->item(r, cSort)->text();
        const QString groupText = ViewMain->item(r, cGroup)->text();
        int group = 0;
        // The group is recognised by its text, which must equal an entry of the in-cell list: the
        // text of message587 gives 21. No group has the number 0, so 0 can mean not found.
        for (const TGroupTexts& g : kGroups)
            if (groupText == Msg(g.Compared)) {
                group = g.Number;
                break;
            }
        if (group == 0) {
            ShowMessage(Msg("message593") + QLatin1Char(' ') + number, TMsgDlgType::mtInformation);
            return false;
        }
        const QString controlText = ViewMain->item(r, cControl)->text();
        int control = 0;
        // The text of message596 is found at k = 2 and gives 3; 0 remains when no text matches.
        for (int k = 0; k < 3; ++k)
            if (controlText == Msg(kControls[k]))
                control = k + 1;
        // A row must say its input kind itself; it takes none from the row before.
        if (control == 0) {
            ShowMessage(QStringLiteral("Не выбран тип поля в строке ") + number, TMsgDlgType::mtInformation);
            return false;
        }
        const auto checked = [&](int c) {
            return ViewMain->item(r, c)->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
        };
        // The shown number goes out as the sort value, so the order in the grid is the order
        // saved. The field's name and its edit flag are not sent.
        rows.append({{QStringLiteral("field"), ViewMain->item(r, cField)->text()},
                     {QStringLiteral("group"), QString::number(group)},
                     {QStringLiteral("sort"), number},
                     {QStringLiteral("control"), QString::number(control)},
                     {QStringLiteral("needly"), checked(cNeedly)},
                     {QStringLiteral("re"), ViewMain->item(r, cRe)->text()},
                     {QStringLiteral("all_country"), checked(cAllCountry)}});
    }
    TRowRequestOptions options;
    options.Declaration = TRequestDeclaration::Windows1251;
    options.EscapeApostrophe = true;
    options.TightClose = true;
    document = WriteMarkedRowRequest(rows, options);
    return true;
}

void TfmAdmRegistrationParams::SaveClick()
{
    // The rows are saved under the country and status chosen now, whichever they were loaded for,
    // so the question names both.
    const QString question = Msg("message583") + QStringLiteral(": \"") + cbCountry->currentText()
                             + QStringLiteral("\"-\"") + (rbLegal->isChecked() ? rbLegal : rbNatural)->text()
                             + QLatin1Char('"');
    if (ShowConfirm(question) != 1)
        return;
    QString document;
    // An incomplete row has already been reported by its own box, so the save just ends here and
    // nothing is sent.
    if (!BuildDocument(document))
        return;
    uCMD_::TResultCMDPtr answer = SendOlder({{QStringLiteral("fields"), document},
                                             {QStringLiteral("country"), ComboGetValue(cbCountry)},
                                             {QStringLiteral("usertype"), userType()}},
                                            QStringLiteral("adm_set_regparams"));
    // The grid is left as it is after a failure as well as after a success, so the user can
    // correct the rows and save again.
    if (!answer)
        return;
    if (answer->result != 0)
        ShowError(answer->result_text);
    else
        ShowMessage(answer->result_text, TMsgDlgType::mtInformation);
}
