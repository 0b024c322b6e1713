#include "users/regdata/550p_p2.h"

#include "core/answers/GridTableCopy.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageService.h"
#include "shell/Openers.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/export/DBGridEhExportAsXLS8.h"
#include "shell/export/GridExportSource.h"

#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct TResultColumn
{
    const char* Name;
    const char* Caption;
    int Width; // until the user's own widths are stored
};

// The grid's columns in the order shown; the answer's other columns ("xml" among them) stay hidden.
const TResultColumn kColumns[] = {
    {"name", "ФИО или наименование клиента", 220},
    {"date_of_failure", "Дата отказа", 90},
    {"type_and_reason_for_failure", "Тип и причина отказа", 220},
    {"document", "Документ", 140},
    {"inn", "ИНН", 110},
    {"birthdate", "Дата рождения", 100},
    {"ogrn", "ОГРН", 120},
    {"address", "Адрес", 260},
};

const QString kXmlColumn = QStringLiteral("xml");

// A field's text for the request: trimmed, and only from a field the user can fill.
QString FieldValue(const QLineEdit* edit)
{
    return edit->isEnabled() ? edit->text().trimmed() : QString();
}

// The answer's table with its columns in the grid's order, the others after them.
IDataSetPtr InGridOrder(const IDataSetPtr& table)
{
    const IColumnHeadCollectionPtr header = table->GetHeader();
    QList<int> order;
    for (const TResultColumn& c : kColumns)
        if (const int i = header->IndexOf(QString::fromUtf8(c.Name)); i >= 0 && !order.contains(i))
            order.append(i);
    for (int i = 0; i < header->GetCount(); ++i)
        if (!order.contains(i))
            order.append(i);

    IDataSetPtr out = CreateDataSet(header->GetCount(), table->GetRowCount(), table->GetName());
    for (int i : order) {
        const IColumnHeadItemPtr c = header->GetItemByIndex(i);
        out->AddColumn(c->GetName(), c->GetCaption(), c->GetTypeOf(), c->GetVisible(), c->GetProcType());
    }
    for (int row = 0; row < table->GetRowCount(); ++row) {
        TArrayOfVariant values;
        values.reserve(order.size());
        for (int i : order)
            values.append(table->GetItem(row, i));
        out->AddRow(values);
    }
    return out;
}

QLineEdit* MakeEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

// ---- TSearchGroup -------------------------------------------------------------------------------

TSearchGroup::TSearchGroup(const QString& title, QWidget* parent) : QWidget(parent)
{
    Header = new QToolButton(this);
    Header->setText(title);
    Header->setCheckable(true);
    Header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Header->setArrowType(Qt::RightArrow);
    Header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Header->setAutoRaise(true);
    QFont bold = Header->font();
    bold.setBold(true);
    Header->setFont(bold);
    Body = new QWidget(this);
    Body->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(Header);
    layout->addWidget(Body);
    connect(Header, &QToolButton::toggled, this, [this](bool on) {
        Header->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        Body->setVisible(on);
        emit expandedChanged(on);
    });
}

bool TSearchGroup::Expanded() const
{
    return Header->isChecked();
}

void TSearchGroup::SetExpanded(bool expanded)
{
    Header->setChecked(expanded);
}

// ---- Tfm550p_p2 ---------------------------------------------------------------------------------

