#include "cards/pins/PinLoadWizard.h"

#include "cards/pins/PinCommon.h"
#include "cards/pins/PinPickers.h"
#include "cards/pins/PinPreviewModel.h"
#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LoadDB.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/local/UserFolders.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/ErrorTexts.h"
#include "platform/ui/MessageService.h"
#include "shell/Named.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/dialogs/SteadyDialogSize.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString kFixed = QStringLiteral("1");
const QString kFromFile = QStringLiteral("2");

// Files up to this size are shown whole in the box and can be edited there; a larger one in the box would cost
// several times its size (its document and layout) for nothing anyone edits by hand.
constexpr qint64 kEditableFileBytes = 1 << 20;
constexpr qsizetype kShownChars = 64 * 1024;

// A file's size in whole megabytes, rounded up.
qint64 MegaBytes(qint64 bytes)
{
    return (bytes + (1 << 20) - 1) >> 20;
}

// A handler of a page's Next: the older path's silent abort and any error keep the wizard on the page.
bool Guarded(const std::function<bool()>& step)
{
    bool ok = false;
    GuardedAction([&] { ok = step(); });
    return ok;
}

// A step's refusal: the error box, the focus on what it names.
void Say(const QString& text, QWidget* focus = nullptr)
{
    RefuseTypedField(focus, text);
}

bool FromFile(const QComboBox* source)
{
    return pins::Value(source) == kFromFile;
}

void FillNames(QComboBox* combo, const QStringList& names)
{
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const QString& n : names)
        ComboAddItem(combo, n, n);
    combo->setCurrentIndex(-1);
}

void SelectName(QComboBox* combo, const QString& name)
{
    combo->setCurrentIndex(name.isEmpty() ? -1 : combo->findData(name));
}

QLabel* Example(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: blue"));
    label->setTextFormat(Qt::PlainText);
    return label;
}

