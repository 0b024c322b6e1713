#pragma once

#include "shell/lists/OlderListScreen.h"

class QComboBox;
class TDateField;
class QToolButton;

// "Журнал инкассации Online": the incassations of payment terminals over a period, for all points or one.
class TfmStIncassOnline : public TOlderListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_incass");

    TfmStIncassOnline(QWidget* owner, QWidget* tabSheet);
    // A window of its own (tests, screenshots).
    explicit TfmStIncassOnline(QWidget* owner);

    // The form fields of "getlist_incass", in the order they are sent.
    uCMD_::TFormFields ListFields() const;
    void btnShowClick() override;
    void btnRefreshPointsClick();

    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    QComboBox* cbPoint = nullptr;
    QToolButton* btnRefreshPoints = nullptr;

private:
    void build();
    void loadPoints();
};