Tfm550p_p2::Tfm550p_p2(QWidget* owner, QWidget* tabSheet)
    : TChildForm(owner, tabSheet), FDataSet(std::make_unique<TMemTable>())
{
    TfmWaitMini* wait = dmApi ? dmApi->fmWaitMiniApi.data() : nullptr;
    if (wait)
        wait->FormWaitMiniStart(QStringLiteral("Загрузка визуального редактора"));

    setObjectName(QStringLiteral("fm550p_p2"));
    setWindowTitle(QStringLiteral("Поиск сведений по 550-п"));

    // What is known of a company.
    gbLegal = new TSearchGroup(QStringLiteral("Найти юридическое лицо"), this);
    gbLegal->setObjectName(QStringLiteral("gbLegal"));
    {
        auto* body = new QVBoxLayout(gbLegal->Body);
        auto* hint = new QLabel(QStringLiteral("Что известно о компании:"), gbLegal->Body);
        body->addWidget(hint);
        struct
        {
            const char *Choice, *Panel, *Caption, *Edit;
            QRadioButton** Radio;
            QLineEdit** Field;
        } rows[] = {{"rbLegalInn", "pnlLegalInn", "ИНН", "edtINNUr", &rbLegalInn, &edtINNUr},
                    {"rbLegalOgrn", "pnlLegalOgrn", "ОГРН", "edtOGRN", &rbLegalOgrn, &edtOGRN},
                    {"rbLegalName", "pnlLegalName", "Наименование", "edtNameUr", &rbLegalName, &edtNameUr}};
        for (auto& r : rows) {
            auto* line = new QHBoxLayout;
            *r.Radio = new QRadioButton(QString::fromUtf8(r.Caption), gbLegal->Body);
            (*r.Radio)->setObjectName(QString::fromLatin1(r.Choice));
            (*r.Radio)->setMinimumWidth(130);
            auto* panel = new QWidget(gbLegal->Body);
            panel->setObjectName(QString::fromLatin1(r.Panel));
            auto* panelLayout = new QHBoxLayout(panel);
            panelLayout->setContentsMargins(0, 0, 0, 0);
            *r.Field = MakeEdit(r.Edit, panel);
            panelLayout->addWidget(*r.Field);
            line->addWidget(*r.Radio);
            line->addWidget(panel, 1);
            body->addLayout(line);
            FLegalChoices.append(*r.Radio);
        }
    }

    // What is known of a person.
    gbPerson = new TSearchGroup(QStringLiteral("Найти физическое лицо или ИП"), this);
    gbPerson->setObjectName(QStringLiteral("gbPerson"));
    {
        auto* body = new QVBoxLayout(gbPerson->Body);
        body->addWidget(new QLabel(QStringLiteral("Что известно о человеке:"), gbPerson->Body));
        auto addChoice = [&](const char* choice, const char* panelName, const char* caption, QRadioButton*& radio) {
            radio = new QRadioButton(QString::fromUtf8(caption), gbPerson->Body);
            radio->setObjectName(QString::fromLatin1(choice));
            auto* panel = new QWidget(gbPerson->Body);
            panel->setObjectName(QString::fromLatin1(panelName));
            auto* form = new QFormLayout(panel);
            form->setContentsMargins(20, 0, 0, 4);
            body->addWidget(radio);
            body->addWidget(panel);
            FPersonChoices.append(radio);
            return form;
        };
        QFormLayout* fio = addChoice("rbPersonFio", "pnlPersonFio", "ФИО", rbPersonFio);
        edtSurname = MakeEdit("edtSurname", fio->parentWidget());
        edtNameFiz = MakeEdit("edtNameFiz", fio->parentWidget());
        edtMiddle = MakeEdit("edtMiddle", fio->parentWidget());
        fio->addRow(QStringLiteral("Фамилия:"), edtSurname);
        fio->addRow(QStringLiteral("Имя:"), edtNameFiz);
        fio->addRow(QStringLiteral("Отчество:"), edtMiddle);
        QFormLayout* passport = addChoice("rbPersonPassport", "pnlPersonPassport", "Паспортные данные",
                                          rbPersonPassport);
        edtPersonalPassportSerial = MakeEdit("edtPersonalPassportSerial", passport->parentWidget());
        edtPersonalPassportNumber = MakeEdit("edtPersonalPassportNumber", passport->parentWidget());
        passport->addRow(QStringLiteral("Серия паспорта:"), edtPersonalPassportSerial);
        passport->addRow(QStringLiteral("Номер паспорта:"), edtPersonalPassportNumber);
        QFormLayout* inn = addChoice("rbPersonInn", "pnlPersonInn", "ИНН", rbPersonInn);
        edtINNFiz = MakeEdit("edtINNFiz", inn->parentWidget());
        inn->addRow(edtINNFiz);
    }

    for (QRadioButton* choice : FLegalChoices + FPersonChoices)
        connect(choice, &QRadioButton::toggled, this, [this, choice](bool on) {
            if (on)
                ChooseKnown(choice);
        });
    // One group is open at a time.
    connect(gbLegal, &TSearchGroup::expandedChanged, this, [this](bool on) {
        if (on)
            gbPerson->SetExpanded(false);
    });
    connect(gbPerson, &TSearchGroup::expandedChanged, this, [this](bool on) {
        if (on)
            gbLegal->SetExpanded(false);
    });

    btnSearch = new QPushButton(QStringLiteral("Искать!"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setDefault(true);
    btnSearch->setAutoDefault(true);
    connect(btnSearch, &QPushButton::clicked, this, &Tfm550p_p2::btnSearchClick);
    btnExport = new QToolButton(this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setToolTip(QStringLiteral("Экспорт списка"));
    btnExport->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    btnExport->setIconSize(QSize(24, 24));
    connect(btnExport, &QToolButton::clicked, this, &Tfm550p_p2::btnExportClick);

    auto* searchPanel = new QWidget(this);
    searchPanel->setObjectName(QStringLiteral("pnlSearch"));
    searchPanel->setFixedWidth(330);
    auto* searchLayout = new QVBoxLayout(searchPanel);
    searchLayout->setContentsMargins(4, 4, 4, 4);
    searchLayout->addWidget(gbLegal);
    searchLayout->addWidget(gbPerson);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSearch);
    buttons->addStretch(1);
    buttons->addWidget(btnExport);
    searchLayout->addSpacing(5);
    searchLayout->addLayout(buttons);
    searchLayout->addStretch(1);

    DBGridEh1 = new TGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetGridKey(GridKey);
    DBGridEh1->SetSearchPanelVisible(true);
    connect(FDataSet.get(), &TMemTable::currentChanged, this, [this] { ShowCurrentXml(); });
    connect(DBGridEh1->View(), &QTableView::clicked, this, [this] { ShowCurrentXml(); });

    pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    miCopy = pmGrid->addMenu(QStringLiteral("Копировать"));
    miCopy->setObjectName(QStringLiteral("miCopy"));
    miCopy->setToolTipsVisible(true);
    DBGridEh1->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1->View(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QTableView* view = DBGridEh1->View();
        const QModelIndex index = view->indexAt(pos);
        if (index.isValid() && DBGridEh1->Table())
            DBGridEh1->Table()->SetRecNo(index.row());
        pmGrid->popup(view->viewport()->mapToGlobal(pos));
    });

    Editor = new QsciScintilla(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    auto* lexer = new QsciLexerXML(Editor);
    lexer->setObjectName(QStringLiteral("XML documents"));
    Editor->setLexer(lexer);
    Editor->setReadOnly(true);
    Editor->setUtf8(true);
    Editor->setMarginType(0, QsciScintilla::NumberMargin);
    Editor->setMarginWidth(0, QStringLiteral("0000"));
    Editor->setWrapMode(QsciScintilla::WrapWord);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splResult"));
    splitter->addWidget(DBGridEh1);
    splitter->addWidget(Editor);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(searchPanel);
    layout->addWidget(splitter, 1);

    gbLegal->SetExpanded(true);
    rbLegalInn->setChecked(true);
    rbPersonFio->setChecked(true);

    if (wait)
        wait->FormWaitMiniHide();
}

// The widths are saved by the close handler only: at exit the service object is gone before the screens.
Tfm550p_p2::~Tfm550p_p2()
{
    DBGridEh1->SetTable(nullptr);
}

void Tfm550p_p2::SaveWidths()
{
    if (!dmApi || !DBGridEh1->Table())
        return;
    QString reason;
    if (!TFace::SaveStringWidth(*DBGridEh1, GridKey, reason) && dmApi)
        dmApi->WriteError(reason);
}

void Tfm550p_p2::showEvent(QShowEvent* event)
{
    TChildForm::showEvent(event);
    TFace::LoadStringWidth(*DBGridEh1, GridKey);
}

void Tfm550p_p2::closeEvent(QCloseEvent* event)
{
    SaveWidths();
    TChildForm::closeEvent(event);
}

void Tfm550p_p2::ChooseKnown(QRadioButton* choice)
{
    const QList<QRadioButton*>& group = FLegalChoices.contains(choice) ? FLegalChoices : FPersonChoices;
    for (QRadioButton* other : group) {
        const QString panelName = other->objectName().replace(QStringLiteral("rb"), QStringLiteral("pnl"));
        if (auto* panel = findChild<QWidget*>(panelName))
            panel->setEnabled(other == choice);
    }
    QString panelName = choice->objectName();
    panelName.replace(QStringLiteral("rb"), QStringLiteral("pnl"));
    if (auto* panel = findChild<QWidget*>(panelName))
        if (auto* first = panel->findChild<QLineEdit*>())
            first->setFocus();
}

IHybridArrayPtr Tfm550p_p2::LegalParams() const
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("usertype"), QStringLiteral("2"));
    params->SetItems(QStringLiteral("inn"), FieldValue(edtINNUr));
    params->SetItems(QStringLiteral("ogrn"), FieldValue(edtOGRN));
    params->SetItems(QStringLiteral("name"), FieldValue(edtNameUr));
    return params;
}