void ClearGrid(QGridLayout* grid)
{
    while (QLayoutItem* item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

QComboBox* TfmPinLoadWizard::NewSourceChoice(QWidget* parent, const char* name, const QString& value)
{
    auto* c = Named(new QComboBox(parent), name);
    ComboAddItem(c, QStringLiteral("Фиксированное значение"), kFixed);
    ComboAddItem(c, QStringLiteral("Значение атрибута (элемента)"), kFromFile);
    c->setCurrentIndex(value == kFixed ? 0 : 1);
    return c;
}

TfmPinLoadWizard::TfmPinLoadWizard(QWidget* parent) : QWizard(parent)
{
    setObjectName(QStringLiteral("fmPinLoadWizard"));
    setWindowTitle(QStringLiteral("Мастер импорта пин-кодов"));
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    setButtonText(QWizard::BackButton, QStringLiteral("< &Назад"));
    setButtonText(QWizard::NextButton, QStringLiteral("&Далее >"));
    setButtonText(QWizard::CommitButton, QStringLiteral("&Далее >"));
    setButtonText(QWizard::FinishButton, QStringLiteral("&Готово"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Отмена"));
    BuildPages();
    // Every page takes the room of the largest one: going from page to page leaves the window as it opened.
    QSize largest;
    for (const int id : pageIds())
        largest = largest.expandedTo(page(id)->minimumSizeHint()).expandedTo(page(id)->minimumSize());
    for (const int id : pageIds())
        page(id)->setMinimumSize(largest);
    resize(760, 560);

    LoadAfterRightCheck(this, [this] { GuardedAction([this] {
        GridFill::FillCombo(cbTemplate, QStringLiteral("getlist_pin_template"), 1, 0, QString(), QString());
    }); });
    pins::FillShopsAndAccounts(this, cbShop, cbZenk);
}

TfmPinLoadWizard::~TfmPinLoadWizard() = default;

void TfmPinLoadWizard::BuildPages()
{
    auto* welcome = new QWizardPage(this);
    welcome->setTitle(QStringLiteral("Мастер импорта пин-кодов"));
    welcome->setSubTitle(QStringLiteral("Данный мастер поможет загрузить пин-коды на сервер в автоматическом режиме"));
    setPage(pWelcome, welcome);

    FFilePage = new TPinWizardPage(this);
    FFilePage->setTitle(QStringLiteral("Выбор файла"));
    btnOpen = pins::Button(FFilePage, "btnOpen", QStringLiteral("Открыть"));
    mXml = Named(new QPlainTextEdit(FFilePage), "mXml");
    mXml->setLineWrapMode(QPlainTextEdit::NoWrap);
    lblFileNote = Named(new QLabel(FFilePage), "lblFileNote");
    lblFileNote->setTextFormat(Qt::PlainText);
    lblFileNote->setWordWrap(true);
    lblFileNote->hide();
    FFilePage->Complete = [this] { return FFileOpened; };
    auto* fileLayout = new QVBoxLayout(FFilePage);
    auto* openRow = new QHBoxLayout;
    openRow->addWidget(btnOpen);
    openRow->addStretch();
    fileLayout->addLayout(openRow);
    fileLayout->addWidget(lblFileNote);
    fileLayout->addWidget(mXml, 1);
    connect(btnOpen, &QPushButton::clicked, this, [this] { GuardedAction([this] { OpenClick(); }); });
    setPage(pFile, FFilePage);

    auto* variant = new QWizardPage(this);
    variant->setTitle(QStringLiteral("Укажите вариант загрузки"));
    rbWizard = Named(new QRadioButton(QStringLiteral("Использовать мастер загрузки"), variant), "rbWizard");
    rbTemplate = Named(new QRadioButton(QStringLiteral("Использовать готовый шаблон"), variant), "rbTemplate");
    rbWizard->setChecked(true);
    cbTemplate = Named(new QComboBox(variant), "cbTemplate");
    cbTemplate->setEnabled(false);
    connect(rbTemplate, &QRadioButton::toggled, cbTemplate, &QWidget::setEnabled);
    auto* variantLayout = new QVBoxLayout(variant);
    variantLayout->addWidget(rbWizard);
    variantLayout->addWidget(rbTemplate);
    variantLayout->addWidget(cbTemplate);
    variantLayout->addStretch();
    setPage(pVariant, variant);

    auto* format = new QWizardPage(this);
    format->setTitle(QStringLiteral("Формат"));
    rbAttr = Named(new QRadioButton(QStringLiteral("Каждый пин-код представлен элементом с атрибутами"), format), "rbAttr");
    rbElem = Named(new QRadioButton(QStringLiteral("Каждый пин-код представлен веткой элементов, не содержащих атрибуты"),
                                    format),
                   "rbElem");
    rbAttr->setChecked(true);
    auto* formatLayout = new QVBoxLayout(format);
    formatLayout->addWidget(rbAttr);
    formatLayout->addWidget(Example(QStringLiteral("<codedata service_id=\"98\" serialno=\"0003767342\" "
                                                   "paycode=\"48213 590264\" paypassword=\"kvm362\"/>"),
                                    format));
    formatLayout->addWidget(rbElem);
    formatLayout->addWidget(Example(QStringLiteral("<codedata>\n    <service_id>98</service_id>\n"
                                                   "    <serialno>0003767342</serialno>\n"
                                                   "    <paycode>48213 590264</paycode>\n"
                                                   "    <paypassword>kvm362</paypassword>\n</codedata>"),
                                    format));
    formatLayout->addStretch();
    setPage(pFormat, format);

    setPage(pMapping, MappingPage());

    auto* nominals = new QWizardPage(this);
    nominals->setTitle(QStringLiteral("Сопоставление номиналов"));
    nominals->setSubTitle(QStringLiteral("Коды номиналов поставщика и номера номиналов в системе могут различаться"));
    FNominalRows = new QWidget;
    FNominalGrid = new QGridLayout(FNominalRows);
    FNominalGrid->setAlignment(Qt::AlignTop);
    auto* nominalScroll = new QScrollArea(nominals);
    nominalScroll->setWidgetResizable(true);
    nominalScroll->setWidget(FNominalRows);
    (new QVBoxLayout(nominals))->addWidget(nominalScroll);
    setPage(pNominals, nominals);

    auto* fields = new QWizardPage(this);
    fields->setTitle(QStringLiteral("Значения полей"));
    FFieldRows = new QWidget;
    FFieldGrid = new QGridLayout(FFieldRows);
    FFieldGrid->setAlignment(Qt::AlignTop);
    auto* fieldScroll = new QScrollArea(fields);
    fieldScroll->setWidgetResizable(true);
    fieldScroll->setWidget(FFieldRows);
    (new QVBoxLayout(fields))->addWidget(fieldScroll);
    setPage(pFields, fields);

    auto* preview = new QWizardPage(this);
    preview->setTitle(QStringLiteral("Просмотр результата"));
    // Once the codes are loaded the wizard cannot go back.
    preview->setCommitPage(true);
    sgPreview = Named(new QTableView(preview), "sgPreview");
    PreviewModel = new TPinPreviewModel(sgPreview);
    sgPreview->setModel(PreviewModel);
    sgPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgPreview->verticalHeader()->hide();
    sgPreview->verticalHeader()->setDefaultSectionSize(sgPreview->fontMetrics().height() + 8);
    (new QVBoxLayout(preview))->addWidget(sgPreview);
    setPage(pPreview, preview);

    auto* tmpl = new QWizardPage(this);
    tmpl->setTitle(QStringLiteral("Сохранение шаблона"));
    tmpl->setSubTitle(QStringLiteral("Пин-коды загружены. Настройки можно сохранить как шаблон, чтобы такие файлы "
                                     "распознавались в дальнейшем"));
    chkSaveTemplate = Named(new QCheckBox(QStringLiteral("Сохранить шаблон"), tmpl), "chkSaveTemplate");
    lblTemplateName = Named(new QLabel(QStringLiteral("Задайте имя шаблона:"), tmpl), "lblTemplateName");
    edtTemplateName = Named(new QLineEdit(tmpl), "edtTemplateName");
    connect(chkSaveTemplate, &QCheckBox::toggled, this, [this](bool on) {
        lblTemplateName->setEnabled(on);
        edtTemplateName->setEnabled(on);
    });
    auto* tmplLayout = new QVBoxLayout(tmpl);
    tmplLayout->addWidget(chkSaveTemplate);
    tmplLayout->addWidget(lblTemplateName);
    tmplLayout->addWidget(edtTemplateName);
    tmplLayout->addStretch();
    setPage(pTemplate, tmpl);

    auto* done = new QWizardPage(this);
    done->setTitle(QStringLiteral("Готово!"));
    done->setFinalPage(true);
    setPage(pDone, done);
}

QWizardPage* TfmPinLoadWizard::MappingPage()
{
    auto* page = new QWizardPage(this);
    page->setTitle(QStringLiteral("Сопоставление атрибутов (элементов)"));
    auto* grid = new QGridLayout(page);
    int row = 0;
    auto add = [&](const QString& label, QComboBox* source, QWidget* fixed, QWidget* names = nullptr,
                   QPushButton* picker = nullptr) {
        grid->addWidget(new QLabel(label, page), row, 0);
        grid->addWidget(source, row, 1);
        auto* cell = new QHBoxLayout;
        cell->addWidget(fixed, 1);
        if (names)
            cell->addWidget(names, 1);
        if (picker)
            cell->addWidget(picker);
        grid->addLayout(cell, row, 2);
        ++row;
        BindSource(source, fixed, names);
    };
    auto list = [page](const char* name) {
        auto* c = Named(new QComboBox(page), name);
        // Both controls of a row may show side by side: narrow enough that the wizard fits a small screen.
        c->setMinimumWidth(160);
        // A long name picked later is cut rather than widening the wizard past its pickers.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return c;
    };
    cbEmitentSrc = NewSourceChoice(page, "cbEmitentSrc", kFixed);
    cbServiceSrc = NewSourceChoice(page, "cbServiceSrc", kFixed);
    cbShopSrc = NewSourceChoice(page, "cbShopSrc", kFixed);
    cbZenkSrc = NewSourceChoice(page, "cbZenkSrc", kFixed);
    for (QComboBox* c : {cbEmitentSrc, cbServiceSrc, cbShopSrc, cbZenkSrc})
        c->setEnabled(false);
    cbNominalSrc = NewSourceChoice(page, "cbNominalSrc", kFixed);
    cbShopPinSrc = NewSourceChoice(page, "cbShopPinSrc", kFromFile);
    cbPriceSrc = NewSourceChoice(page, "cbPriceSrc", kFromFile);
    cbPriceDealerSrc = NewSourceChoice(page, "cbPriceDealerSrc", kFromFile);
    cbEmitent = list("cbEmitent");
    cbService = list("cbService");
    cbNominal = list("cbNominal");
    cbNominalElem = list("cbNominalElem");
    cbShopPinElem = list("cbShopPinElem");
    cbPriceElem = list("cbPriceElem");
    cbPriceDealerElem = list("cbPriceDealerElem");
    cbShop = list("cbShop");
    cbZenk = list("cbZenk");
    btnEmitent = pins::PickerButton(page, "btnEmitent");
    btnService = pins::PickerButton(page, "btnService");
    btnNominal = pins::PickerButton(page, "btnNominal");
    edtShopPin = pins::NumberEdit(page, "edtShopPin", QStringLiteral("Номер пина в системе учета магазина"));
    edtPrice = pins::AmountEdit(page, "edtPrice", QStringLiteral("Цена для терминала"));
    edtPriceDealer = pins::AmountEdit(page, "edtPriceDealer", QStringLiteral("Цена для дилера"));

    // The nominal's picker button goes with its fixed list.
    auto* nominalFixed = new QWidget(page);
    auto* nominalFixedLayout = new QHBoxLayout(nominalFixed);
    nominalFixedLayout->setContentsMargins(0, 0, 0, 0);
    nominalFixedLayout->addWidget(cbNominal, 1);
    nominalFixedLayout->addWidget(btnNominal);

    add(QStringLiteral("Эмитент:"), cbEmitentSrc, cbEmitent, nullptr, btnEmitent);
    add(QStringLiteral("Сервис:"), cbServiceSrc, cbService, nullptr, btnService);
    add(QStringLiteral("Номинал:"), cbNominalSrc, nominalFixed, cbNominalElem);
    add(QStringLiteral("Номер пина в системе учета магазина:"), cbShopPinSrc, edtShopPin, cbShopPinElem);
    add(QStringLiteral("Цена для терминала:"), cbPriceSrc, edtPrice, cbPriceElem);
    add(QStringLiteral("Цена для дилера:"), cbPriceDealerSrc, edtPriceDealer, cbPriceDealerElem);
    add(QStringLiteral("Магазин:"), cbShopSrc, cbShop);
    add(QStringLiteral("Номер счета:"), cbZenkSrc, cbZenk);
    chkActive = Named(new QCheckBox(QStringLiteral("Пин-коды активны"), page), "chkActive");
    chkActive->setChecked(true);
    grid->addWidget(chkActive, row, 0, 1, 3);
    grid->setRowStretch(row + 1, 1);
    grid->setColumnStretch(2, 1);

    FChoice = new TPinClassChoice(this, cbEmitent, cbService, cbNominal);
    FChoice->EmitentButton = btnEmitent;
    FChoice->ServiceButton = btnService;
    FChoice->NominalButton = btnNominal;
    connect(btnEmitent, &QPushButton::clicked, this, [this] { GuardedAction([this] { FChoice->OpenEmitent(btnEmitent); }); });
    connect(btnService, &QPushButton::clicked, this, [this] { GuardedAction([this] { FChoice->OpenService(btnService); }); });
    connect(btnNominal, &QPushButton::clicked, this, [this] { GuardedAction([this] { FChoice->OpenNominal(btnNominal); }); });
    // A source choice shows one control of its row and hides the other: the page keeps one size for both.
    KeepSteadySize(*page);
    return page;
}

void TfmPinLoadWizard::BindSource(QComboBox* source, QWidget* fixed, QWidget* names)
{
    auto show = [source, fixed, names] {
        const bool file = FromFile(source) && names;
        fixed->setVisible(!file);
        if (names)
            names->setVisible(file);
    };
    show();
    connect(source, &QComboBox::currentIndexChanged, this, show);
}

int TfmPinLoadWizard::nextId() const
{
    // A fixed nominal never shows the nominal page, neither forward nor back.
    if (currentId() == pMapping)
        return FromFile(cbNominalSrc) ? pNominals : pFields;
    return QWizard::nextId();
}

bool TfmPinLoadWizard::validateCurrentPage()
{
    if (FWaiting)
        return false;
    switch (currentId()) {
    case pVariant: return Guarded([this] { return VariantNext(); });
    case pFormat: return Guarded([this] { return FormatNext(); });
    case pMapping: return Guarded([this] { return MappingNext(); });
    case pNominals: return Guarded([this] { return NominalsNext(); });
    case pFields: return Guarded([this] { return FieldsNext(); });
    case pPreview: return Guarded([this] { return PreviewNext(); });
    case pTemplate: return Guarded([this] { return TemplateNext(); });
    default: return true;
    }
}

// ---------------------------------------------------------------- file and variant

void TfmPinLoadWizard::OpenClick()
{
    const QString path = ui::messages().chooseFile(
        QStringLiteral("Выбор файла шаблона"), PinFolder(),
        QStringLiteral("XML-файл (*.xml);;Текстовый файл (*.txt);;Все файлы (*.*)"), false, this);
    if (!path.isEmpty())
        LoadFile(path);
}

QString TfmPinLoadWizard::PinFolder()
{
    const QString folder = PathData() + QStringLiteral("pins/");
    QString reason;
    return DoCreateFolder(folder, reason) ? folder : PathData();
}

bool TfmPinLoadWizard::LoadFile(const QString& path)
{
    const qint64 limitMB = dmApi && dmApi->ConfigKRV && dmApi->ConfigKRV->Main ? dmApi->ConfigKRV->Main->MaxPinFileMB() : 64;
    const QFileInfo info(path);
    if (info.size() > (limitMB << 20)) {
        ShowError(QStringLiteral("Файл %1 (%2 МБ) больше допустимых %3 МБ и не загружается. Разделите его на части "
                                 "или увеличьте MaxPinFileMB в разделе [Main] файла Options.ini.")
                      .arg(QDir::toNativeSeparators(path))
                      .arg(MegaBytes(info.size()))
                      .arg(limitMB));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, FileErrorText(file)));
        return false;
    }
    // The whole file is read through, so that a byte it cannot hold is said now; a large one keeps only its
    // beginning for the box.
    const bool large = info.size() > kEditableFileBytes;
    QString shown, err, warning;
    const bool read = ReadPinFile(
        file,
        [&](QStringView piece) {
            if (!large || shown.size() < kShownChars)
                shown += large ? piece.left(kShownChars - shown.size()) : piece;
        },
        err, &warning);
    if (!read) {
        ShowError(err);
        return false;
    }
    FLargeFile = large ? path : QString();
    ResParseXML = TXMLFile();
    XMLResult.XMLFile = TXMLFile();
    if (large) {
        const qsizetype lineEnd = shown.lastIndexOf(QLatin1Char('\n'));
        if (lineEnd > 0)
            shown.truncate(lineEnd);
        lblFileNote->setText(QStringLiteral("Файл %1 велик для правки (%2 МБ): ниже показано его начало, а загружается "
                                            "файл целиком, как он записан.")
                                 .arg(info.fileName())
                                 .arg(MegaBytes(info.size())));
    }
    lblFileNote->setVisible(large);
    mXml->setReadOnly(large);
    mXml->setPlainText(shown);
    FFileOpened = true;
    FFilePage->Changed();
    if (!warning.isEmpty())
        Say(warning);
    return true;
}

bool TfmPinLoadWizard::SourceText(QByteArray& utf8)
{
    utf8.clear();
    if (FLargeFile.isEmpty()) {
        // The box's text block by block, never as one more copy of it.
        const QTextDocument* doc = mXml->document();
        utf8.reserve(doc->characterCount() + 16);
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            if (b != doc->begin())
                utf8 += '\n';
            utf8 += b.text().toUtf8();
        }
        return true;
    }
    QFile file(FLargeFile);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Не удалось открыть файл %1: %2").arg(FLargeFile, FileErrorText(file)));
        return false;
    }
    utf8.reserve(qsizetype(file.size()) + 16);
    QString err;
    if (!ReadPinFile(file, [&](QStringView piece) { utf8 += piece.toUtf8(); }, err)) {
        utf8.clear();
        ShowError(err);
        return false;
    }
    return true;
}

