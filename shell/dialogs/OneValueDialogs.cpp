/*
 * Holds two small dialogs: one asks for a single line of text, with an optional file button inside
 * the field, the other shows read-only text. GetValue and GetValueWithOld both go through
 * RunInput, which fills a TFmInput, runs it modally and copies the text out only when it was
 * accepted. The input dialog has a fixed size that SetHint recomputes for a long prompt. The
 * information window deletes itself on closing.
 */
#include "shell/dialogs/OneValueDialogs.h"

#include "core/local/LangFile.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

constexpr int kInputWidth = 509;
constexpr int kInputHeight = 167;
// The rest of the dialog's width, 509 - 300 = 209, holds the label column and the margins; SetHint
// keeps that share when it widens the dialog.
constexpr int kHintWidth = 300;
// The smallest screen the program fits, for a dialog that grows with its prompt.
constexpr int kMostInputWidth = 1024;
constexpr int kMostInputHeight = 768;

QIcon ThemeIcon(const QString& name, QStyle::StandardPixmap fallback)
{
    // Where the icon theme lacks the name, the style's standard picture is used.
    return QIcon::fromTheme(name, QApplication::style()->standardIcon(fallback));
}

bool RunInput(const QString& Caption, const QString& Hint, bool ShowButton, QString& Value, const QString& Mask,
              const QString* OldValue)
{
    // Emptied at once, so a cancelled dialog leaves an empty text. For the same reason OldValue
    // must not point to the same string as Value.
    Value.clear();
    auto form = std::make_unique<TFmInput>(QApplication::activeWindow());
    if (OldValue)
        form->edtInput->setText(*OldValue);
    form->setWindowTitle(Caption);
    form->lblCaption->setText(Caption);
    form->SetFileButtonVisible(ShowButton);
    // An empty mask leaves the typing unrestricted.
    form->edtInput->setInputMask(Mask);
    form->lblInput->setText(Caption + QStringLiteral(":"));
    if (!Hint.isEmpty())
        form->SetHint(Hint);

    if (ExecModal(*form) != QDialog::Accepted)
        return false;
    // With a mask set, text() returns the input without the mask's blank characters.
    Value = form->edtInput->text();
    return true;
}

} // namespace

