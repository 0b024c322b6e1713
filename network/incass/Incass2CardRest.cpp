/*
 * Shows two checkable card lists, one for the Reject cassette and one for the tube, and turns the
 * ticked rows into text for the caller. The caller fills rejectCard and tubeCard, then runs
 * Execute, which draws them through Prepare and Fill, and reads GetRejectData and GetTubeData
 * afterwards. List rows and card lists are tied by index, so row i must stay card i. The user's
 * ticks and additions set FChanged, which enables saving. A second, smaller dialog asks for the
 * type and number of a card to add, and AddCard puts the result at the end of the chosen list.
 */
#include "network/incass/Incass2CardRest.h"

#include "core/channel/OlderCMD.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "network/incass/IncassKit.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Text of the single row that Fill shows for an empty list; it stands for no card.
const QString kNoData = QStringLiteral("Нет данных");

} // namespace

TfmIncass2CardRest::TfmIncass2CardRest(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmIncass2CardRest"));
    setWindowTitle(QStringLiteral("Инкассационные остатки по картам"));
    resize(620, 480);
    auto list = [this](const char* name) {
        auto* l = new QTreeWidget(this);
        l->setObjectName(QLatin1String(name));
        l->setRootIsDecorated(false);
        l->setSelectionBehavior(QAbstractItemView::SelectRows);
        l->setEditTriggers(QAbstractItemView::NoEditTriggers);
        l->setHeaderLabels({QStringLiteral("п/п"), QStringLiteral("Тип карты"), QStringLiteral("Номер на карте")});
        l->setColumnWidth(0, 60);
        l->setColumnWidth(1, 220);
        return l;
    };
    auto tool = [this](const char* name, QStyle::StandardPixmap picture, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(picture));
        b->setToolTip(hint);
        return b;
    };
    lvReject = list("lvReject");
    lvTube = list("lvTube");
    btnRejectAdd = tool("btnRejectAdd", QStyle::SP_FileDialogNewFolder, QStringLiteral("Добавить карту"));
    btnRejectAll = tool("btnRejectAll", QStyle::SP_DialogApplyButton, QStringLiteral("Отметить все"));
    btnRejectNone = tool("btnRejectNone", QStyle::SP_DialogResetButton, QStringLiteral("Снять все отметки"));
    btnTubeAdd = tool("btnTubeAdd", QStyle::SP_FileDialogNewFolder, QStringLiteral("Добавить карту"));
    btnTubeAll = tool("btnTubeAll", QStyle::SP_DialogApplyButton, QStringLiteral("Отметить все"));
    btnTubeNone = tool("btnTubeNone", QStyle::SP_DialogResetButton, QStringLiteral("Снять все отметки"));
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отменить"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto group = [this](const QString& caption, QTreeWidget* l, QToolButton* add, QToolButton* all, QToolButton* none) {
        auto* box = new QGroupBox(caption, this);
        auto* tools = new QVBoxLayout;
        for (QToolButton* b : {add, all, none})
            tools->addWidget(b);
        tools->addStretch();
        auto* row = new QHBoxLayout(box);
        row->addWidget(l, 1);
        row->addLayout(tools);
        return box;
    };
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group(QStringLiteral(" Reject карт "), lvReject, btnRejectAdd, btnRejectAll, btnRejectNone), 1);
    layout->addWidget(group(QStringLiteral(" Туба для выдачи карт "), lvTube, btnTubeAdd, btnTubeAll, btnTubeNone), 1);
    layout->addLayout(buttons);

    connect(btnRejectAdd, &QToolButton::clicked, this, [this] { GuardedAction([this] { AddCard(TGroup::Reject); }); });
    connect(btnTubeAdd, &QToolButton::clicked, this, [this] { GuardedAction([this] { AddCard(TGroup::Tube); }); });
    connect(btnRejectAll, &QToolButton::clicked, this, [this] { MarkAll(TGroup::Reject, true); });
    connect(btnRejectNone, &QToolButton::clicked, this, [this] { MarkAll(TGroup::Reject, false); });
    connect(btnTubeAll, &QToolButton::clicked, this, [this] { MarkAll(TGroup::Tube, true); });
    connect(btnTubeNone, &QToolButton::clicked, this, [this] { MarkAll(TGroup::Tube, false); });
    // Ticking a box arrives as itemChanged, the same signal that changes made by code give.
    // FFilling keeps what Fill does from counting as a change by the user.
    for (QTreeWidget* l : {lvReject, lvTube})
        connect(l, &QTreeWidget::itemChanged, this, [this] {
            if (!FFilling)
                SetChanged();
        });
    // Saving does nothing until something has changed. Ctrl+Enter below clicks this button instead
    // of accepting directly, and Qt ignores a click on a disabled button, so the key obeys the
    // same rule.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (FChanged)
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(save, &QShortcut::activated, btnSave, &QPushButton::click);
    // Both lists have no rows yet and nothing has changed, so this turns off saving and the four
    // mark buttons until Prepare runs.
    UpdateButtons();
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Rebuilds one list from its cards, in card order, because Data later finds a card's tick by the
// same index. The shown number is the index plus one: the card at index 0 appears as 1.
void TfmIncass2CardRest::Fill(QTreeWidget* list, const incass::TCardListRest& cards)
{
    FFilling = true;
    // Painting is held back while the rows are replaced and resumes once the new ones are in
    // place.
    list->setUpdatesEnabled(false);
    list->clear();
    const QColor text(0x00, 0x80, 0x00);
    QList<QTreeWidgetItem*> items;
    // An empty list gets one placeholder row, so the list has at least one row from here on.
    if (cards.isEmpty())
        items.append(new QTreeWidgetItem(QStringList{QString(), kNoData, QString()}));
    for (int i = 0; i < cards.size(); ++i)
        items.append(new QTreeWidgetItem(
            QStringList{QString::number(i + 1), cards.at(i).CardType, cards.at(i).Number}));
    for (int i = 0; i < items.size(); ++i) {
        QTreeWidgetItem* item = items.at(i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // Two shades of green alternate: rows 0, 2 and 4 get the lighter one, rows 1, 3 and 5 the
        // darker one.
        const QColor back = i % 2 == 0 ? QColor(0xEC, 0xFF, 0xEC) : QColor(0xDC, 0xFF, 0xDC);
        for (int c = 0; c < 3; ++c) {
            item->setForeground(c, text);
            item->setBackground(c, back);
        }
    }
    list->addTopLevelItems(items);
    // Row 0 exists even without cards, thanks to the placeholder.
    list->setCurrentItem(list->topLevelItem(0));
    list->setUpdatesEnabled(true);
    FFilling = false;
    UpdateButtons();
}

void TfmIncass2CardRest::Prepare()
{
    Fill(lvReject, rejectCard);
    Fill(lvTube, tubeCard);
    // Cleared after both fills, so the dialog opens with saving disabled even if it was changed in
    // an earlier run.
    FChanged = false;
    UpdateButtons();
}

bool TfmIncass2CardRest::Execute()
{
    Prepare();
    return ExecModal(*this) == QDialog::Accepted;
}

// Copies the cards and sets the marks on the copy, so rejectCard and tubeCard keep their own
// Checked values. The loop runs over the cards, not over the rows: with no cards it does not run
// at all, and a tick on the placeholder row is never read.
QString TfmIncass2CardRest::Data(const QTreeWidget* list, const incass::TCardListRest& cards) const
{
    incass::TCardListRest marked = cards;
    for (int i = 0; i < marked.size(); ++i) {
        // topLevelItem gives null for a missing row, for example when the caller has added cards
        // since the last Fill; such a card counts as unmarked.
        const QTreeWidgetItem* item = list->topLevelItem(i);
        marked[i].Checked = item && item->checkState(0) == Qt::Checked;
    }
    return incass::CardRestText(marked, true);
}

QString TfmIncass2CardRest::GetRejectData() const
{
    return Data(lvReject, rejectCard);
}

QString TfmIncass2CardRest::GetTubeData() const
{
    return Data(lvTube, tubeCard);
}

void TfmIncass2CardRest::AddCard(TGroup group)
{
    TfmIncass2CardRestAdd dialog(this);
    if (!dialog.Execute())
        return;
    // A reference to the member list, so the appended card stays there and Data will include it. A
    // copy would show the card in the list but lose it from the result.
    incass::TCardListRest& cards = group == TGroup::Reject ? rejectCard : tubeCard;
    cards.append(incass::RCardListRest::Make(dialog.GetCardType(), dialog.GetCodeType(), dialog.GetCardNum()));
    Fill(group == TGroup::Reject ? lvReject : lvTube, cards);
    // Called explicitly, because Fill runs with FFilling set and reports no change of its own.
    SetChanged();
}

// Sets the boxes one by one. FFilling is off here, so each box that changes emits itemChanged, and
// SetChanged runs through that connection instead of being called from here.
void TfmIncass2CardRest::MarkAll(TGroup group, bool checked)
{
    QTreeWidget* list = group == TGroup::Reject ? lvReject : lvTube;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// The flag does not compare states: ticking a box and clearing it again still leaves the dialog
// changed. Prepare is what resets it.
void TfmIncass2CardRest::SetChanged()
{
    FChanged = true;
    UpdateButtons();
}

void TfmIncass2CardRest::UpdateButtons()
{
    btnSave->setEnabled(FChanged);
    btnRejectAll->setEnabled(lvReject->topLevelItemCount() > 0);
    btnRejectNone->setEnabled(lvReject->topLevelItemCount() > 0);
    btnTubeAll->setEnabled(lvTube->topLevelItemCount() > 0);
    btnTubeNone->setEnabled(lvTube->topLevelItemCount() > 0);
}

TfmIncass2CardRestAdd::TfmIncass2CardRestAdd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmIncass2CardRestAdd"));
    setWindowTitle(QStringLiteral("fmIncass2CardRestAdd"));
    cbCardType = new QComboBox(this);
    cbCardType->setObjectName(QStringLiteral("cbCardType"));
    cbCardType->setEditable(true);
    // A typed type stays in the edit line and does not become an entry, so GetCodeType can still
    // tell it from the server's types.
    cbCardType->setInsertPolicy(QComboBox::NoInsert);
    cbCardType->setMaxVisibleItems(60);
    cbCardType->setMinimumWidth(260);
    edtCardNum = new QLineEdit(this);
    edtCardNum->setObjectName(QStringLiteral("edtCardNum"));
    const incass::TApplyCancel buttons =
        incass::ApplyCancelRow(this, QStringLiteral("Применить"), QStringLiteral("Отменить"));
    btnApply = buttons.Apply;
    btnCancel = buttons.Cancel;
    connect(btnApply, &QPushButton::clicked, this, &QDialog::accept);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Тип карты:"), cbCardType);
    form->addRow(QStringLiteral("Номер карты:"), edtCardNum);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.Row);

    GuardedAction([this] {
        if (!dmApi || !dmApi->GetCMD_())
            throw std::runtime_error("CMD is empty");
        const uCMD_::TResultCMDPtr answer = dmApi->GetCMD_()->SendCMD({}, QStringLiteral("getlist_mcard_type"));
        const QSignalBlocker block(cbCardType);
        // An answer without a table leaves the box empty, and a type can still be typed. Each row
        // gives one entry from its columns 1 and 0; GetCodeType reads the code back from the
        // entry's data.
        if (answer->Table)
            for (int row = 0; row < answer->Table->RowCount; ++row)
                ComboAddItem(cbCardType, answer->Table->Cell(row, 1), answer->Table->Cell(row, 0));
        // The first type is preselected; -1 means no selection when nothing was loaded.
        cbCardType->setCurrentIndex(cbCardType->count() > 0 ? 0 : -1);
    });
    edtCardNum->clear();
    if (dmApi)
        dmApi->SetFormLang(this);
}

QString TfmIncass2CardRestAdd::GetCardNum() const
{
    return edtCardNum->text();
}

QString TfmIncass2CardRestAdd::GetCardType() const
{
    return cbCardType->currentText();
}

// Looks up the text instead of using the current index, because in an editable box the index can
// stay on the earlier entry while other text is typed. Text equal to an entry gives that entry's
// code; a typed 12 that matches no entry gives 12.
int TfmIncass2CardRestAdd::GetCodeType() const
{
    const int index = cbCardType->findText(cbCardType->currentText(), Qt::MatchExactly);
    return StrToInteger(index >= 0 ? cbCardType->itemData(index).toString() : cbCardType->currentText());
}