bool TfmPinLoadWizard::EnsureParsed()
{
    if (ResParseXML.Parsed)
        return true;
    QByteArray utf8;
    if (!SourceText(utf8))
        return false;
    TXMLFile layout;
    QString err;
    if (!ParseXMLUtf8(std::move(utf8), ResParseXML.Attr, layout, err)) {
        ShowError(err);
        return false;
    }
    ResParseXML.Parsed = layout.Parsed;
    return true;
}

bool TfmPinLoadWizard::VariantNext()
{
    if (!rbTemplate->isChecked()) {
        FUseTemplate = false;
        return true;
    }
    const QString num = pins::Value(cbTemplate);
    if (num.isEmpty()) {
        Say(LangMessage(QStringLiteral("message277")), cbTemplate);
        return false;
    }
    uCMD_::TResultCMDPtr a =
        SessionOlderCmd().SendCMD({{QStringLiteral("num_template"), num}}, QStringLiteral("getparams_pin_template"));
    const TParseTemplate t = ParseTemplate(a->Table ? a->Table->GetFieldValue(QStringLiteral("text"), 0) : QString());
    if (!t.Ok) {
        Say(t.TextError);
        return false;
    }
    XMLResult = t.XmlResult;
    FUseTemplate = true;
    (XMLResult.XMLFile.Attr ? rbAttr : rbElem)->setChecked(true);
    return true;
}