TFmInput::TFmInput(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmInput"));
    setWindowTitle(QStringLiteral("Нет данных"));
    // Naming the hints replaces Qt's default set for a dialog and leaves a title, a system menu
    // and a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    pnlInformation = new QFrame(this);
    pnlInformation->setObjectName(QStringLiteral("pnlInformation"));
    pnlInformation->setFixedHeight(57);
    // Without the fill the white set below would not be painted. The labels created inside the
    // frame take their colours from its palette.
    pnlInformation->setAutoFillBackground(true);
    QPalette band = pnlInformation->palette();
    band.setColor(QPalette::Window, Qt::white);
    band.setColor(QPalette::WindowText, Qt::black);
    pnlInformation->setPalette(band);
    cxImage1 = new QLabel(pnlInformation);
    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    cxImage1->setPixmap(ThemeIcon(QStringLiteral("dialog-question"), QStyle::SP_MessageBoxQuestion).pixmap(40, 40));
    lblCaption = new QLabel(QStringLiteral("Нет данных"), pnlInformation);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setAlignment(Qt::AlignCenter);
    lblCaption->setWordWrap(true);
    QFont bold = lblCaption->font();
    bold.setBold(true);
    lblCaption->setFont(bold);
    auto* bandLayout = new QHBoxLayout(pnlInformation);
    bandLayout->setContentsMargins(10, 4, 10, 4);
    bandLayout->addWidget(cxImage1);
    bandLayout->addWidget(lblCaption, 1);

    lblInput = new QLabel(QStringLiteral("Нет данных:"), this);
    lblInput->setObjectName(QStringLiteral("lblInput"));
    lblInput->setWordWrap(true);
    lblInput->setFixedWidth(167);
    lblInput->setMinimumHeight(27);
    lblInput->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    edtInput = new QLineEdit(this);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    // The file button is an action inside the line edit, hidden until SetFileButtonVisible shows
    // it.
    actFile = edtInput->addAction(ThemeIcon(QStringLiteral("document-open"), QStyle::SP_DialogOpenButton),
                                  QLineEdit::TrailingPosition);
    actFile->setObjectName(QStringLiteral("OpenDialog"));
    actFile->setToolTip(QStringLiteral("Выбрать файл"));
    actFile->setVisible(false);
    connect(actFile, &QAction::triggered, this, &TFmInput::OpenFile);
    lblInput->setBuddy(edtInput);

    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setAlignment(Qt::AlignCenter);
    lblHint->setFixedWidth(kHintWidth);

    btnOk = new QPushButton(QStringLiteral("Ок"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Connected straight to accept with no check of the text, so an empty input also counts as
    // confirmed.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->setContentsMargins(10, 8, 10, 0);
    fields->addWidget(lblInput, 0, 0);
    fields->addWidget(edtInput, 0, 1);
    fields->addWidget(lblHint, 1, 1, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 0, 10, 8);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlInformation);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    // Must match the constants SetHint calculates from, since it adds its extra width and height
    // to them.
    setFixedSize(kInputWidth, kInputHeight);
}

void TFmInput::SetHint(const QString& hint)
{
    lblHint->setText(hint);
    // A long prompt (one that names the user, say) widens the dialog to show it whole, up to the width of the
    // screen it opens on and never past the smallest screen the program fits; beyond that it wraps, and the
    // dialog grows down by the lines it wraps to.
    const int needed = lblHint->fontMetrics().horizontalAdvance(hint) + 8;
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QApplication::primaryScreen();
    // On a screen 1920 wide this is 1024 - 40 = 984; a narrower screen lowers it, and without a
    // screen 1024 is assumed.
    const int room = std::min(screen ? screen->availableGeometry().width() : kMostInputWidth, kMostInputWidth) - 40;
    // With room 984 the hint may take up to 984 - 209 = 775. A hint needing 400 gives extra 100
    // and stays on one line; one needing 1000 gives extra 475 and wraps.
    const int extra = std::max(0, qMin(needed, room - (kInputWidth - kHintWidth)) - kHintWidth);
    const bool wrap = needed > kHintWidth + extra;
    // A hint that fits the 300 pixels changes no size.
    if (extra == 0 && !wrap)
        return;
    lblHint->setFixedWidth(kHintWidth + extra);
    lblHint->setWordWrap(wrap);
    const int line = lblHint->fontMetrics().height();
    int height = kInputHeight;
    if (wrap) {
        const int most = (screen ? screen->availableGeometry().height() : kMostInputHeight) - 80;
        // This is a height in pixels, not a number of lines.
        const int lines = lblHint->heightForWidth(kHintWidth + extra);
        // With a line of 16 and a wrapped height of 48, the dialog grows by 32 to 199. The inner
        // maximum keeps a very low screen from pushing the limit below the base height.
        height = std::min(kInputHeight + std::max(lines - line, 0), std::max(most, kInputHeight));
        // The label gets one line plus what the dialog really grew by, 32 + 16 = 48 in that case,
        // and less when the screen limit cut the growth.
        lblHint->setFixedHeight(std::max(line, height - kInputHeight + line));
    }
    setFixedSize(kInputWidth + extra, height);
}

void TFmInput::SetFileButtonVisible(bool visible) { actFile->setVisible(visible); }

bool TFmInput::FileButtonVisible() const { return actFile->isVisible(); }

void TFmInput::OpenFile()
{
    const QString current = edtInput->text();
    // The picker starts in the folder of the path already in the field; a bare file name resolves
    // against the current directory.
    const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    const QString chosen = ui::messages().chooseFile(windowTitle(), folder, QString(), false, this);
    // A cancelled choice leaves the typed text as it was.
    if (!chosen.isEmpty())
        edtInput->setText(QFileInfo(chosen).absoluteFilePath());
}

void TFmInput::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing puts the cursor into the field, so the user can type at once.
    edtInput->setFocus();
}

bool GetValue(const QString& Caption, const QString& Hint, bool ShowButton, QString& Value, const QString& Mask)
{
    return RunInput(Caption, Hint, ShowButton, Value, Mask, nullptr);
}

bool GetValueWithOld(const QString& Caption, const QString& Hint, bool ShowButton, QString& Value,
                     const QString& Mask, const QString& OldValue)
{
    return RunInput(Caption, Hint, ShowButton, Value, Mask, &OldValue);
}

TfmDlgShowInfo::TfmDlgShowInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDlgShowInfo"));
    setWindowTitle(QStringLiteral("Просмотр информации"));
    // Closing destroys the window, also through OK, because done() honours this attribute. It must
    // therefore be created with new, and its pointer must not be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    mInfo = new QTextEdit(this);
    mInfo->setObjectName(QStringLiteral("mInfo"));
    mInfo->setReadOnly(true);
    mInfo->setMinimumSize(327, 146);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(lblInfo);
    // The stretch gives the text area the extra height when the window is enlarged.
    layout->addWidget(mInfo, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addStretch();
    layout->addLayout(buttons);
    resize(343, 234);
    // Follows the resize, because rect() must already have the new size for the centre to come out
    // right.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Called last, when the widgets exist and carry their object names and built-in texts; without
    // the service object those texts stay.
    if (dmApi) {
        dmApi->SetFormLang(this);
    }
}
