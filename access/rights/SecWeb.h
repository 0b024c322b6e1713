/*
 * Declares the dialog for web cabinet access, whose Load fills the public controls and whose
 * SaveClick sends them back.
 */
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Доступ к Web-кабинету": access to the web cabinet under the user's own account and its login data.
class TfmSecWeb : public QDialog
{
    Q_OBJECT
public:
    explicit TfmSecWeb(QWidget* parent = nullptr);

    void Load();
    bool Execute();
    // Follows chkAccess; call it after setting the box from code.
    void ApplyAccess();
    // Follows rbCertificate and resizes the window to the groups left visible.
    void ApplyAuthKind();
    void SaveClick();

    // The controls are Qt children of the dialog or its groups and are deleted with them.
    QCheckBox* chkAccess = nullptr;
    QGroupBox* grpLogin = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLineEdit* edtEmail = nullptr;
    QGroupBox* grpAuth = nullptr;
    QRadioButton* rbCertificate = nullptr;
    QRadioButton* rbPassword = nullptr;
    QGroupBox* grpCertificate = nullptr;
    QGroupBox* grpPassword = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtPasswordRepeat = nullptr;
    QGroupBox* grpPayPassword = nullptr;
    QLineEdit* edtPayPassword = nullptr;
    QLineEdit* edtPayPasswordRepeat = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
};
