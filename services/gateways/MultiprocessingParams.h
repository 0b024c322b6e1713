#pragma once

#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"
#include "shell/dialogs/EditorDialog.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QTemporaryDir;
class QWidget;
class TCommissionBlock;

// One of the two export terms of a gateway on the shared commission block: the commission taken from the
// users who pay through it, or the reward paid to them. Its values go out as "<prefix>_access",
// "<prefix>_percent", ... in the gateway record's order; the block's comment and currency are not part of it.
struct TGatewayExportTerms
{
    QString Prefix;                       // "export_comiss", "export_compensation"
    QGroupBox* Group = nullptr;
    TCommissionBlock* Block = nullptr;

    void AddTo(const IHybridArrayPtr& bag) const;
    // From the gateway record's row.
    void Load(const std::function<QString(const QString&)>& value);
};

// "Добавление/редактирование обработчика": adds a gateway, edits one or adds a copy of one, with its
// accounts, registry e-mail, export terms and the authorization parameters its protocol asks for. The
// parameters' controls are built from the server's list; file values travel as Base64 and are shown as
// files in a folder of this dialog that only the user can read, removed with the dialog.
class TfmMultiprocessingParams : public QDialog
{
    Q_OBJECT
public:
    static inline const QString KeywordsCmd = QStringLiteral("setparams_multiprocessing");

    TfmMultiprocessingParams(TOperationType mode, const QString& how, QWidget* parent = nullptr);
    ~TfmMultiprocessingParams() override;

    // The accounts, the protocols (the given one selected) and, for edit and clone, the gateway.
    void Prepare(const QString& protocol);
    // Asks for the gateway's settings under the chosen protocol and shows them.
    void LoadGateway();
    // "Сохранить": the record, the save and the configuration request; closes with OK once saved.
    void btnSaveClick();
    // The record as the save sends it; false (after the box) when it cannot be built.
    bool CollectParams(const IHybridArrayPtr& bag);

    // A Windows file filter ("Ключи|*.key;*.pem|Все|*.*") in Qt's form ("Ключи (*.key *.pem);;Все (*.*)").
    static QString QtFileFilter(const QString& windowsFilter);

    TOperationType Mode() const { return FMode; }
    QString How() const { return FHow; }
    // The folder of the temporary files; empty before the first.
    QString TempFolder() const;
    const QStringList& TempFiles() const { return FTempFiles; }
    // The inputs of the authorization parameters in creation order (plain and file edits).
    const QList<QLineEdit*>& ParamInputs() const { return FParamInputs; }
    QLineEdit* ParamInput(const QString& code) const;
    // A file parameter's edit names the file by its own name; the path it stands for is kept beside it.
    void SetParamFile(QLineEdit* edit, const QString& path);
    QString ParamFilePath(const QLineEdit* edit) const;

    QLabel* lblHeader = nullptr;
    QLineEdit* edtName = nullptr;
    QComboBox* cbProtocol = nullptr;
    QCheckBox* chkActive = nullptr;
    QTabWidget* pcMain = nullptr;
    QComboBox* cbZenkOut = nullptr;
    QComboBox* cbZenkIn = nullptr;
    QComboBox* cbZenkProfit = nullptr;
    QComboBox* cbZenkLoss = nullptr;
    QCheckBox* chkRegistry = nullptr;
    QLineEdit* edtRegistryEmail = nullptr;
    QCheckBox* chkExport = nullptr;
    TGatewayExportTerms Comiss;
    TGatewayExportTerms Compensation;
    QGroupBox* rgAddHowComission = nullptr;
    QRadioButton* rbAddHowComission[3] = {nullptr, nullptr, nullptr};
    QCheckBox* chkExcess = nullptr;
    QScrollArea* sbParams = nullptr;
    QWidget* pnlParams = nullptr;
    QPushButton* btnSave = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildExportTab(QWidget* tab);
    void buildTerms(TGatewayExportTerms& terms, QWidget* parent, const QString& caption, bool reward,
                    const QString& secondRule);
    void loadKeywordCombos();
    void loadAccounts();
    void loadProtocols(const QString& protocol);
    void protocolChanged();
    void updateExportEnabling();
    void clearParamControls();
    void buildParamControls(const IDataSetPtr& fhf);
    // Writes the bytes of a Base64 value into the next temporary file; its path, or empty on failure.
    // The file of a parameter's value, named after the parameter's code with the first extension its file
    // filter offers ("secret_key_file.pem"), so that the operator sees which file it is.
    QString writeTempFile(const QString& base64, const QString& code, const QString& filter);
    // The Base64 of a file edit's file; false (after the error box) when the file cannot be read.
    bool fileValue(const QString& fileName, QString& value);

    TOperationType FMode;
    QString FHow;
    IHybridArrayPtr FProtocols;
    std::unique_ptr<QTemporaryDir> FTempDir;
    QStringList FTempFiles;
    QList<QLineEdit*> FParamInputs;
    QList<QPointer<QWidget>> FParamControls;
};

// Opens the editor: add (no protocol, no gateway), clone (the source's protocol and gateway, otAdd) or
// edit (otEdit). True when it was closed by a successful save.
bool GetParamMultiprocessing(const QString& protocol, const QString& how, TOperationType mode,
                             QWidget* parent = nullptr);
