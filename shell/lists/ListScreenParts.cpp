/*
 * Builds the buttons and action row that list screens share, and ties a list's first fetch to its
 * first show. The fetch is queued from the show event, never run inside it.
 */
#include "shell/lists/ListScreenParts.h"

#include "shell/lists/ListScreen.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

QPushButton* NewColumnsButton(QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("Столбцы"), parent);
    button->setObjectName(QStringLiteral("btnColumns"));
    return button;
}

QWidget* NewActionPanel(QWidget* parent, std::initializer_list<TActionButton> buttons)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("pnlActions"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    for (const TActionButton& b : buttons) {
        *b.Button = new QPushButton(b.Caption, panel);
        (*b.Button)->setObjectName(QLatin1String(b.Name));
        row->addWidget(*b.Button);
    }
    row->addStretch();
    return panel;
}

void AfterFirstShow(const QShowEvent& event, bool& shownOnce, QObject* context, std::function<void()> later)
{
    if (event.spontaneous() || shownOnce)
        return;
    shownOnce = true;
    // A zero timer fires from the event loop once this event has returned; if `context` is
    // destroyed first, `later` is dropped.
    QTimer::singleShot(0, context, std::move(later));
}

void RefreshAfterFirstShow(TListScreen& list, const QShowEvent& event, bool& shownOnce)
{
    AfterFirstShow(event, shownOnce, &list, [&list] {
        // Tested when the queued call runs, so a fetch made in between is not repeated.
        if (!list.WasShow())
            TListScreen::Guard([&list] { list.Refresh(); });
    });
}
