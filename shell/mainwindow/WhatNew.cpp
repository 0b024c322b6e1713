/*
 * Builds a news window with a single collapsible item: a header button above a holder widget that
 * contains the news frame only while the item is open. The constructor wires the button to
 * SetItemExpanded and then opens the item, so the first frame is made by the same path as later
 * ones. A click on the skin link travels from the frame's OnSkinLink to the window's
 * OpenSkinSettings, so the frame itself knows nothing of the settings dialog.
 */
#include "core/service/dmApi.h"
#include "shell/mainwindow/WhatNew.h"

#include "shell/mainwindow/About.h"
#include "shell/mainwindow/Params.h"

#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The label is made without a parent; the caller adds it to a layout already set on a widget,
// which then owns it. Headings are bold, other text is indented instead.
QLabel* Point(const QString& text, bool heading)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (heading) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    } else {
        label->setIndent(18);
    }
    return label;
}

} // namespace

TfWhatNew100::TfWhatNew100(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("fWhatNew100"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Point(QStringLiteral("1. Добавлена информация о дополнениях в последних версиях"), true));
    layout->addWidget(Point(QStringLiteral("Именно эту информацию Вы сейчас и просматриваете. "), false));
    layout->addWidget(Point(QStringLiteral("2. Добавлен мастер первоначальной регистрации"), true));
    layout->addWidget(Point(QStringLiteral("Мастер регистраций помогает новым дилерам с легкостью обучится работе с "
                                           "системой, зарегистрировать точки и терминалы оплаты"),
                            false));
    layout->addWidget(Point(QStringLiteral("3. Добавлена скинизация интерфейса программы"), true));
    // The target "#skin" only makes the text a link: by default QLabel opens nothing itself but
    // emits linkActivated, and the handler ignores the address.
    auto* link = new QLabel(QStringLiteral("<a href=\"#skin\">Выбрать скин программы можно в настройках</a>"));
    link->setObjectName(QStringLiteral("lblSkinLink"));
    link->setTextFormat(Qt::RichText);
    link->setIndent(18);
    connect(link, &QLabel::linkActivated, this, [this] {
        // Read at click time, because the window assigns OnSkinLink only after this constructor
        // has returned.
        if (OnSkinLink)
            OnSkinLink();
    });
    layout->addWidget(link);
    layout->addWidget(Point(QStringLiteral("4. Изменения в окне финансовой статистики"), true));
    layout->addWidget(Point(QStringLiteral("- Возможность быстрого выбора диапазона дат\n- Для больших субдилерских "
                                           "сетей - выбор всех субдилеров сразу установкой галочки"),
                            false));
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("imgNewInterface"));
    picture->setPixmap(ProgramPicture(QSize(847, 371), QStringLiteral("Новый интерфейс")));
    layout->addWidget(picture);
    layout->addWidget(Point(QStringLiteral("5. Изменения в графиках и диаграммах"), true));
    layout->addWidget(Point(QStringLiteral("Добавлен новый тип диаграмм: оборот по субдилерам"), false));
    layout->addWidget(Point(QStringLiteral("6. Добавлена панель уведомлений на вкладке \"Новости\""), true));
    layout->addWidget(
        Point(QStringLiteral("Моментальное уведомление владельца счета о поступлении средств и других событиях"), false));
    layout->addWidget(Point(QStringLiteral("7. Исправлены мелкие ошибки и недоработки"), true));
}

TfmWhatNew::TfmWhatNew(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmWhatNew"));
    setWindowTitle(QStringLiteral("Что нового в этой версии"));
    resize(894, 559);
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto* bar = new QWidget;
    auto* layout = new QVBoxLayout(bar);
    FItem = new QToolButton;
    FItem->setObjectName(QStringLiteral("nbiNew100"));
    FItem->setText(QStringLiteral("Новое в версии 10.0"));
    FItem->setCheckable(true);
    FItem->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FItem->setArrowType(Qt::RightArrow);
    FItem->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(FItem);
    FHolder = new QWidget;
    // The layout installs itself on FHolder, so no pointer is kept and later code reaches it
    // through layout().
    new QVBoxLayout(FHolder);
    FHolder->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FHolder);
    layout->addStretch();
    scroll->setWidget(bar);
    outer->addWidget(scroll);
    connect(FItem, &QToolButton::toggled, this, &TfmWhatNew::SetItemExpanded);

    OpenSkinSettings = [](QWidget* parent) {
        TfmParams settings(parent);
        settings.Pages()->setCurrentIndex(1);
        settings.exec();
    };
    // The signal is already connected, so setChecked(true) inside this call re-enters
    // SetItemExpanded(true). The inner call creates the frame; the outer one then finds FFrame set
    // and adds no second one. The frame also exists before SetFormLang receives the window.
    SetItemExpanded(true);
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TfmWhatNew::SetItemExpanded(bool expanded)
{
    FItem->setChecked(expanded);
    FItem->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    if (expanded && !FFrame) {
        FFrame = new TfWhatNew100(FHolder);
        // OpenSkinSettings is looked up at the click, so a replacement set after construction is
        // used although the first frame was built earlier.
        FFrame->OnSkinLink = [this] {
            if (OpenSkinSettings)
                OpenSkinSettings(this);
        };
        FHolder->layout()->addWidget(FFrame);
    } else if (!expanded && FFrame) {
        // Collapsing gives the frame back; opening again makes a new one.
        delete FFrame;
        // Without the reset Frame() would return a deleted object and the next opening would not
        // make a frame.
        FFrame = nullptr;
    }
}
