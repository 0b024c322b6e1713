/*
 * Lets the user choose an emitent, then a service, then a nominal, from small popup lists filled
 * by server commands, and writes each choice into the owner screen's combo boxes. TPinClassChoice
 * creates a picker on first use, hands it the three combo boxes and refuses to open a level whose
 * parent is still empty. The picker keeps the last server answer and a list of codes that runs
 * parallel to the visible lines; Fetch renews the first and Fill rebuilds the second, so Fill
 * follows Fetch. Adding, editing and deleting hide the popup and, once carried through, fetch and
 * show it again at the same place.
 */
#include "cards/pins/PinPickers.h"

#include "cards/pins/PinCommon.h"
#include "cards/pins/PinEditors.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/Named.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct TPickerKind
{
    const char* objectName;
    const char* caption;
    const char* listCmd;
    const char* deleteConfirm;
    const char* deleteCmd;
    const char* numField;
};

// The table is indexed by the numeric value of TKind, so its rows must stay in the order Emitent,
// Service, Nominal, and a new kind needs a row here. The array is static, which keeps the returned
// reference valid after the call.
const TPickerKind& KindOf(TPinPicker::TKind kind)
{
    static const TPickerKind kinds[] = {
        {"fmPinEmitentList", "Управление эмитентами", "getlist_pin_emitent", "message255", "delete_pin_emitent",
         "num_emitent"},
        {"fmPinServiceList", "Управление сервисами", "getlist_pin_service", "message293", "delete_pin_service",
         "num_service"},
        {"fmPinNominalList", "Управление номиналами", "getlist_pin_nominal", "message287", "delete_pin_nominal",
         "num_nominal"},
    };
    return kinds[int(kind)];
}

} // namespace

namespace {

// The top left corner of a window of `size` opened below `anchor`: right edges aligned, moved up over the anchor
// when the window's bottom is near, and shifted to stay inside the anchor's window and screen.
QPoint PlaceBelow(const QWidget& anchor, const QSize& size)
{
    // The width and height give the point just past the anchor's last pixel. Subtracting the
    // window's width from it therefore puts both right edges on the same column.
    const QPoint corner = anchor.mapToGlobal(QPoint(anchor.width(), anchor.height()));
    QRect placed(QPoint(corner.x() - size.width(), corner.y()), size);
    QRect bounds = anchor.window()->frameGeometry();
    // A widget may have no screen; the anchor's window alone then limits the place.
    if (const QScreen* screen = anchor.screen())
        bounds = bounds.intersected(screen->availableGeometry());
    // With the bounds ending at 899, an anchor from 800 to 823 and a height of 300, the window
    // would span 824 to 1123. It is moved to end at 799, just above the anchor, and so starts at
    // 500.
    if (placed.bottom() > bounds.bottom())
        placed.moveBottom(anchor.mapToGlobal(QPoint()).y() - 1);
    // QRect's right and bottom are inclusive, hence the + 1: for bounds 0 to 799 and a width of
    // 360 the largest left is 440, covering 440 to 799. The outer qMax wins when the window is
    // larger than the bounds, so its top left corner stays inside.
    placed.moveLeft(qMax(bounds.left(), qMin(placed.left(), bounds.right() - size.width() + 1)));
    placed.moveTop(qMax(bounds.top(), qMin(placed.top(), bounds.bottom() - size.height() + 1)));
    return placed.topLeft();
}

} // namespace

