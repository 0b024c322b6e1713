/*
 * Fills and runs the editor of a user's registration data: a tree of tabs and groups on the left,
 * the fields of the chosen group on the right. The answer's table FUData is the one store of
 * values; showing a group builds controls from its rows, each change is written back to the row at
 * once, and the controls are destroyed when another group is shown. The save therefore reads the
 * rows and not the controls. An opener calls SetUser first, then loads the accounts, the passports
 * menu and the data, and runs the dialog only when the accounts and the data have loaded.
 */
#include "users/regdata/FmRegData.h"

#include "core/ThreadLog.h"
#include "core/channel/SEMTRAOperation.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/LangFile.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "core/text/AmountFormat.h"
#include "core/text/TextUtils.h"
#include "platform/Codepage.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/FileTypes.h"
#include "users/formula/ArtFormula.h"
#include "users/regdata/RegDataControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStylePainter>
#include <QStringDecoder>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

namespace {

// The number from the "code" column, kept on both tabs and groups of the tree. CreateGroups
// matches a group to its tab by it, and NavBarLinkClick matches the rows to the group.
constexpr int kTagRole = Qt::UserRole;
// Field controls and the bank-detail edits carry this property; buttons and boxes around them do not.
constexpr const char* kFieldControl = "regFieldControl";
// A plain edit of a field whose type the editor does not know.
constexpr const char* kPlainEdit = "regPlainEdit";
constexpr const char* kPassportMissing = "passportMissing";

// The vertical grid of a field panel in pixels: the caption takes 1 to 17, the control starts at
// 18 and is 22 high, and 2 are left below it, which gives the usual 18 + 22 + 2 = 42.
constexpr int kControlTop = 18;
constexpr int kEditHeight = 22;
constexpr int kPanelHeight = 42;


// Empty for a null object and for an object without the property, so a lookup by keyword passes
// over such widgets without a check of its own.
QString KeywordOf(const QObject* o)
{
    return o ? o->property(kRegHelpKeyword).toString() : QString();
}

// The keyword is what ties a widget to its row: a panel and its field control carry the alias
// itself, the boxes beside them a prefix and the alias. The handlers get back to the row through
// it.
void SetKeyword(QObject* o, const QString& keyword)
{
    o->setProperty(kRegHelpKeyword, keyword);
}

// The number field of an INT (whole) or DECIMAL row: any sign, no range, empty allowed (the default goes then).
TAmountField* NumberField(const QString& name, bool whole)
{
    // Made without a parent. On the form the field is placed on its panel, while the save makes a
    // temporary one just to read a text by the same rule and holds it in a unique_ptr.
    auto* field = new TAmountField(name, nullptr, whole ? TAmountField::TKind::Whole : TAmountField::TKind::Amount);
    if (!whole)
        field->SetDecimals(Decimal::Decimals);
    field->SetRange(std::nullopt, std::nullopt);
    field->SetOptional(true);
    return field;
}

// Aliases, type names and group numbers are compared without regard to case here, in step with
// RowOf, which lowers the alias before its lookup.
bool Same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A cell of any table as text; empty for a column the table does not have.
QString Cell(const IDataSetPtr& table, int row, const QString& column)
{
    const int col = table->GetHeader()->IndexOf(column);
    return col < 0 ? QString() : table->GetItem(row, col).toString();
}

// One line of a drop-down: the code goes into the row's value, the text is what the user sees.
struct TChoice
{
    QString code, text;
};

// The choices of the drop-down `alias` in the choices table, in its order; a digital-passport series shows
// its code before its name.
QList<TChoice> ChoicesOf(const IDataSetPtr& table, const QString& alias, const QString& type)
{
    // A missing table gives an empty list. With code 7 and name "Basic" a passport choice reads
    // "7: Basic", any other type shows "Basic"; the code stays 7 in both cases.
    QList<TChoice> choices;
    const bool passport = type == QLatin1String("DIGITAL_PASSPORT");
    for (int r = 0; table && r < table->GetRowCount(); ++r) {
        if (!Same(Cell(table, r, QStringLiteral("alias")), alias))
            continue;
        const QString code = Cell(table, r, QStringLiteral("code"));
        const QString name = Cell(table, r, QStringLiteral("name"));
        choices.append({code, passport ? code + QStringLiteral(": ") + name : name});
    }
    return choices;
}

// Field values may hold UTF-8 or 1251 bytes, and nothing marks which. UTF-8 is tried first because
// Russian text in 1251 seldom forms valid UTF-8: the bytes CF F0 are no valid sequence, so they
// are read as 1251 and give "Пр".
QString Base64Text(const QString& part)
{
    const QByteArray bytes = QByteArray::fromBase64(part.toLatin1());
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // The decoder works when its result is turned into a QString, so the error flag means
    // something only after that line.
    if (!utf8.hasError())
        return text;
    return Cp1251::toUnicode(bytes);
}

// A red cross for a field the passport check reported as missing, a green tick for one it did not,
// drawn in code on a transparent 16 by 16 picture.
QIcon MarkIcon(bool missing)
{
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(missing ? QColor(0xC0, 0x20, 0x20) : QColor(0x20, 0x90, 0x30), 2.5));
    if (missing) {
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    } else {
        p.drawLine(QPointF(3, 9), QPointF(7, 13));
        p.drawLine(QPointF(7, 13), QPointF(13, 3));
    }
    return QIcon(pix);
}

// Changes a copy of the palette, and only its Base role, the background of entry fields. The
// colour is set for all states, so a disabled field shows it too.
void SetBaseColor(QWidget* w, const QColor& color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, color);
    w->setPalette(pal);
}

// The wait window and a disabled navigation bar while a list fills.
class TListFillGuard
{
public:
    // The constructor and destructor are a pair, so the bar comes back and the wait window goes
    // away on each way out of the filling, an exception included. The bar is enabled at the end
    // whatever its state was before.
    explicit TListFillGuard(QWidget* navBar) : FNavBar(navBar)
    {
        if (FNavBar)
            FNavBar->setEnabled(false);
        if (dmApi && dmApi->fmWaitMiniApi)
            dmApi->fmWaitMiniApi->FormWaitMiniStart(QStringLiteral("Пожалуйста подождите"));
    }
    ~TListFillGuard()
    {
        if (dmApi && dmApi->fmWaitMiniApi)
            dmApi->fmWaitMiniApi->FormWaitMiniHide();
        if (FNavBar)
            FNavBar->setEnabled(true);
    }

private:
    // Turns null by itself if the bar is destroyed during the filling, which the destructor checks
    // before it touches the bar.
    QPointer<QWidget> FNavBar;
};

// A menu button whose caption wraps onto a second line in the narrow left panel.
class TWrapToolButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    // The style draws the button with an empty caption, that is just its frame and menu arrow, and
    // the caption is then drawn over it with word wrap. The right margin of 16 against 6 on the
    // left keeps the text clear of the arrow.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        option.text.clear();
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(rect().adjusted(6, 2, -16, -2), Qt::TextWordWrap | Qt::AlignCenter, caption);
    }
};

// Without the application object or its log the message is dropped, so callers need no check.
void LogInfo(const QString& text)
{
    if (dmApi && dmApi->Log())
        dmApi->Log()->WriteInfo(text);
}

void LogError(const QString& text)
{
    if (dmApi && dmApi->Log())
        dmApi->Log()->WriteError(text);
}

// The form's own requests go through here. The error text is cleared first, so a caller never
// shows one left from an earlier request, and null parameters become an empty array. Without the
// application object it fails with a text of its own and leaves the result untouched.
bool Send(const QString& title, const QString& cmd, const QString& script, const IHybridArrayPtr& params, int tries,
          int waitMs, IResultCMDPtr& res, QString& err)
{
    err.clear();
    if (!dmApi) {
        err = QStringLiteral("CMD is empty");
        return false;
    }
    return dmApi->SendCMDUI(title, cmd, script, params ? params : CreateHybridArray(), tries, waitMs, res, err);
}

// False as well when no user key is loaded; the account list is then asked for with the
// administrator's command and an explicit uid.
bool OwnUser(const QString& uid)
{
    return dmApi && dmApi->UserKey && uid == dmApi->UserKey->GetID();
}

// The columns the editor writes back or builds on; an answer without one is refused.
const QStringList kRequiredColumns = {
    QStringLiteral("alias"),      QStringLiteral("name"),          QStringLiteral("group"),
    QStringLiteral("type_field"), QStringLiteral("value"),         QStringLiteral("value_text"),
    QStringLiteral("value_exists"), QStringLiteral("default_value"), QStringLiteral("visible"),
    QStringLiteral("verification"), QStringLiteral("edit_conditions")};

// Ties an address field to its apartment field and to the member that points at the apartment's
// edit. A pointer to member is kept and not the edit itself, because the edits are made anew each
// time a group is shown while the table of kinds is built once.
struct TAddressKind
{
    QString address;
    QString apartment;
    QPointer<QLineEdit> TFmRegData::*edit;
};

} // namespace

// The one set of dialog functions used by the whole program, made at the first call. An entry may
// be empty: the callers here test it and show a hint in place of the dialog.
TRegDataDialogs& RegDataDialogs()
{
    static TRegDataDialogs dialogs;
    return dialogs;
}

// ---- construction ---------------------------------------------------------------------------

