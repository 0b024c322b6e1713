#pragma once

#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"

#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TMemTable;

// How a saved payment form looks to the payer: one group box per field group, a label and an input
// control per field chosen by its type code. The controls can be filled in; nothing is sent.
class TFmPaymentFields : public QDialog
{
    Q_OBJECT
public:
    TFmPaymentFields(const QString& name, const QString& form, const IHybridArrayPtr& groups, QWidget* parent = nullptr);

    // The language menu, the currency dictionary, the first language drawn.
    void Prepare();
    // Switches to a language item. Picked by the operator, it asks first and redraws from the answer held.
    void SetItemLang(QAction* item, bool picked);
    // Draws the fields of the held answer, asking the server only when none is held.
    void DrawTransactFields();

    QString CurrentLanguage() const { return FLang; }
    QMenu* LanguageMenu() const { return pmLang; }
    // The held "getparams_transact" and currency answers; tests may hand them in.
    IResultCMDPtr Answer;
    IResultCMDPtr Currencies;

    QLabel* lblHeader = nullptr;
    QLabel* lblTitle = nullptr;
    QScrollArea* sbFields = nullptr;
    QWidget* pnlFields = nullptr;
    QToolButton* btnLang = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddElement(QWidget* box, int n, const QString& name, const IDataSetPtr& fields, const QString& codes,
                    const QString& texts);

    QString FName, FForm, FLang;
    IHybridArrayPtr FGroups;
    QVBoxLayout* FBoxes = nullptr;
    QMenu* pmLang = nullptr;
};

// Opens the preview of the saved form `form` (the editor's table and language are not used: the preview
// reads what the server holds and starts with the first language).
void PrevPaymentFields(const QString& name, const QString& form, TMemTable* fields, const QString& language,
                       const IHybridArrayPtr& groups, QWidget* parent = nullptr);

// A Qt input mask for an edit mask of the form editors ("9" optional digit, "0" required digit, "!90:00;1;_").
QString QtInputMask(const QString& editMask);
