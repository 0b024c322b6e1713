/*
 * Lets the user tick currencies in a modal dialog and hands the choice back as a comma list of
 * codes. GetCurrencys requests the list with one command, Load copies the first table of the
 * answer into the dialog's own table and marks its rows, and Result reads the marks back from
 * there. The words "fiat" and "custom" travel in the same list but live in two check boxes, not in
 * rows. An empty text from GetCurrencys means that no new choice was made.
 */
#include "services/tariffs/CurrencyEx2.h"

#include "core/answers/GridTableCopy.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/CommaList.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "services/tariffs/TariffModel.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFmCurrencyEx2::TFmCurrencyEx2(QWidget* parent)
    : QDialog(parent)
    , FTable(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("FmCurrencyEx2"));
    setWindowTitle(QStringLiteral("Валюты"));
    resize(420, 480);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateHeaderBand(QStringLiteral("Здесь вы можете выбрать интересующие вас валюты"), this));

    grCurr = new TGrid(this);
    grCurr->setObjectName(QStringLiteral("grCurr"));
    grCurr->SetTable(FTable.get());
    grCurr->SetCheckColumnVisible(true);
    grCurr->SetSearchPanelVisible(true);
    layout->addWidget(grCurr, 1);

    chkFiat = new QCheckBox(QStringLiteral("Любые фиатные валюты (fiat)"), this);
    chkFiat->setObjectName(QStringLiteral("chkFiat"));
    chkCustom = new QCheckBox(QStringLiteral("Любые пользовательские валюты (custom)"), this);
    chkCustom->setObjectName(QStringLiteral("chkCustom"));
    layout->addWidget(chkFiat);
    layout->addWidget(chkCustom);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSelect = new QPushButton(QStringLiteral("Выбрать"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setDefault(true);
    buttons->addWidget(btnSelect);
    layout->addLayout(buttons);
    connect(btnSelect, &QPushButton::clicked, this, [this] { GuardedAction([this] { onSelect(); }); });
    if (dmApi)
        dmApi->SetFormLang(this);
}

TFmCurrencyEx2::~TFmCurrencyEx2()
{
    // The grid is a child widget, deleted by the base destructor after the member FTable is
    // already gone, so the link between them is cut while both still exist.
    grCurr->SetTable(nullptr);
}

bool TFmCurrencyEx2::Load(const IResultCMDPtr& currencies, const QString& codes, QString& error)
{
    IDataSetPtr table;
    if (!currencies || !currencies->GetTableByIndex(0, table, error))
        return false;
    if (!tariffs::CurrencyTable(table, *FTable, error))
        return false;
    grCurr->SetTable(FTable.get());
    // The code column is hidden but stays in the table: the marks set below and Result both depend
    // on it.
    for (int f = 0; f < grCurr->FieldCount(); ++f)
        grCurr->SetColumnVisible(f, grCurr->FieldName(f).compare(QLatin1String("full_name"), Qt::CaseInsensitive) == 0);
    const QStringList wanted = SplitCommaList(codes);
    const int code = FTable->FieldByName(QStringLiteral("code"));
    for (int row = 0; row < FTable->RecordCount(); ++row)
        FTable->SetMarked(row, wanted.contains(FTable->Cell(row, code).toString()));
    // The two words are matched without regard to case, the row codes above exactly: "usd,FIAT"
    // checks the fiat box but leaves a row with code "USD" unticked.
    const auto has = [&wanted](const char* word) {
        for (const QString& w : wanted)
            if (w.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    chkFiat->setChecked(has("fiat"));
    chkCustom->setChecked(has("custom"));
    return true;
}

QString TFmCurrencyEx2::Result() const
{
    QStringList out;
    // Before a successful load there may be no active table, and then just the two boxes count.
    // Rows USD and EUR ticked together with the custom box give "USD,EUR,custom".
    if (FTable->Active()) {
        const int code = FTable->FieldByName(QStringLiteral("code"));
        for (int row = 0; row < FTable->RecordCount(); ++row)
            if (FTable->IsMarked(row))
                out.append(FTable->Cell(row, code).toString());
    }
    if (chkFiat->isChecked())
        out.append(QStringLiteral("fiat"));
    if (chkCustom->isChecked())
        out.append(QStringLiteral("custom"));
    return out.join(QLatin1Char(','));
}

void TFmCurrencyEx2::onSelect()
{
    const QString result = Result();
    // Nothing ticked keeps the dialog open, because whoever called GetCurrencys would take an
    // empty text for a cancelled choice.
    if (result.isEmpty()) {
        ShowError(QStringLiteral("Ни одно значение не выбрано."));
        return;
    }
    FResult = result;
    accept();
}

QString GetCurrencys(const QString& codes, QWidget* parent)
{
    IResultCMDPtr answer;
    TOneCommand command;
    command.Title = QStringLiteral("Получение списка валют");
    command.Cmd = QStringLiteral("getlist_curr");
    command.Script = QStringLiteral("semtra/direct.py");
    command.Tries = 2;
    command.WaitMs = 100;
    if (!SendOneCommand(command, &answer, nullptr, {false, true}))
        return QString();
    TFmCurrencyEx2 dialog(parent);
    QString error;
    if (!dialog.Load(answer, codes, error)) {
        ShowError(error);
        return QString();
    }
    if (ExecModal(dialog) != QDialog::Accepted)
        return QString();
    return dialog.Result();
}