TFmRegData::TFmRegData(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmRegData"));
    setWindowTitle(QStringLiteral("Регистрационные данные пользователя"));
    setSizeGripEnabled(true);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    // Neither pane can be dragged down to nothing, so the tree and the fields both stay reachable.
    splitter->setChildrenCollapsible(false);
    root->addWidget(splitter);
    // A named pane of the splitter with its column of controls.
    auto pane = [splitter](const QString& name, const QMargins& margins, QWidget*& widget) {
        widget = new QWidget(splitter);
        widget->setObjectName(name);
        auto* column = new QVBoxLayout(widget);
        column->setContentsMargins(margins);
        return column;
    };

    QWidget* left = nullptr;
    QVBoxLayout* leftLayout = pane(QStringLiteral("pnlLeft"), QMargins(4, 4, 4, 4), left);
    NavBar = new QTreeWidget(left);
    NavBar->setObjectName(QStringLiteral("NavBar"));
    NavBar->setHeaderHidden(true);
    NavBar->setRootIsDecorated(true);
    // wheelEvent moves this scroll bar by 15 at a time; it is this mode that makes those units
    // pixels. In the per-item mode 15 would be whole lines of the tree.
    NavBar->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    leftLayout->addWidget(NavBar, 1);
    PMPassports = new QMenu(this);
    PMPassports->setObjectName(QStringLiteral("PMPassports"));
    mnCheckPassports = new TWrapToolButton(left);
    mnCheckPassports->setObjectName(QStringLiteral("mnCheckPassports"));
    mnCheckPassports->setText(
        QStringLiteral("Проверить корректность конфигурации для получения цифрового паспорта"));
    mnCheckPassports->setToolTip(mnCheckPassports->text());
    mnCheckPassports->setMenu(PMPassports);
    // The button has no action of its own: a click opens the menu that GetPassports fills.
    mnCheckPassports->setPopupMode(QToolButton::InstantPopup);
    mnCheckPassports->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The long caption must not dictate the width of the left pane, hence the ignored horizontal
    // hint. The height is fixed for three wrapped lines: with a line spacing of 16 it is 16 * 3 +
    // 10 = 58.
    mnCheckPassports->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    mnCheckPassports->setFixedHeight(mnCheckPassports->fontMetrics().lineSpacing() * 3 + 10);
    leftLayout->addWidget(mnCheckPassports);

    QWidget* right = nullptr;
    QVBoxLayout* rightLayout = pane(QStringLiteral("pnlRight"), QMargins(4, 6, 6, 6), right);
    lblNameTab = new QLabel(right);
    lblNameTab->setObjectName(QStringLiteral("lblNameTab"));
    lblNameTab->setAlignment(Qt::AlignCenter);
    QFont bold = lblNameTab->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() + 2);
    lblNameTab->setFont(bold);
    lblNameGroup = new QLabel(right);
    lblNameGroup->setObjectName(QStringLiteral("lblNameGroup"));
    lblNameGroup->setAlignment(Qt::AlignCenter);
    QFont groupFont = lblNameGroup->font();
    groupFont.setBold(true);
    lblNameGroup->setFont(groupFont);
    rightLayout->addWidget(lblNameTab);
    rightLayout->addWidget(lblNameGroup);

    ScrollBox = new QScrollArea(right);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget below hands it over to the scroll area.
    FScrollContent = new QWidget;
    FScrollContent->setObjectName(QStringLiteral("ScrollBoxContent"));
    FScrollContent->setAutoFillBackground(true);
    QPalette white = FScrollContent->palette();
    white.setColor(QPalette::Window, Qt::white);
    FScrollContent->setPalette(white);
    FScrollLayout = new QVBoxLayout(FScrollContent);
    FScrollLayout->setContentsMargins(10, 5, 10, 5);
    FScrollLayout->setSpacing(10);
    // The stretch keeps the panels at the top when they do not fill the area. ClearShownGroup
    // removes it together with the panels, so each showing of a group has to add it again after
    // its last panel.
    FScrollLayout->addStretch(1);
    ScrollBox->setWidget(FScrollContent);
    rightLayout->addWidget(ScrollBox, 1);

    btnSave = new QPushButton(QStringLiteral("Сохранить"), right);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnSave->setAutoDefault(true);
    btnSave->setMinimumWidth(120);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    rightLayout->addLayout(buttons);

    splitter->addWidget(left);
    splitter->addWidget(right);
    // Extra width goes to the right pane with the fields. The starting sizes split the window's
    // 979 pixels into 277 for the tree and 702 for the fields.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({277, 979 - 277});

    resize(979, 663);
    setMinimumSize(979, 663);

    // One formula object serves all the edit conditions, both for enabling panels and for choosing
    // the rows to save.
    FArtFormula = std::make_unique<TArtFormula>();
    FArtFormula->SetCaseSensitive(false);
    FArtFormula->SetTestUsedVars(false);
    FArtFormula->SetNoLeadZero(false);
    FArtFormula->SetZeroEmptyString(false);
    FArtFormula->SetExternGetVar(true);
    // A variable in a condition is the alias of a field; the formula asks for it here and
    // GetNameValue answers from the rows. Capturing this is sound because the dialog owns the
    // formula object and so outlives it.
    FArtFormula->SetOnGetVarValue(
        [this](const QString& name, int index, QString& value, bool wantNumber) {
            GetNameValue(name, index, value, wantNumber);
        });

    // The "Проверено" marks clicked in this session, by alias. That a name is present means the
    // box was touched, whichever way it ended up; the save and the search for unsaved edits both
    // rely on that.
    FSetVerification = CreateHybridArray();
    // The user's accounts: the text shown in the list is the name, the account is the item.
    FZenks = CreateHybridArray();

    // Only items with a parent, the groups, open something. A click on a tab is ignored here.
    connect(NavBar, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        if (item && item->parent())
            Guarded([&] { NavBarLinkClick(item); });
    });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });

    // Done last, when all the named widgets exist. SetUser reads the window title afterwards, so
    // the title set by now is the one that the user's id is added to.
    if (dmApi) {
        QString err;
        if (!SetFormLang(this, dmApi->LangFile, {}, err) && !err.isEmpty())
            dmApi->WriteError(err);
    }
}

// Defined here and not in the class because destroying the unique_ptr needs the complete formula
// type, which this file includes.
TFmRegData::~TFmRegData() = default;

void TFmRegData::SetUser(const QString& UserID, bool IsAdmin)
{
    // Must run before the loading methods: they choose their commands by the administrator flag,
    // and the save and the file filter use the command set here. The title is remembered at the
    // first call, so a second call puts the new id after the plain title and not after the
    // previous id.
    FUId = UserID;
    FIsAdmin = IsAdmin;
    if (FCaption.isEmpty())
        FCaption = windowTitle();
    setWindowTitle(UserID.isEmpty() ? FCaption : FCaption + QLatin1Char(' ') + UserID);
    if (FIsAdmin) {
        FCmd = QStringLiteral("sub_set_user_info");
        FScript = QStringLiteral("semtra/subdealer.py");
    } else {
        FCmd = QStringLiteral("set_user_info");
        FScript = QStringLiteral("semtra/register.py");
    }
}

