#pragma once

#include "core/answers/HybridArray.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TWorkScheduleBox;

// "Регистрация дилерской точки по приему платежей": registers a new point of the logged-in dealer or edits
// one of the dealer's points. Prepared by CreationForm or CreationFormForEdit, then shown modally; OK saves
// and closes only when the server accepted.
class TfmRegisterPoint : public QDialog
{
    Q_OBJECT
public:
    enum class TMode { New, Edit };

    explicit TfmRegisterPoint(QWidget* parent = nullptr);

    // A new point of the type: the account list begins loading in the background, the object types are
    // loaded. False (after the error box) when the object types could not be loaded.
    bool CreationForm(int TypePoint);
    // Editing point NumPoint. False when the point could not be loaded (error box), belongs to another
    // point type (warning) or the object types could not be loaded; the dialog must not be shown then.
    bool CreationFormForEdit(int TypePoint, const QString& NumPoint, QString& Err);

    // The object types of the point type into cbTypeObject; false after the error box.
    bool SelectDopParam();
    // The input checks, the first failure in its warning box; false then.
    bool CheckidenParams();
    // The save's parameters in the order they are sent.
    IHybridArrayPtr SaveParams() const;
    // Checks and sends the point; true when the server accepted it (the dialog then closes with OK).
    bool SavePoint();
    // The address dialog on the point's address.
    void btnAddressClick();

    // The account list has arrived and, when editing, the point's own account is chosen.
    bool AccountsReady() const { return !FZenkPending; }

    TMode Mode() const { return FMode; }
    int TypePoint() const { return FTypePoint; }
    const QString& NumPoint() const { return FNumPoint; }
    QString FAddressIndex;

    QLineEdit* edtName = nullptr;
    QLabel* lblAccept = nullptr;
    QTabWidget* pcMain = nullptr;
    QWidget* tsCommon = nullptr;
    QWidget* tsAutorize = nullptr;
    QWidget* tsSchedule = nullptr;
    QLineEdit* edtTel = nullptr;
    QComboBox* cbTypeObject = nullptr;
    QComboBox* cbZenk = nullptr;
    QLineEdit* edtAddress = nullptr;
    QCheckBox* chkActive = nullptr;
    QCheckBox* chkAutorize = nullptr;
    QGroupBox* grpAutorize = nullptr;
    QLineEdit* edtLogin = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtPasswordDuble = nullptr;
    TWorkScheduleBox* Schedule = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void build();
    void StartZenkLoad();
    // The edited point's account and acceptance, once the account list is there.
    void ApplyLoadedZenk();
    void Warn(const QString& message, QWidget* tab, QWidget* focus);

    TMode FMode = TMode::New;
    int FTypePoint = 0;
    QString FNumPoint;
    QString FLoadedZenk;
    QString FLoadedAccept;
    bool FZenkPending = false;
};
