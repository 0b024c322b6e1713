#include "accounts/payments/OpProgramList.h"

#include "accounts/payments/RegProgram.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

TfmOpProgramList::TfmOpProgramList(QWidget* owner, QWidget* tabSheet)
    : TOlderListScreen(owner, tabSheet, GridKeyName, QStringLiteral("Программные продукты"), QStringLiteral("Действия"))
{
    build();
}

TfmOpProgramList::TfmOpProgramList(QWidget* owner)
    : TOlderListScreen(owner, GridKeyName, QStringLiteral("Программные продукты"), QStringLiteral("Действия"))
{
    build();
}

QString TfmOpProgramList::Lang(const QString& name) const
{
    return LangMessage(name);
}

void TfmOpProgramList::build()
{
    setObjectName(QStringLiteral("fmOpProgramList"));
    setWindowTitle(QStringLiteral("Программные продукты"));
    btnShow->setText(QStringLiteral("Обновить"));
    btnShow->setDefault(false);

    auto button = [this](const char* name, const QString& text, void (TfmOpProgramList::*handler)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(110);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        ButtonArea->addWidget(b);
        return b;
    };
    btnRegister = button("btnRegister", QStringLiteral("Регистрация"), &TfmOpProgramList::btnRegisterClick);
    btnDel = button("btnDel", QStringLiteral("Удалить"), &TfmOpProgramList::btnDelClick);
    btnEdit = button("btnEdit", QStringLiteral("Редактировать"), &TfmOpProgramList::btnEditClick);

    auto action = [this](const char* name, const QString& text, void (TfmOpProgramList::*handler)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
        return a;
    };
    miRefresh = action("miRefresh", QStringLiteral("Обновить"), &TfmOpProgramList::btnShowClick);
    miRegister = action("miRegister", QStringLiteral("Регистрация ПО"), &TfmOpProgramList::btnRegisterClick);
    miEdit = action("miEdit", QStringLiteral("Редактировать"), &TfmOpProgramList::btnEditClick);
    miDelete = action("miDelete", QStringLiteral("Удалить"), &TfmOpProgramList::btnDelClick);
    pmGrid->clear();
    pmGrid->addAction(miRefresh);
    pmGrid->addSeparator();
    pmGrid->addAction(miRegister);
    pmGrid->addAction(miEdit);
    pmGrid->addAction(miDelete);
    connect(sgList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row > 0)
            Guarded([this] { btnEditClick(); });
    });

    if (dmApi)
        dmApi->SetFormLang(this);
    Guarded([this] { btnShowClick(); });
}

void TfmOpProgramList::btnShowClick()
{
    FetchList({}, QStringLiteral("getlist_program"));
}

// By the answer's column rather than the grid's, so a column hidden in the layout cannot shift it.
QString TfmOpProgramList::SelectedColumn(int column) const
{
    const int row = CurrentAnswerRow();
    const uCMD_::TResultFields* table = Answer() ? Answer()->Table.get() : nullptr;
    if (row < 0 || !table || column >= table->ColName.size())
        return {};
    return table->Cell(row, column);
}

QString TfmOpProgramList::SelectedNumber() const
{
    return SelectedColumn(0);
}

QString TfmOpProgramList::SelectedName() const
{
    return SelectedColumn(2);
}

void TfmOpProgramList::btnRegisterClick()
{
    ShowRegProgram(this, QString());
    btnShowClick();
}

void TfmOpProgramList::btnEditClick()
{
    const QString num = SelectedNumber().trimmed();
    if (num.isEmpty())
        return;
    ShowRegProgram(this, num);
    btnShowClick();
}

void TfmOpProgramList::btnDelClick()
{
    const QString num = SelectedNumber().trimmed();
    if (num.isEmpty())
        return;
    if (ui::messages().ask(ui::MessageKind::Confirmation, Lang(QStringLiteral("del_confirm")),
                           Lang(QStringLiteral("message206")) + SelectedName(), this)
        != ui::Answer::Yes)
        return;
    if (!dmApi || !dmApi->GetCMD_())
        throw std::runtime_error("CMD is empty");
    const uCMD_::TResultCMDPtr answer =
        dmApi->GetCMD_()->SendCMD({{QStringLiteral("num_program"), num}}, QStringLiteral("del_program"), false);
    if (answer)
        ui::messages().showMessage(ui::MessageKind::Information, Lang(QStringLiteral("message")),
                                   answer->result_text, this);
    btnShowClick();
}