void TFmRegData::Guarded(const std::function<void()>& action)
{
    // Handlers run inside this because an exception must not travel out of a slot into Qt's event
    // loop. The error is shown and the dialog stays open; what the action had done up to the throw
    // remains.
    try {
        action();
    } catch (const FormulaError& e) {
        ShowError(e.message());
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

// ---- loading ---------------------------------------------------------------------------------

bool TFmRegData::GetListUserZenk(const QString& UserID, IResultCMDPtr Answer)
{
    // The user's own accounts need no uid; another user's accounts are asked for with the
    // administrator's command. The answer is read only if the request succeeded, and both steps
    // leave their reason in the same text, so one message serves both. False stops the opening of
    // the editor.
    const bool own = OwnUser(UserID);
    IHybridArrayPtr params = CreateHybridArray();
    if (!own)
        params->SetItems(QStringLiteral("uid"), UserID);
    QString err;
    if (!Send(QStringLiteral("Получение списка счетов пользователя"),
              own ? QStringLiteral("getlist_zenk") : QStringLiteral("adm_getlist_zenk"),
              own ? QStringLiteral("semtra/zenk.py") : QStringLiteral("semtra/admin.py"), params, 2, 100, Answer, err)
        || !SetListUserZenk(Answer, err)) {
        ShowError(err);
        return false;
    }
    return true;
}

bool TFmRegData::SetListUserZenk(const IResultCMDPtr& Answer, QString& Err)
{
    IDataSetPtr table;
    if (!Answer || !Answer->GetTableByIndex(0, table, Err))
        return false;
    if (!listload::HasColumns(table, {QStringLiteral("zenk"), QStringLiteral("name")}, Err))
        return false;
    // The currency column is optional. Account A1 named "Main" in USD is listed as "A1 - (USD)
    // Main", and as "A1 - Main" when the column is absent.
    const bool withCurr = table->FindField(QStringLiteral("curr"));
    // Started afresh after the columns are checked, so an unusable answer leaves the earlier list
    // as it was.
    FZenks = CreateHybridArray();
    for (int row = 0; row < table->GetRowCount(); ++row) {
        const QString zenk = Cell(table, row, QStringLiteral("zenk"));
        const QString name = Cell(table, row, QStringLiteral("name"));
        const QString text = withCurr ? zenk + QStringLiteral(" - (") + Cell(table, row, QStringLiteral("curr"))
                                            + QStringLiteral(") ") + name
                                      : zenk + QStringLiteral(" - ") + name;
        FZenks->SetItems(text, zenk);
    }
    return true;
}

void TFmRegData::GetPassports(const QString& UserID, IResultCMDPtr Answer)
{
    // Fills the passports menu for an administrator. A failure here does not stop the editor: the
    // button is merely disabled, and the method returns nothing to the opener.
    PMPassports->clear();
    bool loaded = false;
    if (FIsAdmin && dmApi) {
        QString err;
        loaded = TLocalData::LoadParamTrustToPM(UserID, PMPassports, Answer, err);
        // The menu has two levels, and the entries that start a check are in the submenus. A top
        // entry without a submenu gets no handler.
        if (loaded)
            for (QAction* top : PMPassports->actions())
                if (QMenu* sub = top->menu())
                    for (QAction* item : sub->actions())
                        connect(item, &QAction::triggered, this, [this, item] { Guarded([&] { OnClickPM(item); }); });
    }
    mnCheckPassports->setEnabled(loaded);
}

bool TFmRegData::GetData(const QString& UserID, IResultCMDPtr Answer)
{
    // The uid is sent only in the administrator's request. SetData then checks the answer and
    // shows the first group, so the accounts and the user must have been set before this call.
    IHybridArrayPtr params = CreateHybridArray();
    if (FIsAdmin)
        params->SetItems(QStringLiteral("uid"), UserID);
    QString err;
    if (!Send(QStringLiteral("Получение регистрационной информации"),
              FIsAdmin ? QStringLiteral("sub_get_user_info") : QStringLiteral("get_user_info"),
              FIsAdmin ? QStringLiteral("semtra/subdealer.py") : QStringLiteral("semtra/register.py"), params, 2, 100,
              Answer, err)) {
        ShowError(err);
        return false;
    }
    return SetData(Answer);
}

bool TFmRegData::SetData(const IResultCMDPtr& Answer)
{
    // All four tables and the needed columns are checked before any member is changed, so a
    // refused answer leaves the present data in place. Then come the rows with their index, the
    // tabs, and the groups, which need both.
    IDataSetPtr data, combo, groups, tabs;
    QString err;
    if (!Answer || !Answer->GetTableByName(QStringLiteral("user_data"), data, err)
        || !Answer->GetTableByName(QStringLiteral("user_data_combobox"), combo, err)
        || !Answer->GetTableByName(QStringLiteral("user_data_groups"), groups, err)
        || !Answer->GetTableByName(QStringLiteral("user_data_tabs"), tabs, err)
        || !listload::HasColumns(data, kRequiredColumns, err)) {
        ShowError(err.isEmpty() ? QStringLiteral("Table not exist: user_data") : err);
        return false;
    }
    FUData = data;
    FCBTable = combo;
    // Rows are found by lowercase alias. If two rows have the same alias apart from case, the
    // first keeps the entry, and lookups by that alias reach only that row.
    FRowByAlias.clear();
    for (int row = 0; row < FUData->GetRowCount(); ++row) {
        const QString key = Field(row, QStringLiteral("alias")).toLower();
        if (!FRowByAlias.contains(key))
            FRowByAlias.insert(key, row);
    }
    if (!CreateTabs(tabs))
        return false;
    // Also opens the first group, so the rows, the choices table and the accounts must already be
    // in place at this point.
    const bool shown = CreateGroups(groups);
    // The state to compare with when the dialog is closed: value and visibility of each row, kept
    // by row number.
    FLoaded.clear();
    for (int row = 0; row < FUData->GetRowCount(); ++row)
        FLoaded.append({Field(row, QStringLiteral("value")), Field(row, QStringLiteral("visible"))});
    return shown;
}

bool TFmRegData::HasUnsavedEdits() const
{
    // Values and visibility are compared with the state kept at loading, so an edit that was typed
    // back does not count. The marks are compared with the row's "verification" column, which
    // CheckedOnChange leaves alone: with "0" in the row, ticking gives "1" and counts as an edit,
    // unticking gives "0" again and does not.
    if (!FUData)
        return false;
    for (int row = 0; row < FUData->GetRowCount(); ++row) {
        if (row >= FLoaded.size()
            || FLoaded.at(row) != std::pair{Field(row, QStringLiteral("value")), Field(row, QStringLiteral("visible"))})
            return true;
        const QString alias = Field(row, QStringLiteral("alias"));
        if (FSetVerification && FSetVerification->NameExist(alias)
            && FSetVerification->GetItems(alias).toString() != Field(row, QStringLiteral("verification")))
            return true;
    }
    return false;
}

void TFmRegData::reject()
{
    // Escape and the window's close box come here too, since QDialog turns them into reject. The
    // base method is called by its full name; a plain reject would enter this one again. On "save"
    // nothing is closed here, because btnSaveClick accepts the dialog itself once the request has
    // succeeded.
    if (!HasUnsavedEdits()) {
        QDialog::reject();
        return;
    }
    switch (ui::messages().showMessage(ui::MessageKind::SaveChanges, QStringLiteral("Подтвердить"),
                                       QStringLiteral("Регистрационные данные изменены. Сохранить изменения?"),
                                       this)) {
    case ui::Answer::Ok:
        // A failed save keeps the editor open with the edits.
        btnSaveClick();
        break;
    case ui::Answer::Discard:
        QDialog::reject();
        break;
    default:
        // "Отмена" and the close box keep the editor open with the edits.
        break;
    }
}

bool TFmRegData::CreateTabs(const IDataSetPtr& Tabs)
{
    if (!Tabs || Tabs->GetRowCount() == 0)
        return false;
    // The order matters: clearing the tree destroys its items, so the shown group and the pointer
    // to the selected item have to be dropped first, or the pointer would refer to a deleted item.
    ClearShownGroup();
    FSelectedLink = nullptr;
    NavBar->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    for (int row = 0; row < Tabs->GetRowCount(); ++row) {
        const QString name = Cell(Tabs, row, QStringLiteral("name"));
        auto* item = new QTreeWidgetItem(NavBar, {name});
        item->setToolTip(0, name);
        // A code that is not a number becomes 0.
        item->setData(0, kTagRole, Cell(Tabs, row, QStringLiteral("code")).trimmed().toInt());
        item->setIcon(0, icon);
        // Enabled but not selectable, so the selection in the tree falls on groups and not on tab
        // headings.
        item->setFlags(Qt::ItemIsEnabled);
        QFont f = item->font(0);
        f.setBold(true);
        item->setFont(0, f);
    }
    return true;
}

bool TFmRegData::CreateGroups(const IDataSetPtr& Groups)
{
    if (!Groups || Groups->GetRowCount() == 0)
        return false;
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    for (int row = 0; row < Groups->GetRowCount(); ++row) {
        const int tab = Cell(Groups, row, QStringLiteral("tab")).trimmed().toInt();
        const QString name = Cell(Groups, row, QStringLiteral("name"));
        QTreeWidgetItem* owner = nullptr;
        // The search runs through all the tabs without stopping, so if two share a code the last
        // one gets the group.
        for (int i = 0; i < NavBar->topLevelItemCount(); ++i)
            if (NavBar->topLevelItem(i)->data(0, kTagRole).toInt() == tab)
                owner = NavBar->topLevelItem(i);
        // A group that names an unknown tab is reported and left out; the remaining groups are
        // still added.
        if (!owner) {
            ShowError(QStringLiteral("Не удалось получить \"Tab\" для \"Group\"=\"") + name + QStringLiteral("\""));
            continue;
        }
        auto* link = new QTreeWidgetItem(owner, {name});
        link->setToolTip(0, Cell(Groups, row, QStringLiteral("hint")));
        link->setData(0, kTagRole, Cell(Groups, row, QStringLiteral("code")).trimmed().toInt());
        link->setIcon(0, icon);
    }
    NavBar->expandAll();
    // The first group of the first tab is opened at once. If that tab has no groups, nothing is
    // shown until the user clicks one.
    QTreeWidgetItem* first = NavBar->topLevelItem(0);
    if (first && first->childCount() > 0) {
        QTreeWidgetItem* link = first->child(0);
        NavBar->setCurrentItem(link);
        Guarded([&] { NavBarLinkClick(link); });
    }
    return true;
}

// ---- rows --------------------------------------------------------------------------------------

int TFmRegData::RowOf(const QString& Alias) const
{
    // Gives -1 for an unknown alias. Field reads such a row as empty and SetField ignores it, so
    // the result can be passed straight to either.
    return FRowByAlias.value(Alias.toLower(), -1);
}

QString TFmRegData::Field(int Row, const QString& Column) const
{
    // No data, a row out of range and an unknown column all read as an empty text, so callers
    // cannot tell them from an empty cell.
    if (!FUData || Row < 0 || Row >= FUData->GetRowCount())
        return QString();
    return Cell(FUData, Row, Column);
}

void TFmRegData::SetField(int Row, const QString& Column, const QString& Value)
{
    // Writes to a row or column that is not there are dropped without a message. That lets the
    // address code write the apartment and actual address rows without asking whether the answer
    // has them.
    if (!FUData || Row < 0 || Row >= FUData->GetRowCount())
        return;
    const int col = FUData->GetHeader()->IndexOf(Column);
    if (col >= 0)
        FUData->SetItem(Row, col, Value);
}

QString TFmRegData::ShownValue(int Row) const
{
    // The default stands in for a value that the server does not hold. With "value_exists" at "0"
    // and a default of "09:00" the field shows "09:00"; with "1" it shows the value, even an empty
    // one. OnChange sets the column to "1" as soon as a value is not empty.
    const bool exists = Field(Row, QStringLiteral("value_exists")) == QLatin1String("1");
    return Field(Row, exists ? QStringLiteral("value") : QStringLiteral("default_value"));
}

void TFmRegData::GetNameValue(const QString& Name, int, QString& Value, bool)
{
    // A condition sees the raw value and not the default that the field may be showing. An alias
    // that the data does not have gives an empty text.
    Value = Field(RowOf(Name), QStringLiteral("value"));
}

QColor TFmRegData::GetColor(const QString& Alias) const
{
    // White until a passport check has been made in this dialog. After one, the fields named as
    // missing are light red and the others light green, so an empty list of missing fields turns
    // everything green.
    if (!FWithPassport)
        return Qt::white;
    return FWithPassport->NameExist(Alias) ? QColor(0xFF, 0xD2, 0xD2) : QColor(0xE3, 0xF7, 0xD7);
}

QString TFmRegData::NotifyDisplayText(const QString& Value)
{
    // The first part is the form number and stays as it is, the rest are decoded one by one:
    // "12:YWJj:ZGVm" is shown as "12:abc:def". A value without ":" has nothing to decode.
    const QStringList parts = Value.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return Value;
    QStringList shown{parts.first()};
    for (int i = 1; i < parts.size(); ++i)
        shown.append(Base64Text(parts[i]));
    return shown.join(QLatin1Char(':'));
}

QString TFmRegData::NotifyValueFromText(const QString& Text, const QString& Previous, QString* Unencodable)
{
    if (Unencodable)
        Unencodable->clear();
    // Without ":" the text is just a form number and is the value itself.
    const qsizetype cut = Text.indexOf(QLatin1Char(':'));
    if (cut < 0)
        return Text;
    // With "12:YTpi" stored, "12:a:b" is shown. If only the number is changed to 15, the part from
    // the first ":" on is still the same and the result is "15:YTpi"; splitting ":a:b" anew would
    // have made two field values out of one.
    const QString shown = NotifyDisplayText(Previous);
    const qsizetype shownCut = shown.indexOf(QLatin1Char(':'));
    const qsizetype storedCut = Previous.indexOf(QLatin1Char(':'));
    // A decoded field value may hold ":" itself: the stored parts are kept unless their text changed.
    if (shownCut >= 0 && storedCut >= 0 && shown.mid(shownCut) == Text.mid(cut))
        return Text.left(cut) + Previous.mid(storedCut);
    QStringList parts{Text.left(cut)};
    for (const QString& part : Text.mid(cut + 1).split(QLatin1Char(':'))) {
        QByteArray bytes;
        // Field values are stored as Base64 of 1251 bytes. One part with a character outside 1251
        // refuses the whole text: the previous value is returned unchanged, and the character goes
        // to the caller, who can tell a refusal only by it. An accepted change of "12:abc" to
        // "12:abd" gives "12:YWJk".
        if (!Cp1251::fromUnicode(part, bytes)) {
            if (Unencodable)
                *Unencodable = Cp1251::firstUnencodable(part);
            return Previous;
        }
        parts.append(QString::fromLatin1(bytes.toBase64()));
    }
    return parts.join(QLatin1Char(':'));
}

// ---- the shown group ---------------------------------------------------------------------------

QList<TAnchorPanel*> TFmRegData::Panels() const
{
    // The layout is the list of shown panels, in the order of their rows. The stretch at its end
    // has no widget and drops out of the cast.
    QList<TAnchorPanel*> panels;
    for (int i = 0; i < FScrollLayout->count(); ++i)
        if (auto* panel = qobject_cast<TAnchorPanel*>(FScrollLayout->itemAt(i)->widget()))
            panels.append(panel);
    return panels;
}

TAnchorPanel* TFmRegData::FindPanel(const QString& Alias) const
{
    // Looks only at the group on screen: null also means that the field exists but belongs to
    // another group.
    for (TAnchorPanel* panel : Panels())
        if (Same(KeywordOf(panel), Alias))
            return panel;
    return nullptr;
}

// Null when the field's group is not shown. The extra test is needed because the clear button of a
// list carries the same alias as the list; it is neither marked as a field control nor a check
// box, so it is passed over.
QWidget* TFmRegData::FindControl(const QString& Keyword) const
{
    // Field controls by their alias; the boxes beside them by "unvisible_" or "checked_" and the alias.
    for (TAnchorPanel* panel : Panels())
        for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (Same(KeywordOf(w), Keyword) && (w->property(kFieldControl).toBool() || qobject_cast<QCheckBox*>(w)))
                return w;
    return nullptr;
}

void TFmRegData::ClearShownGroup()
{
    // Taken off from the end, panels and stretch alike; deleting a panel deletes its controls at
    // once. No input is lost, as the handlers have already written the changes to the rows.
    while (FScrollLayout->count() > 0) {
        QLayoutItem* item = FScrollLayout->takeAt(FScrollLayout->count() - 1);
        delete item->widget();
        delete item;
    }
    // The address handlers test these pointers to learn whether a control is on screen, so they
    // are reset together with the controls they pointed at.
    FCtrlCheckBox = nullptr;
    FCtrlEditJur = nullptr;
    FCtrlEditFact = nullptr;
    FCtrlEditWork = nullptr;
    FCtrlApartmentJur = nullptr;
    FCtrlApartmentFace = nullptr;
    FCtrlApartmentWork = nullptr;
}

void TFmRegData::NavBarLinkClick(QTreeWidgetItem* Link)
{
    // A request made while the group is built (the bank lookup) keeps the window's events running: a
    // second showing then must not destroy the panels that are being filled.
    if (!Link || !FUData || FBuilding)
        return;
    FBuilding = true;
    // Lowers the flag on each way out, an exception included; if it stayed raised, no group could
    // be opened again.
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{FBuilding};
    if (!FSelectedLink || FSelectedLink->data(0, kTagRole) != Link->data(0, kTagRole))
        FSelectedLink = Link;
    if (NavBar->currentItem() != Link)
        NavBar->setCurrentItem(Link);
    ClearShownGroup();
    // The boxes are measured once, before the first panel is laid out, since the width of each
    // control depends on the result.
    if (FPublicWidth == 0)
        MeasureBoxes();
    // Adds up the height of the content: 10 to begin with, then each panel with its gap of 10. Two
    // plain panels give 10 + 52 + 52 = 114, and the minimum height becomes 129.
    int top = 10;
    const QString group = QString::number(Link->data(0, kTagRole).toInt());
    // At the starting window width of 979 a panel is laid out 654 wide.
    const int panelWidth = width() - 325;
    for (int row = 0; row < FUData->GetRowCount(); ++row) {
        if (!Same(Field(row, QStringLiteral("group")), group))
            continue;
        auto* panel = new TAnchorPanel(FScrollContent, panelWidth);
        panel->setObjectName(QStringLiteral("pnl_") + Field(row, QStringLiteral("alias")));
        SetKeyword(panel, Field(row, QStringLiteral("alias")));
        panel->setFixedHeight(kPanelHeight);
        // The panel joins the layout before its controls are made, because the bank lookup run
        // while it is being filled finds its edits through the layout.
        FScrollLayout->addWidget(panel);
        lblNameTab->setText(Link->parent() ? Link->parent()->text(0) : QString());
        lblNameGroup->setText(Link->text(0));
        top += AddControlsOnPanel(panel, row);
    }
    FScrollLayout->addStretch(1);
    FScrollContent->setMinimumHeight(top + 15);
    // Runs after the last panel, as it goes through the finished panels and enables or disables
    // each by its condition.
    SetStateControl();
}

int TFmRegData::AddControlsOnPanel(TAnchorPanel* Panel, int Row)
{
    using A = TAnchorPanel;
    // Builds one field: the caption, the control its type calls for, and the boxes to the right.
    // The branches only make the control, fill it and say how it is to be connected; the common
    // steps after them name it, place it, enable it and connect it. Returns the height used with
    // the gap below.
    const int panelWidth = Panel->ReferenceWidth();
    const int controlWidth = ControlWidth();
    const QString alias = Field(Row, QStringLiteral("alias"));
    const QString name = Field(Row, QStringLiteral("name"));
    const QString type = Field(Row, QStringLiteral("type_field")).toUpper();
    const QString shown = ShownValue(Row);
    // Text lines asked for in a memo; an empty or unreadable cell gives 0, that is no memo for a
    // STRING.
    const int lines = Field(Row, QStringLiteral("custom_linebreak")).trimmed().toInt();
    const QString example = Field(Row, QStringLiteral("custom_example"));
    int panelHeight = kPanelHeight;

    // The caption of a BOOL stands beside its box like a check box text, so it gets no colon.
    auto* caption = new QLabel(type == QLatin1String("BOOL") ? name : name.trimmed() + QStringLiteral(":"));
    caption->setObjectName(QStringLiteral("lbl_") + alias);
    Panel->Place(caption, QRect(0, 1, panelWidth - 16, 16), A::akLeft | A::akRight);

    // A typed text that is no number comes back as it was typed; a number in the program's form.
    const auto ShowNumber = [this](TAmountField* edit, const QString& alias, const QString& value, bool reads) {
        // A typed text like "12x" is put back as it is so that the user can correct it. The same
        // text straight from the server, with nothing typed, leaves the field empty, because it
        // does not read as a number.
        if (FTypedNumbers.contains(alias) && !IsWireNumber(value.trimmed()))
            edit->setText(value);
        else if (reads)
            edit->SetWireText(value.trimmed());
    };
    QWidget* control = nullptr;
    QRect geometry(0, kControlTop, controlWidth, kEditHeight);
    std::function<void()> connectChange;  // made after the value is set, so filling sends no change
    const auto changed = [this](QWidget* w) { return [this, w] { Guarded([&] { OnChange(w); }); }; };
    // Each of these helpers sets the control and leaves the connecting to a function that is run
    // later.
    auto lineEdit = [&](QLineEdit* edit, const QString& text) {
        edit->setText(text);
        control = edit;
        connectChange = [=, this] { connect(edit, &QLineEdit::textChanged, this, changed(edit)); };
    };
    auto memo = [&](const QString& text, int height) {
        auto* edit = new QPlainTextEdit;
        edit->setPlainText(text);
        geometry.setHeight(height);
        control = edit;
        connectChange = [=, this] { connect(edit, &QPlainTextEdit::textChanged, this, changed(edit)); };
    };
    auto list = [&](QComboBox* combo, bool clearButton) {
        control = combo;
        connectChange = [=, this] {
            connect(combo, &QComboBox::currentIndexChanged, this, changed(combo));
            if (clearButton)
                AddClearButton(Panel, combo, alias);
        };
    };
    auto multi = [&](TCheckComboBox* box) {
        control = box;
        connectChange = [=, this] { connect(box, &TCheckComboBox::ChecksChanged, this, changed(box)); };
    };
    auto addressBox = [&](TButtonEdit* box) {
        control = box;
        connectChange = [=, this] { connect(box, &TButtonEdit::ButtonClicked, this, changed(box)); };
    };

    const auto isList = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (type == QLatin1String(n))
                return true;
        return false;
    };

    // A positive line count turns a STRING into a memo in the next branch; otherwise it is a
    // one-line edit with the example as its hint.
    if (type == QLatin1String("STRING") && lines <= 0) {
        // A negative line count is no memo either: the field stays an ordinary edit.
        auto* edit = new QLineEdit;
        edit->setPlaceholderText(example);
        lineEdit(edit, shown);
        // The three apartment edits are remembered, since the address dialog writes the apartment
        // into them and they are kept disabled further down.
        const QString lower = alias.toLower();
        if (lower == QLatin1String("jur_apartment") || lower == QLatin1String("fact_apartment")
            || lower == QLatin1String("work_apartment")) {
            if (lower.contains(QLatin1String("jur_")))
                FCtrlApartmentJur = edit;
            else if (lower.contains(QLatin1String("fact_")))
                FCtrlApartmentFace = edit;
            else
                FCtrlApartmentWork = edit;
        }
    } else if (type == QLatin1String("STRING")) {
        // A line takes 14 pixels: three lines make a memo 42 high in a panel of 18 + 42 + 5 = 65.
        memo(shown, lines * 14);
        panelHeight = kControlTop + lines * 14 + 5;
    } else if (type == QLatin1String("DATE")) {
        auto* edit = new TDateField(name);
        edit->SetOptional(true);
        const QString trimmed = shown.trimmed();
        // A typed date that did not read comes back as it was typed, for the save to refuse naming the field.
        QDateTime date;
        if (ReadTypedDate(trimmed, TTypedDateKind::Date, date) == TTypedDateFault::None)
            edit->setDate(date.date());
        else if (FTypedDates.contains(alias))
            edit->setText(trimmed);
        // The text is already set; it is passed once more only to register the control and its
        // handler the same way as other edits.
        lineEdit(edit, edit->text());
    } else if (type == QLatin1String("3")) {
        // Without a line count the memo is as high as an ordinary edit. A small count does not
        // shrink the panel: one line needs 18 + 14 + 5 = 37, and the panel stays at 42.
        memo(shown, lines > 0 ? lines * 14 : kEditHeight);
        if (lines > 0)
            panelHeight = std::max(kPanelHeight, kControlTop + lines * 14 + 5);
    } else if (type == QLatin1String("INT")) {
        auto* edit = NumberField(name, true);
        edit->setPlaceholderText(example);
        bool whole = false;
        // Tells whether the stored text reads as a whole number. The field is registered empty
        // first and filled by ShowNumber afterwards, which sends no change because nothing is
        // connected yet.
        shown.trimmed().toLongLong(&whole);
        lineEdit(edit, QString());
        ShowNumber(edit, alias, shown, whole);
    } else if (type == QLatin1String("7")) {
        auto* radio = new QRadioButton;
        radio->setChecked(shown == QLatin1String("1"));
        geometry.setHeight(17);
        control = radio;
        connectChange = [=, this] { connect(radio, &QRadioButton::toggled, this, changed(radio)); };
    } else if (type == QLatin1String("BOOL")) {
        // The box is 16 wide at the left edge and its caption is moved to 19, on the same line.
        // With nothing under the caption, the panel needs only 2 + 16 + 2 = 20.
        Panel->Replace(caption, QRect(19, 4, panelWidth - 16 - 19, 16));
        auto* box = new QCheckBox;
        box->setChecked(shown == QLatin1String("1"));
        geometry = QRect(0, 2, controlWidth, 16);
        panelHeight = 2 + 16 + 2;
        control = box;
        connectChange = [=, this] { connect(box, &QCheckBox::toggled, this, changed(box)); };
    } else if (type == QLatin1String("10")) {
        auto* combo = new QComboBox;
        if (dmApi)
            TLocalData::LoadRegTypeDocument(combo, shown);
        list(combo, false);
    } else if (type == QLatin1String("ADDRESS")) {
        auto* box = new TButtonEdit;
        // The address is chosen in the address dialog only: typed text never reaches the value.
        box->setReadOnly(true);
        // The kind of address is found from a part of the alias. It decides which pointer
        // remembers the box and whose apartment is appended to the shown line.
        const QString lower = alias.toLower();
        QString apartment;
        if (lower.contains(QLatin1String("jur"))) {
            FCtrlEditJur = box;
            apartment = QStringLiteral("jur_apartment");
        } else if (lower.contains(QLatin1String("fact"))) {
            // The actual address has one more line on top for the "same as registration" box, so
            // everything moves down by 16: caption at 18, edit at 34, panel height 34 + 22 + 2 =
            // 58.
            Panel->Replace(caption, QRect(0, kControlTop, panelWidth - 16, 16));
            geometry.moveTop(kControlTop + 16);
            panelHeight = geometry.top() + geometry.height() + 2;
            auto* same = new QCheckBox(QStringLiteral("Фактический адрес совпадает с адресом регистрации"));
            same->setObjectName(QStringLiteral("chbAddresFactUr"));
            Panel->Place(same, QRect(0, 0, std::max(300, same->sizeHint().width()), 16), A::akLeft);
            // Connected to clicked and not to toggled, so it is the user's click that copies the
            // address, not a change of the mark made in code.
            connect(same, &QCheckBox::clicked, this, [this] { Guarded([&] { chbAddresFactUrClick(); }); });
            FCtrlCheckBox = same;
            FCtrlEditFact = box;
            apartment = QStringLiteral("fact_apartment");
        } else if (lower.contains(QLatin1String("work"))) {
            FCtrlEditWork = box;
            apartment = QStringLiteral("work_apartment");
        }
        box->setText(AddressBoxText(alias, apartment));
        addressBox(box);
    } else if (type == QLatin1String("BIC")) {
        auto* edit = new QLineEdit;
        lineEdit(edit, shown);
    } else if (type == QLatin1String("FILE")) {
        // The documents are separated by ";", and empty pieces are not counted: "a;b;" makes 2.
        int count = 0;
        for (const QString& item : shown.split(QLatin1Char(';')))
            if (!item.isEmpty())
                ++count;
        auto* button = new QPushButton(QStringLiteral("Документы (") + QString::number(count) + QStringLiteral(" шт.)"));
        // The button for the sample file takes 150 pixels and a gap of 5 from this field's width:
        // of 409 the documents button keeps 254, and the sample starts at 259 and ends at 409.
        const bool sample = Same(alias, QStringLiteral("tc_statistics"));
        // Below the caption line, which is taller in this font than the designed 14 pixels.
        geometry = QRect(0, kControlTop, sample ? controlWidth - 155 : controlWidth, 25);
        control = button;
        connectChange = [=, this] { connect(button, &QPushButton::clicked, this, changed(button)); };
        if (sample)
            CreateButtonSample(Panel, alias, geometry.width());
    } else if (type == QLatin1String("ZENK")) {
        // The separator set here is also the one GetCheckComboBoxValues joins the stored value
        // with, so it has to match the split by ";" below. A stored account that is not in the
        // user's list gets no entry, and so drops out of the value at the next change.
        auto* box = new TCheckComboBox;
        box->SetSeparator(QStringLiteral(";"));
        const QStringList chosen = shown.split(QLatin1Char(';'));
        QStringList texts;
        const TArrayOfNames names = FZenks->GetNames();
        for (const QString& text : names) {
            const QString account = FZenks->GetItems(text).toString();
            box->AddEntry(text, 0, account);
            if (chosen.contains(account)) {
                box->SetChecked(box->EntryCount() - 1, true);
                texts.append(text);
            }
        }
        box->SetShownText(texts.join(box->Separator()));
        multi(box);
    } else if (type == QLatin1String("TIME")) {
        auto* edit = new QLineEdit;
        edit->setPlaceholderText(example + QStringLiteral(" (Значение по умолчанию: ")
                                 + Field(Row, QStringLiteral("default_value")) + QStringLiteral(")"));
        lineEdit(edit, shown);
    } else if (type == QLatin1String("SUPPORT_CATEGORY")) {
        auto* combo = new QComboBox;
        for (int r = 0; FCBTable && r < FCBTable->GetRowCount(); ++r)
            if (Same(Cell(FCBTable, r, QStringLiteral("alias")), alias))
                ComboAddItem(combo, Cell(FCBTable, r, QStringLiteral("name")), Cell(FCBTable, r, QStringLiteral("code")));
        // Unlike the lists made by AddDataToComboBox, the choices keep the order of the table. The
        // stored code is selected after all of them have been added.
        ComboSetValue(combo, shown);
        list(combo, false);
    } else if (type == QLatin1String("TEXT")) {
        memo(shown, 110 - kControlTop - 5);
        panelHeight = 110;
    } else if (type == QLatin1String("ZENK_STAT")
               || (type == QLatin1String("DIGITAL_PASSPORT")
                   && Field(Row, QStringLiteral("custom_multi")) == QLatin1String("1"))) {
        // This branch has to stand before the next one, which also accepts DIGITAL_PASSPORT: with
        // "custom_multi" at "1" several passports may be ticked, otherwise one is chosen from a
        // plain list.
        auto* box = new TCheckComboBox;
        AddDataToCheckComboBox(box, alias, type, shown);
        multi(box);
    } else if (isList({"SELECT", "TARIFF_PLAN", "TARIFF_PLAN_MEMBER", "DIGITAL_PASSPORT", "FORM_SERVICE_FEES",
                       "CURR"})) {
        auto* combo = new QComboBox;
        AddDataToComboBox(combo, alias, type, shown);
        list(combo, true);
    } else if (type == QLatin1String("DECIMAL")) {
        auto* edit = NumberField(name, false);
        edit->setPlaceholderText(example);
        lineEdit(edit, QString());
        ShowNumber(edit, alias, shown, Decimal::parse(shown.trimmed()).has_value());
    } else if (type == QLatin1String("NOTIFY")) {
        auto* box = new TButtonEdit;
        // A text that OnTypedNotify could not store is shown again as typed, in place of the row's
        // value, so the user finds it there after visiting another group.
        const auto refused = FUnencodableNotify.constFind(alias);
        box->setText(refused != FUnencodableNotify.cend() ? refused->second : NotifyDisplayText(shown));
        InstallKeyFilter(box, [](QLineEdit& edit, QChar& key) { OnKeyPress(edit, key); });
        // textEdited comes from typing only. The text that the form dialog sets after its own
        // change to the row must not be read back as typed input.
        connect(box, &QLineEdit::textEdited, this, [this, box] { Guarded([&] { OnTypedNotify(box); }); });
        addressBox(box);
    } else {
        auto* edit = new QLineEdit;
        edit->setProperty(kPlainEdit, true);
        lineEdit(edit, shown);
    }

    // Comes before the connecting, since the handlers find the row by the keyword set here.
    control->setObjectName(alias);
    control->setToolTip(name);
    SetKeyword(control, alias);
    control->setProperty(kFieldControl, true);
    // A refusal about what was typed here names the field by this caption, not by its alias.
    caption->setBuddy(control);
    Panel->Place(control, geometry, A::akLeft | A::akRight);
    // Apartments are edited through the address dialog only.
    const bool apartment =
        control == FCtrlApartmentJur || control == FCtrlApartmentFace || control == FCtrlApartmentWork;
    // Only a field whose verification is exactly "0" may be edited; a verified one stays readable
    // but disabled. The panel's own state, set later by the edit condition, comes on top of this:
    // both must allow it.
    control->setEnabled(!apartment && Field(Row, QStringLiteral("verification")) == QLatin1String("0"));
    SetBaseColor(control, GetColor(alias));
    // Must follow the placing of the control, because for a drop-down it also adds the clear
    // button, whose position is taken from the list's geometry.
    if (connectChange)
        connectChange();

    if (type == QLatin1String("BIC")) {
        // Three disabled details follow under the bank code, 40 pixels each. QRect's bottom is the
        // last pixel inside, 18 + 22 - 1 = 39, so they start at 41, 81 and 121, and the panel
        // becomes 161 + 4 = 165 high.
        int next = geometry.bottom() + 2;
        next = CreateField(next, Panel, QStringLiteral("bank_city"), QStringLiteral("Город банка: "));
        next = CreateField(next, Panel, QStringLiteral("bank_corraccount"), QStringLiteral("Корреспондентский счет: "));
        next = CreateField(next, Panel, QStringLiteral("bank_name"), QStringLiteral("Наименование банка: "));
        panelHeight = next + 4;
    }
    // Room for controls that reach lower than the plain edit: the documents button ends at pixel
    // 42, so its panel is 46 high and not 42.
    if (type == QLatin1String("FILE") || type == QLatin1String("ZENK") || type == QLatin1String("ZENK_STAT"))
        panelHeight = std::max(panelHeight, geometry.bottom() + 4);
    Panel->setFixedHeight(panelHeight);

    // The details are not in the rows that are shown, so they are asked for at each showing. The
    // request has to wait until the three edits exist, as the answer is written into them.
    if (type == QLatin1String("BIC") && !shown.isEmpty())
        OnChangeCmdDataBankBik(shown);

    try {
        const int controlTop = geometry.top();
        // The boxes stand at fixed distances from the right edge and follow it on resizing. In a
        // panel 654 wide with captions of the designed widths, the public box takes 449 to 551 and
        // the verified box 572 to 646, while the control ends at 409.
        if (FWithPassport) {
            auto* mark = new QToolButton;
            const bool missing = FWithPassport->NameExist(alias);
            mark->setIcon(MarkIcon(missing));
            mark->setProperty(kPassportMissing, missing);
            mark->setObjectName(QStringLiteral("passport_") + alias);
            Panel->Place(mark, QRect(panelWidth - 244 - FBoxExtra, controlTop - 2, 27, 24), A::akRight);
        }
        auto* pub = new QCheckBox(QStringLiteral("Публичные данные"));
        pub->setObjectName(QStringLiteral("unvisible_") + alias);
        SetKeyword(pub, QStringLiteral("unvisible_") + alias);
        pub->setChecked(Field(Row, QStringLiteral("visible")) == QLatin1String("1"));
        // Three cases: "0" hides the box, "1" lets the user change it, and any other text shows it
        // disabled.
        const QString isPublic = Field(Row, QStringLiteral("is_public"));
        Panel->Place(pub, QRect(panelWidth - 205 - FBoxExtra, controlTop, FPublicWidth, 18), A::akRight);
        pub->setVisible(isPublic != QLatin1String("0"));
        pub->setEnabled(isPublic == QLatin1String("1"));
        connect(pub, &QCheckBox::clicked, this, [this, pub] { Guarded([&] { VisibleOnChange(pub); }); });

        if (FIsAdmin) {
            auto* checked = new QCheckBox(QStringLiteral("Проверено"));
            checked->setObjectName(QStringLiteral("checked_") + alias);
            SetKeyword(checked, QStringLiteral("checked_") + alias);
            checked->setChecked(Field(Row, QStringLiteral("verification")) == QLatin1String("1"));
            // The box is always made for an administrator but is hidden and disabled when the
            // field is not subject to verification.
            const bool canVerify = Field(Row, QStringLiteral("is_verification")) == QLatin1String("1");
            Panel->Place(checked, QRect(panelWidth - FCheckedWidth - 8, controlTop, FCheckedWidth, 18), A::akRight);
            checked->setVisible(canVerify);
            checked->setEnabled(canVerify);
            connect(checked, &QCheckBox::clicked, this, [this, checked] { Guarded([&] { CheckedOnChange(checked); }); });
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("DrawControl exception: ") + QString::fromUtf8(e.what()));
        return 0;
    }
    return panelHeight + 10;
}

void TFmRegData::MeasureBoxes()
{
    // The boxes beside the controls keep at least their designed widths; wider captions of this font
    // take their room from the controls, so that nothing overlaps.
    QCheckBox pub(QStringLiteral("Публичные данные"));
    QCheckBox checked(QStringLiteral("Проверено"));
    FCheckedWidth = std::max(74, checked.sizeHint().width());
    FPublicWidth = std::max(102, pub.sizeHint().width());
    // With captions of 120 and 80 pixels it is (80 - 74) + (120 - 102) = 24. The controls get
    // narrower by it and the boxes start that much further left, so the total stays the same.
    FBoxExtra = (FCheckedWidth - 74) + (FPublicWidth - 102);
}

int TFmRegData::ControlWidth() const
{
    // The part of the window left after the tree, the margins and the boxes: 979 - 570 = 409 at
    // the starting size when the captions fit their designed widths.
    return width() - 570 - FBoxExtra;
}

int TFmRegData::CreateField(int Top, TAnchorPanel* Panel, const QString& Alias, const QString& Caption)
{
    // Adds one detail that the bank lookup fills. The edit is disabled and has no change handler,
    // so its text does not get into the rows; the keyword and the field mark are there for
    // FindControl. Returns the top of the next detail, 17 + 22 + 1 = 40 further down.
    auto* label = new QLabel(Caption);
    label->setObjectName(QStringLiteral("lbl_") + Alias);
    Panel->Place(label, QRect(0, Top, ControlWidth(), 16), TAnchorPanel::akLeft | TAnchorPanel::akRight);
    auto* edit = new QLineEdit;
    edit->setObjectName(Alias);
    SetKeyword(edit, Alias);
    edit->setProperty(kFieldControl, true);
    edit->setEnabled(false);
    Panel->Place(edit, QRect(0, Top + 17, ControlWidth(), kEditHeight), TAnchorPanel::akLeft | TAnchorPanel::akRight);
    return Top + 17 + kEditHeight + 1;
}

void TFmRegData::CreateButtonSample(TAnchorPanel* Panel, const QString& Alias, int FirstWidth)
{
    auto* button = new QPushButton(QStringLiteral("Скачать шаблон"));
    button->setObjectName(Alias + QStringLiteral("_button_sample"));
    // A keyword of its own, not the bare alias, keeps this button from being taken for the
    // documents field.
    SetKeyword(button, Alias + QStringLiteral("_button_sample"));
    Panel->Place(button, QRect(FirstWidth + 5, kControlTop, 150, 25), TAnchorPanel::akRight);
    connect(button, &QPushButton::clicked, this, [this] { Guarded([&] { OnDownload(); }); });
}

void TFmRegData::AddClearButton(TAnchorPanel* Panel, QWidget* List, const QString& Alias)
{
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("clear_") + Alias);
    button->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    button->setToolTip(QStringLiteral("Очистить"));
    // The list's own alias: OnClearComboBox finds the list to clear by it among the children of
    // the same panel.
    SetKeyword(button, Alias);
    const QRect list = Panel->DesignGeometry(List);
    // Follows the list's right edge when the panel is resized.
    Panel->Place(button, QRect(list.left() + list.width() + 5, kControlTop, 20, 20), TAnchorPanel::akRight);
    connect(button, &QToolButton::clicked, this, [this, button] { Guarded([&] { OnClearComboBox(button); }); });
}

