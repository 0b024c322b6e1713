#pragma once

#include "shell/lists/OlderListScreen.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QSplitter;
class QTreeWidget;
class TfmSubTariff;

// "Субдилеры": the dealer's subdealers as a list and as a tree beside it, and the actions on the selected one.
// The selected subdealer is the grid's current row: its ID is the first data column, its e-mail the third.
class TfmSubList : public TOlderListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("sub_getlist_id");

    TfmSubList(QWidget* owner, QWidget* tabSheet);
    // A window of its own (tests, screenshots).
    explicit TfmSubList(QWidget* owner);
    ~TfmSubList() override;

    uCMD_::TFormFields ListFields() const;
    void btnShowClick() override;

    QString SelectedId() const;
    QString SelectedEmail() const;

    void RegClick();
    void RegDataClick();
    void ChangeLoginClick();
    void ChangePasswordClick();
    void SubCorrClick();
    void SubCorrOverClick();
    void SubTransferClick();
    void DealerTariffClick();
    void CompensationClick();
    void TerminalsClick();
    void RemoteClick();
    void CopyIdClick();
    void CopyEmailClick();
    void FindClick();
    void FindNextClick();
    void ExportTreeClick();
    void cbSortClose(int index);

    // The kept dealer tariff dialog; none before its first use.
    TfmSubTariff* TariffDialog() const { return FTariff.get(); }

    QPushButton* btnReg = nullptr;
    QComboBox* cbSort = nullptr;
    QCheckBox* cbOnlyDealers = nullptr;
    QPushButton* btnFind = nullptr;
    QPushButton* btnFindNext = nullptr;
    QSplitter* splitter = nullptr;
    QWidget* pnlId = nullptr;
    QTreeWidget* treeSub = nullptr;
    QString findStr;

    QAction *miReg = nullptr, *miRegData = nullptr, *miChangeLogin = nullptr, *miChangePassword = nullptr,
            *miSubCorr = nullptr, *miSubCorrOver = nullptr, *miSubTransfer = nullptr, *miDealerTariff = nullptr,
            *miCompensation = nullptr, *miTerminals = nullptr, *miRemote = nullptr, *miCopyId = nullptr,
            *miCopyEmail = nullptr, *miFind = nullptr, *miFindNext = nullptr, *miRefresh = nullptr,
            *miExportTree = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void setFindText(const QString& text);
    void applyInitialWidths();

    uCMD_::TResultCMDPtr ResTree;
    std::unique_ptr<TfmSubTariff> FTariff;
};
