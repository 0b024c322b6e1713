#pragma once

#include "core/answers/HybridArray.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TGrid;
class TMemTable;

// "Переключение шлюза "по-возможности"": moves every working payment form off one gateway (to the first of up to
// ten replacements its list allows) or onto one gateway (from any of up to ten), in one "setlist_how_operator".
// The forms are fetched once when the dialog is made; the preview and the request only filter them.
class TfmAdmHowPossible : public QDialog
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_how_operators");
    static constexpr int PriorityCount = 10;

    explicit TfmAdmHowPossible(QWidget* parent = nullptr);
    ~TfmAdmHowPossible() override;

    // Fills the gateway combo: "code - name" items valued by the code, none chosen. Callers may also fill
    // `cbHow` themselves in that form.
    void SetHows(const QList<QPair<QString, QString>>& hows);

    // Refills the ten priority combos with every gateway but the chosen one, keeping each choice still offered.
    void RefillPriorities();
    // The "how_xml" rows of the chosen direction, in the order they are sent.
    QStringList RequestRows() const;
    // Whether a form (a row of the forms table in its shown order) is in the chosen direction's selection.
    bool Selected(int row) const;

    void btnPreviewClick();
    void btnRunClick();

    TMemTable* FormsTable() const { return FForms.get(); }

    QLabel* lblDirection = nullptr;
    QRadioButton* rbOn = nullptr;
    QRadioButton* rbOff = nullptr;
    QLabel* lblHow = nullptr;
    QComboBox* cbHow = nullptr;
    QGroupBox* gbPriority = nullptr;
    QComboBox* cbPriority[PriorityCount] = {};
    TGrid* Grid = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnRun = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadForms();
    void directionChanged();
    QString chosenHow() const;
    QStringList chosenPriorities() const;

    std::unique_ptr<TMemTable> FForms;
};

// Opens the dialog over the gateway map (code to name); true when "Выполнить" succeeded.
bool CreateAdmHowSwitchPossible(const IHybridArrayPtr& hows, QWidget* parent = nullptr);