void TFmRegData::AddDataToComboBox(QComboBox* List, const QString& Alias, const QString& Type, const QString& Shown)
{
    // The guard keeps the tree disabled during the filling, so no other group can be opened
    // meanwhile, and the blocker keeps the selection signals of the half-filled list from being
    // sent.
    const TListFillGuard guard(NavBar);
    const QSignalBlocker blocker(List);
    List->clear();
    struct Entry
    {
        QString key, text, code;
    };
    QList<Entry> entries;
    // The sort key is the code and then the Base64 of the name. Codes are compared as text, so
    // "10" comes before "2"; for equal codes the order follows the encoded name and not the
    // alphabet.
    for (const TChoice& c : ChoicesOf(FCBTable, Alias, Type))
        entries.append({c.code + QStringLiteral(":") + QString::fromLatin1(Cp1251::fromUnicodeLossy(c.text).toBase64()),
                        c.text, c.code});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.key.compare(b.key, Qt::CaseInsensitive) < 0;
    });
    for (const Entry& e : entries)
        ComboAddItem(List, e.text, e.code);
    ComboSetValue(List, Shown);
}

void TFmRegData::AddDataToCheckComboBox(TCheckComboBox* List, const QString& Alias, const QString& Type,
                                        const QString& Shown)
{
    // The ticked codes are stored with ",", and spaces around them are allowed when read: "1, 2"
    // ticks 1 and 2.
    List->SetSeparator(QStringLiteral(","));
    QStringList chosen;
    for (const QString& item : Shown.split(QLatin1Char(',')))
        chosen.append(item.trimmed());
    QStringList texts;
    for (const TChoice& c : ChoicesOf(FCBTable, Alias, Type)) {
        bool whole = false;
        const int tag = c.code.trimmed().toInt(&whole);
        // The entries carry their code as a number. The first code that is not one is reported and
        // ends the filling; the entries added before it stay in the list.
        if (!whole) {
            ShowError(QStringLiteral("При попытке получить значения для выпадающего списка произошла ошибка:"
                                     "Не удается преобразовать \"")
                      + c.code + QStringLiteral("\" в число для параметра ") + Alias
                      + QStringLiteral(". (При редактировании данных пользователя)"));
            break;
        }
        List->AddEntry(c.text, tag);
        // Compared as the number written plainly: the code "05" becomes 5 and is ticked by "5" in
        // the stored value, not by "05".
        if (chosen.contains(QString::number(tag))) {
            List->SetChecked(List->EntryCount() - 1, true);
            texts.append(c.text);
        }
    }
    List->SetShownText(texts.join(List->Separator()));
}