// ---------------------------------------------------------------- format and mapping

bool TfmPinLoadWizard::FormatNext()
{
    QByteArray utf8;
    if (!SourceText(utf8))
        return false;
    TXMLFile layout;
    QString err;
    if (!ParseXMLUtf8(std::move(utf8), rbAttr->isChecked(), layout, err)) {
        ShowError(err);
        return false;
    }
    ResParseXML = std::move(layout);
    FillNameLists();
    if (FUseTemplate)
        PresetMapping();
    return true;
}

void TfmPinLoadWizard::FillNameLists()
{
    const QStringList& names = ResParseXML.Attr ? ResParseXML.Atributes : ResParseXML.Elements;
    for (QComboBox* c : {cbNominalElem, cbShopPinElem, cbPriceElem, cbPriceDealerElem})
        FillNames(c, names);
}

void TfmPinLoadWizard::PresetMapping()
{
    const TXMLResult& r = XMLResult;
    pins::SetOne(cbEmitent, r.emitent_name, r.emitent_code);
    pins::SetOne(cbService, r.service_name, r.service_code);
    ComboSetValue(cbNominalSrc, r.attr_nominal ? kFromFile : kFixed);
    if (r.attr_nominal)
        SelectName(cbNominalElem, r.elem_nominal);
    else
        pins::SetOne(cbNominal, r.val_nominal_name, r.val_nominal_code);
    const std::tuple<bool, QComboBox*, QComboBox*, QString, TAmountField*, QString> rows[] = {
        {r.attr_num_shop_pin, cbShopPinSrc, cbShopPinElem, r.elem_num_shop_pin, edtShopPin, r.val_num_shop_pin},
        {r.attr_price, cbPriceSrc, cbPriceElem, r.elem_price, edtPrice, r.val_price},
        {r.attr_price_dealer, cbPriceDealerSrc, cbPriceDealerElem, r.elem_price_dealer, edtPriceDealer,
         r.val_price_dealer},
    };
    for (const auto& [fromFile, source, names, name, box, fixed] : rows) {
        ComboSetValue(source, fromFile ? kFromFile : kFixed);
        if (fromFile)
            SelectName(names, name);
        else
            box->SetWireText(fixed);
    }
    ComboSetValue(cbShop, r.shop_code);
    // The template's account only when it is among the user's.
    WaitForAccounts();
    const int account = r.zenk.isEmpty() ? -1 : cbZenk->findData(r.zenk);
    cbZenk->setCurrentIndex(account);
}

