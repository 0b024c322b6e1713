/*
 * Builds and runs the tabbed dialog in which a payment form is added or edited. GetFormData
 * creates the dialog, Prepare loads the dictionaries, and SetItemLang fills the controls for the
 * current language: a form with a code is read from the server, one without a code starts from the
 * template. FFields holds the table behind the fields grid, while texts kept per language are
 * edited one language at a time. FFilling marks writes made by the code, so that the change
 * handlers don't take them for typing. On saving, SaveParams gathers the values into one parameter
 * array, sent as a registration or a change.
 */
#include "services/forms/TransactParams.h"

#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserKey.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageService.h"
#include "services/forms/FieldTransact.h"
#include "services/forms/PaymentFields.h"
#include "shell/ModalRunner.h"
#include "shell/Named.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/LanguageFlags.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/export/DBGridEhExportAsXLS8.h"
#include "shell/export/GridExportSource.h"
#include "shell/dialogs/RequiredInput.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A command has to go with its script: kRegTransact takes the commands on the form itself and the
// lists of field groups and tabs, kDirect the lists of groups, addresses and field types,
// kRegisterPartner the program list. Where a command is both in the opening batch and requested
// again later, the two places name the same script.
const QString kRegTransact = QStringLiteral("semtra/reg_transact.py");
const QString kDirect = QStringLiteral("semtra/direct.py");
const QString kRegisterPartner = QStringLiteral("semtra/register_partner.py");
// Country and region nodes keep their code under this role, and NodeCode reads it back. The
// visible text can't serve for that, as it is translated and may repeat.
constexpr int kCodeRole = Qt::UserRole;
// The fields shown as grid columns; setupGrid hides the others. A name has to match the table's
// field name exactly, or its column stays hidden.
const QStringList kGridFields{QStringLiteral("f_name"), QStringLiteral("f_type_field"), QStringLiteral("f_tab"),
                              QStringLiteral("f_group"), QStringLiteral("f_obligatory")};

// Turns a braced list of pairs into the parameter array that SendCMDUI takes. Names are read as
// Latin-1, so they have to be plain keys, while values are QString and may hold any text; numbers
// and dates are passed as text too.
IHybridArrayPtr Bag(std::initializer_list<std::pair<const char*, QString>> items)
{
    IHybridArrayPtr p = CreateHybridArray();
    for (const auto& [name, value] : items)
        p->SetItems(QLatin1String(name), value);
    return p;
}

// A null answer reads as an empty string, so callers need no check of their own: a flag compared
// with "1" comes out unset, and a list split with SkipEmptyParts comes out empty.
QString AnswerValue(const IResultCMDPtr& res, const char* name)
{
    return res ? res->GetAnswerValue(QLatin1String(name)) : QString();
}

QLabel* Label(const QString& text, QWidget* parent)
{
    // Top alignment keeps the caption level with the first line of a tall neighbour such as a memo
    // or a list.
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// The fields grid draws the captions of tab and group codes, yes or no for the obligation and the current
// language's entry of every multilingual text.
class TFieldsDelegate : public QStyledItemDelegate
{
public:
    // The callback gets the index of the field in the table, not the number of the column, so that
    // it can compare it with the results of FindField.
    TFieldsDelegate(QObject* parent, std::function<QString(int field, const QString& text)> display)
        : QStyledItemDelegate(parent)
        , FDisplay(std::move(display))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call comes first because it fills option->text from the model; called after the
        // next line, it would put the raw text back. Only the painting changes: the model goes on
        // holding the codes and the JSON.
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = FDisplay(TMemTableModel::FieldOfColumn(index.column()), index.data(Qt::DisplayRole).toString());
    }

private:
    std::function<QString(int, const QString&)> FDisplay;
};

} // namespace

TfmTransactParams::TfmTransactParams(const QString& code, TOperationType mode, QWidget* parent)
    : TEditorDialog(mode, parent)
    , FCode(code)
{
    // Empty arrays stand in until Prepare loads the real lists. If a list of groups or tabs fails
    // to load, the grid's painter and the field editor still get an array rather than null.
    FTypes = CreateHybridArray();
    FGroups = CreateHybridArray();
    FTabs = CreateHybridArray();
    // The controls have to exist before the next step, which fills two of the combo boxes.
    build();

    // The dialog's own state; each failure is shown and the opening goes on.
    QString err;
    // The || stops at the first list that fails, so err holds the reason of that failure. The
    // template is loaded only when both combo boxes were filled.
    if (!TLocalData::LoadToComboBox(cbType, QStringLiteral("register_transact"), false, err, QStringLiteral("type"))
        || !TLocalData::LoadToComboBox(cbRecipientType, QStringLiteral("register_transact"), false, err,
                                       QStringLiteral("recipient_type")))
        ShowError(err);
    else if (!FFields.LoadTemplate(err))
        ShowError(err);
    // Comes after the template, because setupGrid looks up the positions of the fields in the
    // table as it is at that moment.
    setupGrid();
}

TfmTransactParams::~TfmTransactParams() = default;

// ---- Layout ------------------------------------------------------------------------------------

void TfmTransactParams::build()
{
    setObjectName(QStringLiteral("fmTransactParams"));
    setWindowTitle(QStringLiteral("Добавление/редактирование формы"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(CreateHeaderBand(QStringLiteral("Параметры формы (услуги)"), this));
    // Created before the pages, as flagButton hands this menu to each button it makes while they
    // are built. The main language button shares it, so that a choice made at either place runs
    // the same handler.
    pmLang = Named(new QMenu(this), "pmLang");
    pcMain = Named(new QTabWidget(this), "pcMain");
    pcMain->addTab(buildInfoTab(), QStringLiteral("Информация об услуге"));
    pcMain->addTab(buildTechTab(), QStringLiteral("Технические параметры"));
    pcMain->addTab(buildStatusTab(), QStringLiteral("Статус"));
    pcMain->addTab(buildFinanceTab(), QStringLiteral("Финансовые параметры"));
    pcMain->addTab(Named(new QWidget(this), "tsImage"), QStringLiteral("Изображение на кнопке"));
    pcMain->addTab(buildFieldsTab(), QStringLiteral("Поля"));
    root->addWidget(pcMain, 1);

    auto* bottom = new QHBoxLayout;
    btnLang = Named(new QToolButton(this), "btnLang");
    btnLang->setText(FLang);
    btnLang->setMenu(pmLang);
    btnLang->setPopupMode(QToolButton::InstantPopup);
    btnSave = Named(new QPushButton(QStringLiteral("Сохранить"), this), "btnSave");
    btnSave->setDefault(true);
    bottom->addWidget(btnLang);
    bottom->addStretch(1);
    bottom->addWidget(btnSave);
    root->addLayout(bottom);
    resize(900, 640);
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnSaveClick(); }); });
}

QToolButton* TfmTransactParams::flagButton(QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(FLang);
    b->setMenu(pmLang);
    b->setPopupMode(QToolButton::InstantPopup);
    // SetItemLang finds the flag buttons by this property and updates their picture when the
    // language changes. A button without it would go on showing the old language.
    b->setProperty("langFlag", true);
    return b;
}

