/*
 * Shows message boxes, one-line inputs and file choices with Qt's dialogs, and places windows over
 * the one the user works in. Callers reach the shared service through messages(), which makes it
 * under a mutex at first use. Its dialogs take their owner from ownerWindow; message and input
 * boxes then get their title, width and stacking before exec() blocks for the answer. placeOver
 * uses the same choice of owner for other windows, and WithChosenSuffix works on strings alone to
 * complete the name of a file to save.
 */
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QStyle>

#include <algorithm>

namespace ui {
namespace {

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Confirmation: return QMessageBox::Question;
    case MessageKind::SaveChanges: return QMessageBox::Question;
    case MessageKind::WarningConfirmation: return QMessageBox::Warning;
    }
    return QMessageBox::NoIcon;
}

// The title bar elides a title wider than the window, and a short text makes a narrow box: the box is made
// at least as wide as its title with the title bar's icon and buttons beside it.
void FitTitle(QMessageBox& box)
{
    // The width is measured from the title the box already has, so setWindowTitle comes before
    // this call.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    // A title bar 30 pixels high adds 4 * 30 + 24 = 144 pixels to the title's own width.
    const int titleBarExtras = 4 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight) + 24;
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + titleBarExtras;
    const QMargins margins = grid->contentsMargins();
    // QMessageBox takes its size from its layout, so a plain resize would not last. An empty row
    // across all columns raises the layout's minimum width instead; the margins are taken off
    // because the layout adds them again.
    grid->addItem(new QSpacerItem(width - margins.left() - margins.right(), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// A window that stays on top of the others (the splash of the start) would hide a box opened under it, and the
// user would answer a box they cannot see: the box stays on top too while such a window stands, and takes the
// focus once shown.
void StandAboveStayingWindows(QDialog& box)
{
    bool staying = false;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &box && top->isVisible() && top->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            staying = true;
    if (!staying)
        return;
    // Changing a window flag hides a window already shown, so this has to happen before exec().
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The timer fires once exec() runs its event loop, when the box is on the screen. With the box
    // as its context the call is dropped if the box is gone first, so the captured reference stays
    // valid.
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
}

class QtMessageService final : public IMessageService
{
public:
    Answer showMessage(MessageKind kind, const QString& title, const QString& text, QWidget* parent) override
    {
        QMessageBox box(ownerWindow(parent));
        box.setWindowTitle(title);
        // Texts come from the server and the user: never read as markup.
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
        box.setIcon(iconOf(kind));
        FitTitle(box);
        StandAboveStayingWindows(box);
        if (kind == MessageKind::SaveChanges) {
            QPushButton* save = box.addButton(QStringLiteral("Сохранить"), QMessageBox::AcceptRole);
            QPushButton* discard = box.addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
            QPushButton* back = box.addButton(QStringLiteral("Вернуться"), QMessageBox::RejectRole);
            box.setDefaultButton(save);
            box.setEscapeButton(back);
            box.exec();
            // For buttons added by hand exec() does not return a StandardButton value, so the
            // pressed button itself is compared. Escape and closing the window count as the escape
            // button and end as Cancel.
            return box.clickedButton() == save ? Answer::Ok
                 : box.clickedButton() == discard ? Answer::Discard
                                                  : Answer::Cancel;
        }
        if (kind == MessageKind::Confirmation || kind == MessageKind::WarningConfirmation) {
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Ok);
        } else {
            // Qt takes a single button as the escape button too, so closing such a box also gives
            // Ok.
            box.setStandardButtons(QMessageBox::Ok);
        }
        return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
    }

    Answer ask(MessageKind kind, const QString& title, const QString& text, QWidget* parent,
               bool withCancel) override
    {
        QMessageBox box(ownerWindow(parent));
        box.setWindowTitle(title);
        // Texts come from the server and the user: never read as markup.
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
        // The kind only picks the icon here: SaveChanges would show a question mark with Yes and
        // No, not its own three buttons.
        box.setIcon(iconOf(kind));
        FitTitle(box);
        StandAboveStayingWindows(box);
        box.setStandardButtons(withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                          : QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
        switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default: return withCancel ? Answer::Cancel : Answer::No;
        }
    }

    bool inputValue(const QString& title, const QString& prompt, QString& value, QWidget* parent) override
    {
        QInputDialog dialog(ownerWindow(parent));
        dialog.setWindowTitle(title);
        dialog.setLabelText(prompt);
        dialog.setInputMode(QInputDialog::TextInput);
        // The caller's value is the text offered first, and it is overwritten only when the user
        // accepts.
        dialog.setTextValue(value);
        // A short prompt would leave the window narrower than its title: the title bar, with its buttons, shows
        // the title whole.
        const int width = std::min(dialog.fontMetrics().horizontalAdvance(title) * 5 / 4 + 120, 900);
        // The dialog keeps its layout's minimum: the field takes the width, and the window follows it.
        if (auto* edit = dialog.findChild<QLineEdit*>())
            edit->setMinimumWidth(width - 40);
        // A title 200 pixels wide gives 200 * 5 / 4 + 120 = 370, and a field of at least 330; from
        // 624 pixels on the width stays at 900. A prompt that needs more room still gets it
        // through the size hint.
        dialog.resize(std::max(width, dialog.sizeHint().width()), dialog.sizeHint().height());
        StandAboveStayingWindows(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        value = dialog.textValue();
        return true;
    }

    QString chooseFile(const QString& title, const QString& folder, const QString& filter, bool save,
                       QWidget* parent) override
    {
        return save ? QFileDialog::getSaveFileName(ownerWindow(parent), title, folder, filter)
                    : QFileDialog::getOpenFileName(ownerWindow(parent), title, folder, filter);
    }

    QString chooseSaveFile(const QString& title, const QString& folder, const QString& filter, QString& chosenFilter,
                           QWidget* parent) override
    {
        // The filter preselects a type and comes back as the one picked, in the form
        // WithChosenSuffix reads. The path is returned as the dialog gives it, with no suffix
        // added here.
        return QFileDialog::getSaveFileName(ownerWindow(parent), title, folder, filter, &chosenFilter);
    }

    QStringList chooseFiles(const QString& title, const QString& folder, const QString& filter,
                            QWidget* parent) override
    {
        return QFileDialog::getOpenFileNames(ownerWindow(parent), title, folder, filter);
    }

    QString chooseFolder(const QString& title, const QString& folder, QWidget* parent) override
    {
        return QFileDialog::getExistingDirectory(ownerWindow(parent), title, folder);
    }
};

QMutex g_messageMutex;
IMessageServicePtr g_messages;

} // namespace

QWidget* ownerWindow(QWidget* parent)
{
    // Without a QApplication there are no widgets to own a box, and the calls below need one.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    if (parent && parent->window()->isVisible())
        return parent->window();
    // A parent not shown yet (a dialog still being prepared) would put the box at the screen's corner.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    // Menus, tips and splash screens are passed over as owners. Tool windows are too, because
    // Qt::Tool contains all the bits of Qt::Popup.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isWindow() && !top->windowFlags().testFlag(Qt::Popup)
            && !top->windowFlags().testFlag(Qt::ToolTip) && !top->windowFlags().testFlag(Qt::SplashScreen))
            return top;
    return nullptr;
}

