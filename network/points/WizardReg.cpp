/*
 * Shows two small dialogs that lead a new user on: one asks what to register next, the other
 * explains where a terminal or a point is registered. In the first, each button carries a step
 * number that Choose passes to the main window before closing with OK. The second builds its
 * terminal page and its point page alike, from Text and ToolbarPicture, and shows the page of its
 * type; its result tells the caller whether the user wants the work done for them.
 */
#include "network/points/WizardReg.h"

#include "core/service/dmApi.h"
#include "shell/Named.h"
#include "shell/mainwindow/MainForm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A small drawing of the toolbar button the information dialog points to: a terminal or a map pin.
QPixmap ToolbarPicture(int dlgType)
{
    // A new pixmap has undefined contents, so it is filled with transparency before anything is
    // drawn. Type 1 gives the terminal; every other value gives the pin.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x44, 0x44, 0x44), 2));
    p.setBrush(QColor(0xe8, 0xee, 0xf6));
    p.drawRoundedRect(2, 2, 44, 44, 6, 6);
    if (dlgType == 1) {
        p.setBrush(QColor(0x15, 0x65, 0xc0));
        p.drawRect(14, 8, 20, 32);
        p.setBrush(QColor(0xc4, 0xff, 0xc4));
        p.drawRect(17, 12, 14, 10);
        p.drawLine(18, 30, 30, 30);
    } else {
        p.setBrush(QColor(0xef, 0x6c, 0x00));
        p.drawEllipse(14, 8, 20, 20);
        p.drawLine(24, 28, 24, 40);
    }
    return pixmap;
}

} // namespace

TfmWizardReg::TfmWizardReg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmWizardReg"));
    setWindowTitle(QStringLiteral("Продолжение настройки"));
    auto* layout = new QVBoxLayout(this);
    auto* congrats = Named(new QLabel(QStringLiteral("Поздравляем! Вы успешно зарегистрировались и авторизовались как "
                                                     "пользователь!")),
                           "lblCongrats");
    QFont bold = congrats->font();
    bold.setBold(true);
    congrats->setFont(bold);
    congrats->setWordWrap(true);
    layout->addWidget(congrats);
    layout->addWidget(Named(new QLabel(QStringLiteral("Для продолжения, пожалуйста, укажите Ваши интересы:")),
                            "lblInterests"));

    auto* grid = new QGridLayout;
    // Puts one label and its button into a column of the grid, the label in row 0 and the button
    // in row 1. The outer captures are references, which is enough because the lambda is called
    // only inside this constructor; the click handler outlives it and so copies the step.
    auto choice = [&](int column, const char* labelName, const QString& label, const char* buttonName,
                      const QString& caption, int step) {
        auto* l = Named(new QLabel(label), labelName);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        auto* b = Named(new QPushButton(caption), buttonName);
        b->setMinimumSize(150, 64);
        // Push buttons in a dialog are auto-default, so without this the Enter key could press one
        // of them and choose a step unasked.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, step] { Choose(step); });
        grid->addWidget(l, 0, column);
        grid->addWidget(b, 1, column);
        return b;
    };
    btnTerminals = choice(0, "lblTerminals", QStringLiteral("Владельцам терминалов:"), "btnTerminals",
                          QStringLiteral("Регистрация терминалов"), 21);
    btnPoints = choice(1, "lblPoints", QStringLiteral("Владельцам точек\nпо приему платежей:"), "btnPoints",
                       QStringLiteral("Регистрация точек"), 22);
    btnUserPoint = choice(2, "lblUserPoint", QStringLiteral("Пользователям систем предпроцессинга:"), "btnUserPoint",
                          QStringLiteral("Регистрация пользователя\nи точки"), 23);
    btnProvider = choice(3, "lblProvider", QStringLiteral("Поставщикам услуг:"), "btnProvider",
                         QStringLiteral("Регистрация поставщика\nуслуг и транзакций"), 24);
    layout->addLayout(grid);

    chkMore = Named(new QCheckBox(QStringLiteral("Если Вы используете сразу несколько способов приема платежей, "
                                                 "поставьте эту галочку. Данный мастер будет открыт снова")),
                    "chkMore");
    layout->addWidget(chkMore);
    layout->addStretch();
    if (dmApi)
        dmApi->SetFormLang(this);
}

// The step is stored before accept() ends the dialog, so it is already set when the caller goes
// on. Without a main window the dialog just closes with OK.
void TfmWizardReg::Choose(int step)
{
    if (fmMain)
        fmMain->SetNextWizard(step);
    accept();
}

// Only type 2 gives the text for a point; any other value gives the one for a terminal.
QString TfmDlgDoIt::Text(int dlgType)
{
    const bool point = dlgType == 2;
    return QStringLiteral("%1 зайдите в меню \"Регистрация\" - \"%2\" , далее нажмите кнопку \"Регистрация\". \n\n"
                          "Также можно воспользоваться кнопкой на панели инструментов:")
        .arg(point ? QStringLiteral("Для регистрации точки") : QStringLiteral("Для регистрации терминала"),
             point ? QStringLiteral("Точки по приему платежей") : QStringLiteral("Терминалы оплаты"));
}

TfmDlgDoIt::TfmDlgDoIt(int dlgType, QWidget* parent) : QDialog(parent), FDlgType(dlgType)
{
    setObjectName(QStringLiteral("fmDlgDoIt"));
    setWindowTitle(QStringLiteral("Информация"));
    auto* layout = new QVBoxLayout(this);
    // Both texts are there; the type shows one of them.
    for (int type : {1, 2}) {
        auto* page = Named(new QWidget, type == 1 ? "pnlTerminal" : "pnlPoint");
        auto* row = new QVBoxLayout(page);
        row->setContentsMargins(0, 0, 0, 0);
        auto* text = Named(new QLabel(Text(type)), type == 1 ? "lblTerminal" : "lblPoint");
        text->setWordWrap(true);
        text->setMinimumWidth(380);
        auto* picture = Named(new QLabel, type == 1 ? "imgTerminal" : "imgPoint");
        picture->setPixmap(ToolbarPicture(type));
        row->addWidget(text);
        row->addWidget(picture, 0, Qt::AlignHCenter);
        // For type 2 pnlTerminal is hidden and pnlPoint shown. A value other than 1 or 2 matches
        // neither page, and the buttons stand alone.
        page->setVisible(type == dlgType);
        layout->addWidget(page);
    }
    btnOk = Named(new QPushButton(QStringLiteral("Сделайте это за меня!")), "btnOk");
    // Enter accepts the offer. The closing button is taken out of the auto-default order, so it
    // does not become the default by receiving the focus.
    btnOk->setDefault(true);
    btnClose = Named(new QPushButton(QStringLiteral("Закрыть")), "btnClose");
    btnClose->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}