QWidget* TfmTransactParams::buildInfoTab()
{
    auto* tab = Named(new QWidget(this), "tsInfo");
    auto* grid = new QGridLayout(tab);
    // Makes a "?" button that shows one hint. The hint is captured by value, since the click comes
    // long after the argument has gone.
    auto info = [tab](const QString& hint) {
        auto* b = new QToolButton(tab);
        b->setText(QStringLiteral("?"));
        connect(b, &QToolButton::clicked, tab, [hint] { ShowInfo(hint); });
        return b;
    };
    edtFormCode = Named(new QLineEdit(QStringLiteral("Нет данных"), tab), "edtFormCode");
    edtFormCode->setReadOnly(true);
    cbType = Named(new QComboBox(tab), "cbType");
    edtName = Named(new QLineEdit(tab), "edtName");
    memSynonyms = Named(new QPlainTextEdit(tab), "memSynonyms");
    memSynonyms->setMaximumHeight(60);
    cbRecipientType = Named(new QComboBox(tab), "cbRecipientType");
    memInstruction = Named(new QPlainTextEdit(tab), "memInstruction");
    memInstruction->setMaximumHeight(80);
    lblNote = Label(QStringLiteral("Примечание:"), tab);
    memNote = Named(new QPlainTextEdit(tab), "memNote");
    memNote->setMaximumHeight(60);

    // The last widget of each line advances row with row++; the ones before it use row as it
    // stands. A widget added at the end of a line has to take over the increment, or the next line
    // lands in the same cells.
    int row = 0;
    grid->addWidget(Label(QStringLiteral("Номер формы:"), tab), row, 0);
    grid->addWidget(edtFormCode, row++, 1);
    grid->addWidget(Label(QStringLiteral("Тип формы:"), tab), row, 0);
    grid->addWidget(cbType, row++, 1);
    grid->addWidget(Label(QStringLiteral("Название:"), tab), row, 0);
    grid->addWidget(edtName, row, 1);
    MarkRequired(cbType);
    MarkRequired(edtName);
    grid->addWidget(flagButton(tab), row++, 2);
    grid->addWidget(Label(QStringLiteral("Синонимы:"), tab), row, 0);
    grid->addWidget(memSynonyms, row, 1);
    grid->addWidget(info(QStringLiteral(
                        "Укажите разные варианты написания названия оператора, старые и альтернативные названия. "
                        "Используется в поиске оператора. Например, оператору Test1 можно задать синонимы \"Тест один, "
                        "Test one, Test 1, Тест 1, Тэст один, Староназванец\" и т.д.")),
                    row++, 2);
    grid->addWidget(Label(QStringLiteral("Тип получателя:"), tab), row, 0);
    grid->addWidget(cbRecipientType, row, 1);
    MarkRequired(cbRecipientType);
    grid->addWidget(info(QStringLiteral("В адрес технических операторов платежи не принимаются, они используются как "
                                        "шаблон для различных видов оплат. Например, \"Перевод пользователю\" или "
                                        "\"Оплата за персонификацию клиента ЭДС\"")),
                    row++, 2);

    auto* ref = Named(new QGroupBox(QStringLiteral("Справочная информация:"), tab), "gbReference");
    auto* form = new QGridLayout(ref);
    edtSite = Named(new QLineEdit(ref), "edtSite");
    edtInn = Named(new QLineEdit(ref), "edtInn");
    edtCurator = Named(new QLineEdit(ref), "edtCurator");
    edtTel = Named(new QLineEdit(ref), "edtTel");
    SetPhoneInput(edtTel);
    edtEmail = Named(new QLineEdit(ref), "edtEmail");
    form->addWidget(Label(QStringLiteral("Сайт поставщика услуг:"), ref), 0, 0);
    form->addWidget(edtSite, 0, 1);
    form->addWidget(Label(QStringLiteral("ИНН:"), ref), 1, 0);
    form->addWidget(edtInn, 1, 1);
    form->addWidget(Label(QStringLiteral("ФИО куратора:"), ref), 2, 0);
    form->addWidget(edtCurator, 2, 1);
    form->addWidget(flagButton(ref), 2, 2);
    form->addWidget(Label(QStringLiteral("Телефон:"), ref), 3, 0);
    form->addWidget(edtTel, 3, 1);
    form->addWidget(Label(QStringLiteral("Контактный email:"), ref), 4, 0);
    form->addWidget(edtEmail, 4, 1);
    form->addWidget(info(QStringLiteral("Указанная информация клиентам предоставляется в случае наличия претензий")), 0,
                    2);
    grid->addWidget(ref, row++, 0, 1, 3);

    grid->addWidget(Label(QStringLiteral("Инструкция, комментарий\nплательщику или\nоперационисту на точке:"), tab),
                    row, 0);
    grid->addWidget(memInstruction, row, 1);
    grid->addWidget(flagButton(tab), row++, 2);
    grid->addWidget(lblNote, row, 0);
    grid->addWidget(memNote, row++, 1);
    grid->setColumnStretch(1, 1);
    // By now row is one past the last line, so the spare height goes to an empty row and the lines
    // above stay together.
    grid->setRowStretch(row, 1);

    // Only the root user sees the note; it is never sent.
    QString root;
    if (dmApi && dmApi->ConfigKRV && dmApi->ConfigKRV->Main)
        root = dmApi->ConfigKRV->Main->RootUserID();
    // An empty root ID matches nobody, so without a configuration the note stays hidden even if
    // the user's own ID is empty as well. A non-empty root also proves that dmApi isn't null,
    // which is why it is used here without a check.
    const bool isRoot = !root.isEmpty() && dmApi->UserKey && dmApi->UserKey->GetID() == root;
    lblNote->setVisible(isRoot);
    memNote->setVisible(isRoot);

    // What is typed goes into the entry of the current language and leaves the others alone: with
    // FLang "RU", a new name changes the RU text only. Without the FFilling check, the clearing in
    // resetControls would wipe the stored text before showLanguageTexts could show it again. The
    // handlers for the curator and the instruction work the same way.
    connect(edtName, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!FFilling)
            FName.SetText(FLang, t);
    });
    connect(edtCurator, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!FFilling)
            FCurator.SetText(FLang, t);
    });
    connect(memInstruction, &QPlainTextEdit::textChanged, this, [this] {
        if (!FFilling)
            FInstruction.SetText(FLang, memInstruction->toPlainText());
    });
    return tab;
}

