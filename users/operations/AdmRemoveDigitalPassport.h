#pragma once

#include "shell/dialogs/OneCommandDialog.h"

#include <QString>

#include <memory>

class QComboBox;
class TDateField;
class QLabel;
class QPushButton;
class TGrid;
class TMemTable;

// "Отсроченный отзыв цифрового паспорта...": the date on which the server recalls the user's passport, the
// reason, and the passport the user holds afterwards.
class TfmAdmRemoveDigitalPassport : public TOneCommandDialog
{
    Q_OBJECT
public:
    explicit TfmAdmRemoveDigitalPassport(QWidget* parent = nullptr);
    ~TfmAdmRemoveDigitalPassport() override;

    // Fetches the user's passports and the reasons (each failure in the error box).
    void LoadData(const QString& userId);
    // LoadData, then the dialog modally; true when applied.
    bool Execute(const QString& userId);
    using TOneCommandDialog::Execute;

    QString UserID;
    TMemTable* DataSet() const { return FDataSet.get(); }

    QLabel* lblHeader = nullptr;
    QComboBox* cbReason = nullptr;
    TDateField* dtpRecall = nullptr;
    TGrid* DBGridEh1 = nullptr;
    QPushButton* btnApply = nullptr;

public slots:
    void btnApplyClick();
    void done(int result) override;

private:
    std::unique_ptr<TMemTable> FDataSet;
};
