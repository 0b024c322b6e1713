#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QSet>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TAnchorPanel;
class TArtFormula;
class TButtonEdit;
class TCheckComboBox;

// The dialogs of the address, document and notification fields, which live in their own units. The
// program installs them at start; while one is missing its field action says so and changes nothing.
struct TRegDataDialogs
{
    // On OK: the house code chosen, its one-line text and the flat or office.
    std::function<bool(QString& AddressCode, QString& FullAddress, QString& HomeOrOffice, bool EnableHomeOrOffice,
                       const QString& Script, QWidget* parent)>
        GetAddressFromUser;
    // `Edit` false opens a new value (mode add), true an existing one (mode edit).
    std::function<void(const QString& Value, bool Edit, QString& Result, QWidget* parent)> GetNotifyForm;
    // A new document list, and the documents of an existing value.
    std::function<bool(const QString& InfoText, const QString& Extensions, QString& Value, int& Count,
                       QWidget* parent)>
        ProcessingFileList;
    std::function<bool(const QString& InfoText, const QString& Extensions, QString& Value, int& Count,
                       QWidget* parent)>
        CreateFileList;
};
TRegDataDialogs& RegDataDialogs();

// The registration data the server keeps for one user, edited in a screen built from the answer's
// field definitions: tabs and groups on the left, one panel per field of the chosen group on the right.
class TFmRegData : public QDialog
{
    Q_OBJECT
public:
    explicit TFmRegData(QWidget* parent = nullptr);
    ~TFmRegData() override;

    // The edited user and the save command that goes with the administrator flag.
    void SetUser(const QString& UserID, bool IsAdmin);

    // The loads of the opening; each takes a handed-in answer of the parallel run, or none.
    bool GetListUserZenk(const QString& UserID, IResultCMDPtr Answer = nullptr);
    bool SetListUserZenk(const IResultCMDPtr& Answer, QString& Err);
    void GetPassports(const QString& UserID, IResultCMDPtr Answer = nullptr);
    bool GetData(const QString& UserID, IResultCMDPtr Answer = nullptr);
    bool SetData(const IResultCMDPtr& Answer);
    bool CreateTabs(const IDataSetPtr& Tabs);
    bool CreateGroups(const IDataSetPtr& Groups);

    // Shows the fields of a link's group (a group item of NavBar).
    void NavBarLinkClick(QTreeWidgetItem* Link);
    // The edit conditions of the shown group: a field whose condition gives "0" is disabled.
    void SetStateControl();
    // Writes a field control's edit back into its row and evaluates the conditions again.
    void OnChange(QWidget* Control);

    // Field actions.
    void OnClickAddress(TButtonEdit* Box);
    void chbAddresFactUrClick();
    void OnClickNotify(TButtonEdit* Box);
    // What the user typed into a notification box becomes the row's value.
    void OnTypedNotify(TButtonEdit* Box);
    void LoadDocumentFm(QPushButton* Button);
    void OnChangeCmdDataBankBik(const QString& Text);
    void OnClickPM(QAction* Item);
    void OnClearComboBox(QToolButton* Button);
    void OnDownload();
    void VisibleOnChange(QCheckBox* Box);
    void CheckedOnChange(QCheckBox* Box);
    QString GetCheckComboBoxValues(TCheckComboBox* List);
    void btnSaveClick();
    void btnCancelClick();
    // Esc, the window's close button and btnCancelClick: with unsaved edits the user is asked to save them,
    // discard them or return to the editor.
    void reject() override;
    // A value, a public-data box or a verification box differs from what was loaded.
    bool HasUnsavedEdits() const;

    // The evaluator's variable callback: the value of the row of that alias (case ignored).
    void GetNameValue(const QString& Name, int Index, QString& Value, bool WantNumber);
    QColor GetColor(const QString& Alias) const;

    // The controls of the shown group, found by their field keyword (case ignored).
    QWidget* FindControl(const QString& Keyword) const;
    QList<TAnchorPanel*> Panels() const;
    TAnchorPanel* FindPanel(const QString& Alias) const;
    // The row of an alias, -1 when none.
    int RowOf(const QString& Alias) const;
    QString Field(int Row, const QString& Column) const;
    void SetField(int Row, const QString& Column, const QString& Value);
    // The row's value when it has one, its default value otherwise.
    QString ShownValue(int Row) const;

