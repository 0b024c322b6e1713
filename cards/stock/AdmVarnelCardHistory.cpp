#include "cards/stock/AdmVarnelCardHistory.h"

#include "cards/stock/CardDialogs.h"
#include "cards/stock/CardModel.h"
#include "cards/stock/ListDialogFrame.h"
#include "core/service/dmApi.h"
#include "platform/grid/Grid.h"
#include "shell/ModalRunner.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace cards;

namespace {

// The date fields start empty: their lowest value is shown as nothing and is never sent.
void MakeEmptyable(QDateTimeEdit* edit)
{
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    edit->setCalendarPopup(true);
    edit->setMinimumDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDateTime(edit->minimumDateTime());
}

bool Filled(const QDateTimeEdit* edit)
{
    return edit->dateTime() != edit->minimumDateTime();
}

// An empty field shows its blank special text, into which Qt takes nothing typed: the first character typed
// there gives the field today's date to type over, so that what the user types is kept.
class TTypeIntoEmpty : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = qobject_cast<QDateTimeEdit*>(watched);
        if (edit && event->type() == QEvent::KeyPress && !Filled(edit)) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            if (!text.isEmpty() && text.at(0).isPrint()) {
                edit->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
                edit->setCurrentSection(QDateTimeEdit::DaySection);
                edit->setSelectedSection(QDateTimeEdit::DaySection);
            }
        }
        return false;
    }
};

} // namespace

TfmAdmVarnelCardHistory::TfmAdmVarnelCardHistory(QWidget* owner, QWidget* sheet) : TListScreen(owner, sheet)
{
    setObjectName(QStringLiteral("fmAdmVarnelCardHistory"));
    setWindowTitle(QStringLiteral("История изменений карты"));
    SetGridKey(GridKeyName);
    Grid()->SetSearchPanelVisible(true);
    Grid()->View()->setSelectionMode(QAbstractItemView::ExtendedSelection);

    QGridLayout* grid = FilterGrid();
    chkPeriod = FilterControl<QCheckBox>("chkPeriod", QStringLiteral("Период"));
    grid->addWidget(chkPeriod, 0, 0);
    grid->addWidget(FilterControl<QLabel>("lblBegin", QStringLiteral("с")), 0, 1);
    dtpBegin = FilterControl<QDateTimeEdit>("dtpBegin");
    grid->addWidget(dtpBegin, 0, 2);
    grid->addWidget(FilterControl<QLabel>("lblEnd", QStringLiteral("по")), 0, 3);
    dtpEnd = FilterControl<QDateTimeEdit>("dtpEnd");
    grid->addWidget(dtpEnd, 0, 4);
    grid->setColumnStretch(5, 1);
    auto* typing = new TTypeIntoEmpty(this);
    for (QDateTimeEdit* e : {dtpBegin, dtpEnd}) {
        MakeEmptyable(e);
        e->installEventFilter(typing);
        e->setEnabled(false);
    }
    connect(chkPeriod, &QCheckBox::toggled, this, [this](bool on) {
        dtpBegin->setEnabled(on);
        dtpEnd->setEnabled(on);
    });
    btnShow->setText(QStringLiteral("Обновить"));
    if (dmApi)
        dmApi->SetFormLang(this);
}

bool TfmAdmVarnelCardHistory::BuildRequest(TListRequest& request)
{
    request.Title = QStringLiteral("Получение истории действий с картой");
    request.Cmd = QStringLiteral("adm_getlist_varnel_card_history");
    request.Script = kAdminScript;
    request.Tries = 1;
    request.WaitMs = 0;
    request.Params->SetItems(QStringLiteral("card_number"), FCardNumber);
    // A date field left empty is not sent.
    if (chkPeriod->isChecked()) {
        if (Filled(dtpBegin))
            request.Params->SetItems(QStringLiteral("date_start"), DateTimeParam(dtpBegin->dateTime()));
        if (Filled(dtpEnd))
            request.Params->SetItems(QStringLiteral("date_end"), DateTimeParam(dtpEnd->dateTime()));
    }
    return true;
}

bool cards::GetHistCardState(const QString& cardNumber, QWidget* parent)
{
    QDialog window(parent);
    window.setObjectName(QStringLiteral("dlgAdmVarnelCardHistory"));
    window.setWindowTitle(QStringLiteral("История изменений карты"));
    window.resize(900, 480);
    auto* screen = new TfmAdmVarnelCardHistory(&window, BuildListDialog(window, {}).Sheet);
    screen->SetCardNumber(cardNumber);
    screen->Refresh();
    const int result = ExecModal(window);
    screen->SaveLayout();
    return result == QDialog::Accepted;
}
