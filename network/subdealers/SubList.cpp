/*
 * Shows the subdealers as a grid with a tree beside it and runs actions on the selected one from a
 * pop-up menu. Both constructors go through build, which rearranges the base screen's widgets,
 * adds its own and hands over the first load to follow the right check. btnShowClick fetches the
 * list, and the column widths and the sort choice are then derived from that same answer, so the
 * fetch has to come first. The menu handlers that need a subdealer take it from the grid's current
 * row at the moment of the click. The tariff dialog is created on first use and kept until the
 * screen closes.
 */
#include "network/subdealers/SubList.h"

#include "core/service/Face.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "core/text/DateText.h"
#include "network/points/ListPayterm.h"
#include "network/subdealers/AdmIdCompensation.h"
#include "network/subdealers/DealerTariff.h"
#include "platform/IniFile.h"
#include "platform/grid/GridLayout.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/export/Excel.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The tree's nodes in its order, a parent before its children.
class TTreeNodes final : public ITreeExportSource
{
public:
    // Copies the levels and texts at once, so the export works on a snapshot and not on the live
    // tree.
    explicit TTreeNodes(const QTreeWidget& tree)
    {
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            add(tree.topLevelItem(i), 0);
    }
    int nodeCount() const override { return int(FNodes.size()); }
    int nodeLevel(int node) const override { return FNodes.at(node).first; }
    QString nodeText(int node) const override { return FNodes.at(node).second; }

private:
    // Appends the node before descending, which gives the parent-first order. A root A with
    // children B and C, followed by a root D, becomes (0, A), (1, B), (1, C), (0, D).
    void add(const QTreeWidgetItem* item, int level)
    {
        FNodes.append({level, item->text(0)});
        for (int i = 0; i < item->childCount(); ++i)
            add(item->child(i), level + 1);
    }
    QList<std::pair<int, QString>> FNodes;
};

} // namespace

TfmSubList::TfmSubList(QWidget* owner, QWidget* tabSheet)
    : TOlderListScreen(owner, tabSheet, GridKeyName, picklists::LangText(QStringLiteral("message437")))
{
    build();
}

TfmSubList::TfmSubList(QWidget* owner)
    : TOlderListScreen(owner, GridKeyName, picklists::LangText(QStringLiteral("message437")))
{
    build();
}

// Defined here, where TfmSubTariff is a complete type, as deleting the kept dialog requires.
TfmSubList::~TfmSubList() = default;

