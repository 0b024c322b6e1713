#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// What goes back to the server for a number the table holds: a trailing ".00" is dropped, nothing else
// ("1000000.00" → "1000000", "12.50" and "12.0000" as they are).
QString CommissionValueToSend(const QString& value);

// "Настроить комиссию точки": the commission of a point per payment form, simple or by a named profile,
// with a quick setting for many forms at once.
class TfmPointComiss : public QDialog
{
    Q_OBJECT
public:
    // Columns of the table, in the order the answer fills them.
    enum TColumn
    {
        colMark, colForm, colName, colProfile, colMinSum, colMaxSum, colPersent, colMinComiss, colMaxComiss,
        colSysPersent, colGroup, ColumnCount
    };
    // The role of the profile cell that holds the profile number; the cell's text is only its name.
    static constexpr int ProfileRole = Qt::UserRole + 1;
    // The role of every cell that holds its value as the server writes it and as it is sent; the figures show it in
    // the program's form.
    static constexpr int WireRole = Qt::UserRole + 2;
    static inline const QString ChangeMark = QStringLiteral("*");
    static inline const QString SimpleProfile = QStringLiteral("0");

    explicit TfmPointComiss(QWidget* parent = nullptr);

    // The subdealer whose points and profiles are shown (empty: the user's own) and the point to preselect.
    QString id;
    QString point;
    // Opens the profile editor (-1: a new profile); true when it was saved. Tests replace it.
    std::function<bool(int profile, const QString& id)> EditProfile;

    // Points, profiles and, with `point`, the table. False after the error box when the points fail; the
    // profiles and the table then stay empty.
    bool FormShow();
    // The table of the chosen point; nothing for "all", "0" or no point.
    void LoadTable();
    // "Установить".
    void btnSetClick();
    // "Сохранить": sends the marked records. A refusal goes to the error box and the dialog stays.
    void btnSaveClick();
    // The "comiss" request of the marked records.
    QString CommissionText() const;
    uCMD_::TFormFields SaveFields() const;
    bool Execute();

    // The record's profile: its number, with the name of the first profile of that number shown.
    void SetRecordProfile(int row, const QString& number);
    QString RecordProfile(int row) const;
    // A number cell changed by hand.
    void SetRecordValue(int row, int column, const QString& value);
    bool IsSimple(int row) const { return RecordProfile(row) == SimpleProfile; }
    QString SimpleName() const;

    QComboBox* cbNumPoint = nullptr;
    QCheckBox* chkProfile = nullptr;
    QComboBox* cbProfile = nullptr;
    QPushButton* btnEdtProfile = nullptr;
    QPushButton* btnAddProfile = nullptr;
    QCheckBox* cbMinSumm = nullptr;
    TAmountField* edtMinSumm = nullptr;
    QCheckBox* cbMaxSumm = nullptr;
    TAmountField* edtMaxSumm = nullptr;
    QCheckBox* cbPersent = nullptr;
    TAmountField* edtPersent = nullptr;
    QCheckBox* cbMinSummComiss = nullptr;
    TAmountField* edtMinSummComiss = nullptr;
    QCheckBox* cbMaxSummComiss = nullptr;
    TAmountField* edtMaxSummComiss = nullptr;
    QPushButton* btnSet = nullptr;
    QCheckBox* cbAllPoint = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QTableWidget* gvComiss = nullptr;

private:
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    void markRow(int row);
    void updateRowFlags(int row);
    void updateQuickState();
    bool loadProfiles();
    void addProfile();
    void editProfile();
    void guarded(const std::function<void()>& action);

    bool FLoading = false;
};