TPinPicker::TPinPicker(TKind kind, QWidget* owner) : QWidget(owner, Qt::Popup), FKind(kind)
{
    const TPickerKind& setup = KindOf(kind);
    setObjectName(QLatin1String(setup.objectName));
    setWindowTitle(QString::fromUtf8(setup.caption));
    lbList = Named(new QListWidget(this), "lbList");
    btnAdd = pins::Button(this, "btnAdd", QStringLiteral("Добавить"));
    btnEdit = pins::Button(this, "btnEdit", QStringLiteral("Изменить"));
    btnDelete = pins::Button(this, "btnDelete", QStringLiteral("Удалить"));
    btnRefresh = pins::Button(this, "btnRefresh", QStringLiteral("Обновить список"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete, btnRefresh})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* title = new QLabel(windowTitle(), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(lbList, 1);
    layout->addLayout(buttons);
    resize(360, 300);

    connect(lbList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { GuardedAction([this, item] { PickLine(lbList->row(item)); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { GuardedAction([this] { AddClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { GuardedAction([this] { EditClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { GuardedAction([this] { DeleteClick(); }); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { GuardedAction([this] { RefreshClick(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
    // The emitent and service lists are fetched once when the picker is made; nominals every time it shows.
    if (kind != TKind::Nominal)
        GuardedAction([this] { Fetch(); });
}

TPinPicker::~TPinPicker() = default;

// While FInEditor is set, losing activation does not hide the picker from here, because RunEditor
// and DeleteClick hide it themselves and decide when it returns. The event still goes on to
// QWidget.
bool TPinPicker::event(QEvent* e)
{
    // A picker closes whenever it loses the focus; it is hidden, not freed.
    if (e->type() == QEvent::WindowDeactivate && !FInEditor)
        hide();
    return QWidget::event(e);
}

void TPinPicker::Fetch()
{
    uCMD_::TFormFields fields;
    switch (FKind) {
    case TKind::Emitent:
        fields.AddFormField(QStringLiteral("country"), pins::Country());
        break;
    case TKind::Service:
        // The chosen emitent is not part of this request; Fill narrows the answer to it. One
        // fetched answer therefore serves a later change of emitent without asking the server
        // again.
        fields.AddFormField(QStringLiteral("emitent"), QStringLiteral("-1"));
        fields.AddFormField(QStringLiteral("country"), pins::Country());
        break;
    case TKind::Nominal:
        // Here the request depends on the chosen service, so an earlier answer cannot be reused
        // after the service changes.
        fields.AddFormField(QStringLiteral("service"), pins::Value(Service));
        break;
    }
    FRes = SessionOlderCmd().SendCMD(fields, QLatin1String(KindOf(FKind).listCmd), false);
}

void TPinPicker::Fill()
{
    switch (FKind) {
    case TKind::Emitent:
        GridFill::ShowResInList(lbList, FRes.get(), FCodes, QString(), QString(), QString(), QString(),
                                QStringLiteral("num"), QStringLiteral("name"));
        break;
    case TKind::Service: {
        // Without an emitent no service passes the filter.
        const QString emitent = pins::Value(Emitent);
        GridFill::ShowResInList(lbList, FRes.get(), FCodes, QString(), emitent.isEmpty() ? QStringLiteral("\x01") : emitent,
                                QStringLiteral("emitent_name"), QStringLiteral("emitent_code"), QStringLiteral("num"),
                                QStringLiteral("name"));
        break;
    }
    case TKind::Nominal: {
        const QString service = pins::Value(Service);
        GridFill::ShowResInList(lbList, FRes.get(), FCodes, QString(), service.isEmpty() ? QStringLiteral("\x01") : service,
                                QStringLiteral("service_name"), QStringLiteral("service_code"), QStringLiteral("num"),
                                QStringLiteral("name"));
        break;
    }
    }
}

void TPinPicker::ShowBelow(QWidget* anchor)
{
    // A missing answer is fetched here too, so an emitent or service picker whose first fetch
    // brought nothing tries again on opening.
    if (FKind == TKind::Nominal || !FRes)
        Fetch();
    Fill();
    // The size must be final before PlaceBelow runs, since the position is computed from it. The
    // position is kept for ShowAgain, which has no anchor; without an anchor it is the point 0, 0.
    resize(size().expandedTo(minimumSizeHint()));
    FTopLeft = anchor ? PlaceBelow(*anchor, size()) : QPoint();
    move(FTopLeft);
    show();
    activateWindow();
    lbList->setFocus();
}

// Group headers are recognised by the missing selectable flag. A line outside the list has no item
// and counts as no header, so callers check the range themselves.
bool TPinPicker::IsHeader(int line) const
{
    const QListWidgetItem* item = lbList->item(line);
    return item && !(item->flags() & Qt::ItemIsSelectable);
}

void TPinPicker::PickLine(int line)
{
    if (line < 0 || line >= lbList->count() || IsHeader(line))
        return;
    const QString text = lbList->item(line)->text();
    // FCodes is indexed by list line, header lines included, so the row number can be used
    // directly.
    const QString value = QString::number(FCodes.value(line));
    switch (FKind) {
    case TKind::Emitent: {
        const QString before = pins::Value(Emitent);
        pins::SetOne(Emitent, text, value);
        // Services belong to an emitent, so a different one empties the service list. Picking the
        // same emitent again keeps the service already chosen.
        if (before != value && Service)
            Service->clear();
        break;
    }
    case TKind::Service:
        pins::SetOne(Service, text, value);
        if (Nominal)
            Nominal->clear();
        break;
    case TKind::Nominal:
        pins::SetOne(Nominal, text, value);
        break;
    }
    // The popup is hidden before the callback runs, so whatever AfterPick does happens with the
    // picker closed.
    hide();
    if (FKind == TKind::Nominal && AfterPick)
        AfterPick();
}

int TPinPicker::SelectedCode() const
{
    const int line = lbList->currentRow();
    // The current line can be one that is not selected, so being current is not enough. Zero means
    // that nothing is chosen, and both RunEditor and DeleteClick stop on it.
    if (line < 0 || IsHeader(line) || !lbList->currentItem() || !lbList->currentItem()->isSelected())
        return 0;
    return FCodes.value(line);
}

void TPinPicker::ShowAgain()
{
    Fetch();
    Fill();
    move(FTopLeft);
    show();
    activateWindow();
}

void TPinPicker::RefreshClick()
{
    Fetch();
    Fill();
}

void TPinPicker::RunEditor(bool edit)
{
    const int num = edit ? SelectedCode() : 0;
    if (edit && num == 0)
        return;
    // The flag is set before hide, so the deactivation that hiding and the editor cause is ignored
    // by event.
    FInEditor = true;
    hide();
    // The destructor clears the flag on every way out, an exception from the editor included. On
    // the normal path that is after ShowAgain has returned.
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FInEditor};
    switch (FKind) {
    case TKind::Emitent: {
        TfmPinEmitentCreate editor(parentWidget(), num);
        ExecModal(editor);
        break;
    }
    case TKind::Service: {
        TfmPinServiceCreate editor(parentWidget(), num);
        ExecModal(editor);
        break;
    }
    case TKind::Nominal: {
        // A nominal is edited within a service, so this editor also receives the code and the text
        // of the service chosen on the screen.
        TfmPinNominalCreate editor(parentWidget(), num, pins::Value(Service), Service ? Service->currentText() : QString());
        ExecModal(editor);
        break;
    }
    }
    ShowAgain();
}

void TPinPicker::AddClick()
{
    RunEditor(false);
}

void TPinPicker::EditClick()
{
    RunEditor(true);
}

void TPinPicker::DeleteClick()
{
    // The number is read before the popup hides and the question appears, so the entry deleted is
    // the one that was selected at the click.
    const int num = SelectedCode();
    if (num == 0)
        return;
    FInEditor = true;
    hide();
    const TPickerKind& setup = KindOf(FKind);
    const bool confirmed = ShowConfirm(LangMessage(QLatin1String(setup.deleteConfirm))) == 1;
    FInEditor = false;
    if (!confirmed)
        return;   // stays hidden
    uCMD_::TResultCMDPtr answer = SessionOlderCmd().SendCMD({{QLatin1String(setup.numField), QString::number(num)}},
                                                            QLatin1String(setup.deleteCmd), false);
    ShowMessage(answer->result_text, TMsgDlgType::mtInformation);
    // The list is fetched anew rather than having the line removed locally, so it shows what the
    // server holds after the command.
    ShowAgain();
}

// ---------------------------------------------------------------- the three lists of a screen

TPinClassChoice::TPinClassChoice(QWidget* owner, QComboBox* emitent, QComboBox* service, QComboBox* nominal)
    : QObject(owner), FOwner(owner), FEmitent(emitent), FService(service), FNominal(nominal)
{
}

// Null until the picker of that kind has been opened for the first time.
TPinPicker* TPinClassChoice::Picker(TPinPicker::TKind kind) const
{
    return FPickers[int(kind)].data();
}

TPinPicker* TPinClassChoice::Ensure(TPinPicker::TKind kind)
{
    QPointer<TPinPicker>& p = FPickers[int(kind)];
    // The QPointer becomes null if the picker is destroyed, and the next opening then makes a new
    // one. The combo boxes are assigned only after construction, so the picker's constructor
    // cannot use them; the nominal request, which needs the service, waits for ShowBelow.
    if (!p) {
        p = new TPinPicker(kind, FOwner);
        p->Emitent = FEmitent;
        p->Service = FService;
        p->Nominal = FNominal;
    }
    // Copied at each opening, so a callback set or replaced after the picker was created still
    // takes effect.
    if (kind == TPinPicker::TKind::Nominal)
        p->AfterPick = AfterNominal;
    return p;
}

void TPinClassChoice::Open(TPinPicker::TKind kind, QWidget* button)
{
    TPinPicker* picker = Ensure(kind);
    picker->ShowBelow(button);
}

void TPinClassChoice::OpenEmitent(QWidget* button)
{
    Open(TPinPicker::TKind::Emitent, button);
}

void TPinClassChoice::OpenService(QWidget* button)
{
    if (pins::Value(FEmitent).isEmpty()) {
        ShowMessage(LangMessage(QStringLiteral("message257")), TMsgDlgType::mtInformation);
        OpenEmitent(EmitentButton);
        return;
    }
    Open(TPinPicker::TKind::Service, button);
}

void TPinClassChoice::OpenNominal(QWidget* button)
{
    // The checks chain: with neither service nor emitent chosen, message262 appears, OpenService
    // then shows message257, and the emitent picker opens at EmitentButton. The nominal picker
    // does not open by itself afterwards; the user has to ask for it again.
    if (pins::Value(FService).isEmpty()) {
        ShowMessage(LangMessage(QStringLiteral("message262")), TMsgDlgType::mtInformation);
        OpenService(ServiceButton);
        return;
    }
    Open(TPinPicker::TKind::Nominal, button);
}