QString TFmRegData::AddressBoxText(const QString& AddressAlias, const QString& ApartmentAlias) const
{
    // The address line and the apartment are in separate rows and are joined only for display:
    // "Lenina 5" with apartment 12 gives "Lenina 5, 12". An empty apartment adds no comma.
    QString text = Field(RowOf(AddressAlias), QStringLiteral("value_text"));
    const QString apartment = ApartmentAlias.isEmpty() ? QString() : Field(RowOf(ApartmentAlias), QStringLiteral("value"));
    if (!apartment.isEmpty())
        text += QStringLiteral(", ") + apartment;
    return text;
}

// ---- editing -----------------------------------------------------------------------------------

void TFmRegData::SetStateControl()
{
    if (!FUData)
        return;
    // The current row of the table is moved while the conditions are computed. The guard below
    // puts it back on each way out, also when a condition throws, so callers keep their place.
    const int keep = FUData->GetCurRowIndex();
    struct Restore
    {
        IDataSetPtr table;
        int row;
        ~Restore() { table->GotoIndex(row); }
    } restore{FUData, keep};
    for (TAnchorPanel* panel : Panels()) {
        const QString alias = KeywordOf(panel);
        const int row = RowOf(alias);
        if (row < 0)
            continue;
        FUData->GotoIndex(row);
        const QString condition = Field(row, QStringLiteral("edit_conditions"));
        // The result "0" disables the whole panel and any other leaves it enabled. Enabling a
        // panel does not enable a control that was itself disabled, so verified fields and
        // apartments stay locked.
        if (FArtFormula->ComputeStr(condition) == QLatin1String("0")) {
            panel->setEnabled(false);
            LogInfo(QStringLiteral("Not ComputeStr \"") + alias + QStringLiteral("\", condition: \"") + condition
                    + QStringLiteral("\"."));
        } else {
            panel->setEnabled(true);
        }
    }
}