void TfmSubList::build()
{
    setObjectName(QStringLiteral("fmSubList"));
    setWindowTitle(QStringLiteral("Субдилеры"));
    // The tariff dialog reads the answer's "Оптовый/2024-03-01"; the cell shows its date by the rule.
    ShowFieldAs(QStringLiteral("tariff_next"),
                [](QTableWidgetItem& cell, const QString& value) { cell.setText(FormatDatesInText(value)); });

    btnReg = new QPushButton(QStringLiteral("Регистрация"), this);
    btnReg->setObjectName(QStringLiteral("btnReg"));
    cbSort = new QComboBox(this);
    cbSort->setObjectName(QStringLiteral("cbSort"));
    cbSort->setMinimumContentsLength(20);
    cbOnlyDealers = new QCheckBox(QStringLiteral("Только дилеры"), this);
    cbOnlyDealers->setObjectName(QStringLiteral("cbOnlyDealers"));
    cbOnlyDealers->setChecked(true);
    btnShow->setText(QStringLiteral("Обновить данные"));
    btnShow->setToolTip(QStringLiteral("Обновить данные"));
    btnFind = new QPushButton(QStringLiteral("Найти"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setToolTip(QStringLiteral("Найти"));
    btnFindNext = new QPushButton(QStringLiteral("Найти далее"), this);
    btnFindNext->setObjectName(QStringLiteral("btnFindNext"));
    btnFindNext->setToolTip(QStringLiteral("Найти далее"));
    // Stays off until a search has left a text to repeat; setFindText switches it together with
    // miFindNext.
    btnFindNext->setEnabled(false);
    btnMore->hide();
    // The row height follows the font, so a larger font does not cut the text.
    sgList->verticalHeader()->setDefaultSectionSize(sgList->fontMetrics().height() + 8);

    FilterArea->addWidget(btnReg, 1, 0);
    FilterArea->addWidget(new QLabel(QStringLiteral("Порядок сортировки:"), this), 0, 1);
    FilterArea->addWidget(cbSort, 1, 1);
    FilterArea->addWidget(cbOnlyDealers, 1, 2);
    FilterArea->addWidget(btnFind, 1, 3);
    FilterArea->addWidget(btnFindNext, 1, 4);
    FilterArea->setColumnStretch(5, 1);

    // The grid and the tree side by side.
    treeSub = new QTreeWidget(this);
    treeSub->setObjectName(QStringLiteral("treeSub"));
    treeSub->setHeaderHidden(true);
    treeSub->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pnlId = new QWidget(this);
    pnlId->setObjectName(QStringLiteral("pnlId"));
    auto* pnlLayout = new QVBoxLayout(pnlId);
    pnlLayout->setContentsMargins(0, 0, 0, 0);
    pnlLayout->addWidget(treeSub);
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    // The grid leaves the base screen's layout and moves into the splitter, which is then added to
    // that layout in its stead.
    layout()->removeWidget(sgList);
    splitter->addWidget(sgList);
    splitter->addWidget(pnlId);
    // Extra width is shared three to one between the grid and the tree.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    // The cast is unchecked: it holds only as long as the base screen's layout is a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addWidget(splitter, 1);

    // The pop-up of the grid.
    auto action = [this](const char* name, const QString& text, void (TfmSubList::*handler)(),
                         const QKeySequence& keys = QKeySequence()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        // A shortcut with this context works through the widget the action was added to, so the
        // action is added to the screen itself. The keys then work while the focus is in the grid,
        // the tree or another child.
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        // The items carry no number: the windows they open check none, and the server refuses what the key lacks.
        connect(a, &QAction::triggered, this, [this, handler] {
            TRoadScope road(0);
            Guarded([this, handler] { (this->*handler)(); });
        });
        return a;
    };
    miReg = action("miReg", QStringLiteral("Регистрация нового субдилера"), &TfmSubList::RegClick, QKeySequence(Qt::Key_Insert));
    miRegData = action("miRegData", QStringLiteral("Регистрационные данные"), &TfmSubList::RegDataClick);
    miChangeLogin = action("miChangeLogin", QStringLiteral("Изменить логин"), &TfmSubList::ChangeLoginClick);
    miChangePassword = action("miChangePassword", QStringLiteral("Изменить пароль"), &TfmSubList::ChangePasswordClick);
    miSubCorr = action("miSubCorr", QStringLiteral("Корректирующее списание средств"), &TfmSubList::SubCorrClick);
    miSubCorrOver = action("miSubCorrOver", QStringLiteral("Списание овердрафта"), &TfmSubList::SubCorrOverClick);
    miSubTransfer = action("miSubTransfer", QStringLiteral("Зачисление на счет"), &TfmSubList::SubTransferClick);
    miDealerTariff = action("miDealerTariff", QStringLiteral("Дилерский тариф"), &TfmSubList::DealerTariffClick);
    miCompensation = action("miCompensation", QStringLiteral("Индивидуальные дополнения к тарифу"),
                            &TfmSubList::CompensationClick);
    miTerminals = action("miTerminals", QStringLiteral("Список терминалов"), &TfmSubList::TerminalsClick);
    miRemote = action("miRemote", QStringLiteral("Удаленное управление"), &TfmSubList::RemoteClick);
    miCopyId = action("miCopyId", QStringLiteral("Копировать ID"), &TfmSubList::CopyIdClick);
    miCopyEmail = action("miCopyEmail", QStringLiteral("Копировать E-mail"), &TfmSubList::CopyEmailClick);
    miFind = action("miFind", QStringLiteral("Найти..."), &TfmSubList::FindClick, QKeySequence(Qt::CTRL | Qt::Key_F));
    miFindNext = action("miFindNext", QStringLiteral("Найти далее"), &TfmSubList::FindNextClick);
    miFindNext->setEnabled(false);
    miRefresh = action("miRefresh", QStringLiteral("Обновить список"), &TfmSubList::btnShowClick, QKeySequence(Qt::Key_F5));
    miExport->setText(QStringLiteral("Экспортировать список в Excel"));
    miExportTree = action("miExportTree", QStringLiteral("Экспортировать дерево в Excel"), &TfmSubList::ExportTreeClick);

    // Empties the menu so that the order can be set anew. QMenu::clear deletes actions the menu
    // itself owns, so miExport, which is added again below, must not belong to pmGrid.
    pmGrid->clear();
    pmGrid->addAction(miReg);
    QMenu* dealer = pmGrid->addMenu(QStringLiteral("Настройка данных дилера"));
    dealer->addActions({miRegData, miChangeLogin, miChangePassword});
    QMenu* finance = pmGrid->addMenu(QStringLiteral("Финансы"));
    finance->addActions({miSubCorr, miSubCorrOver, miSubTransfer});
    pmGrid->addAction(miDealerTariff);
    pmGrid->addAction(miCompensation);
    QMenu* terminals = pmGrid->addMenu(QStringLiteral("Терминалы"));
    terminals->addActions({miTerminals, miRemote});
    pmGrid->addSeparator();
    pmGrid->addActions({miCopyId, miCopyEmail});
    pmGrid->addSeparator();
    pmGrid->addActions({miFind, miFindNext, miRefresh});
    pmGrid->addSeparator();
    pmGrid->addActions({miExport, miExportTree});

    connect(btnReg, &QPushButton::clicked, this, [this] { Guarded([this] { RegClick(); }); });
    connect(btnFind, &QPushButton::clicked, this, [this] { Guarded([this] { FindClick(); }); });
    connect(btnFindNext, &QPushButton::clicked, this, [this] { Guarded([this] { FindNextClick(); }); });
    // The activated signal comes from the user's choice and not from code, so refilling the box
    // after a load does not sort the grid. Picking the same entry again sorts once more.
    connect(cbSort, &QComboBox::activated, this, [this](int index) { Guarded([this, index] { cbSortClose(index); }); });

    if (dmApi)
        dmApi->SetFormLang(this);
    // The load is passed as a callback, wrapped in Guarded like the button handlers, because it
    // runs outside this call's own error handling.
    LoadAfterRightCheck(this, [this] { Guarded([this] { btnShowClick(); }); });
}

void TfmSubList::closeEvent(QCloseEvent* event)
{
    // Drops the kept tariff dialog, so the next use builds a new one and reads the tariff list
    // from the server again.
    FTariff.reset();
    TOlderListScreen::closeEvent(event);
}

// The group is sent in either case: 313 with the box ticked, -1 without it.
uCMD_::TFormFields TfmSubList::ListFields() const
{
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("code_group"), cbOnlyDealers->isChecked() ? QStringLiteral("313") : QStringLiteral("-1"));
    return fields;
}

void TfmSubList::btnShowClick()
{
    FetchList(ListFields(), QStringLiteral("sub_getlist_id"));
    applyInitialWidths();
    // Cleared before the answer is looked at, so a missing answer or table leaves no entries from
    // an earlier load.
    cbSort->clear();
    // Entries follow the order of the answer's fields, on which cbSortClose relies. A field
    // without a title is listed under its own name.
    if (const uCMD_::TResultFields* table = Answer() ? Answer()->Table.get() : nullptr)
        for (int c = 0; c < table->ColName.size(); ++c)
            cbSort->addItem(table->ColRName.value(c, table->ColName.at(c)));
    ResTree = GridFill::FillSubdealerTree(treeSub);
    treeSub->expandAll();
}

// Walks the answer's fields while column counts just the shown ones. With fields A, B and C and B
// switched off, A gets column 1 and width 133, C gets column 2 and width 80.
void TfmSubList::applyInitialWidths()
{
    // The list's own widths for the columns the user has not sized yet (the shared default fits no ID).
    static const int widths[] = {60, 133, 80, 83, 120, 153, 157};
    const uCMD_::TResultFields* table = Answer() ? Answer()->Table.get() : nullptr;
    // Without dmApi there is no settings path to look up saved widths in, so the columns stay as
    // they are.
    if (!table || !dmApi)
        return;
    const TGridLayout layout(dmApi->PathSettings);
    const TIniFile ini(layout.FieldsFile());
    const QString section = layout.LayoutSection(GridKeyName);
    // Column 0 comes from no field and has no saved width to respect, so it is set on every load.
    sgList->setColumnWidth(0, widths[0]);
    int column = 1;
    for (const QString& field : table->ColName) {
        // Ends after column 6, the last one with a width in the table, or earlier if the grid is
        // narrower; further columns keep their size.
        if (column >= int(std::size(widths)) || column >= sgList->columnCount())
            break;
        // A field with no saved mark counts as shown. A hidden one is skipped without using up a
        // width.
        if (!ini.ReadBool(section, field + QStringLiteral("Chk"), true))
            continue;
        if (!ini.ValueExists(section, field + QStringLiteral("Wdth")))
            sgList->setColumnWidth(column, widths[column]);
        // Moves on even when a saved width was left alone, so that the next field still meets its
        // own column.
        ++column;
    }
}

// Empty when there is no current row (-1), when the current row is 0, or when the cell has no
// item. Callers have to expect that.
QString TfmSubList::SelectedId() const
{
    const int row = sgList->currentRow();
    const QTableWidgetItem* item = row > 0 ? sgList->item(row, 1) : nullptr;
    return item ? item->text().trimmed() : QString();
}

// Follows the same rules as SelectedId, with the text taken from column 3.
QString TfmSubList::SelectedEmail() const
{
    const int row = sgList->currentRow();
    const QTableWidgetItem* item = row > 0 ? sgList->item(row, 3) : nullptr;
    return item ? item->text().trimmed() : QString();
}

void TfmSubList::cbSortClose(int index)
{
    // Entry 0 stands for column 1, since column 0 is not a field of the answer. Entry 5 therefore
    // needs a grid of at least seven columns; an index outside the grid is ignored.
    if (index >= 0 && index + 1 < sgList->columnCount())
        TFace::SortStringGrid(*sgList, index + 1);
}

void TfmSubList::RegClick()
{
    // No ID is passed, so registration does not depend on the selected row.
    RunDialog(QStringLiteral("TfmRegSubdealer"), {{QStringLiteral("FSubdealer"), true}}, this);
}

void TfmSubList::RegDataClick()
{
    throw std::runtime_error("not implement.");
}

void TfmSubList::ChangeLoginClick()
{
    // The window's class and its properties are given as text, so the compiler will not notice a
    // renamed class or property. This holds for the other RunDialog calls too.
    RunDialog(QStringLiteral("TfmSecChangeLogin"), {{QStringLiteral("uid"), SelectedId()}, {QStringLiteral("admin"), true}},
              this);
}

void TfmSubList::ChangePasswordClick()
{
    RunDialog(QStringLiteral("TfmSecChangePassword"),
              {{QStringLiteral("uid"), SelectedId()}, {QStringLiteral("admin"), true}}, this);
}

void TfmSubList::SubCorrClick()
{
    RunDialog(QStringLiteral("TfmSubCorr"), {{QStringLiteral("uid"), SelectedId()}}, this);
}

void TfmSubList::SubCorrOverClick()
{
    RunDialog(QStringLiteral("TfmSubCorrOver"), {{QStringLiteral("uid"), SelectedId()}, {QStringLiteral("admin"), false}},
              this);
}

void TfmSubList::SubTransferClick()
{
    // The plain corrective credit, without the lists the users screen prepares.
    RunDialog(QStringLiteral("TfmSubTransfer"), {{QStringLiteral("uid"), SelectedId()}}, this);
}

void TfmSubList::DealerTariffClick()
{
    const QString id = SelectedId();
    const QString tariff = CurrentValue(QStringLiteral("tariff"));
    // Taken from the answer and not from the cell, whose date has been reformatted for display;
    // Prepare can parse just the yyyy-MM-dd form.
    const QString tariffNext = CurrentValue(QStringLiteral("tariff_next"));
    // Built on first use, which also loads its tariff list; later clicks reuse both.
    if (!FTariff)
        FTariff = std::make_unique<TfmSubTariff>(this);
    FTariff->Prepare(id, tariff, tariffNext);
    // Reloads after a saved change, so that the grid shows the new planned tariff; a cancelled
    // dialog costs no request.
    if (ExecModal(*FTariff) == QDialog::Accepted)
        btnShowClick();
}

void TfmSubList::CompensationClick()
{
    ShowAdmIdCompensation(SelectedId(), this);
}

void TfmSubList::TerminalsClick()
{
    ShowTerminalsOf(SelectedId(), this);
}

void TfmSubList::RemoteClick()
{
    const QString id = SelectedId();
    // With no subdealer selected the click does nothing and shows no message.
    if (id.isEmpty())
        return;
    // A missing dmApi and a failed start end in the same message; the first test also keeps the
    // call off a null pointer.
    if (!dmApi || !dmApi->StartAdminClient(id))
        ShowError(QStringLiteral("Не удалось запустить программу удаленного управления терминалами."));
}

void TfmSubList::CopyIdClick()
{
    SetClipboardText(SelectedId());
}

void TfmSubList::CopyEmailClick()
{
    SetClipboardText(SelectedEmail());
}

// Keeps the text and both "find next" controls in step, so findStr should be changed through here.
void TfmSubList::setFindText(const QString& text)
{
    findStr = text;
    btnFindNext->setEnabled(!findStr.isEmpty());
    miFindNext->setEnabled(!findStr.isEmpty());
}

void TfmSubList::FindClick()
{
    // Forgetting the old text is all that sets a new search apart from a repeated one.
    setFindText(QString());
    FindNextClick();
}

void TfmSubList::FindNextClick()
{
    // Starts empty, so if the search does not fill it in, the remembered text is cleared and "find
    // next" is switched off.
    QString found;
    TFace::FindInStringGrid(*sgList, findStr, found, {1, 2, 3});
    setFindText(found);
}

void TfmSubList::ExportTreeClick()
{
    TExcel excel(picklists::LangText(QStringLiteral("message438")));
    QString err;
    // An export that was stopped also returns false, but it is not an error and gets no message.
    // The temporary node list lives until the whole condition has been evaluated, which covers the
    // export.
    if (!excel.SaveAsExcelTree(TTreeNodes(*treeSub), err) && !excel.Stopped())
        ShowError(err);
}