IHybridArrayPtr Tfm550p_p2::PersonParams() const
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("usertype"), QStringLiteral("1"));
    params->SetItems(QStringLiteral("document_number"), FieldValue(edtPersonalPassportNumber));
    params->SetItems(QStringLiteral("document_series"), FieldValue(edtPersonalPassportSerial));
    params->SetItems(QStringLiteral("inn"), FieldValue(edtINNFiz));
    params->SetItems(QStringLiteral("firstname"), FieldValue(edtNameFiz));
    params->SetItems(QStringLiteral("patronymic"), FieldValue(edtMiddle));
    params->SetItems(QStringLiteral("surname"), FieldValue(edtSurname));
    return params;
}

void Tfm550p_p2::btnSearchClick()
{
    SaveWidths();
    IHybridArrayPtr params;
    if (gbLegal->Expanded())
        params = LegalParams();
    else if (gbPerson->Expanded())
        params = PersonParams();
    else
        return;

    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    if (!picklists::Send(QStringLiteral("Поиск в 550П"), QStringLiteral("search_registry550p"),
                         QStringLiteral("semtra/registry.py"), params, 2, 100, res, err) ||
        !(table = picklists::AnswerTable(res, QStringLiteral("search_registry550p"), err))) {
        ShowError(err);
        return;
    }
    FillResult(table);
}

