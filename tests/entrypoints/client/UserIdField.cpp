/*
 * Puts an ID edit, a search button and a name label in one row and fills both texts from the user
 * picker that a click on the button opens.
 */
#include "tests/entrypoints/client/UserIdField.h"

#include "shell/Pickers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TUserIdField::TUserIdField(bool many, QWidget* parent) : QWidget(parent), FMany(many)
{
    edtId = new QLineEdit(this);
    btnSearch = new QToolButton(this);
    btnSearch->setText(QStringLiteral("..."));
    lblName = new QLabel(this);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(edtId);
    layout->addWidget(btnSearch);
    layout->addWidget(lblName);
    connect(btnSearch, &QToolButton::clicked, this, &TUserIdField::btnSearchClick);
}

void TUserIdField::btnSearchClick()
{
    QString ids, names;
    // Returning here keeps the ID and the name together: neither changes without a pick.
    if (!pickers::GetSubdialer(FMany, ids, names, this))
        return;
    edtId->setText(ids);
    lblName->setText(names);
}