QWidget* TfmTransactParams::buildTechTab()
{
    auto* tab = Named(new QWidget(this), "tsTech");
    auto* grid = new QGridLayout(tab);
    clbGroup = Named(new QListWidget(tab), "clbGroup");
    chkGrpHand = Named(new QCheckBox(QStringLiteral("Разрешить менять группу согласно настроек шлюзов"), tab),
                       "chkGrpHand");
    edtPopsa = Named(new QLineEdit(tab), "edtPopsa");
    edtPopsa->setReadOnly(true);
    chkAutoUpdate = Named(
        new QCheckBox(QStringLiteral("Разрешить автоматическое обновление всех настроек шлюзами:"), tab), "chkAutoUpdate");
    // The box shows the server's value and can't be changed: it ignores the mouse and takes no
    // keyboard focus. Unlike a disabled box, it isn't drawn grey. SaveParams doesn't send it.
    chkAutoUpdate->setAttribute(Qt::WA_TransparentForMouseEvents);
    chkAutoUpdate->setFocusPolicy(Qt::NoFocus);
    // No answer value names the gateways allowed to update the form: the list stays empty.
    lstGateways = Named(new QListWidget(tab), "lstGateways");
    lstGateways->setEnabled(false);
    lstGateways->setMaximumHeight(60);
    auto* gwButtons = new QHBoxLayout;
    for (const QString& t : {QStringLiteral("Добавить"), QStringLiteral("Удалить")}) {
        auto* b = new QPushButton(t, tab);
        b->setEnabled(false);
        gwButtons->addWidget(b);
    }
    gwButtons->addStretch(1);
    clbPrograms = Named(new QListWidget(tab), "clbPrograms");
    clbPrograms->setSelectionMode(QAbstractItemView::NoSelection);
    // The program list is for reading only. Prepare also takes away the check flag of its items,
    // because this attribute stops the mouse but not the keyboard.
    clbPrograms->setAttribute(Qt::WA_TransparentForMouseEvents);
    tvCountries = Named(new QTreeWidget(tab), "tvCountries");
    tvCountries->setHeaderHidden(true);
    btnSelectAll = Named(new QPushButton(QStringLiteral("Выделить все"), tab), "btnSelectAll");
    btnUnselectAll = Named(new QPushButton(QStringLiteral("Убрать выделение со всех"), tab), "btnUnselectAll");

    grid->addWidget(Label(QStringLiteral("Группа:"), tab), 0, 0);
    grid->addWidget(clbGroup, 0, 1);
    grid->addWidget(chkGrpHand, 1, 1);
    grid->addWidget(Label(QStringLiteral("Расчетный уровень популярности:"), tab), 2, 0);
    grid->addWidget(edtPopsa, 2, 1);
    grid->addWidget(chkAutoUpdate, 3, 0, 1, 2);
    grid->addWidget(lstGateways, 4, 1);
    grid->addLayout(gwButtons, 5, 1);
    grid->addWidget(Label(QStringLiteral("Ограничения, через какое ПО\nпринимать платежи:"), tab), 6, 0);
    grid->addWidget(clbPrograms, 6, 1);
    // The countries' caption over their tree, not beside it, so that the page fits a small screen.
    auto* countries = new QVBoxLayout;
    countries->addWidget(Label(QStringLiteral("Страны и регионы, где оператор\nпоказывается в поиске:"), tab));
    countries->addWidget(tvCountries, 1);
    auto* treeButtons = new QHBoxLayout;
    treeButtons->addWidget(btnSelectAll);
    treeButtons->addWidget(btnUnselectAll);
    countries->addLayout(treeButtons);
    // Spans rows 0 to 6 of the third column, beside all the controls on the left; a row added
    // there needs a larger span here.
    grid->addLayout(countries, 0, 2, 7, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    MarkRequired(clbGroup);
    // A form shown in no country is found by no one.
    MarkRequired(tvCountries);

    // Sets each region as well as its country, because checking a country doesn't cascade to its
    // regions. The lambda is copied into both connections and reads the tree at the time of the
    // click, so it works on whatever fillCountries has loaded by then.
    auto checkAll = [this](Qt::CheckState state) {
        for (int i = 0; i < tvCountries->topLevelItemCount(); ++i) {
            QTreeWidgetItem* country = tvCountries->topLevelItem(i);
            country->setCheckState(0, state);
            for (int j = 0; j < country->childCount(); ++j)
                country->child(j)->setCheckState(0, state);
        }
    };
    connect(btnSelectAll, &QPushButton::clicked, this, [checkAll] { checkAll(Qt::Checked); });
    connect(btnUnselectAll, &QPushButton::clicked, this, [checkAll] { checkAll(Qt::Unchecked); });
    return tab;
}

QWidget* TfmTransactParams::buildStatusTab()
{
    auto* tab = Named(new QWidget(this), "tsStatus");
    auto* root = new QVBoxLayout(tab);
    auto* activity = Named(new QGroupBox(QStringLiteral("Активность оператора"), tab), "gbActivity");
    auto* a = new QVBoxLayout(activity);
    lblAccept = Named(new QLabel(QStringLiteral("Нет данных по акцепту формы"), activity), "lblAccept");
    chkActive = Named(new QCheckBox(QStringLiteral("Поставщик услуг активен"), activity), "chkActive");
    a->addWidget(lblAccept);
    a->addWidget(chkActive);
    auto* status = Named(new QGroupBox(QStringLiteral("Статус"), tab), "gbStatus");
    auto* s = new QGridLayout(status);
    cbStatus = Named(new QComboBox(status), "cbStatus");
    // The second text is the code the server uses, the first only its caption. The statuses take 1
    // to 3 and the validation states 4 to 7; resetControls relies on "4" being in the second list.
    ComboAddItem(cbStatus, QStringLiteral("На рассмотрении"), QStringLiteral("1"));
    ComboAddItem(cbStatus, QStringLiteral("Отказано"), QStringLiteral("2"));
    ComboAddItem(cbStatus, QStringLiteral("Рабочий"), QStringLiteral("3"));
    cbValidation = Named(new QComboBox(status), "cbValidation");
    ComboAddItem(cbValidation, QStringLiteral("Новый"), QStringLiteral("4"));
    ComboAddItem(cbValidation, QStringLiteral("Изображение сопоставлено"), QStringLiteral("5"));
    ComboAddItem(cbValidation, QStringLiteral("Структура проверена"), QStringLiteral("6"));
    ComboAddItem(cbValidation, QStringLiteral("Подтвержден"), QStringLiteral("7"));
    s->addWidget(Label(QStringLiteral("Статус поставщика услуг:"), status), 0, 0);
    s->addWidget(cbStatus, 0, 1);
    s->addWidget(Label(QStringLiteral("Статус валидации:"), status), 1, 0);
    s->addWidget(cbValidation, 1, 1);
    s->setColumnStretch(1, 1);
    root->addWidget(activity);
    root->addWidget(status);
    root->addStretch(1);
    return tab;
}

QWidget* TfmTransactParams::buildFinanceTab()
{
    auto* tab = Named(new QWidget(this), "tsFinance");
    auto* root = new QVBoxLayout(tab);
    auto* note = new QLabel(QStringLiteral("Лимиты на сумму платежа и размер комиссии агента могут быть дополнительно "
                                           "урезаны шлюзом, платежной системой, агентом и т.д."),
                            tab);
    note->setWordWrap(true);
    root->addWidget(note);
    gbExtAccess =
        Named(new QGroupBox(QStringLiteral("Разрешить агентам взимать дополнительную комиссию"), tab), "gbExtAccess");
    gbExtAccess->setCheckable(true);
    // Done while no handler is connected yet. The handler connected below calls updateFinance,
    // which uses edits that don't exist at this point.
    gbExtAccess->setChecked(false);
    auto* g = new QGridLayout(gbExtAccess);
    edtPersent = NewAmountField(gbExtAccess, "edtPersent", QStringLiteral("Максимальный процент"));
    // A percentage, so it is held between 0 and 100.
    edtPersent->SetRange(Decimal(), Decimal::fromInt(100));
    chkMaxLimit = Named(new QCheckBox(QStringLiteral("Ограничить максимальную сумму комиссии:"), gbExtAccess),
                        "chkMaxLimit");
    edtMaxLimit = NewAmountField(gbExtAccess, "edtMaxLimit", QStringLiteral("Максимальная сумма комиссии"));
    // Left empty, either goes out as "0".
    for (TAmountField* e : {edtPersent, edtMaxLimit})
        e->SetOptional(true);
    g->addWidget(Label(QStringLiteral("Максимальный процент:"), gbExtAccess), 0, 0);
    g->addWidget(edtPersent, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("%"), gbExtAccess), 0, 2);
    g->addWidget(chkMaxLimit, 1, 0);
    g->addWidget(edtMaxLimit, 1, 1);
    g->setColumnStretch(3, 1);
    root->addWidget(gbExtAccess);
    root->addStretch(1);

    // When the user turns the extra commission off, its amounts are dropped, so that values no
    // longer open to editing aren't sent: both then go out as "0". Unticking chkMaxLimit sets off
    // its own handler below. While FFilling is set nothing is cleared, but the enabled states are
    // still brought up to date.
    connect(gbExtAccess, &QGroupBox::toggled, this, [this](bool on) {
        if (!on && !FFilling) {
            edtPersent->clear();
            edtMaxLimit->clear();
            chkMaxLimit->setChecked(false);
        }
        updateFinance();
    });
    // Unticking the limit drops its amount, for the same reason as above, but leaves the
    // percentage alone.
    connect(chkMaxLimit, &QCheckBox::toggled, this, [this](bool on) {
        if (!on && !FFilling)
            edtMaxLimit->clear();
        updateFinance();
    });
    return tab;
}