void TFmRegData::OnChange(QWidget* Control)
{
    // Called for each change a connected control reports: writes the new value to the control's
    // row, then works out the panels again. For boxes with a dialog behind them and for documents
    // it opens the dialog, which writes the row itself.
    const QString alias = KeywordOf(Control);
    const int row = RowOf(alias);
    if (row < 0)
        return;
    FUData->GotoIndex(row);
    const QString type = Field(row, QStringLiteral("type_field")).toUpper();
    const QString value = QStringLiteral("value");
    // The order of the casts matters: the button, date and number fields are line edits too, so
    // they have to be tried before the plain QLineEdit, or their text would be stored without the
    // treatment of their kind. Checkable buttons likewise come before the documents button, which
    // is a push button without a state.
    if (auto* multi = qobject_cast<TCheckComboBox*>(Control)) {
        SetField(row, value, GetCheckComboBoxValues(multi));
    } else if (auto* combo = qobject_cast<QComboBox*>(Control)) {
        SetField(row, value, ComboGetValue(combo));
    } else if (auto* box = qobject_cast<TButtonEdit*>(Control)) {
        if (type == QLatin1String("NOTIFY"))
            OnClickNotify(box);
        else if (type == QLatin1String("ADDRESS"))
            OnClickAddress(box);
    } else if (auto* date = qobject_cast<TDateField*>(Control)) {
        // The registration data keeps its dates day first; a text that does not read is kept as typed.
        const QDate day = date->date();
        SetField(row, value, day.isValid() ? WireDate(day, TWireDateForm::DayFirst) : date->text().trimmed());
        // Marks the field as touched: its text is then shown again if it does not read as a date,
        // and the save checks it. Values that were only loaded are not checked there.
        FTypedDates.insert(alias);
    } else if (auto* number = qobject_cast<TAmountField*>(Control)) {
        // A text that is no number is kept as typed: the field shows it again when its group comes back, and the
        // save refuses it naming the field.
        const QString wire = number->Wire();
        SetField(row, value, wire.isEmpty() ? number->text().trimmed() : wire);
        FTypedNumbers.insert(alias);
    } else if (auto* edit = qobject_cast<QLineEdit*>(Control)) {
        // Kept to tell whether the bank code really changed: adding a space at its end stores the
        // text but starts no new lookup.
        const QString previous = Field(row, value);
        SetField(row, value, edit->text());
        if (type == QLatin1String("BIC") && !edit->property(kPlainEdit).toBool()
            && edit->text().trimmed() != previous.trimmed())
            OnChangeCmdDataBankBik(edit->text());
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(Control)) {
        SetField(row, value, memo->toPlainText());
    } else if (auto* check = qobject_cast<QAbstractButton*>(Control); check && check->isCheckable()) {
        SetField(row, value, check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (auto* button = qobject_cast<QPushButton*>(Control)) {
        LoadDocumentFm(button);
    }
    // From now on the row's own value counts and not the default. The mark is not taken back when
    // the value is emptied later, so such a field is shown empty.
    if (!Field(row, value).isEmpty())
        SetField(row, QStringLiteral("value_exists"), QStringLiteral("1"));
    // Conditions may refer to any field, so a change in one can lock or unlock the others on
    // screen.
    SetStateControl();
}

QString TFmRegData::GetCheckComboBoxValues(TCheckComboBox* List)
{
    // Returns what goes into the row and refreshes the closed list's text on the way. An entry
    // gives its value, the account for example, or its number when it has no value.
    QStringList values, texts;
    for (int i = 0; i < List->EntryCount(); ++i) {
        if (!List->IsChecked(i))
            continue;
        values.append(List->EntryValue(i).isEmpty() ? QString::number(List->EntryTag(i)) : List->EntryValue(i));
        texts.append(List->EntryText(i));
    }
    List->SetShownText(texts.join(List->Separator()));
    return values.join(List->Separator());
}

void TFmRegData::OnClickAddress(TButtonEdit* Box)
{
    static const QList<TAddressKind> kinds = {
        {QStringLiteral("jur_address"), QStringLiteral("jur_apartment"), &TFmRegData::FCtrlApartmentJur},
        {QStringLiteral("fact_address"), QStringLiteral("fact_apartment"), &TFmRegData::FCtrlApartmentFace},
        {QStringLiteral("work_address"), QStringLiteral("work_apartment"), &TFmRegData::FCtrlApartmentWork}};
    // Lets the user choose an address in the dialog and writes it into the address row and its
    // apartment row. An alias that is none of the three known ones is ignored.
    const QString alias = KeywordOf(Box);
    const int row = RowOf(alias);
    if (row < 0)
        return;
    const TAddressKind* kind = nullptr;
    for (const TAddressKind& k : kinds)
        if (Same(k.address, alias))
            kind = &k;
    if (!kind)
        return;
    const auto& dialog = RegDataDialogs().GetAddressFromUser;
    if (!dialog) {
        ShowInfo(NotYetAvailableHint());
        return;
    }
    const int aptRow = RowOf(kind->apartment);
    QString code = Field(row, QStringLiteral("value"));
    QString full;
    QString apartment = Field(aptRow, QStringLiteral("value"));
    // The dialog gets the stored code and apartment and changes them in place. On cancelling, or
    // when no code comes back, neither the rows nor the controls are touched.
    if (!dialog(code, full, apartment, true, QStringLiteral("semtra/direct.py"), this) || code.isEmpty())
        return;
    SetField(aptRow, QStringLiteral("value"), apartment);
    // The edit exists only while its group is shown; the row has been written already, so nothing
    // depends on it.
    if (QLineEdit* aptEdit = this->*(kind->edit))
        aptEdit->setText(apartment);
    SetField(row, QStringLiteral("value_text"), full);
    SetField(row, QStringLiteral("value"), code);
    Box->setText(apartment.isEmpty() ? full : full + QStringLiteral(", ") + apartment);

    // While "same as registration" is ticked, a new registration address is carried over at once
    // to the actual one, both on screen and in its rows.
    if (Same(alias, QStringLiteral("jur_address")) && FCtrlCheckBox && !FCtrlCheckBox->isHidden()
        && FCtrlCheckBox->isChecked()) {
        if (FCtrlEditFact)
            FCtrlEditFact->setText(Box->text());
        if (FCtrlApartmentFace && FCtrlApartmentJur)
            FCtrlApartmentFace->setText(FCtrlApartmentJur->text());
        SetField(RowOf(QStringLiteral("fact_apartment")), QStringLiteral("value"), apartment);
        const int factRow = RowOf(QStringLiteral("fact_address"));
        SetField(factRow, QStringLiteral("value_text"), full);
        SetField(factRow, QStringLiteral("value"), code);
    }
}

void TFmRegData::chbAddresFactUrClick()
{
    if (!FCtrlCheckBox)
        return;
    // Ticking copies the registration address to the actual one and locks the box; unticking only
    // unlocks it and leaves the copied address as a starting point.
    const bool same = FCtrlCheckBox->isChecked();
    if (FCtrlEditFact)
        FCtrlEditFact->setEnabled(!same);
    if (!same)
        return;
    const int jurRow = RowOf(QStringLiteral("jur_address"));
    // The text comes from the registration box if it is on screen, otherwise it is put together
    // from the rows in the same form.
    const QString text = FCtrlEditJur ? FCtrlEditJur->text()
                                      : AddressBoxText(QStringLiteral("jur_address"), QStringLiteral("jur_apartment"));
    const QString apartment = FCtrlApartmentJur ? FCtrlApartmentJur->text()
                                                : Field(RowOf(QStringLiteral("jur_apartment")), QStringLiteral("value"));
    if (FCtrlEditFact)
        FCtrlEditFact->setText(text);
    if (FCtrlApartmentFace)
        FCtrlApartmentFace->setText(apartment);
    SetField(RowOf(QStringLiteral("fact_apartment")), QStringLiteral("value"), apartment);
    const int factRow = RowOf(QStringLiteral("fact_address"));
    // The address line without the apartment, which the box adds when it shows the row again.
    SetField(factRow, QStringLiteral("value_text"), Field(jurRow, QStringLiteral("value_text")));
    SetField(factRow, QStringLiteral("value"), Field(jurRow, QStringLiteral("value")));
}

void TFmRegData::OnClickNotify(TButtonEdit* Box)
{
    const int row = RowOf(KeywordOf(Box));
    if (row < 0)
        return;
    const auto& dialog = RegDataDialogs().GetNotifyForm;
    if (!dialog) {
        ShowInfo(NotYetAvailableHint());
        return;
    }
    // The flag tells the dialog whether there is a value to edit. What it returns is not looked
    // at: the result is stored in either case, so the dialog must hand back the given value when
    // it is cancelled, as GetNotifyForm promises.
    const QString value = Field(row, QStringLiteral("value"));
    QString result;
    dialog(value, !value.isEmpty(), result, this);
    SetField(row, QStringLiteral("value"), result);
    SetField(row, QStringLiteral("value_text"), result);
    Box->setText(NotifyDisplayText(result));
}

void TFmRegData::OnTypedNotify(TButtonEdit* Box)
{
    // Turns the typed line back into the stored form at each keystroke. The line is compared with
    // what was on screen, the default included, so that untouched field values keep their stored
    // parts.
    const int row = RowOf(KeywordOf(Box));
    if (row < 0)
        return;
    FUData->GotoIndex(row);
    const QString previous = ShownValue(row);
    QString unencodable;
    const QString value = NotifyValueFromText(Box->text(), previous, &unencodable);
    if (!unencodable.isEmpty()) {
        // The row keeps its last good value. The offending character and the whole typed text are
        // put aside under the alias: the character for the message with which the save refuses,
        // the text for showing the field again. The next text that can be encoded removes the
        // entry.
        FUnencodableNotify.insert(KeywordOf(Box), {unencodable, Box->text()});
        return;
    }
    FUnencodableNotify.remove(KeywordOf(Box));
    SetField(row, QStringLiteral("value"), value);
    SetField(row, QStringLiteral("value_text"), value);
    if (!value.isEmpty())
        SetField(row, QStringLiteral("value_exists"), QStringLiteral("1"));
    SetStateControl();
}

void TFmRegData::LoadDocumentFm(QPushButton* Button)
{
    const QString alias = KeywordOf(Button);
    const int row = RowOf(alias);
    if (row < 0)
        return;
    // With documents already in the value the dialog for an existing list is opened, without any
    // the one for picking files. Both share one signature and hand back the new value and the
    // number of documents for the button.
    const bool existing = !Field(row, QStringLiteral("value")).isEmpty();
    const auto& dialog = existing ? RegDataDialogs().CreateFileList : RegDataDialogs().ProcessingFileList;
    if (!dialog) {
        ShowInfo(NotYetAvailableHint());
        return;
    }
    // The permitted file types depend on the save command as well as on the field, so SetUser must
    // have set the command by now.
    const QString filter = SessionFilesInfo().Filter(FCmd, alias);
    QString value = Field(row, QStringLiteral("value"));
    int count = 0;
    if (!dialog(Field(row, QStringLiteral("name")), filter, value, count, this))
        return;
    Button->setText(QStringLiteral("Документы (") + QString::number(count) + QStringLiteral(" шт.)"));
    SetField(row, QStringLiteral("value"), value);
}

void TFmRegData::OnChangeCmdDataBankBik(const QString& Text)
{
    // Asks only for a complete code of nine characters that reads as a number, so typing starts no
    // request before the ninth digit. Nine digits fit an int, the largest being 999999999.
    const QString bik = Text.trimmed();
    bool whole = false;
    bik.toInt(&whole);
    if (bik.size() != 9 || !whole)
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("bik"), bik);
    IResultCMDPtr res;
    QString err;
    const bool ok = Send(QStringLiteral("Получение информации о банке"), QStringLiteral("bik_to_info"),
                         QStringLiteral("semtra/notfin_service.py"), params, 2, 100, res, err);
    const QList<QPair<QString, QString>> details = {{QStringLiteral("bank_city"), QStringLiteral("city")},
                                                    {QStringLiteral("bank_corraccount"), QStringLiteral("corr")},
                                                    {QStringLiteral("bank_name"), QStringLiteral("name")}};
    // If the request failed, its error text is put into all three details in place of a message
    // box. Details that are not on screen any more are skipped.
    for (const auto& [keyword, answerName] : details)
        if (auto* edit = qobject_cast<QLineEdit*>(FindControl(keyword)))
            edit->setText(ok ? res->GetAnswerValue(answerName) : err);
}

void TFmRegData::OnClickPM(QAction* Item)
{
    // The menu entry's data is the passport's code. The check is made for the user being edited.
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("passports_code"), QString::number(Item->data().toInt()));
    params->SetItems(QStringLiteral("uid"), FUId);
    params->SetItems(QStringLiteral("external"), QStringLiteral("0"));
    params->SetItems(QStringLiteral("user_data_info"), QStringLiteral("1"));
    IResultCMDPtr res;
    QString err;
    if (!Send(QStringLiteral("Проверка возможности получения цифрового паспорта"),
              QStringLiteral("check_right_setparams_trust"), QStringLiteral("semtra/rights.py"), params, 2, 100, res,
              err)) {
        ShowError(err);
        return;
    }
    // Replaced only after a successful check, so a failed request keeps the earlier colours.
    // Merely having this array switches on the colours and marks, even if no field is missing.
    FWithPassport = CreateHybridArray();
    IDataSetPtr missing;
    QString tableErr;
    if (res->GetTableByName(QStringLiteral("params_miss"), missing, tableErr))
        for (int row = 0; row < missing->GetRowCount(); ++row) {
            const QString param = Cell(missing, row, QStringLiteral("param"));
            FWithPassport->SetItems(param, param);
        }
    // Builds the shown group anew, which is what brings the colours and marks onto the screen;
    // other groups get them when they are opened. The result text is shown after that.
    NavBarLinkClick(FSelectedLink);
    ShowInfo(res->GetResult_text());
}