void placeOver(QWidget* window, QWidget* owner)
{
    if (!window || !window->isWindow())
        return;
    QWidget* over = ownerWindow(owner);
    // A window that is already shown or active can be found as its own owner; it is then centred
    // on its screen instead.
    if (over == window)
        over = nullptr;
    // Until a window is first shown, its size means something only if it was set explicitly, which
    // WA_Resized tells. Otherwise the size hint stands in, raised to the minimum size.
    const QRect frame(QPoint(0, 0), window->testAttribute(Qt::WA_Resized) ? window->size()
                                                                             : window->sizeHint().expandedTo(window->minimumSize()));
    QScreen* screen = over ? over->screen() : window->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    QRect target = frame;
    target.moveCenter(over ? over->frameGeometry().center() : area.center());
    if (area.isValid()) {
        // Left and top are corrected last, so they win when the window is larger than the screen.
        // On an area from 0 to 1919 a window 2000 wide is first moved to left = -80, then back to
        // 0: its right edge runs off, not its title's start.
        target.moveRight(qMin(target.right(), area.right()));
        target.moveBottom(qMin(target.bottom(), area.bottom()));
        target.moveLeft(qMax(target.left(), area.left()));
        target.moveTop(qMax(target.top(), area.top()));
    }
    window->move(target.topLeft());
}

IMessageServicePtr qtMessageService()
{
    // Each call makes a new object, separate from the one messages() holds.
    return std::make_shared<QtMessageService>();
}

IMessageService& messages()
{
    QMutexLocker lock(&g_messageMutex);
    if (!g_messages)
        g_messages = qtMessageService();
    return *g_messages;
}

void setMessageService(IMessageServicePtr service)
{
    QMutexLocker lock(&g_messageMutex);
    // A null service makes the next messages() call create the Qt one again.
    g_messages = std::move(service);
}

QString WithChosenSuffix(const QString& path, const QString& chosenFilter)
{
    // "HTML (*.html *.htm)" yields "html" and "htm", and "*.tar.gz" yields "tar.gz". "*.*" yields
    // nothing, as a star cannot be part of a suffix, so such a type leaves the path alone.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s;()*]+)"));
    QStringList suffixes;
    for (auto it = pattern.globalMatch(chosenFilter); it.hasNext();)
        suffixes.append(it.next().captured(1));
    if (path.isEmpty() || suffixes.isEmpty())
        return path;
    // The dot is compared too, so "myhtml" does not pass for a name with the suffix "html". With
    // the HTML type above "page.HTM" stays as it is, while "page.txt" becomes "page.txt.html": the
    // old ending is kept, not replaced.
    for (const QString& suffix : std::as_const(suffixes))
        if (path.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
            return path;
    return path + QLatin1Char('.') + suffixes.first();
}

} // namespace ui