void TfmTransactParams::updateFinance()
{
    // A checkable group box disables its children when unchecked; they are enabled explicitly when checked.
    const bool on = gbExtAccess->isChecked();
    edtPersent->setEnabled(on);
    chkMaxLimit->setEnabled(on);
    // The limit needs both boxes ticked: with the group on and chkMaxLimit off, the percentage can
    // be edited and the limit can't.
    edtMaxLimit->setEnabled(on && chkMaxLimit->isChecked());
}

QWidget* TfmTransactParams::buildFieldsTab()
{
    auto* tab = Named(new QWidget(this), "tsFields");
    auto* root = new QVBoxLayout(tab);
    auto* top = new QHBoxLayout;
    top->addWidget(Label(QStringLiteral("Вкладки и группы:"), tab));
    lstTabs = Named(new QListWidget(tab), "lstTabs");
    lstTabs->setMaximumHeight(70);
    lstTabs->setSelectionMode(QAbstractItemView::NoSelection);
    top->addWidget(lstTabs, 1);
    auto* tabButtons = new QVBoxLayout;
    for (const QString& t : {QStringLiteral("Добавить"), QStringLiteral("Удалить")}) {
        auto* b = new QPushButton(t, tab);
        b->setEnabled(false);
        tabButtons->addWidget(b);
    }
    top->addLayout(tabButtons);
    root->addLayout(top);
    root->addWidget(Label(QStringLiteral("Запрашиваемые сведения у клиента (поля):"), tab));
    auto* body = new QHBoxLayout;
    Grid = Named(new TGrid(tab), "DBGridFields");
    body->addWidget(Grid, 1);
    auto* buttons = new QVBoxLayout;
    // Makes one button of the right-hand column and ties it to a method of the dialog. The outer
    // lambda may capture locals by reference, as it runs only during this method; the click
    // handler outlives it and so copies the method pointer.
    auto button = [&](const char* name, const QString& text, void (TfmTransactParams::*handler)()) {
        auto* b = Named(new QPushButton(text, tab), name);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, handler] { GuardedAction([this, handler] { (this->*handler)(); }); });
        return b;
    };
    btnAddField = button("btnAddField", QStringLiteral("Добавить поле"), &TfmTransactParams::btnAddFieldClick);
    btnEditField = button("btnEditField", QStringLiteral("Редактировать поле"), &TfmTransactParams::btnEditFieldClick);
    btnDeleteField = button("btnDeleteField", QStringLiteral("Удалить поле"), &TfmTransactParams::btnDeleteFieldClick);
    btnUp = button("btnUp", QStringLiteral("Вверх"), &TfmTransactParams::btnUpClick);
    btnDown = button("btnDown", QStringLiteral("Вниз"), &TfmTransactParams::btnDownClick);
    btnExport = button("btnExport", QStringLiteral("Экспорт в Excel"), &TfmTransactParams::btnExportClick);
    btnPreview = button("btnPreview", QStringLiteral("Предпросмотр заполнения"), &TfmTransactParams::btnPreviewClick);
    // Stays off until showEvent, so no preview can be started before the dialog is on the screen.
    btnPreview->setEnabled(false);
    buttons->addStretch(1);
    body->addLayout(buttons);
    root->addLayout(body, 1);
    // A double click on a row does the same as the edit button, with the same guard around it.
    connect(Grid->View(), &QAbstractItemView::doubleClicked, this,
            [this] { GuardedAction([this] { btnEditFieldClick(); }); });
    return tab;
}

void TfmTransactParams::setupGrid()
{
    // Runs in the constructor and again after each load in GetDataTransact. The field positions
    // are captured by the painter below, so they have to be looked up anew whenever the table may
    // have been rebuilt.
    Grid->SetTable(&FFields.Fields());
    const TMemTable& table = FFields.Fields();
    const int tab = table.FindField(QStringLiteral("f_tab"));
    const int group = table.FindField(QStringLiteral("f_group"));
    const int obligatory = table.FindField(QStringLiteral("f_obligatory"));
    // The view is given as parent because setItemDelegate doesn't take ownership. The callback
    // reads FLang, FTabs and FGroups through this at paint time, so a later change of language or
    // dictionary needs just a repaint, not a new delegate.
    Grid->View()->setItemDelegate(new TFieldsDelegate(Grid->View(), [this, tab, group, obligatory](int field,
                                                                                                    const QString& text) {
        if (field == tab)
            return CodeName(FTabs, text);
        if (field == group)
            return CodeName(FGroups, text);
        const bool ru = FLang.compare(QStringLiteral("ru"), Qt::CaseInsensitive) == 0;
        // Just "1" counts as obligatory; an empty value or any other text shows as no. The caption
        // is Russian for RU in either letter case and English for each other language.
        if (field == obligatory)
            return text == QStringLiteral("1") ? (ru ? QStringLiteral("Да") : QStringLiteral("Yes"))
                                               : (ru ? QStringLiteral("Нет") : QStringLiteral("No"));
        // A text holding both braces is taken for the JSON of a multilingual text and shown by its
        // entry for the current language. Plain text without them goes through unchanged.
        if (text.contains(u'{') && text.contains(u'}'))
            return TMultiLangText::FromJson(text).Text(FLang);
        return text;
    }));
    // The columns measure the names the painter shows, not the codes behind them.
    for (int f = 0; f < Grid->FieldCount(); ++f) {
        const QString name = Grid->FieldName(f);
        Grid->SetColumnVisible(f, kGridFields.contains(name));
        // The name gets 300 and each other visible column 120, as names are the longest texts in
        // the grid.
        if (kGridFields.contains(name))
            Grid->SetDefaultColumnWidth(f, name == QStringLiteral("f_name") ? 300 : 120);
    }
}