bool TfmPinLoadWizard::WaitForAccounts()
{
    const auto loaded = [this] { return !cbZenk->isEditable() || TThreadListZenk::Running() == 0; };
    if (loaded())
        return true;
    // The wait runs events: a second click on "Далее" would run the step again inside this one.
    FWaiting = true;
    QList<QPair<QAbstractButton*, bool>> buttons;
    for (QWizard::WizardButton which : {QWizard::BackButton, QWizard::NextButton, QWizard::CommitButton,
                                        QWizard::FinishButton, QWizard::CancelButton})
        if (QAbstractButton* b = button(which)) {
            buttons.append({b, b->isEnabled()});
            b->setEnabled(false);
        }
    QEventLoop loop;
    QTimer poll, deadline;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (loaded())
            loop.quit();
    });
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(20);
    deadline.start(FAccountsWaitMs);
    loop.exec();
    for (const auto& [b, enabled] : buttons)
        b->setEnabled(enabled);
    FWaiting = false;
    if (loaded())
        return true;
    Say(QStringLiteral("Список счетов не получен за %1 с. Проверьте связь с сервером и повторите шаг.")
            .arg(FAccountsWaitMs / 1000.0, 0, 'g', 3));
    return false;
}

bool TfmPinLoadWizard::MappingNext()
{
    const std::pair<bool, const char*> checks[] = {
        {!pins::Value(cbEmitent).isEmpty(), "message278"},
        {!pins::Value(cbService).isEmpty(), "message279"},
        {FromFile(cbNominalSrc) ? cbNominalElem->currentIndex() >= 0 : !pins::Value(cbNominal).isEmpty(), "message280"},
        {!FromFile(cbShopPinSrc) || cbShopPinElem->currentIndex() >= 0, "message281"},
        {!FromFile(cbPriceSrc) || cbPriceElem->currentIndex() >= 0, "message282"},
        {!FromFile(cbPriceDealerSrc) || cbPriceDealerElem->currentIndex() >= 0, "message283"},
        {!pins::Value(cbShop).isEmpty(), "message284"},
    };
    for (const auto& [ok, message] : checks)
        if (!ok) {
            Say(LangMessage(QLatin1String(message)));
            return false;
        }
    // A fixed price of nothing would load codes that sell for free.
    QString shopPin, price, priceDealer;
    if (!FromFile(cbShopPinSrc) && !edtShopPin->Take(shopPin))
        return false;
    for (const auto& [source, box, wire] : {std::tuple{cbPriceSrc, edtPrice, &price},
                                            std::tuple{cbPriceDealerSrc, edtPriceDealer, &priceDealer}}) {
        if (FromFile(source))
            continue;
        if (!box->Take(*wire))
            return false;
        if (!pins::Positive(*wire)) {
            Say(QStringLiteral("Укажите цену больше нуля."), box);
            return false;
        }
    }
    if (!WaitForAccounts())
        return false;

    TXMLResult& r = XMLResult;
    r.attr_nominal = FromFile(cbNominalSrc);
    r.attr_num_shop_pin = FromFile(cbShopPinSrc);
    r.attr_price = FromFile(cbPriceSrc);
    r.attr_price_dealer = FromFile(cbPriceDealerSrc);
    if (r.attr_nominal) {
        r.elem_nominal = cbNominalElem->currentText();
    } else {
        r.val_nominal_code = pins::Value(cbNominal);
        r.val_nominal_name = cbNominal->currentText();
    }
    if (r.attr_num_shop_pin)
        r.elem_num_shop_pin = cbShopPinElem->currentText();
    else
        r.val_num_shop_pin = shopPin;
    if (r.attr_price)
        r.elem_price = cbPriceElem->currentText();
    else
        r.val_price = price;
    if (r.attr_price_dealer)
        r.elem_price_dealer = cbPriceDealerElem->currentText();
    else
        r.val_price_dealer = priceDealer;
    r.emitent_code = pins::Value(cbEmitent);
    r.emitent_name = cbEmitent->currentText();
    r.service_code = pins::Value(cbService);
    r.service_name = cbService->currentText();
    r.shop_code = pins::Value(cbShop);
    r.shop_name = cbShop->currentText();
    r.zenk = pins::Value(cbZenk);

    uCMD_::TFormFields fields{{QStringLiteral("num_service"), r.service_code}};
    if (!r.attr_nominal)
        fields.AddFormField(QStringLiteral("num_nominal"), r.val_nominal_code);
    uCMD_::TResultCMDPtr service = SessionOlderCmd().SendCMD(fields, QStringLiteral("getparams_pin_service"));
    const uCMD_::TResultFields* t = service->Table.get();
    const int count = t ? t->RowCount : 0;
    // Entries kept by position: a template's names stay.
    r.field_codes.resize(count);
    r.field_names.resize(count);
    r.field_attr.resize(count);
    for (int i = 0; i < count; ++i) {
        r.field_codes[i] = t->Cell(i, 1);
        r.field_names[i] = t->Cell(i, 2);
    }
    RebuildFields();

    if (!r.attr_nominal)
        return true;
    if (!FUseTemplate) {
        QString err;
        if (!EnsureParsed())
            return false;
        if (!ParseNominal(ResParseXML, r, err)) {
            ShowError(err);
            return false;
        }
    }
    uCMD_::TResultCMDPtr nominals =
        SessionOlderCmd().SendCMD({{QStringLiteral("service"), r.service_code}}, QStringLiteral("getlist_pin_nominal"));
    RebuildNominals(*nominals);
    return true;
}

