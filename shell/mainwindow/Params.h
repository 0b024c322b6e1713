#pragma once

#include "core/local/ConfigColor.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPalette>
#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TAmountField;

// The settings dialog "Параметры": every setting of Options.ini the user may change, and the path of the
// remote-desktop program. OK stores the pages; some choices act at once (the protocol-version buttons, the
// recommended version at opening, the skin preview).
class TfmParams : public QDialog
{
    Q_OBJECT
public:
    explicit TfmParams(QWidget* parent = nullptr);

    // The colour dialog; tests replace it. False when cancelled.
    static std::function<bool(QColor& colour, QWidget* parent)> ChooseColour;

    // True when the folder part of the path (the whole path when it has no extension) holds a byte above 191
    // in code page 1251: Cyrillic letters.
    static bool IsKirillitca(const QString& Path);

    QTabWidget* Pages() const { return pcParams; }

    // Handlers, named as the controls they serve.
    void btnOKClick();
    void btnCancelClick();
    void cbCountryChange();
    void btnUpdateCountriesClick();
    void btnLoadCountriesClick();
    void btnUpdateRegionsClick();
    void rbRecommendedSEMTRAVErClick();
    void rbLASTVerClick();
    void rbEdtSEMTRAVerClick();
    void pnlClrGreenClick(QPushButton* panel);
    void chkUserColorStandartClick();
    void chkSkinClick();
    void cbSkinChange();
    void btnSkinShowClick();
    void btnSkinPreviewClick();
    void btnSkinNextClick();
    void chkProxyClick();
    void cbTypeSignChange();
    bool LoadSigFields(const QString& Type, QString& Reason);
    void chbSaveLogClick();
    void btnUploadDocTemplateClick();
    void btnClientFolderKeyFilesClick();
    void btnClientKEYClick();

    // Every way out without OK (Cancel, Esc, the window's close) puts back the skin shown before a preview.
    void reject() override;

private:
    void FormCreate();
    void BuildGeneral();
    void BuildColors();
    void BuildConnect();
    void BuildSign();
    void BuildDirectory();
    void ApplySkinEnabling();
    void SelectVersionChoice(QRadioButton* choice);
    QPushButton* ColourPanel(const QString& name, const QString& caption, TColor colour);
    // A folder or file chosen through the message service, checked for Cyrillic folder names; empty when
    // cancelled.
    QString ChooseFolder(const QString& title, const QString& start);
    QString ChooseFile(const QString& title, const QString& start, const QString& filter);
    QString CheckedPath(const QString& path);
    QString SelectedSkin() const;
    // Before the first preview: the skin shown and the palettes widgets carry of their own.
    void SaveSkinState();
    // The skin and the widgets' palettes as they were before the first preview.
    void RestoreSkinState();
    void RestoreWidgetPalettes();
    void LoadRegions();

    QTabWidget* pcParams = nullptr;
    QWidget *tsGeneral = nullptr, *tsColors = nullptr, *tsConnect = nullptr, *tsSign = nullptr,
            *tsDirectory = nullptr;
    // General
    QComboBox *cbCountry = nullptr, *cbRegion = nullptr;
    QPushButton *btnUpdateCountries = nullptr, *btnUpdateRegions = nullptr, *btnLoadCountries = nullptr,
                *btnUploadDocTemplate = nullptr;
    QRadioButton *rbRecommendedSEMTRAVEr = nullptr, *rbLASTVer = nullptr, *rbEdtSEMTRAVer = nullptr;
    QLineEdit* edtSEMTRAVer = nullptr;
    QCheckBox* cbAutoRate = nullptr;
    // Colours
    QPushButton *pnlClrGreen = nullptr, *pnlClrYellow = nullptr, *pnlClrRed = nullptr, *pnlClrVSpay = nullptr,
                *pnlClrVSpartPay = nullptr, *pnlClrVSnotPay = nullptr, *pnlClrVSrefused = nullptr,
                *clrUserColor = nullptr;
    QGroupBox* gbUserColor = nullptr;
    QCheckBox *chkUserColorStandart = nullptr, *chkSkin = nullptr, *chkSkinAuto = nullptr;
    QComboBox* cbSkin = nullptr;
    QLabel* lblSkin = nullptr;
    QPushButton *btnSkinShow = nullptr, *btnSkinPreview = nullptr, *btnSkinNext = nullptr;
    // Connection
    QCheckBox *chkProxy = nullptr, *chkProxyBase = nullptr;
    QWidget* pProxy = nullptr;
    QLineEdit *edtProxyServer = nullptr, *edtProxyLogin = nullptr, *edtProxyPassword = nullptr;
    TAmountField* edtProxyPort = nullptr;
    // Signing
    QComboBox* cbTypeSign = nullptr;
    QLineEdit *EdParamKey = nullptr, *EdParamCa = nullptr, *EdParamCrl = nullptr, *EdParamCert = nullptr,
              *EdParamPse = nullptr, *edPassword = nullptr, *EdParamMesPro = nullptr, *EdParamServerCert = nullptr;
    QList<QWidget*> FSignalComControls;
    // Folders
    QLineEdit *edStorageRedistry = nullptr, *edtLogs = nullptr, *edtRemoteDesktopProgram = nullptr;
    QCheckBox* chbSaveLog = nullptr;
    QComboBox* cbStoragelPeriod = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;

    bool FSkinShown = false;

    struct TWidgetPalette
    {
        QPointer<QWidget> widget;
        bool own = false;   // the widget had a palette of its own
        QPalette palette;
    };
    bool FPreviewed = false;
    bool FSkinWasActive = false;
    QString FSkinBefore;
    QList<TWidgetPalette> FPalettesBefore;
};
