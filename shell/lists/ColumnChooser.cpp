/*
 * Lets the user tick the columns a grid shows and stores the ticks as booleans in an ini file.
 * LoadFields or LoadOlderFields sets the section and the form of the keys, then fills FDataSet
 * with one row per field, ticked from the file or from a default. btnSaveParamsClick writes the
 * rows back under the keys they were read by. The functions at the end build a new dialog for each
 * call, load it, run it modally and return whether it was accepted; applying the choice is left to
 * the caller.
 */
#include "shell/lists/ColumnChooser.h"

#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/grid/GridLayout.h"
#include "shell/ModalRunner.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const QString kField = QStringLiteral("Field");
const QString kFieldName = QStringLiteral("FieldName");
} // namespace

TFmColumnsSettings::TFmColumnsSettings(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      FIni(std::make_unique<TIniFile>(QDir(TFace::LayoutFolder()).filePath(QStringLiteral("Fields.ini")))),
      FDataSet(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("FmColumnsSettings"));
    setWindowTitle(QStringLiteral("Выбор столбцов"));
    resize(380, 460);

    pnlInfo = new QWidget(this);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    pnlInfo->setAutoFillBackground(true);
    QPalette infoPalette = pnlInfo->palette();
    infoPalette.setColor(QPalette::Window, palette().color(QPalette::Base));
    pnlInfo->setPalette(infoPalette);
    auto* infoLayout = new QHBoxLayout(pnlInfo);
    imgInfo = new QLabel(pnlInfo);
    imgInfo->setObjectName(QStringLiteral("imgInfo"));
    imgInfo->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    lblInfo = new QLabel(QStringLiteral("Настройка видимости столбцов таблицы"), pnlInfo);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    infoLayout->addWidget(imgInfo);
    infoLayout->addWidget(lblInfo, 1);

    // storeKey reads these fields by position, column 0 for the caption and column 1 for the field
    // name, so their order matters.
    FDataSet->SetFieldDefs({{kField, TFieldType::String, FieldSize, QStringLiteral("Поля"), true},
                            {kFieldName, TFieldType::String, FieldSize, QString(), false}});
    FDataSet->Open();

    DBGrid = new TGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->SetTable(FDataSet.get());
    DBGrid->SetCheckColumnVisible(true);
    DBGrid->SetSearchPanelVisible(true);
    DBGrid->SearchEdit()->setPlaceholderText(QStringLiteral("Поиск..."));
    DBGrid->SetColumnWidth(0, 300);

    btnSaveParams = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSaveParams->setObjectName(QStringLiteral("btnSaveParams"));
    btnSaveParams->setToolTip(QStringLiteral("Добавить поле"));
    btnSaveParams->setDefault(true);
    btnSaveParams->setAutoDefault(true);
    connect(btnSaveParams, &QPushButton::clicked, this, &TFmColumnsSettings::btnSaveParamsClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSaveParams);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(pnlInfo);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->addWidget(DBGrid, 1);
    body->addLayout(buttons);
    layout->addLayout(body, 1);
}

// Members are destroyed before QWidget deletes its children, so DBGrid outlives FDataSet and must
// not keep a pointer to it.
TFmColumnsSettings::~TFmColumnsSettings()
{
    // The grid forgets the table before the table goes.
    DBGrid->SetTable(nullptr);
}

// The load type and section are set before the rows because storeKey and the file lookups use
// them; a key of Orders gives the section Orders_vis. FKeySuffix is left as it stands, which is
// empty in a new dialog.
void TFmColumnsSettings::LoadFields(const TMemTable& memTable, const IDataSetPtr& table, const QString& key,
                                    const QString& loadType, const TGrid* grid)
{
    FLoadType = loadType;
    FSectionName = key + QStringLiteral("_vis");
    const IColumnHeadCollectionPtr header = table ? table->GetHeader() : nullptr;
    const bool sectionExists = FIni->SectionExists(FSectionName);

    FDataSet->DisableControls();
    FDataSet->Close();
    FDataSet->Open();
    for (int field = 0; field < memTable.FieldCount(); ++field) {
        const QString name = memTable.Field(field).Name;
        QString caption;
        if (header)
            if (const int column = header->IndexOf(name); column >= 0)
                caption = header->GetItemByIndex(column)->GetCaption();
        // A field the answer does not name, or names without a caption, is listed by its name.
        if (caption.isEmpty())
            caption = name;
        FDataSet->Append();
        FDataSet->SetValue(0, caption.left(FieldSize));
        // The name stays whole: it is the key the grid loader reads.
        FDataSet->SetValue(1, name);
        FDataSet->Post();

        // Post has to come first: the new row's number is taken from the record count, and
        // storeKey reads its cells.
        const int row = FDataSet->RecordCount() - 1;
        const bool current = grid ? grid->ColumnVisible(grid->FindColumn(name)) : memTable.Field(field).Visible;
        // A stored tick wins over the current visibility; a section or entry not there yet, or an
        // empty key, leaves the current one.
        const QString stored = storeKey(row);
        const bool checked =
            sectionExists && !stored.isEmpty() ? FIni->ReadBool(FSectionName, stored, current) : current;
        FDataSet->SetMarked(row, checked);
    }
    FDataSet->First();
    FDataSet->EnableControls();
}