void TfmPinLoadWizard::RebuildFields()
{
    ClearGrid(FFieldGrid);
    FieldSources.clear();
    FieldNames.clear();
    FieldTexts.clear();
    const QStringList& names = ResParseXML.Attr ? ResParseXML.Atributes : ResParseXML.Elements;
    for (int i = 0; i < XMLResult.field_codes.size(); ++i) {
        const QString code = XMLResult.field_codes.at(i);
        auto* label = new QLabel(XMLResult.field_names.at(i), FFieldRows);
        label->setTextFormat(Qt::PlainText);
        QComboBox* source = NewSourceChoice(FFieldRows, "cbFieldSrc", kFromFile);
        auto* text = new QLineEdit(FFieldRows);
        auto* list = new QComboBox(FFieldRows);
        list->setMinimumWidth(200);
        FillNames(list, names);
        if (FUseTemplate)
            SelectName(list, XMLResult.field_attr.value(i));
        for (QWidget* w : std::initializer_list<QWidget*>{source, text, list})
            w->setProperty("tag", code);
        source->setObjectName(QStringLiteral("cbFieldSrc%1").arg(i));
        text->setObjectName(QStringLiteral("edtField%1").arg(i));
        list->setObjectName(QStringLiteral("cbFieldName%1").arg(i));
        FFieldGrid->addWidget(label, i, 0);
        FFieldGrid->addWidget(source, i, 1);
        FFieldGrid->addWidget(text, i, 2);
        FFieldGrid->addWidget(list, i, 3);
        // Whichever of the two the source shows is the one that must be filled.
        MarkRequired(text, true, label);
        MarkRequired(list, true, label);
        BindSource(source, text, list);
        FieldSources.append(source);
        FieldTexts.append(text);
        FieldNames.append(list);
    }
}