void TfmTransactParams::showEvent(QShowEvent* event)
{
    // The preview is allowed from here on. Enabling it again on a later show changes nothing.
    TEditorDialog::showEvent(event);
    btnPreview->setEnabled(true);
}

// ---- Opening -----------------------------------------------------------------------------------

bool TfmTransactParams::dictionary(const QString& title, const QString& cmd, const QString& script,
                                   const IHybridArrayPtr& params, int tries, IResultCMDPtr& answer)
{
    // Asks for one dictionary. The batch's answer to the same command, if there is a batch, is
    // passed to SendCMDUI as the initial value of answer; otherwise it starts as null. A failure
    // is shown here, so callers just skip what they would have filled.
    answer = FBatch ? FBatch->GetResult(cmd) : nullptr;
    QString err;
    if (!dmApi || !dmApi->SendCMDUI(title, cmd, script, params, tries, 100, answer, err)) {
        // Without dmApi nothing could have filled err, so a fixed text is shown instead.
        ShowError(dmApi ? err : QStringLiteral("CMD is empty"));
        return false;
    }
    return true;
}

bool TfmTransactParams::Prepare()
{
    // The commands of the opening, gathered to run as one batch. Their answers are fetched later
    // by command name, but the parameters below are set by position, so the order matters.
    QList<ISEMTRAOperationPtr> ops{
        CreateSEMTRAOperation(QStringLiteral("getlist_transact_form_field_group"), kRegTransact),
        CreateSEMTRAOperation(QStringLiteral("getlist_transact_form_field_tab"), kRegTransact),
        CreateSEMTRAOperation(QStringLiteral("getlist_program"), kRegisterPartner),
        CreateSEMTRAOperation(QStringLiteral("getlist_group"), kDirect),
        CreateSEMTRAOperation(QStringLiteral("getparams_transact"), kRegTransact),
        CreateSEMTRAOperation(QStringLiteral("getlist_address"), kDirect)};
    // Index 4, counted from 0, is getparams_transact. A command inserted before it would move it
    // and send the form code with the wrong command.
    ops[4]->GetParams()->SetItems(QStringLiteral("form"), FCode);
    ops[4]->GetParams()->SetItems(QStringLiteral("type_data"), QStringLiteral("all"));
    const ICollectionOperationPtr batch = CreateCollectionOperation(ops);
    CreateThreadCollection()->Run(batch);
    return Prepare(batch);
}

bool TfmTransactParams::Prepare(const ICollectionOperationPtr& batch)
{
    // Held in a member for the length of this method, because dictionary and SetItemLang take
    // their answers from it.
    FBatch = batch;
    const QString lang = FLang.toLower();

    IResultCMDPtr types;
    QString err;
    // The field types are the one dictionary the dialog can't open without: a failed request, a
    // missing table or an empty one makes Prepare return false. The lists after it may fail, and
    // the opening goes on with what has been loaded. This command isn't part of the batch, so it
    // is sent on its own.
    if (!dmApi || !dmApi->SendCMDUI(QStringLiteral("Получение списка типов полей"), QStringLiteral("getlist_field_type"),
                                    kDirect, Bag({{"date_when_client_implemented_cmd", QStringLiteral("2022-07-04")}}),
                                    1, 100, types, err)) {
        ShowError(dmApi ? err : QStringLiteral("CMD is empty"));
        return false;
    }
    if (!types->GetTableByIndex(0, FTypeTable, err)) {
        ShowError(err);
        return false;
    }
    // An empty list ends the opening without a message.
    if (FTypeTable->GetRowCount() == 0)
        return false;
    FTypes = LoadCodeNames(FTypeTable, QStringLiteral("num"), QStringLiteral("name"));

    IResultCMDPtr answer;
    IDataSetPtr table;
    // A failed request has already been shown by dictionary. If the answer has no table, the
    // condition is false too and FGroups keeps the empty array from the constructor. The tabs
    // below follow the same pattern.
    if (dictionary(QStringLiteral("Получение списка групп для полей форм"),
                   QStringLiteral("getlist_transact_form_field_group"), kRegTransact, nullptr, 2, answer)
        && answer->GetTableByIndex(0, table, err))
        FGroups = LoadCodeNames(table, QStringLiteral("code"), QStringLiteral("name"));
    if (dictionary(QStringLiteral("Получение списка табов для полей форм"),
                   QStringLiteral("getlist_transact_form_field_tab"), kRegTransact, nullptr, 2, answer)
        && answer->GetTableByIndex(0, table, err)) {
        FTabs = LoadCodeNames(table, QStringLiteral("code"), QStringLiteral("name"));
        lstTabs->clear();
        for (const QString& code : FTabs->GetNames())
            lstTabs->addItem(FTabs->GetItems(code).toString());
    }

    // The menu has to be filled before the end of this method, where its first item becomes the
    // opening language. A choice made by the user comes back through LangItemClick, which asks
    // before it reloads.
    dmApi->LoadLanguage(pmLang, QStringLiteral("FormTransact"), [this](QAction* item) { LangItemClick(item); });

    IResultCMDPtr programs = FBatch ? FBatch->GetResult(QStringLiteral("getlist_program")) : nullptr;
    if (dmApi->LoadDB)
        dmApi->LoadDB->LoadPrograms(clbPrograms, programs);
    // The ticks stay visible as loaded, but can no longer be changed from the keyboard or by a
    // click.
    for (int i = 0; i < clbPrograms->count(); ++i)
        clbPrograms->item(i)->setFlags(clbPrograms->item(i)->flags() & ~Qt::ItemIsUserCheckable);

    // Kept for GetDataTransact, which passes it to SendCMDUI as the initial answer. It has to be
    // taken before FBatch is released below.
    FLoadedAnswer = FBatch ? FBatch->GetResult(QStringLiteral("getparams_transact")) : nullptr;
    // Both conditions are needed. Adding with a code given loads that form as a starting point:
    // GetDataTransact fills the controls from it but leaves the form number blank, and SaveParams
    // leaves the code out, so a new form is registered.
    if (OperationType() == otAdd && FCode.isEmpty()) {
        // A new form starts from the template; whatever the server answered for an empty code is dropped.
        if (!FFields.LoadTemplate(err))
            ShowError(err);
        FLoadedAnswer = FFields.Loaded();
    }
    const QList<QAction*> items = pmLang->actions();
    // With no languages in the menu, the dialog still opens, in RU and with image 0. Otherwise the
    // first menu item gives the opening language.
    if (items.isEmpty())
        SetItemLang(QStringLiteral("RU"), true, 0);
    else
        SetItemLang(items.first()->text(), true, LanguageImageIndex(items.first()));
    // The answers belong to the opening only. SetItemLang with opening set has used them by now,
    // so the batch can go.
    FBatch.reset();
    return true;
}