// There is no grid to ask here, so a field without a stored entry starts ticked. With the suffix a
// field Sum is kept as SumChk, and the section name comes from the grid layout instead of the _vis
// form.
void TFmColumnsSettings::LoadOlderFields(const uCMD_::TResultFields& table, const QString& key)
{
    FLoadType = QStringLiteral("Fields");
    FKeySuffix = QStringLiteral("Chk");
    FSectionName = TGridLayout(TFace::LayoutFolder()).LayoutSection(key);
    FDataSet->DisableControls();
    FDataSet->Close();
    FDataSet->Open();
    for (int c = 0; c < table.ColName.size(); ++c) {
        const QString name = table.ColName.at(c);
        const QString caption = table.ColRName.value(c).isEmpty() ? name : table.ColRName.value(c);
        FDataSet->Append();
        FDataSet->SetValue(0, caption.left(FieldSize));
        FDataSet->SetValue(1, name);
        FDataSet->Post();
        const int row = FDataSet->RecordCount() - 1;
        FDataSet->SetMarked(row, FIni->ReadBool(FSectionName, storeKey(row), true));
    }
    FDataSet->First();
    FDataSet->EnableControls();
}

// Loading and saving both build their keys here, so the two stay in step. For any type but Fields
// the key is the caption as listed: one of 30 characters is stored under its first 25.
QString TFmColumnsSettings::storeKey(int row) const
{
    return FDataSet->Cell(row, FLoadType == QLatin1String("Fields") ? 1 : 0).toString() + FKeySuffix;
}

void TFmColumnsSettings::btnSaveParamsClick()
{
    if (FDataSet->MarkedCount() == 0) {
        ShowError(QStringLiteral("Необходимо включить хотя бы один столбец!"));
        return;
    }
    // Unticked rows are written too, as false, so that the next load does not fall back to its
    // default for them. The first failed write shows its reason and leaves the dialog open, with
    // the rows before it already written.
    for (int row = 0; row < FDataSet->RecordCount(); ++row) {
        QString reason;
        if (!FIni->WriteBool(FSectionName, storeKey(row), FDataSet->IsMarked(row), reason)) {
            ShowError(reason);
            return;
        }
    }
    accept();
}

void TFmColumnsSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored; the
    // dialog then stays where the user put it.
    if (event->spontaneous())
        return;
    // This follows the base handler, which may place the dialog itself. At 380 by 460 the corner
    // goes 189 left of and 229 above the middle of the available area.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

bool EditFieldsWithParam(TGrid& grid, const IDataSetPtr& table, const QString& key, const QString& loadType,
                         QWidget* parent)
{
    if (!grid.Table())
        return false;
    TFmColumnsSettings form(parent);
    form.LoadFields(*grid.Table(), table, key, loadType, &grid);
    return form.exec() == QDialog::Accepted;
}

bool EditFieldsWithParam(const TMemTable& memTable, const IDataSetPtr& table, const QString& key,
                         const QString& loadType, QWidget* parent)
{
    TFmColumnsSettings form(parent);
    form.LoadFields(memTable, table, key, loadType);
    return form.exec() == QDialog::Accepted;
}

bool EditOlderGridColumns(const uCMD_::TResultFields& table, const QString& key, QWidget* parent)
{
    TFmColumnsSettings form(parent);
    form.LoadOlderFields(table, key);
    return ExecModal(form) == QDialog::Accepted;
}
