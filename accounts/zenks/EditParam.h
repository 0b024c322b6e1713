#pragma once

#include "core/answers/DataSet.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "Создание нового счета": a special settlement account for a given user ID. The dialog stays open after
// success so that the new number can be copied.
class TFmEditParam : public QDialog
{
    Q_OBJECT
public:
    static inline const QString NumberHint =
        QStringLiteral("Оставив поле пустым, счет будет создан сервером автоматически");

    explicit TFmEditParam(QWidget* parent = nullptr);

    // Loads the currencies and the user's special account types; false (after the error box) when either
    // cannot be loaded.
    bool Prepare(const QString& uid);
    // Takes a 20-character text as a whole account number: the type from its prefix, the rest as the number.
    // Other lengths change nothing. True when it was split.
    bool SplitNumber(const QString& zenk);
    void btnSelectClick();
    void btnCopyClick();
    // The number and type edits as sent: the type edit followed by the number edit.
    QString FullNumber() const;

    QString FUId;
    IDataSetPtr FTable;

    QComboBox* cbCurr = nullptr;
    QComboBox* cbType = nullptr;
    QLineEdit* edtType = nullptr;
    QLabel* lblNumber = nullptr;
    QLineEdit* edtNumber = nullptr;
    QLineEdit* edtName = nullptr;
    QCheckBox* chkIgnoreExport = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnCancel = nullptr;
    QToolButton* btnCopy = nullptr;

    // Runs the dialog for the user ID; the caption titles it and the label text names the number field. The
    // shell's entry point of the same name reaches it through the opener.
    static void CreateSpecialKey(const QString& Caption, const QString& LabelText, const QString& Uid,
                                 QWidget* parent);

private:
    void TypeChosen();
    void EditChanged(const QString& text);
    bool FSplitting = false;
};