void TfmPinLoadWizard::RebuildNominals(const uCMD_::TResultCMD& answer)
{
    ClearGrid(FNominalGrid);
    NominalLists.clear();
    NominalLabels.clear();
    const uCMD_::TResultFields* t = answer.Table.get();
    for (int i = 0; i < XMLResult.nominals.size(); ++i) {
        const TNominal& n = XMLResult.nominals.at(i);
        auto* label = new QLabel(n.file_code, FNominalRows);
        label->setTextFormat(Qt::PlainText);
        label->setProperty("file_code", n.file_code);
        auto* list = new QComboBox(FNominalRows);
        list->setObjectName(QStringLiteral("cbNominal%1").arg(i));
        list->setMinimumWidth(240);
        for (int r = 0; t && r < t->RowCount; ++r)
            ComboAddItem(list, t->Cell(r, 1), t->Cell(r, 0));
        list->setCurrentIndex(FUseTemplate && !n.system_code.isEmpty() ? list->findData(n.system_code) : -1);
        FNominalGrid->addWidget(label, i, 0);
        FNominalGrid->addWidget(list, i, 1);
        MarkRequired(list, true, label);
        NominalLabels.append(label);
        NominalLists.append(list);
    }
}

// ---------------------------------------------------------------- nominals, fields, preview

