#pragma once

#include <QDialog>
#include <QFrame>

#include <functional>

class QToolButton;

// The frame of the news of version 10.0.
class TfWhatNew100 : public QFrame
{
    Q_OBJECT
public:
    explicit TfWhatNew100(QWidget* parent = nullptr);

    // The link to the skin choice; the window sets it.
    std::function<void()> OnSkinLink;
};

// "Что нового в этой версии": one collapsible item, "Новое в версии 10.0".
class TfmWhatNew : public QDialog
{
    Q_OBJECT
public:
    explicit TfmWhatNew(QWidget* parent = nullptr);

    // Opens the settings dialog on its skins page; tests replace it.
    std::function<void(QWidget* parent)> OpenSkinSettings;

    void SetItemExpanded(bool expanded);
    TfWhatNew100* Frame() const { return FFrame; }

private:
    QToolButton* FItem = nullptr;
    QWidget* FHolder = nullptr;
    TfWhatNew100* FFrame = nullptr;
};
