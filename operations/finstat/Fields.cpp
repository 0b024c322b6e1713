/*
 * Lets the user choose which columns a list asks for and keeps the choice in Fields.ini, one
 * section per grid key, with the column name as the entry and "1" or "0" as its value.
 * EditFieldsWithParam builds the dialog, fills it through LoadFields and runs it; the save button
 * writes the marks back and accepts. The two GetVisibleFields forms open the same file themselves,
 * one to show or hide grid columns, the other to build a comma list of names. LoadFields must run
 * before a save, because it sets the section the marks go to.
 */
#include "operations/finstat/Fields.h"

#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/dialogs/DialogLayout.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace Fields {

namespace {

const QString kField = QStringLiteral("Field");
const QString kFieldName = QStringLiteral("FieldName");

QString FieldsFile() { return QDir(TFace::LayoutFolder()).filePath(QStringLiteral("Fields.ini")); }
// The dialog and both GetVisibleFields forms build the section name here, so key "abc" means
// "abc_vis" for all of them; another suffix would lose touch with the choices already stored.
QString SectionOf(const QString& key) { return key + QStringLiteral("_vis"); }

} // namespace

TfmFields::TfmFields(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FIni(std::make_unique<TIniFile>(FieldsFile())), FDataSet(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("fmFields"));
    setWindowTitle(QStringLiteral("Выбор столбцов"));
    resize(380, 460);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlTop"));
    header->setAutoFillBackground(true);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Window, palette().color(QPalette::Base));
    header->setPalette(headerPalette);
    auto* headerLayout = new QHBoxLayout(header);
    auto* image = new QLabel(header);
    image->setObjectName(QStringLiteral("imgInfo"));
    image->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    lblInfo = new QLabel(QStringLiteral("Столбцы таблицы"), header);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    QFont bold = lblInfo->font();
    bold.setBold(true);
    lblInfo->setFont(bold);
    headerLayout->addWidget(image);
    headerLayout->addWidget(lblInfo, 1);

    // Names and captions stay whole: a cut name would ask the server for a column it does not have.
    FDataSet->SetFieldDefs({{kField, TFieldType::String, 0, QStringLiteral("Поля"), true},
                            {kFieldName, TFieldType::String, 0, QString(), false}});
    FDataSet->Open();

    DBGrid = new TGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->SetTable(FDataSet.get());
    DBGrid->SetCheckColumnVisible(true);
    DBGrid->SetColumnWidth(0, 300);

    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnSave->setAutoDefault(true);
    connect(btnSave, &QPushButton::clicked, this, &TfmFields::btnSaveClick);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    LayOutPanelGridButtons(this, header, DBGrid, {btnSave, btnClose});

    if (dmApi)
        dmApi->SetFormLang(this);
}

// The grid is a child widget, which the base destructor deletes after the unique_ptr members of
// this class are gone, so without the detach it would outlive its table.
TfmFields::~TfmFields()
{
    // The grid forgets the table before the table goes.
    DBGrid->SetTable(nullptr);
}

bool TfmFields::LoadFields(const QString& allFields, const QString& allCaptions, const QString& key,
                           QString& reason)
{
    FSectionName = SectionOf(key);
    const QStringList names = allFields.split(QLatin1Char(','));
    const QStringList captions = allCaptions.split(QLatin1Char(','));
    // Names and captions are paired by position and the shorter list sets the count: three names
    // with two captions give two rows. An empty text still splits into one empty name, which the
    // loop skips.
    const qsizetype count = std::min(names.size(), captions.size());

    // A failed write does not end the loop: the remaining rows are still added and EnableControls
    // is reached, but no more defaults are written, so `reason` keeps the first failure.
    bool written = true;
    FDataSet->DisableControls();
    FDataSet->Close();
    FDataSet->Open();
    for (qsizetype i = 0; i < count; ++i) {
        const QString name = names[i].trimmed();
        if (name.isEmpty())
            continue;
        FDataSet->Append();
        FDataSet->SetValue(0, captions[i].trimmed());
        FDataSet->SetValue(1, name);
        FDataSet->Post();
        // A column seen for the first time is asked for until the user says otherwise.
        if (!FIni->ValueExists(FSectionName, name) && written)
            written = FIni->WriteString(FSectionName, name, QStringLiteral("1"), reason);
        // The default of true marks the row even when its "1" could not be written.
        FDataSet->SetMarked(FDataSet->RecordCount() - 1, FIni->ReadBool(FSectionName, name, true));
    }
    FDataSet->First();
    FDataSet->EnableControls();
    return written;
}

void TfmFields::btnSaveClick()
{
    for (int row = 0; row < FDataSet->RecordCount(); ++row) {
        QString reason;
        const QString value = FDataSet->IsMarked(row) ? QStringLiteral("1") : QStringLiteral("0");
        // The entry name comes from the hidden column 1; column 0 holds only the caption. The
        // first failed write ends the save with its reason shown and the dialog still open.
        if (!FIni->WriteString(FSectionName, FDataSet->Cell(row, 1).toString(), value, reason)) {
            ShowError(reason);
            return;
        }
    }
    if (FDataSet->MarkedCount() == 0) {
        ShowError(QStringLiteral("Необходимо включить хотя бы один столбец"));
        return;
    }
    accept();
}

bool EditFieldsWithParam(const QString& allFields, const QString& allCaptions, const QString& key,
                         const QString& mode, QWidget* parent)
{
    Q_UNUSED(mode); // only "Fields" exists: the choice is kept under the column names
    TfmFields form(parent);
    QString reason;
    // A failure here concerns only the stored defaults; the rows are loaded, so the dialog still
    // opens.
    if (!form.LoadFields(allFields, allCaptions, key, reason))
        ShowError(reason);
    return form.exec() == QDialog::Accepted;
}

void GetVisibleFields(TGrid& grid, const QString& key)
{
    const TMemTable* table = grid.Table();
    if (!table)
        return;
    const TIniFile ini(FieldsFile());
    const QString section = SectionOf(key);
    for (int field = 0; field < table->FieldCount(); ++field)
        grid.SetColumnVisible(field, ini.ReadBool(section, table->Field(field).Name, true));
}

bool GetVisibleFields(QString& list, const QString& key)
{
    const TIniFile ini(FieldsFile());
    for (const auto& [name, value] : ini.ReadSectionValues(SectionOf(key))) {
        // Spaces around the value are ignored, so " 1 " counts, while "0", "true" and an empty
        // value do not.
        if (value.trimmed().compare(QLatin1String("1"), Qt::CaseInsensitive) != 0)
            continue;
        // With `list` coming in as "id" and the section holding a=1, b=0, c=1, the result is
        // "id,a,c".
        if (!list.isEmpty())
            list += QLatin1Char(',');
        list += name;
    }
    return !list.isEmpty();
}

} // namespace Fields
