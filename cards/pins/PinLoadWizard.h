#pragma once

#include "cards/pins/PinImportFormats.h"
#include "core/channel/OlderCMD.h"
#include "shell/dialogs/AmountField.h"

#include <QList>
#include <QWizard>
#include <QWizardPage>

#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class TPinClassChoice;
class TPinPreviewModel;

// A wizard page whose Next is allowed by a condition of the wizard.
class TPinWizardPage : public QWizardPage
{
    Q_OBJECT
public:
    using QWizardPage::QWizardPage;
    std::function<bool()> Complete;
    bool isComplete() const override { return Complete ? Complete() : QWizardPage::isComplete(); }
    void Changed() { emit completeChanged(); }
};

// "Мастер импорта пин-кодов": an emitent's file of PIN codes to the server in one load. The user maps the file's
// attributes or elements once, or takes a mapping template saved earlier, checks the preview and loads the
// codes; the mapping can then be saved as a template.
class TfmPinLoadWizard : public QWizard
{
    Q_OBJECT
public:
    enum TPage { pWelcome, pFile, pVariant, pFormat, pMapping, pNominals, pFields, pPreview, pTemplate, pDone };

    explicit TfmPinLoadWizard(QWidget* parent = nullptr);
    ~TfmPinLoadWizard() override;

    int nextId() const override;
    bool validateCurrentPage() override;

    // "Открыть": the chosen file into the text box.
    void OpenClick();
    // Reads a file into the text box; false (its message shown) when it cannot be read. A file larger than
    // [Main] MaxPinFileMB is refused before it is read; one too large to edit in the box shows its beginning there,
    // read-only, and the steps read the file itself.
    bool LoadFile(const QString& path);
    // The folder the file dialog opens in: the data folder's "pins/".
    static QString PinFolder();

    // Next of each page that does more than moving on; false keeps the wizard on the page.
    bool VariantNext();
    bool FormatNext();
    bool MappingNext();
    bool NominalsNext();
    bool FieldsNext();
    bool PreviewNext();
    bool TemplateNext();

    // How long a step waits for the account list's background load before it gives up with a message.
    void SetAccountsWait(int milliseconds) { FAccountsWaitMs = milliseconds; }
    // True while a step waits for that load; the wizard's buttons are disabled meanwhile.
    bool Waiting() const { return FWaiting; }

    const TXMLResult& Result() const { return XMLResult; }
    const TXMLFile& FileLayout() const { return ResParseXML; }
    bool UsesTemplate() const { return FUseTemplate; }
    TPinClassChoice* Choice() const { return FChoice; }

    // The source choice of a mapping row: "1" fixed, "2" from the file.
    static QComboBox* NewSourceChoice(QWidget* parent, const char* name, const QString& value);

    // pFile
    QPushButton* btnOpen = nullptr;
    QPlainTextEdit* mXml = nullptr;
    QLabel* lblFileNote = nullptr;   // says when the box shows only the beginning of a large file
    // pVariant
    QRadioButton *rbWizard = nullptr, *rbTemplate = nullptr;
    QComboBox* cbTemplate = nullptr;
    // pFormat
    QRadioButton *rbAttr = nullptr, *rbElem = nullptr;
    // pMapping
    QComboBox *cbEmitentSrc = nullptr, *cbEmitent = nullptr, *cbServiceSrc = nullptr, *cbService = nullptr,
              *cbNominalSrc = nullptr, *cbNominal = nullptr, *cbNominalElem = nullptr, *cbShopPinSrc = nullptr,
              *cbShopPinElem = nullptr, *cbPriceSrc = nullptr, *cbPriceElem = nullptr, *cbPriceDealerSrc = nullptr,
              *cbPriceDealerElem = nullptr, *cbShopSrc = nullptr, *cbShop = nullptr, *cbZenkSrc = nullptr,
              *cbZenk = nullptr;
    QPushButton *btnEmitent = nullptr, *btnService = nullptr, *btnNominal = nullptr;
    TAmountField *edtShopPin = nullptr, *edtPrice = nullptr, *edtPriceDealer = nullptr;
    QCheckBox* chkActive = nullptr;
    // pNominals: one list per distinct nominal of the file, labelled with it
    QList<QComboBox*> NominalLists;
    QList<QLabel*> NominalLabels;
    // pFields: per custom field a source choice, a text box and the file's names, tagged with the field code
    QList<QComboBox*> FieldSources, FieldNames;
    QList<QLineEdit*> FieldTexts;
    // pPreview
    QTableView* sgPreview = nullptr;
    TPinPreviewModel* PreviewModel = nullptr;
    // pTemplate
    QCheckBox* chkSaveTemplate = nullptr;
    QLabel* lblTemplateName = nullptr;
    QLineEdit* edtTemplateName = nullptr;

private:
    void BuildPages();
    QWizardPage* MappingPage();
    // Shows the fixed-value control or the name list of a row by its source choice.
    void BindSource(QComboBox* source, QWidget* fixed, QWidget* names);
    void FillNameLists();
    void PresetMapping();
    void RebuildFields();
    void RebuildNominals(const uCMD_::TResultCMD& nominals);
    void FillPreview();
    // The text the steps parse, as UTF-8: the box's, or the large file's as it lies on disk.
    bool SourceText(QByteArray& utf8);
    // Parses the source again when the last step gave its parsed text back.
    bool EnsureParsed();
    // Lets the account list finish its background load, within the wait's deadline; false (said) when it does
    // not.
    bool WaitForAccounts();

    TXMLFile ResParseXML;
    TXMLResult XMLResult;
    bool FUseTemplate = false;
    bool FFileOpened = false;
    bool FTemplateSaved = false;
    QString FLargeFile;   // the file the steps read when the box shows only its beginning
    bool FWaiting = false;
    int FAccountsWaitMs = 30000;
    TPinWizardPage* FFilePage = nullptr;
    QWidget *FNominalRows = nullptr, *FFieldRows = nullptr;
    QGridLayout *FNominalGrid = nullptr, *FFieldGrid = nullptr;
    TPinClassChoice* FChoice = nullptr;
};
