#pragma once

#include "shell/dialogs/OneCommandDialog.h"

#include <QString>

class QComboBox;
class TDateField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TGrid;
class TMemTable;

// The largest range of card numbers one "Добавить" appends.
inline constexpr qint64 kMaxCardRange = 100000;

// Appends the card numbers of a range to `numbers`: every number from `first` to `last`, zero-padded to the
// width of `first` as typed. Nothing for a reversed range; false (nothing appended) for a wider range than
// kMaxCardRange or numbers that are not integers.
bool AppendCardRange(const QString& first, const QString& last, QStringList& numbers);

// "Параметры заявки": one card order with its status, comment and the cards attached to it.
class TfmAdmVarnelCardOrder : public TOneCommandDialog
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("adm_getparams_varnelcard_order");

    explicit TfmAdmVarnelCardOrder(QWidget* parent = nullptr);
    ~TfmAdmVarnelCardOrder() override;

    // Loads the order; false after showing why.
    bool LoadOrder(const QString& order);
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnAddFromListClick();
    void btnSaveClick();

    TMemTable* Cards() const { return FCards; }
    QStringList CardNumbers() const;

    TDateField* dtpOrderDate = nullptr;
    QLineEdit* edtOrder = nullptr;
    QLineEdit* edtTypeOrder = nullptr;
    QLineEdit* edtUserId = nullptr;
    QLabel* lblUserName = nullptr;
    QComboBox* cbStatus = nullptr;
    QPlainTextEdit* mComment = nullptr;
    QLineEdit* edtTransport = nullptr;
    QLineEdit* edtCount = nullptr;
    QLineEdit* edtAdded = nullptr;
    TGrid* grdCards = nullptr;
    QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnAddFromList = nullptr,
                *btnSave = nullptr, *btnCancel = nullptr;

protected:
    void done(int result) override;

private:
    void appendCard(const QString& number);
    void updateCount();

    TMemTable* FCards = nullptr;
};

// Opens the editor for the order; true when it was saved.
bool EditParamsCardOrder(const QString& order, QWidget* parent = nullptr);