    // The text of a notification value as shown: the form number and its decoded field values.
    static QString NotifyDisplayText(const QString& Value);
    // The value of a shown text: the form number as typed and the field values encoded again; field values
    // whose shown part is as `Previous` showed them are kept as they were stored. A field value is 1251 bytes:
    // one holding a character without a 1251 byte gives `Previous`, with the character in `Unencodable`.
    static QString NotifyValueFromText(const QString& Text, const QString& Previous, QString* Unencodable = nullptr);

    // Designed controls.
    QTreeWidget* NavBar = nullptr;
    QToolButton* mnCheckPassports = nullptr;
    QMenu* PMPassports = nullptr;
    QLabel* lblNameTab = nullptr;
    QLabel* lblNameGroup = nullptr;
    QPushButton* btnSave = nullptr;
    QScrollArea* ScrollBox = nullptr;

    IDataSetPtr FUData;
    IDataSetPtr FCBTable;
    bool FIsAdmin = false;
    QString FUId;
    QString FCmd;
    QString FScript;
    std::unique_ptr<TArtFormula> FArtFormula;
    IHybridArrayPtr FWithPassport;
    QTreeWidgetItem* FSelectedLink = nullptr;
    IHybridArrayPtr FZenks;
    IHybridArrayPtr FSetVerification;
    QPointer<QCheckBox> FCtrlCheckBox;
    QPointer<TButtonEdit> FCtrlEditJur, FCtrlEditFact, FCtrlEditWork;
    QPointer<QLineEdit> FCtrlApartmentJur, FCtrlApartmentFace, FCtrlApartmentWork;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    int AddControlsOnPanel(TAnchorPanel* Panel, int Row);
    int CreateField(int Top, TAnchorPanel* Panel, const QString& Alias, const QString& Caption);
    void CreateButtonSample(TAnchorPanel* Panel, const QString& Alias, int FirstWidth);
    void AddDataToComboBox(QComboBox* List, const QString& Alias, const QString& Type, const QString& Shown);
    // A code that is no whole number ends the fill with the error box.
    void AddDataToCheckComboBox(TCheckComboBox* List, const QString& Alias, const QString& Type,
                                const QString& Shown);
    void AddClearButton(TAnchorPanel* Panel, QWidget* List, const QString& Alias);
    void ClearShownGroup();
    void MeasureBoxes();
    int ControlWidth() const;
    QString AddressBoxText(const QString& AddressAlias, const QString& ApartmentAlias) const;
    // Runs an action; an evaluator's or a table's error ends it in the error box.
    void Guarded(const std::function<void()>& action);

    QWidget* FScrollContent = nullptr;
    QVBoxLayout* FScrollLayout = nullptr;
    QHash<QString, int> FRowByAlias;
    // Notification boxes whose typed text holds a character their value cannot carry, by alias, with the
    // character and the text: the save is refused until it is mended, and the box shows the text again when its
    // group is shown again.
    QHash<QString, std::pair<QString, QString>> FUnencodableNotify;
    // The INT and DECIMAL rows whose number was typed: the save reads each by its field's rule.
    QSet<QString> FTypedNumbers;
    // The same for the dates typed that did not read.
    QSet<QString> FTypedDates;
    // The value and public-data flag of each row as loaded.
    QList<std::pair<QString, QString>> FLoaded;
    QString FCaption;
    int FPublicWidth = 0;
    int FCheckedWidth = 0;
    int FBoxExtra = 0;
    bool FBuilding = false;
};

// Loads the user's accounts, the digital-passport series and the registration data one request after
// the other, then shows the editor modally; true when the user saved.
bool RegEditNew(const QString& UserID, bool IsAdmin, QWidget* parent = nullptr);
// The same with the three loads run in parallel first.
bool RegEditNewAsync(const QString& UserID, bool IsAdmin, QWidget* parent = nullptr);
