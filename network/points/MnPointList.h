#pragma once

#include "shell/lists/ListScreen.h"

#include <QString>

class QAction;
class QMenu;
class QPushButton;
class TfmIncassPointList;

// "Точки": the logged-in dealer's own points of service; points are registered and edited from here and the
// incassations of a point are looked at.
class TfmMnPointList : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_point");

    TfmMnPointList(QWidget* owner, QWidget* tabSheet);
    explicit TfmMnPointList(QWidget* owner);

    // A new point of type 1; the list is fetched again however the dialog ended.
    void btnRegisterClick();
    // The current point in the point dialog; the list stays as it is.
    void btnEditClick();
    void btnDeleteClick();
    // The incassations of the current point (one window for every call).
    void btnIncassClick();
    void miExportClick();

    QPushButton* btnRegister = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnIncass = nullptr;
    QAction* miEdit = nullptr;
    QAction* miDelete = nullptr;
    QAction* miRegister = nullptr;
    QAction* miRefresh = nullptr;
    QAction* miExport = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    QMenu* PopupMenu() override;
    void RowDoubleClicked() override;

private:
    void build();

    QMenu* FPopup = nullptr;
    TfmIncassPointList* FIncass = nullptr;
};

// The point list screen and the point dialog under their opener names.
void RegisterPointOpeners();
