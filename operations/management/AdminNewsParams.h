#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"
#include "core/service/MultiLangText.h"
#include "shell/dialogs/EditorDialog.h"

#include <QDateTime>
#include <QList>
#include <QPair>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class TDateField;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TSourceEditor;

// "Редактирование новости": one news item with its title and body in several languages.
class TfmAdminNewsParams : public TEditorDialog
{
    Q_OBJECT
public:
    TfmAdminNewsParams(TOperationType mode, QWidget* parent = nullptr);

    // The series tables from `series`, the importance list, then the item of `code` when one is given.
    // False, after showing why, when the editor must not open.
    bool Prepare(const QString& code, const IResultCMDPtr& series);

    // Makes the caption (a menu entry's, "&" handled) the current language and redraws its texts.
    // `ImageIndex`: the picture number of the chosen menu entry (-1 without one).
    void SetLanguage(const QString& caption, int ImageIndex = -1);
    const QString& Language() const { return FLang; }
    const TMultiLangText& Titles() const { return FTitles; }
    const TMultiLangText& Bodies() const { return FBodies; }

    // The audience from a code list: every code is kept, the ones the series table does not know shown
    // as the code itself.
    void SetAudience(const QString& codes);
    QString AudienceCodes() const;

    // "#Далее": the marker on the caret's line when it is blank, otherwise as a new line before it.
    void btnMoreClick();
    void btnPassportsClick();
    void btnPreviewClick();
    void SaveData();

    // What "Текущая дата и время" reads; the local clock when empty.
    std::function<QDateTime()> Clock;

    QMenu* pmLang = nullptr;
    TDateField* dtpPublication = nullptr;
    QPushButton* btnPublicationNow = nullptr;
    TDateField* dtpDepublication = nullptr;
    QPushButton* btnDepublicationNow = nullptr;
    QLineEdit* edtCode = nullptr;
    QComboBox* cbImportance = nullptr;
    QCheckBox* chkActive = nullptr;
    QLineEdit* edtPassports = nullptr;
    QToolButton* btnPassports = nullptr;
    QLineEdit* edtTitle = nullptr;
    QToolButton* btnTitleLang = nullptr;
    TSourceEditor* edtMessage = nullptr;
    QToolButton* btnMessageLang = nullptr;
    QLabel* lblMore = nullptr;
    QToolButton* btnLang = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnSave = nullptr;

private:
    void build();
    void drawLanguage();
    QDateTime now() const;
    QString seriesName(const QString& code) const;

    QString FCode;
    QString FLang;
    TMultiLangText FTitles;
    TMultiLangText FBodies;
    IDataSetPtr FPassports;
    IHybridArrayPtr FPassportGroups;
    QList<QPair<QString, QString>> FAudience;   // code, shown name
    bool FDrawing = false;
};

namespace management {
// Opens the editor for the item `code` (empty for a new one; `otAdd` with a code clones it) with the
// series answer of the list; true when the item was saved.
bool EditNews(const QString& code, TOperationType mode, const IResultCMDPtr& series, QWidget* parent = nullptr);
} // namespace management
