/*
 * Builds the welcome dialog, a grid of picture buttons with a check box below, and reports the
 * user's choice through the dialog result together with FNextWizard. The wizard, login and
 * features buttons set FNextWizard and then close the dialog; the what's-new button opens its
 * window on top and leaves the dialog open. Closing goes through done, which stores the check box.
 * A separate function prepares the arguments for the registration form from the same settings.
 */
#include "shell/mainwindow/Welcome.h"

#include "core/local/ConfigKRV.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "shell/login/ServerList.h"
#include "shell/mainwindow/WhatNew.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The 128 × 128 pictures of the three choices: our own simple drawings.
QIcon OptionIcon(int kind)
{
    QPixmap pixmap(128, 128);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {QColor(0x2e, 0x7d, 0x32), QColor(0xef, 0x6c, 0x00), QColor(0x15, 0x65, 0xc0),
                              QColor(0x6a, 0x1b, 0x9a)};
    // The remainder keeps a non-negative kind inside the four colours; kind 3 takes the last one
    // and falls to the default branch below.
    p.setBrush(colours[kind % 4]);
    p.setPen(Qt::NoPen);
    p.drawEllipse(8, 8, 112, 112);
    p.setPen(QPen(Qt::white, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (kind) {
    case 0: // a wand: the wizard
        p.drawLine(40, 90, 86, 44);
        p.drawLine(78, 30, 78, 42);
        p.drawLine(92, 52, 104, 52);
        break;
    case 1: // a star: what's new
        p.drawLine(64, 32, 64, 96);
        p.drawLine(32, 64, 96, 64);
        p.drawLine(42, 42, 86, 86);
        p.drawLine(86, 42, 42, 86);
        break;
    case 2: // a key: log in
        // The brush is still the disc's colour, so the ring comes out as a white outline with the
        // background showing inside it.
        p.drawEllipse(34, 46, 30, 30);
        p.drawLine(64, 61, 98, 61);
        p.drawLine(90, 61, 90, 76);
        break;
    default: // a question mark
        p.setFont(QFont(QStringLiteral("Tahoma"), 60, QFont::Bold));
        p.drawText(QRect(0, 0, 128, 128), Qt::AlignCenter, QStringLiteral("?"));
    }
    return QIcon(pixmap);
}

} // namespace

TfmWelcome::TfmWelcome(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmWelcome"));
    setWindowTitle(QStringLiteral("Добро пожаловать!"));
    resize(660, 362);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Добро пожаловать в \"Орума\""));
    heading->setObjectName(QStringLiteral("lblWelcome"));
    QFont big = heading->font();
    big.setPointSize(14);
    big.setBold(true);
    heading->setFont(big);
    layout->addWidget(heading);
    auto* prompt = new QLabel(QStringLiteral("Для старта, пожалуйста, выберите одну из трех опций:"));
    prompt->setObjectName(QStringLiteral("lblChoose"));
    layout->addWidget(prompt);

    auto* options = new QWidget;
    // The grid must be in place before the first OptionButton call, which fetches it back from
    // this widget.
    new QGridLayout(options);
    btnWizard = OptionButton(QStringLiteral("btnWizard"), QStringLiteral("Мастер регистрации и настройки"),
                             QStringLiteral("Если Вы в первый раз..."), 0, options);
    btnWhatNew = OptionButton(QStringLiteral("btnWhatNew"), QStringLiteral("Что нового?"),
                              QStringLiteral("Если Вы обновили программу..."), 1, options);
    btnLogin = OptionButton(QStringLiteral("btnLogin"), QStringLiteral("Авторизоваться"),
                            QStringLiteral("Если Вы гуру..."), 2, options);
    btnAboutFeatures = OptionButton(QStringLiteral("btnAboutFeatures"), QStringLiteral("Узнать о возможностях"),
                                    QStringLiteral("Если Вы заинтересованы..."), 3, options);
    // Hides the whole fourth column, its heading, button and caption, which leaves the three
    // options the prompt speaks of. The children include the layout itself, so the cast filters
    // out what is not a widget. A widget without the property would read as column 0 and stay
    // visible.
    for (QObject* o : options->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->property("column").toInt() == 3)
            w->setVisible(false);
    layout->addWidget(options);

    chkShow = new QCheckBox(QStringLiteral("Показывать этот мастер каждый раз при старте программы"));
    chkShow->setObjectName(QStringLiteral("chkShow"));
    chkShow->setChecked(dmApi->ConfigKRV->Main->ShowWelcomeDialog());
    layout->addWidget(chkShow);

    connect(btnWizard, &QPushButton::clicked, this, &TfmWelcome::btnWizardClick);
    connect(btnWhatNew, &QPushButton::clicked, this, &TfmWelcome::btnWhatNewClick);
    connect(btnLogin, &QPushButton::clicked, this, &TfmWelcome::btnLoginClick);
    connect(btnAboutFeatures, &QPushButton::clicked, this, &TfmWelcome::btnAboutFeaturesClick);

    // Kept as a replaceable callable, which btnWhatNewClick tests before use. The window is modal,
    // so control returns to this dialog only after it is closed.
    OpenWhatNew = [](QWidget* parent) {
        TfmWhatNew window(parent);
        window.exec();
    };
    // Comes last, when all the child widgets exist and carry their object names.
    if (dmApi)
        dmApi->SetFormLang(this);
}