void TfmTransactParams::fillGroups(IResultCMDPtr answer)
{
    IDataSetPtr table;
    QString err;
    // Fills the check list of groups from the first table of the answer. A failure is shown and
    // leaves the list as it was.
    if (!answer->GetTableByIndex(0, table, err)) {
        ShowError(err);
        return;
    }
    // FindField guards the loop, which reads both columns by name. Without either of them the old
    // list stays, since it is cleared only after this check.
    if (!table->FindField(QStringLiteral("num")) || !table->FindField(QStringLiteral("name")))
        return;
    clbGroup->clear();
    for (int row = 0; row < table->GetRowCount(); ++row) {
        table->GotoIndex(row);
        const QString n = table->GetFieldByName(QStringLiteral("num")).toString();
        // The number is shown behind the name, so a group "X" with num 7 appears as "X(7)" and two
        // groups of the same name can be told apart. The numeric value goes with the item; a num
        // that isn't a number would become 0.
        CheckListAddItem(clbGroup, table->GetFieldByName(QStringLiteral("name")).toString() + u'(' + n + u')',
                         n.toInt());
    }
}

void TfmTransactParams::fillCountries(IResultCMDPtr answer)
{
    // Builds the tree of countries from one answer and then asks for the regions of each country
    // separately, so the time it takes grows with the number of countries. It runs once, at the
    // opening; a later change of language keeps the names loaded here.
    IDataSetPtr countries;
    QString err;
    if (!answer->GetTableByName(QStringLiteral("countries"), countries, err)) {
        ShowError(err);
        return;
    }
    tvCountries->clear();
    const QString code = QStringLiteral("code");
    const QString name = QStringLiteral("name");
    if (!countries->FindField(code) || !countries->FindField(name))
        return;
    for (int row = 0; row < countries->GetRowCount(); ++row) {
        countries->GotoIndex(row);
        const QString countryCode = countries->GetFieldByName(code).toString();
        // Each node keeps its own code: names repeat across countries. A country goes round three states,
        // without any cascading to or from its regions.
        auto* country = new QTreeWidgetItem(tvCountries, {countries->GetFieldByName(name).toString()});
        country->setData(0, kCodeRole, countryCode);
        country->setFlags((country->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate)
                          & ~Qt::ItemIsAutoTristate);
        country->setCheckState(0, Qt::Unchecked);

        IResultCMDPtr regionsAnswer;
        // The request names the country by its code and wants the names in the current language.
        // If it fails, the error is shown and the country stays in the tree without regions, while
        // the loop goes on to the next one.
        if (!dmApi->SendCMDUI(QStringLiteral("Получение списка регионов для страны: ") + countryCode,
                              QStringLiteral("getlist_address"), kDirect,
                              Bag({{"country", countryCode}, {"lang", FLang.toLower()}}), 2, 100, regionsAnswer, err)) {
            ShowError(err);
            continue;
        }
        IDataSetPtr regions;
        // An answer without a regions table, or without its columns, leaves the country with no
        // children and shows no message.
        if (!regionsAnswer->GetTableByName(QStringLiteral("regions"), regions, err))
            continue;
        if (!regions->FindField(code) || !regions->FindField(name))
            continue;
        for (int r = 0; r < regions->GetRowCount(); ++r) {
            regions->GotoIndex(r);
            auto* region = new QTreeWidgetItem(country, {regions->GetFieldByName(name).toString()});
            region->setData(0, kCodeRole, regions->GetFieldByName(code).toString());
            region->setFlags((region->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
            region->setCheckState(0, Qt::Unchecked);
        }
    }
}

QString TfmTransactParams::NodeCode(const QTreeWidgetItem* node)
{
    // A null node gives an empty code, and SaveParams leaves empty codes out.
    return node ? node->data(0, kCodeRole).toString() : QString();
}

void TfmTransactParams::LangItemClick(QAction* item)
{
    if (!item)
        return;
    // Reloading replaces what the user has entered, so it goes on only if the answer is 1; any
    // other answer leaves the language and the data as they are.
    if (ShowConfirm(QStringLiteral("Не сохраненные данные будут потеряны! Продолжить загрузку?")) != 1)
        return;
    QString caption = item->text();
    // A leading & in a menu text marks the shortcut letter and isn't part of the language name:
    // "&RU" has to become "RU", because the caption is used as the language in requests and in the
    // lookup of texts.
    if (caption.startsWith(u'&'))
        caption.remove(0, 1);
    SetItemLang(caption, false, LanguageImageIndex(item));
}

void TfmTransactParams::SetItemLang(const QString& caption, bool opening, int ImageIndex)
{
    // Set first, since the requests, the texts and the grid's painter below all read FLang.
    FLang = caption;
    ShowLanguage(btnLang, FLang, ImageIndex, TLanguageButton::Caption);
    // The search goes through all levels, so it also finds the buttons inside the pages and group
    // boxes. The property check leaves out btnLang and the "?" buttons.
    for (QToolButton* b : findChildren<QToolButton*>())
        if (b->property("langFlag").toBool())
            ShowLanguage(b, FLang, ImageIndex, TLanguageButton::Flag);

    // The groups and the countries are loaded once, and before GetDataTransact, which ticks
    // entries in them; with empty lists there would be nothing to tick.
    if (opening) {
        IResultCMDPtr answer;
        if (dictionary(QStringLiteral("Загрузка списка групп транзакций"), QStringLiteral("getlist_group"), kDirect,
                       Bag({{"lang", FLang.toLower()}}), 1, answer))
            fillGroups(answer);
        if (dictionary(QStringLiteral("Получение списка стран"), QStringLiteral("getlist_address"), kDirect,
                       Bag({{"lang", FLang.toLower()}}), 1, answer))
            fillCountries(answer);
    }
    // Empties the controls before they are filled, so that no value of the previous load remains
    // if the server sends none or the request fails.
    resetControls();
    // A form with a code is read again in the new language. One without a code has nothing to
    // read, so only the name, curator and instruction held in memory are shown in that language.
    if (!FCode.isEmpty())
        GetDataTransact();
    else
        showLanguageTexts();
    // The table itself may not have changed, but the captions and texts drawn by the delegate
    // depend on FLang, so the rows have to be painted again.
    Grid->View()->viewport()->update();
}

void TfmTransactParams::resetControls()
{
    // Keeps the change handlers quiet. Without it, clearing the name, the curator and the
    // instruction would store empty texts for the current language, and the copies in memory would
    // be lost.
    FFilling = true;
    for (QComboBox* c : {cbType, cbRecipientType, cbStatus})
        c->setCurrentIndex(-1);
    for (QLineEdit* e : {edtName, edtSite, edtInn, edtCurator, edtTel, edtEmail, edtPopsa})
        e->clear();
    edtPersent->clear();
    edtMaxLimit->clear();
    for (QPlainTextEdit* m : {memSynonyms, memInstruction, memNote})
        m->clear();
    for (QCheckBox* c : {chkAutoUpdate, chkGrpHand, chkActive, chkMaxLimit})
        c->setChecked(false);
    gbExtAccess->setChecked(false);
    // Puts the validation state back to new, the starting value for a form the server says nothing
    // about.
    ComboSetValue(cbValidation, QStringLiteral("4"));
    FFilling = false;
    // Called explicitly, because a box that was already unticked sends no signal and its handler
    // wouldn't set the enabled states.
    updateFinance();
}

void TfmTransactParams::showLanguageTexts()
{
    // Showing a text isn't an edit, so FFilling is set around it. It is also cleared here, so this
    // method must not be called in the middle of another filling: the handlers would start to
    // react too early.
    FFilling = true;
    edtName->setText(FName.Text(FLang));
    edtCurator->setText(FCurator.Text(FLang));
    memInstruction->setPlainText(FInstruction.Text(FLang));
    FFilling = false;
}

void TfmTransactParams::GetDataTransact()
{
    // The number is shown only for a form being edited. In the add mode the code names the form
    // the values are taken from, not the new one.
    edtFormCode->setText(OperationType() == otEdit ? FCode : QString());
    IResultCMDPtr res = FLoadedAnswer;
    QString err;
    // On failure the error is shown and the controls stay as resetControls left them. The last
    // good answer is kept, as FLoadedAnswer is replaced only after success.
    if (!dmApi->SendCMDUI(QStringLiteral("Запрос параметров транзакции"), QStringLiteral("getparams_transact"),
                          kRegTransact,
                          Bag({{"type_data", QStringLiteral("all")}, {"form", FCode}, {"lang", FLang.toLower()}}), 2,
                          100, res, err)) {
        ShowError(err);
        return;
    }
    FLoadedAnswer = res;
    // A failure to read the fields is shown, but the rest of the form is still filled from the
    // same answer.
    if (!FFields.Load(res, err))
        ShowError(err);
    setupGrid();

    // An empty value leaves the text in memory as it was, rather than replacing it with an empty
    // one.
    auto json = [&](const char* name, TMultiLangText& target) {
        const QString v = AnswerValue(res, name);
        if (!v.isEmpty())
            target = TMultiLangText::FromJson(v);
    };
    json("name", FName);
    json("instruction", FInstruction);
    json("description", FDescription);
    json("curator", FCurator);

    // From here the controls are written by code. The flag matters most for the finance page,
    // where the toggled handlers would otherwise clear amounts.
    FFilling = true;
    ComboSetValue(cbType, AnswerValue(res, "type"));
    memSynonyms->setPlainText(AnswerValue(res, "name_synonyms"));
    ComboSetValue(cbRecipientType, AnswerValue(res, "recipient_type"));
    edtSite->setText(AnswerValue(res, "website"));
    edtInn->setText(AnswerValue(res, "inn"));
    edtTel->setText(AnswerValue(res, "tel"));
    edtEmail->setText(AnswerValue(res, "email"));
    chkAutoUpdate->setChecked(AnswerValue(res, "auto_update") == QStringLiteral("1"));
    // The answer holds the group numbers in one text divided by commas. Whole entries are
    // compared: "3,12" ticks the groups 3 and 12, but not 1 or 2. Each item is set one way or the
    // other, so ticks from an earlier load don't remain.
    const QStringList groups = AnswerValue(res, "group").split(u',', Qt::SkipEmptyParts);
    for (int i = 0; i < clbGroup->count(); ++i) {
        QListWidgetItem* item = clbGroup->item(i);
        item->setCheckState(groups.contains(item->data(Qt::UserRole).toString()) ? Qt::Checked : Qt::Unchecked);
    }
    chkGrpHand->setChecked(AnswerValue(res, "grp_hand") == QStringLiteral("1"));
    ComboSetValue(cbStatus, AnswerValue(res, "status"));
    chkActive->setChecked(AnswerValue(res, "active") == QStringLiteral("1"));
    lblAccept->setText(AnswerValue(res, "accept") == QStringLiteral("1") ? QStringLiteral("Форма акцептована")
                                                                         : QStringLiteral("Форма не акцептована"));
    edtPopsa->setText(AnswerValue(res, "popsa"));
    const QStringList countries = AnswerValue(res, "country").split(u',', Qt::SkipEmptyParts);
    const QStringList regions = AnswerValue(res, "regions").split(u',', Qt::SkipEmptyParts);
    // Countries and regions come as two separate lists, and each node is matched by its own code.
    // A ticked region doesn't tick its country, nor the other way round.
    for (int i = 0; i < tvCountries->topLevelItemCount(); ++i) {
        QTreeWidgetItem* country = tvCountries->topLevelItem(i);
        if (countries.contains(NodeCode(country)))
            country->setCheckState(0, Qt::Checked);
        for (int j = 0; j < country->childCount(); ++j)
            if (regions.contains(NodeCode(country->child(j))))
                country->child(j)->setCheckState(0, Qt::Checked);
    }
    ComboSetValue(cbValidation, AnswerValue(res, "validation_status"));
    const bool ext = AnswerValue(res, "ext_access") == QStringLiteral("1");
    // The group is switched on before the amounts are set. They are read only when it is on, so
    // otherwise both edits stay empty after resetControls.
    gbExtAccess->setChecked(ext);
    if (ext) {
        edtPersent->SetWireText(AnswerValue(res, "ext_persent"));
        const QString limit = AnswerValue(res, "ext_maxlimit");
        // An empty limit means the server has none, and the box stays unticked.
        if (!limit.isEmpty()) {
            chkMaxLimit->setChecked(true);
            edtMaxLimit->SetWireText(limit);
        }
    }
    memNote->setPlainText(QStringLiteral("Нет данных"));
    FFilling = false;
    // Comes after FFilling is cleared, since it sets and clears the flag itself. It shows the
    // texts that json stored above.
    showLanguageTexts();
    updateFinance();
}

// ---- Saving ------------------------------------------------------------------------------------

QString TfmTransactParams::GetSource()
{
    // Gives the fields' document as text. A failure gives an empty string, after its reason has
    // been shown by fieldsDocument.
    QString text;
    return fieldsDocument(text) ? text : QString();
}

// The fields' document, built with the grid detached and its current row kept; warnings and the reason of a
// failure are shown.
bool TfmTransactParams::fieldsDocument(QString& text)
{
    TMemTable& table = FFields.Fields();
    // -1 stands for no current row and keeps the restoring below from touching an inactive table.
    const int current = table.Active() ? table.RecNo() : -1;
    table.DisableControls();
    QString err;
    QStringList warnings;
    const bool ok = FFields.CurFieldsTransact(text, err, warnings);
    // Reached whether the document was built or not, so that the grid is attached again in either
    // case.
    table.EnableControls();
    // Rows count from 0, so a valid one is below RecordCount: in a table of 5 rows, 0 to 4. An
    // older position that no longer fits is dropped.
    if (current >= 0 && current < table.RecordCount())
        table.SetRecNo(current);
    for (const QString& w : warnings)
        ShowError(w);
    if (!ok)
        ShowError(err);
    return ok;
}

bool TfmTransactParams::SaveParams(IHybridArrayPtr& params)
{
    QString percent, limit;
    // Both amounts are taken before anything else is built. The || stops at the first one that
    // refuses, and saving ends there. An empty amount is accepted, as both are optional, and is
    // turned into "0" below.
    if (!edtPersent->Take(percent) || !edtMaxLimit->Take(limit))
        return false;
    QString source;
    if (!fieldsDocument(source))
        return false;

    // Collects the codes of the ticked nodes. Say country A is partly ticked with region 1 ticked
    // and 2 not, and country B is unticked with region 3 ticked: "A" goes to the countries and "1"
    // to the regions. B is skipped together with its regions, so 3 isn't sent.
    QStringList countries, regions;
    for (int i = 0; i < tvCountries->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* country = tvCountries->topLevelItem(i);
        if (country->checkState(0) == Qt::Unchecked)
            continue;
        // An empty code is left out, as it would make an empty entry in the joined list. The
        // regions of such a country are still collected.
        if (const QString code = NodeCode(country); !code.isEmpty())
            countries << code;
        for (int j = 0; j < country->childCount(); ++j)
            if (country->child(j)->checkState(0) == Qt::Checked)
                if (const QString code = NodeCode(country->child(j)); !code.isEmpty())
                    regions << code;
    }
    QStringList groups;
    for (int i = 0; i < clbGroup->count(); ++i)
        if (clbGroup->item(i)->checkState() == Qt::Checked)
            groups << clbGroup->item(i)->data(Qt::UserRole).toString();
    // Turns an amount left empty into "0", so the server gets a number for both in every case,
    // also when the extra commission is off.
    auto orZero = [](const QString& wire) { return wire.isEmpty() ? QStringLiteral("0") : wire; };
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };

    params = CreateHybridArray();
    // Values go out as text: flags as "1" or "0", lists joined by commas, which is the form
    // GetDataTransact splits again. The name, curator, instruction and description go as JSON with
    // the texts of their languages, not just the one on the screen.
    auto set = [&](const char* name, const QString& value) { params->SetItems(QLatin1String(name), value); };
    set("type", ComboGetValue(cbType));
    set("name", FName.ToJson());
    set("name_synonyms", memSynonyms->toPlainText());
    set("recipient_type", ComboGetValue(cbRecipientType));
    set("website", edtSite->text());
    set("inn", edtInn->text());
    set("curator", FCurator.ToJson());
    set("email", edtEmail->text());
    set("tel", edtTel->text());
    set("instruction", FInstruction.ToJson());
    set("description", FDescription.ToJson());
    set("group", groups.join(u','));
    set("grp_hand", flag(chkGrpHand->isChecked()));
    set("country", countries.join(u','));
    set("regions", regions.join(u','));
    set("active", flag(chkActive->isChecked()));
    set("validation_status", ComboGetValue(cbValidation));
    set("ext_access", flag(gbExtAccess->isChecked()));
    set("ext_persent", orZero(percent));
    set("ext_maxlimit", orZero(limit));
    set("to_zenk", QStringLiteral("0"));
    set("get_comiss_now", QStringLiteral("0"));
    set("form_fields", source);
    // The code is sent only for a change. When a form is added from an existing one, leaving it
    // out keeps the request from pointing at the form it was taken from.
    if (OperationType() == otEdit) {
        set("form", FCode);
        set("type_data", QStringLiteral("all"));
    }
    set("lang", FLang.toLower());
    return true;
}

bool TfmTransactParams::btnSaveClick()
{
    IHybridArrayPtr params;
    // SaveParams shows or marks what is wrong by itself, so there is nothing to add here. The
    // dialog stays open with its values.
    if (!SaveParams(params))
        return false;
    const bool edit = OperationType() == otEdit;
    TOneCommand command;
    // The mode decides title and command together: setparams_transact changes the form named in
    // the parameters, register_transact creates one and carries no code.
    command.Title = edit ? QStringLiteral("Изменение параметров формы транзакции") : QStringLiteral("Регистрация транзакции");
    command.Cmd = edit ? QStringLiteral("setparams_transact") : QStringLiteral("register_transact");
    command.Script = kRegTransact;
    command.Params = params;
    command.Tries = 1;
    command.WaitMs = 100;
    // The required controls are checked after the parameters are gathered, so errors in the
    // amounts or in the fields' document come up first. Nothing has been sent at this point, and a
    // missing value ends the saving.
    if (!RequiredFilled(this))
        return false;
    return Save(command);
}

// ---- Fields ------------------------------------------------------------------------------------

void TfmTransactParams::btnAddFieldClick()
{
    // Works directly on the table behind the grid. The field number is an empty string, as a new
    // field has none yet.
    SetFieldsTransact(FFields.Fields(), FFields.Choices(), FTypes, otAdd, FTypeTable, QString(), FGroups, FTabs, this);
}

void TfmTransactParams::btnEditFieldClick()
{
    TMemTable& table = FFields.Fields();
    if (!table.Active() || table.IsEmpty()) {
        ShowError(QStringLiteral("Нет данных для редактирования."));
        return;
    }
    // The editor takes the number of the field counted from 1, while RecNo counts rows from 0: the
    // first row, 0, goes out as "1".
    SetFieldsTransact(table, FFields.Choices(), FTypes, otEdit, FTypeTable, QString::number(table.RecNo() + 1),
                      FGroups, FTabs, this);
}

void TfmTransactParams::btnDeleteFieldClick()
{
    TMemTable& table = FFields.Fields();
    // Without this check an empty table would still give a row number to delete.
    if (!table.Active() || table.IsEmpty())
        return;
    // FFields counts from 1, hence the + 1. The deletion goes through FFields rather than the
    // table, and concerns the dialog's copy until the form is saved.
    FFields.DeleteField(table.RecNo() + 1);
}

void TfmTransactParams::btnUpClick()
{
    TMemTable& table = FFields.Fields();
    if (!table.Active() || table.IsEmpty())
        return;
    // Off during the move, so that a second click can't start another one before the first is
    // done. The second argument of MoveField gives the direction: true moves up, false down.
    btnUp->setEnabled(false);
    FFields.MoveField(table.RecNo() + 1, true);
    btnUp->setEnabled(true);
}

void TfmTransactParams::btnDownClick()
{
    TMemTable& table = FFields.Fields();
    if (!table.Active() || table.IsEmpty())
        return;
    // The same guard as in btnUpClick, for the other direction.
    btnDown->setEnabled(false);
    FFields.MoveField(table.RecNo() + 1, false);
    btnDown->setEnabled(true);
}

void TfmTransactParams::btnExportClick()
{
    // Takes the grid rather than the table, so the export starts from the columns as setupGrid has
    // arranged them.
    ExportGridToChosenXls(*Grid, this);
}

void TfmTransactParams::btnPreviewClick()
{
    // A form without fields has nothing to fill in, so the preview isn't opened.
    if (FFields.FieldCount() == 0)
        return;
    // Shows the form from the dialog's present state, with fields and name not saved yet, in the
    // language chosen now.
    PrevPaymentFields(FName.Text(FLang), FCode, &FFields.Fields(), FLang, FGroups, this);
}

bool GetFormData(const QString& code, TOperationType mode, QWidget* parent)
{
    // Lives on the stack, so the dialog and the data it holds are gone when this function returns,
    // whichever way it ends.
    TfmTransactParams dialog(code, mode, parent);
    // The data is loaded before the dialog is run. If Prepare fails, the window isn't opened and
    // the caller gets false; otherwise the result is the one of Edit.
    if (!dialog.Prepare())
        return false;
    return dialog.Edit();
}