void TFmRegData::OnClearComboBox(QToolButton* Button)
{
    const QString keyword = KeywordOf(Button);
    QWidget* panel = Button->parentWidget();
    if (!panel)
        return;
    // The signals are blocked while the selection is dropped, and the change is then reported by
    // one direct call, so the row is written once.
    for (QComboBox* list : panel->findChildren<QComboBox*>(Qt::FindDirectChildrenOnly)) {
        if (!Same(KeywordOf(list), keyword))
            continue;
        {
            const QSignalBlocker blocker(list);
            list->setCurrentIndex(-1);
        }
        OnChange(list);
    }
}

void TFmRegData::OnDownload()
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("example_type"), QStringLiteral("borrow_info"));
    IResultCMDPtr res;
    QString err;
    // The sample is fetched before the user is asked where to put it, so a failed request does not
    // cost a file choice. An empty path means the user cancelled, and nothing is written.
    if (!Send(QStringLiteral("Пример файла шаблона кредита"), QStringLiteral("get_file_example"),
              QStringLiteral("semtra/register.py"), params, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    const QString path = ui::messages().chooseFile(QStringLiteral("Сохранить шаблон"), QString(), QString(), true, this);
    if (path.isEmpty())
        return;
    QFile file(path);
    // Opening for writing empties a file that already exists. The content arrives as Base64 text
    // and is decoded just before it is written.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QByteArray::fromBase64(res->GetAnswerValue(QStringLiteral("file")).toLatin1())) < 0) {
        ShowError(QStringLiteral("Не удалось записать файл: ") + path);
        return;
    }
    file.close();
    ShowInfo(QStringLiteral("Файл успешно сохранен!"));
}