// Adds one option as three stacked cells: heading, picture button, caption. The grid widget must
// already hold a QGridLayout, since the cast is unchecked. The column also selects the picture, so
// moving an option to another column changes its icon.
QPushButton* TfmWelcome::OptionButton(const QString& name, const QString& caption, const QString& heading,
                                      int column, QWidget* grid)
{
    auto* layout = static_cast<QGridLayout*>(grid->layout());
    auto* label = new QLabel(heading, grid);
    // The three-letter prefix is replaced: "btnWizard" gives "lblWizard" here and
    // "lblCaptionWizard" for the caption below.
    label->setObjectName(QStringLiteral("lbl") + name.mid(3));
    label->setProperty("column", column);
    label->setAlignment(Qt::AlignCenter);
    auto* button = new QPushButton(OptionIcon(column), QString(), grid);
    button->setObjectName(name);
    button->setProperty("column", column);
    button->setFixedSize(200, 200);
    button->setIconSize(QSize(128, 128));
    button->setToolTip(caption);
    auto* text = new QLabel(caption, grid);
    text->setObjectName(QStringLiteral("lblCaption") + name.mid(3));
    text->setProperty("column", column);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 0, column);
    layout->addWidget(button, 1, column, Qt::AlignCenter);
    layout->addWidget(text, 2, column);
    return button;
}

void TfmWelcome::btnWizardClick()
{
    // Set before done, so the value is ready when the dialog closes. The features button closes
    // with Accepted too, so only this number, 10 against 0, tells the two apart.
    FNextWizard = 10;
    done(QDialog::Accepted);
}

void TfmWelcome::btnWhatNewClick()
{
    if (OpenWhatNew)
        OpenWhatNew(this);
}

void TfmWelcome::btnLoginClick()
{
    FNextWizard = 0;
    // A result of its own separates login from the two choices that end with Accepted, although
    // FNextWizard is 0 here as well.
    done(ResultYes);
}

void TfmWelcome::btnAboutFeaturesClick()
{
    FNextWizard = 0;
    done(QDialog::Accepted);
}

// QDialog routes accept and reject through done, so Esc or the window's close button also saves
// the check box, not only the option buttons.
void TfmWelcome::done(int result)
{
    dmApi->ConfigKRV->Main->SetShowWelcomeDialog(chkShow->isChecked());
    QDialog::done(result);
}

TOpenArgs WelcomeRegistrationArgs()
{
    TOpenArgs args;
    // Without settings the result has no keys at all, unlike the case below where the server is
    // merely empty.
    if (!dmApi || !dmApi->ConfigKRV)
        return args;
    QString server = dmApi->ConfigKRV->Authorization->Host();
    if (server.isEmpty()) {
        // A combo box that is never shown serves as the container AppendServers fills; being a
        // widget, it needs the GUI application and its thread. The first entry's data is taken,
        // not its visible text. With no entries the server stays empty and is still passed on.
        QComboBox servers;
        AppendServers(servers, TIniFile(dmApi->ConfigKRV->ConfigFileName));
        if (servers.count() > 0)
            server = servers.itemData(0).toString();
    }
    args.insert(QStringLiteral("FRegServer"), server);
    args.insert(QStringLiteral("Caption"), dmApi->LangMsg.GetMessage(QStringLiteral("reg_ulvenor_user")));
    args.insert(QStringLiteral("lblCaption"), dmApi->LangMsg.GetMessage(QStringLiteral("reg_user")));
    return args;
}
