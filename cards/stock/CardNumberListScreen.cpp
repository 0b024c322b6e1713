/*
 * Builds the filters that card number lists share and leaves the state combo empty for its screen
 * to fill; AddStateAndNumber must run before AddNumberParam, which reads the field it creates.
 */
#include "cards/stock/CardNumberListScreen.h"

#include "cards/stock/CardModel.h"
#include "core/answers/HybridArray.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

QGridLayout* TCardNumberListScreen::AddStateAndNumber()
{
    QGridLayout* grid = FilterGrid();
    grid->addWidget(FilterControl<QLabel>("lblState", QStringLiteral("Статус:")), 0, 0);
    cbState = FilterControl<QComboBox>("cbState");
    cbState->setMinimumWidth(200);
    grid->addWidget(cbState, 0, 1);
    grid->addWidget(FilterControl<QLabel>("lblNumber", QStringLiteral("По номеру карты:")), 1, 0);
    edtNumber = FilterControl<QLineEdit>("edtNumber");
    cards::SetWildcardHint(edtNumber);
    grid->addWidget(edtNumber, 1, 1);
    return grid;
}

// The text is tested untrimmed, so a lone blank is still sent.
void TCardNumberListScreen::AddNumberParam(const IHybridArrayPtr& params) const
{
    if (!edtNumber->text().isEmpty())
        params->SetItems(QStringLiteral("to_number"), edtNumber->text());
}
