/*
 * Builds the parts that step dialogs have in common and wraps their actions. AddHeading creates
 * the labels and the status shape and hands back pointers, so the dialog can update them later;
 * Guarded keeps standard exceptions from escaping a button's action. The widgets belong to their
 * Qt parents, so the returned pointers must not be deleted or used after the dialog is gone.
 */
#include "settlement/registry/RegStepDialogKit.h"

#include "core/service/MessageBoxes.h"
#include "settlement/registry/RegExchangeUtils.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace regstep {

QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    // The parent owns the button, but it is not placed in any layout; the caller does that and
    // connects it.
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

THeading AddHeading(QWidget* dialog, QVBoxLayout* root, const QString& name, const QString& groupTitle,
                    const QString& statusText, const QString& timeStart, const TTimeRow& time)
{
    THeading h;
    h.Name = new QLabel(name, dialog);
    h.Name->setObjectName(QStringLiteral("lblName"));
    // Plain text mode keeps a name containing "<b>" from being read as markup, which QLabel's
    // automatic detection might otherwise do.
    h.Name->setTextFormat(Qt::PlainText);
    QFont bold = h.Name->font();
    bold.setBold(true);
    h.Name->setFont(bold);
    h.Name->setWordWrap(true);
    root->addWidget(h.Name);

    auto* info = new QGroupBox(groupTitle, dialog);
    info->setObjectName(QStringLiteral("gbInfo"));
    auto* grid = new QGridLayout(info);
    // Creates a label, names it and places it in the grid. The caption labels' pointers are
    // dropped, since the group owns them and their text stays fixed.
    auto label = [&](const char* objName, const QString& text, int row, int col) {
        auto* l = new QLabel(text, info);
        l->setObjectName(QLatin1String(objName));
        l->setTextFormat(Qt::PlainText);
        grid->addWidget(l, row, col);
        return l;
    };
    label("lblStatusCaption", QStringLiteral("Текущий статус:"), 0, 0);
    h.Status = label("lblStatus", statusText, 0, 1);
    label("lblScheduleCaption", QStringLiteral("Расписание реестра:"), 1, 0);
    h.Schedule = label("lblSchedule", timeStart, 1, 1);
    label(time.CaptionName, time.Caption, 2, 0);
    h.Time = label(time.ValueName, time.Value, 2, 1);
    h.Shape = new QFrame(info);
    h.Shape->setObjectName(QStringLiteral("shpStatus"));
    h.Shape->setFrameShape(QFrame::Box);
    h.Shape->setFixedSize(40, 40);
    // Starts at row 0, column 2 and spans three rows and one column, beside the status, schedule
    // and time rows. Its colour is not set here; SetPanelColor does that.
    grid->addWidget(h.Shape, 0, 2, 3, 1);
    // The value column takes the spare width, so the captions and the shape stay compact.
    grid->setColumnStretch(1, 1);
    root->addWidget(info);
    return h;
}

std::function<void()> Guarded(std::function<void()> action, std::function<void(const QString&)> onError)
{
    // Both callbacks are moved into the closure, so it can outlive this call. Whatever they
    // capture by reference or pointer must live as long as the slot does.
    return [action = std::move(action), onError = std::move(onError)] {
        try {
            action();
        } catch (const std::exception& e) {
            onError(QStringLiteral("Внутренняя ошибка: ") + QString::fromUtf8(e.what()));
        }
    };
}

void ShowInFolder(const QString& step, TExchangeDirection direction, const QDate& day)
{
    QString reason;
    regexchange::TWaitScope wait(QStringLiteral("Подождите пожалуйста"));
    if (!regexchange::RegistryShowInFolder(step, direction, day, reason))
        ShowError(reason);
}

} // namespace regstep