void Tfm550p_p2::FillResult(const IDataSetPtr& table)
{
    DBGridEh1->SetTable(nullptr);
    Editor->clear();
    FResultTable = table;
    RebuildCopyMenu(table);
    if (table->GetRowCount() == 0)
        return;
    if (table->GetRowCount() == 100)
        ShowInfo(QStringLiteral("Внимание: В выборке представлено только 100 записей. \n\r"
                                "Стоит указать больше данных для более эффективного поиска."));
    QString err;
    if (!CopyTo(InGridOrder(table), *FDataSet, nullptr, err)) {
        ShowError(err);
        return;
    }
    DBGridEh1->SetTable(FDataSet.get());
    for (int field = 0; field < DBGridEh1->FieldCount(); ++field)
        DBGridEh1->SetColumnVisible(field, false);
    for (const TResultColumn& c : kColumns)
        if (const int field = DBGridEh1->FindColumn(QString::fromUtf8(c.Name)); field >= 0) {
            DBGridEh1->SetColumnCaption(field, QString::fromUtf8(c.Caption));
            DBGridEh1->SetColumnVisible(field, true);
            DBGridEh1->SetColumnWidth(field, c.Width);
        }
    FDataSet->First();
    TFace::LoadStringWidth(*DBGridEh1, GridKey);
    ShowCurrentXml();
}

void Tfm550p_p2::RebuildCopyMenu(const IDataSetPtr& table)
{
    miCopy->clear();
    const IColumnHeadCollectionPtr header = table->GetHeader();
    for (int i = 0; i < header->GetCount(); ++i) {
        const IColumnHeadItemPtr column = header->GetItemByIndex(i);
        QAction* item = miCopy->addAction(column->GetCaption());
        const QString name = column->GetName();
        item->setToolTip(name);
        item->setStatusTip(name);
        item->setData(name);
        connect(item, &QAction::triggered, this, [this, name] {
            TMemTable* data = DBGridEh1->Table();
            if (!data || data->RecNo() < 0)
                return;
            const int field = data->FindField(name);
            if (field < 0)
                return;
            const QVariant value = data->Cell(data->RecNo(), field);
            const QString text = value.metaType() == QMetaType::fromType<QString>()
                                     ? value.toString()
                                     : DBGridEh1->Model()->DisplayText(data->RecNo(), field);
            StrToClipbrdRus(text, dmApi ? dmApi->Log() : nullptr);
        });
    }
}

void Tfm550p_p2::ShowCurrentXml()
{
    TMemTable* data = DBGridEh1->Table();
    const int field = data ? data->FindField(kXmlColumn) : -1;
    if (field < 0 || data->RecNo() < 0) {
        Editor->clear();
        return;
    }
    Editor->setText(data->Cell(data->RecNo(), field).toString());
}

void Tfm550p_p2::btnExportClick()
{
    if (!DBGridEh1->Table() || !DBGridEh1->Table()->Active()) {
        ShowInfo(QStringLiteral("Отсутствуют данные для выгрузки."));
        return;
    }
    const QString chosen = ui::messages().chooseFile(QStringLiteral("Экспорт списка"), QString(),
                                                     QStringLiteral("Таблицы Excel (*.xls)"), true, this);
    if (chosen.isEmpty())
        return;
    QString err;
    bool stopped = false;
    if (!SaveGridAsXls(TGridExportSource(*DBGridEh1), chosen, true, err, nullptr, &stopped) && !stopped)
        ShowError(err);
}

void InstallSearch550pOpener()
{
    Openers().RegisterScreen(QStringLiteral("Tfm550p_p2"), [](QWidget* owner, QWidget* sheet, const TOpenArgs&) {
        return static_cast<TChildForm*>(new Tfm550p_p2(owner, sheet));
    });
}
