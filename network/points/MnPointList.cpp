/*
 * Shows the dealer's points in a grid list and offers buttons and a popup menu over them.
 * BuildRequest describes the one server command behind the list, and the handlers then read the
 * current row by field name. Registration and editing run in a TfmRegisterPoint dialog, while
 * incassations go to a child window that is made once and reused. RegisterPointOpeners publishes
 * both the screen and the dialog by name, so other code can open them with a bag of arguments
 * instead of these classes.
 */
#include "network/points/MnPointList.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "network/incass/IncassPointList.h"
#include "network/points/RegisterPoint.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"
#include "shell/Named.h"
#include "shell/Openers.h"
#include "shell/ScreenRight.h"
#include "shell/export/Excel.h"
#include "shell/export/GridExportSource.h"
#include "shell/mainwindow/MainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

TfmMnPointList::TfmMnPointList(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    build();
}

TfmMnPointList::TfmMnPointList(QWidget* owner) : TListScreen(owner)
{
    build();
}

void TfmMnPointList::build()
{
    setObjectName(QStringLiteral("fmMnPointList"));
    setWindowTitle(QStringLiteral("Точки"));
    SetGridKey(GridKeyName);
    // The same field identifies the point for the edit and incassation handlers, which look it up
    // by this name.
    SetRowKeyField(QStringLiteral("num_point"));
    Grid()->SetSearchPanelVisible(true);
    Grid()->SetFilterRowVisible(true);
    Grid()->View()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid()->View()->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid()->View()->verticalHeader()->setVisible(true);

    // The screen has no filters: its actions sit in one row where they would be.
    int column = 0;
    // Each call takes the next grid column through the captured counter. The counter is a local,
    // so the lambda must not be kept beyond build.
    auto button = [this, &column](const char* name, const QString& text) {
        auto* b = Named(new QPushButton(text, FilterArea()), name);
        FilterGrid()->addWidget(b, 0, column++);
        return b;
    };
    btnRegister = button("btnRegister", QStringLiteral("Регистрация"));
    btnEdit = button("btnEdit", QStringLiteral("Редактировать"));
    btnDelete = button("btnDelete", QStringLiteral("Удалить"));
    btnIncass = button("btnIncass", QStringLiteral("Список инкассаций для точки"));
    // After four buttons the counter is 4, an empty column; giving it the stretch keeps the
    // buttons packed to the left.
    FilterGrid()->setColumnStretch(column, 1);

    FPopup = new QMenu(this);
    auto item = [this](const char* name, const QString& text) {
        QAction* a = FPopup->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    miEdit = item("miEdit", QStringLiteral("Редактировать"));
    miDelete = item("miDelete", QStringLiteral("Удалить"));
    FPopup->addSeparator();
    miRegister = item("miRegister", QStringLiteral("Регистрация новой точки"));
    miRefresh = item("miRefresh", QStringLiteral("Обновить"));
    miExport = item("miExport", QStringLiteral("Экспортировать список в Excel"));

    connect(btnRegister, &QPushButton::clicked, this, [this] { Guard([this] { btnRegisterClick(); }); });
    connect(miRegister, &QAction::triggered, this, [this] { Guard([this] { btnRegisterClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { Guard([this] { btnEditClick(); }); });
    connect(miEdit, &QAction::triggered, this, [this] { Guard([this] { btnEditClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { Guard([this] { btnDeleteClick(); }); });
    connect(miDelete, &QAction::triggered, this, [this] { Guard([this] { btnDeleteClick(); }); });
    connect(btnIncass, &QPushButton::clicked, this, [this] { Guard([this] { btnIncassClick(); }); });
    connect(miRefresh, &QAction::triggered, this, [this] { Refresh(); });
    connect(miExport, &QAction::triggered, this, [this] { Guard([this] { miExportClick(); }); });

    // dmApi can be null, so it is tested before use. The call follows the creation of the buttons
    // and menu because it is handed the form as a whole.
    if (dmApi)
        dmApi->SetFormLang(this);
    // Stands last because the refresh works on the grid, keys and actions set up above.
    LoadAfterRightCheck(this, [this] { Refresh(); });
}

// With no filters to check there is nothing to refuse, so the request is always accepted.
bool TfmMnPointList::BuildRequest(TListRequest& request)
{
    request.Title = QStringLiteral("Получение списка своих точек");
    request.Cmd = QStringLiteral("getlist_point");
    request.Script = QStringLiteral("semtra/direct.py");
    request.Params = CreateHybridArray();
    // The same type that btnRegisterClick passes to CreationForm, so a point registered from here
    // belongs to this list.
    request.Params->SetItems(QStringLiteral("type_point"), QStringLiteral("1"));
    request.Tries = 2;
    request.WaitMs = 100;
    return true;
}

QMenu* TfmMnPointList::PopupMenu()
{
    return FPopup;
}

void TfmMnPointList::RowDoubleClicked()
{
    Guard([this] { btnEditClick(); });
}

// The inner block destroys the dialog before the list is fetched. When CreationForm refuses, the
// method leaves without showing a dialog or refreshing.
void TfmMnPointList::btnRegisterClick()
{
    {
        TfmRegisterPoint dialog(this);
        if (!dialog.CreationForm(1))
            return;
        ExecModal(dialog);
    }
    Refresh();
}

void TfmMnPointList::btnEditClick()
{
    // FindField gives a negative index for a column the answer did not bring; without both columns
    // there is nothing to open the dialog with.
    if (!HasRows() || DataSet()->FindField(QStringLiteral("type_code")) < 0
        || DataSet()->FindField(QStringLiteral("num_point")) < 0)
        return;
    bool isNumber = false;
    // toInt returns 0 for text such as "abc" as well as for "0". The flag tells them apart, so a
    // real type 0 still passes and an empty value does not.
    const int type = CurrentValue(QStringLiteral("type_code")).trimmed().toInt(&isNumber);
    if (!isNumber)
        return;
    TfmRegisterPoint dialog(this);
    QString err;
    if (dialog.CreationFormForEdit(type, CurrentValue(QStringLiteral("num_point")), err))
        ExecModal(dialog);
}

void TfmMnPointList::btnDeleteClick()
{
    ShowInfo(dmApi ? dmApi->LangMsg.GetMessage(QStringLiteral("del_point_not_realized"))
                   : QStringLiteral("del_point_not_realized"));
}

void TfmMnPointList::btnIncassClick()
{
    if (!HasRows() || DataSet()->FindField(QStringLiteral("num_point")) < 0)
        return;
    const QString point = CurrentValue(QStringLiteral("num_point"));
    // Made on the first call and owned by this screen as its Qt parent; later calls hand the same
    // window another point.
    if (!FIncass)
        FIncass = new TfmIncassPointList(this);
    FIncass->Execute(point);
}

void TfmMnPointList::miExportClick()
{
    QList<int> widths;
    const TGrid& grid = *Grid();
    // One width per model column, in model order, matching the grid that is exported beside them.
    for (int c = 0; c < grid.View()->model()->columnCount(); ++c)
        widths.append(grid.View()->columnWidth(c));
    TExcel excel(QStringLiteral("Список точек"));
    QString err;
    // Release runs only after a successful save, because || stops at the first failure. An export
    // that was stopped ends without an error message.
    if ((!excel.SaveAsExcelDev(TGridExportSource(grid), widths, err) || !excel.Release(err)) && !excel.Stopped())
        ShowError(err);
}

void RegisterPointOpeners()
{
    Openers().RegisterScreen(QStringLiteral("TfmMnPointList"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmMnPointList(owner, sheet);
                             });
    // "CreationForm" is the point type; with "NumPoint" that point is edited. The wizard presets the access box
    // and the object type and has the open point list fetched again after a registration.
    Openers().RegisterDialog(QStringLiteral("TfmRegisterPoint"), [](QWidget* parent, const TOpenArgs& args) {
        // A missing "CreationForm" argument means type 1.
        const int type = args.value(QStringLiteral("CreationForm"), 1).toInt();
        TfmRegisterPoint dialog(parent);
        if (args.contains(QStringLiteral("NumPoint"))) {
            QString err;
            if (!dialog.CreationFormForEdit(type, args.value(QStringLiteral("NumPoint")).toString(), err))
                return false;
        } else if (!dialog.CreationForm(type)) {
            return false;
        }
        // The presets are applied after the form has been prepared, so they have the last word
        // over its own values. An absent key leaves the control alone.
        if (args.contains(QStringLiteral("chkAutorize")))
            dialog.chkAutorize->setChecked(args.value(QStringLiteral("chkAutorize")).toBool());
        if (args.contains(QStringLiteral("chkAutorizeEnabled")))
            dialog.chkAutorize->setEnabled(args.value(QStringLiteral("chkAutorizeEnabled")).toBool());
        if (args.contains(QStringLiteral("cbTypeObject")))
            ComboSetValue(dialog.cbTypeObject, args.value(QStringLiteral("cbTypeObject")).toString());
        const bool ok = ExecModal(dialog) == QDialog::Accepted;
        // A missing "RefreshPointList" reads as false. The cast yields null when the point list is
        // not open, and then nothing is refreshed.
        if (ok && args.value(QStringLiteral("RefreshPointList")).toBool() && fmMain)
            if (auto* list = qobject_cast<TfmMnPointList*>(fmMain->Screen(QStringLiteral("TfmMnPointList"))))
                list->Refresh();
        return ok;
    });
}
