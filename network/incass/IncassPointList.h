#pragma once

#include "shell/lists/OlderListScreen.h"

// "Список инкассаций для точки...": the incassations of one point of service.
class TfmIncassPointList : public TOlderListDialog
{
    Q_OBJECT
public:
    explicit TfmIncassPointList(QWidget* parent = nullptr);

    // Fetches the point's incassations anew, fills the list and shows the window modally; true only when it
    // closed with OK, which no control does.
    bool Execute(const QString& point);
    // The fetch and the fill without showing the window.
    void Load(const QString& point);

    const QString& Point() const { return FPoint; }

private:
    void Fill();
    QString FPoint;
};