bool TfmPinLoadWizard::NominalsNext()
{
    for (QComboBox* list : NominalLists)
        if (list->currentIndex() < 0) {
            Say(LangMessage(QStringLiteral("message286")), list);
            return false;
        }
    for (int i = 0; i < NominalLists.size(); ++i) {
        const QString fileCode = NominalLabels.at(i)->property("file_code").toString();
        for (TNominal& n : XMLResult.nominals)
            if (n.file_code == fileCode) {
                n.system_code = pins::Value(NominalLists.at(i));
                n.system_name = NominalLists.at(i)->currentText();
            }
    }
    return true;
}

bool TfmPinLoadWizard::FieldsNext()
{
    for (int i = 0; i < FieldNames.size(); ++i)
        for (QComboBox* list : {FieldSources.at(i), FieldNames.at(i)})
            if (list->currentIndex() < 0) {
                Say(LangMessage(QStringLiteral("message285")), list);
                return false;
            }
    for (int i = 0; i < XMLResult.field_codes.size(); ++i)
        for (QComboBox* list : FieldNames)
            if (list->property("tag").toString() == XMLResult.field_codes.at(i))
                XMLResult.field_attr[i] = list->currentText();
    QString err;
    if (!EnsureParsed())
        return false;
    if (!EndXML(ResParseXML, XMLResult, err)) {
        ShowError(err);
        return false;
    }
    // The PINs are read: the parsed file is given back before the load is written, and read again when the
    // user comes back to this step.
    ReleaseParsed(ResParseXML, XMLResult);
    FillPreview();
    return true;
}

void TfmPinLoadWizard::FillPreview()
{
    PreviewModel->SetResult(&XMLResult);
    for (int c = 0; c < PreviewModel->columnCount(); ++c)
        sgPreview->setColumnHidden(c, TPinPreviewModel::HiddenColumns().contains(c));
    sgPreview->resizeColumnsToContents();
}

bool TfmPinLoadWizard::PreviewNext()
{
    const bool active = chkActive->isChecked();
    // The document goes out as its wire bytes, written once.
    uCMD_::TFormFields fields;
    fields.AddFormBytes(QStringLiteral("list_pincode"), WritePinLoadBytes(XMLResult, active));
    fields.AddFormField(QStringLiteral("active"), active ? QStringLiteral("1") : QStringLiteral("0"));
    fields.AddFormField(QStringLiteral("zenk"), XMLResult.zenk);
    uCMD_::TResultCMDPtr a = SessionOlderCmd().SendCMD(fields, QStringLiteral("addlist_pincode"), false);
    if (!pins::ReportAnswer(*a))
        return false;
    chkSaveTemplate->setChecked(!FUseTemplate);
    lblTemplateName->setEnabled(!FUseTemplate);
    edtTemplateName->setEnabled(!FUseTemplate);
    if (!FUseTemplate)
        edtTemplateName->setText(QStringList{cbEmitent->currentText(), cbService->currentText(), cbNominal->currentText()}
                                     .join(QStringLiteral(" - ")));
    return true;
}

bool TfmPinLoadWizard::TemplateNext()
{
    // Back from the last page and Next again must not store the same template twice.
    if (!chkSaveTemplate->isChecked() || FTemplateSaved)
        return true;
    uCMD_::TResultCMDPtr a = SessionOlderCmd().SendCMD(
        {{QStringLiteral("name"), edtTemplateName->text()}, {QStringLiteral("text"), WritePinTemplate(XMLResult)}},
        QStringLiteral("add_pin_template"), false);
    if (!pins::ReportAnswer(*a))
        return false;
    FTemplateSaved = true;
    for (QWidget* w : std::initializer_list<QWidget*>{chkSaveTemplate, lblTemplateName, edtTemplateName})
        w->setEnabled(false);
    return true;
}