void TFmRegData::VisibleOnChange(QCheckBox* Box)
{
    const QString alias = KeywordOf(Box).mid(QStringLiteral("unvisible_").size());
    const QString visible = Box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    SetField(RowOf(alias), QStringLiteral("visible"), visible);
    // An apartment is part of its address, so it takes over the address's visibility. The 8
    // characters of "_address" are cut off: "fact_address" gives "fact" and then "fact_apartment".
    for (const char* address : {"fact_address", "jur_address", "work_address"})
        if (Same(alias, QLatin1String(address)))
            SetField(RowOf(alias.left(alias.size() - 8) + QStringLiteral("_apartment")), QStringLiteral("visible"),
                     visible);
}

void TFmRegData::CheckedOnChange(QCheckBox* Box)
{
    const QString alias = KeywordOf(Box).mid(QStringLiteral("checked_").size());
    const QString mark = Box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // The mark is kept apart from the row, whose "verification" still holds the server's state;
    // the save needs both to tell a fresh mark from an old one. An address passes its mark on to
    // its apartment.
    FSetVerification->SetItems(alias, mark);
    if (alias.contains(QLatin1String("_address")))
        FSetVerification->SetItems(QString(alias).replace(QLatin1String("_address"), QLatin1String("_apartment")), mark);
}

void TFmRegData::btnSaveClick()
{
    // Disabled for the whole save, so a second click during the request cannot start another. The
    // guard enables it again on each early return, and its pointer turns null if the button is
    // gone by then.
    btnSave->setEnabled(false);
    struct Enable
    {
        QPointer<QPushButton> button;
        ~Enable()
        {
            if (button)
                button->setEnabled(true);
        }
    } enable{btnSave};

    // Everything that was refused while typing is settled before any parameter is collected. The
    // first such field gets the focus if its group is shown, and the message names it by its
    // caption either way.
    for (auto it = FUnencodableNotify.cbegin(); it != FUnencodableNotify.cend(); ++it) {
        const int row = RowOf(it.key());
        if (row < 0)
            continue;
        if (QWidget* box = FindControl(it.key()))
            box->setFocus(Qt::OtherFocusReason);
        ShowError(Cp1251::unencodableText(QStringLiteral("Поле \"%1\"").arg(Field(row, QStringLiteral("name"))),
                                          it.value().first));
        return;
    }

    // A typed number is read by its field's rule, also where its group is not shown now.
    for (int row = 0; FUData && row < FUData->GetRowCount(); ++row) {
        const QString alias = Field(row, QStringLiteral("alias"));
        if (!FTypedNumbers.contains(alias))
            continue;
        // A temporary field with the same settings as the one on screen reads the row's text, so
        // the rule and the error message are the same whether or not the group is shown. Being
        // optional, an empty number passes.
        const std::unique_ptr<TAmountField> check(
            NumberField(Field(row, QStringLiteral("name")),
                        Same(Field(row, QStringLiteral("type_field")), QStringLiteral("INT"))));
        check->setText(Field(row, QStringLiteral("value")));
        QString wire, error;
        if (check->Read(wire, error))
            continue;
        if (QWidget* box = FindControl(alias)) {
            box->setFocus(Qt::OtherFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(box))
                edit->selectAll();
        }
        ShowError(error);
        return;
    }

    // A typed date likewise, by the date field's rule.
    for (int row = 0; FUData && row < FUData->GetRowCount(); ++row) {
        const QString alias = Field(row, QStringLiteral("alias"));
        if (!FTypedDates.contains(alias))
            continue;
        TDateField check(Field(row, QStringLiteral("name")));
        check.SetOptional(true);
        check.setText(Field(row, QStringLiteral("value")));
        QDateTime day;
        QString error;
        if (check.Read(day, error))
            continue;
        if (QWidget* box = FindControl(alias)) {
            box->setFocus(Qt::OtherFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(box))
                edit->selectAll();
        }
        ShowError(error);
        return;
    }

    IHybridArrayPtr params = CreateHybridArray();
    IResultCMDPtr res;
    QString err;
    try {
        params->SetItems(QStringLiteral("edit"), QStringLiteral("1"));
        if (FIsAdmin)
            params->SetItems(QStringLiteral("uid"), FUId);
        for (int row = 0; FUData && row < FUData->GetRowCount(); ++row) {
            const QString alias = Field(row, QStringLiteral("alias"));
            // Whether the administrator touched the mark in this session. A verified row is left
            // out of the request unless that happened, since its value could not be edited and
            // there is no new mark to send.
            const bool changed = FSetVerification->NameExist(alias);
            if (Field(row, QStringLiteral("verification")) == QLatin1String("1") && !changed)
                continue;
            // A row goes into the request only if its condition gives exactly "1". All the
            // conditions are computed before anything is sent, so an error in one of them ends the
            // save with nothing changed on the server.
            if (FArtFormula->ComputeStr(Field(row, QStringLiteral("edit_conditions"))) != QLatin1String("1"))
                continue;
            // What the screen showed: a value the answer does not mark as existing was never on it.
            QString value = ShownValue(row);
            // An emptied field falls back to its default, so clearing a field that has one sends
            // the default. A BOOL with neither goes as "0".
            if (value.isEmpty())
                value = Field(row, QStringLiteral("default_value"));
            if (value.isEmpty() && Same(Field(row, QStringLiteral("type_field")), QStringLiteral("BOOL")))
                value = QStringLiteral("0");
            // A document field's value is Base64 only (content:name pairs), so its bytes go the same either way; as
            // bytes the request log shows its size whatever its length, as the answer's FILE type does.
            if (Same(Field(row, QStringLiteral("type_field")), QStringLiteral("FILE")))
                params->SetItems(alias, value.toLatin1());
            else
                params->SetItems(alias, value);
            // The parameter has the opposite sense to the column: "visible" at "0" is sent as "1",
            // and anything else, an empty cell included, as "0".
            params->SetItems(QStringLiteral("unvisible_") + alias,
                             Field(row, QStringLiteral("visible")) == QLatin1String("0") ? QStringLiteral("1")
                                                                                         : QStringLiteral("0"));
            if (FIsAdmin && changed)
                params->SetItems(QStringLiteral("verification_") + alias, FSetVerification->GetItems(alias).toString());
        }
    } catch (const FormulaError& e) {
        ShowError(e.message());
        return;
    }
    // A failure is shown and the dialog stays open with the rows as they are, ready for another
    // try. Only a successful request closes it, and the openers return true for that alone.
    if (!Send(QStringLiteral("Настройка сведений о пользователе"), FCmd, FScript, params, 2, 100, res, err)) {
        ShowError(err);
        return;
    }
    ShowInfo(res->GetResult_text());
    accept();
}

void TFmRegData::btnCancelClick()
{
    reject();
}

void TFmRegData::wheelEvent(QWheelEvent* event)
{
    // Gets the wheel events that the widget under the pointer did not use and moves the tree by a
    // fixed 15 pixels; only the direction of the turn counts, not its size.
    const int delta = event->angleDelta().y();
    if (delta != 0) {
        QScrollBar* bar = NavBar->verticalScrollBar();
        bar->setValue(bar->value() + (delta < 0 ? 15 : -15));
    }
    event->accept();
}

// ---- openers -----------------------------------------------------------------------------------

bool RegEditNew(const QString& UserID, bool IsAdmin, QWidget* parent)
{
    // The order is required: SetUser chooses the commands, and the accounts must be loaded before
    // the data, because GetData builds the first group at once and an account field in it takes
    // its entries from that list. Without accounts or data the dialog is not shown at all.
    TFmRegData form(parent);
    form.SetUser(UserID, IsAdmin);
    if (!form.GetListUserZenk(UserID))
        return false;
    form.GetPassports(UserID);
    if (!form.GetData(UserID))
        return false;
    return ExecModal(form) == QDialog::Accepted;
}

bool RegEditNewAsync(const QString& UserID, bool IsAdmin, QWidget* parent)
{
    // The same opening, with the three requests gathered into one batch and their answers handed
    // to the loading methods. Commands and parameters have to stay the same as those the methods
    // would send themselves.
    const bool own = OwnUser(UserID);
    const QString zenkCmd = own ? QStringLiteral("getlist_zenk") : QStringLiteral("adm_getlist_zenk");
    auto zenk = CreateSEMTRAOperation(zenkCmd, own ? QStringLiteral("semtra/zenk.py") : QStringLiteral("semtra/admin.py"));
    if (!own)
        zenk->GetParams()->SetItems(QStringLiteral("uid"), UserID);
    // Requested for any user; GetPassports makes use of the answer only for an administrator.
    const QString trustCmd = QStringLiteral("right_getparams_trust");
    auto trust = CreateSEMTRAOperation(trustCmd, QStringLiteral("semtra/rights.py"));
    trust->GetParams()->SetItems(QStringLiteral("id_user"), UserID);
    const QString dataCmd = IsAdmin ? QStringLiteral("sub_get_user_info") : QStringLiteral("get_user_info");
    auto data = CreateSEMTRAOperation(
        dataCmd, IsAdmin ? QStringLiteral("semtra/subdealer.py") : QStringLiteral("semtra/register.py"));
    if (IsAdmin)
        data->GetParams()->SetItems(QStringLiteral("uid"), UserID);
    const ICollectionOperationPtr batch = CreateCollectionOperation({zenk, trust, data});
    // The answers are fetched from the batch by command name, hence the names are kept in
    // variables and used both for the request and for the lookup. From here on the steps and their
    // order are those of RegEditNew.
    CreateThreadCollection()->Run(batch);

    TFmRegData form(parent);
    form.SetUser(UserID, IsAdmin);
    if (!form.GetListUserZenk(UserID, batch->GetResult(zenkCmd)))
        return false;
    form.GetPassports(UserID, batch->GetResult(trustCmd));
    if (!form.GetData(UserID, batch->GetResult(dataCmd)))
        return false;
    return ExecModal(form) == QDialog::Accepted;
}
