#include "accounts/invoices/AdmRates.h"

#include "core/Abort.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigColor.h"
#include "core/local/ConfigKRV.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/Currency.h"
#include "platform/IniFile.h"
#include "platform/grid/GridLayout.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/CellAmount.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/ColumnFit.h"
#include "shell/lists/EditableStringGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kRateDecimals = 4;
const QColor kCellColor(0xEE, 0xEE, 0xEE);

// The settings' green ($00BBGGRR); a colour of the desktop scheme stands for the plain green default.
QColor GreenColor()
{
    TColor c = dmApi && dmApi->ConfigKRV && dmApi->ConfigKRV->Color ? dmApi->ConfigKRV->Color->ClrGreen() : 0x00C4FFC4;
    if (c & 0xFF000000u)
        c = 0x00C4FFC4;
    return ColorToQColor(c);
}

// raw × factor / divisor, rounded half away from zero, in exact integers.
int64_t ScaledRound(int64_t raw, int64_t factor, int64_t divisor)
{
    const __int128 product = __int128(raw) * factor;
    const __int128 half = divisor / 2;
    const __int128 q = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
    return int64_t(q);
}

// A rate as the amount field reads it, with the rate's decimals; false with the message naming `caption`.
bool ReadRate(const QString& caption, const QString& text, QString& wire, QString& error)
{
    return ReadCellAmount({caption, TAmountField::TKind::Amount, kRateDecimals}, text, wire, error);
}

} // namespace

TfmAdmRates::TfmAdmRates(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAdmRates"));
    setWindowTitle(QStringLiteral("Администрирование - курсы валют"));

    cbCurr = new QComboBox(this);
    cbCurr->setObjectName(QStringLiteral("cbCurr"));
    cbCurr->setMinimumWidth(220);
    btnUpdateCurr = new QToolButton(this);
    btnUpdateCurr->setObjectName(QStringLiteral("btnUpdateCurr"));
    btnUpdateCurr->setText(QStringLiteral("..."));
    btnUpdateCurr->setToolTip(QStringLiteral("Обновить список валют с сервера"));

    sgShow = new TEditableStringGrid(this);
    sgShow->setObjectName(QStringLiteral("sgShow"));
    sgShow->FirstEditColumn = ColRate;
    sgShow->MarkColumn = ColMark;
    sgShow->Rules = TCellAmount{QString(), TAmountField::TKind::Amount, kRateDecimals};
    sgShow->CellColor = [this](int row, int col) -> std::optional<QColor> {
        if (row == 0 || col == 0)
            return std::nullopt;
        if (col == ColRate && WasShow)
            return GreenColor();
        return kCellColor;
    };
    // The editors of the cells are made as they are needed: each is hooked as it comes, so that typing a rate
    // marks its row and derives the internal rates at once.
    sgShow->viewport()->installEventFilter(this);
    sgShow->installEventFilter(this);

    dtpBegin = NewDateField(this, "dtpBegin", QStringLiteral("Установить с"));
    dtpBegin->setCalendarPopup(true);
    dtpBegin->setDate(QDate::currentDate());
    chkRecount = new QCheckBox(QStringLiteral("Пересчитать курсы остальных валют"), this);
    chkRecount->setObjectName(QStringLiteral("chkRecount"));
    chkRecount->setChecked(true);
    chkInverse = new QCheckBox(QStringLiteral("Обновить обратный курс"), this);
    chkInverse->setObjectName(QStringLiteral("chkInverse"));
    chkInverse->setChecked(true);
    btnOk = new QPushButton(QStringLiteral("Сохранить"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Курсы конвертации относительно валюты"), this));
    top->addWidget(cbCurr);
    top->addWidget(btnUpdateCurr);
    top->addWidget(new QLabel(QStringLiteral("на текущую дату"), this));
    top->addStretch();

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Установить с"), this));
    bottom->addWidget(dtpBegin);
    bottom->addSpacing(12);
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(chkRecount);
    boxes->addWidget(chkInverse);
    bottom->addLayout(boxes);
    bottom->addStretch();
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);

    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(sgShow, 1);
    root->addLayout(bottom);
    resize(860, 480);

    connect(cbCurr, &QComboBox::currentIndexChanged, this, [this](int) {
        try {
            LoadRates();
        } catch (const EAbort&) {
        }
    });
    connect(btnUpdateCurr, &QToolButton::clicked, this, &TfmAdmRates::btnUpdateCurrClick);
    connect(btnOk, &QPushButton::clicked, this, &TfmAdmRates::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(sgShow, &TEditableStringGrid::cellEdited, this, [this](int row, int col) {
        if (col == ColRate)
            DeriveInnerRates(row, sgShow->Cell(row, col));
    });
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmAdmRates::~TfmAdmRates() = default;

void TfmAdmRates::Prepare()
{
    {
        const QSignalBlocker quiet(cbCurr);   // the rates are loaded once, for the rouble
        TLocalData::LoadCurr(cbCurr, false, QString());
        ComboSetValue(cbCurr, QStringLiteral("810"));
    }
    try {
        LoadRates();
    } catch (const EAbort&) {
        // the failed delivery was shown; the window opens with an empty grid
    }
    dtpBegin->setDate(QDate::currentDate());
}

void TfmAdmRates::LoadRates()
{
    if (WasShow && ResShow)
        GridFill::SaveStringWidth(sgShow, ResShow.get(), QString(), QString(), GridKeyName);
    ResShow = SessionOlderCmd().SendCMD({{QStringLiteral("curr"), cbCurr->currentData().toString()}},
                                        QStringLiteral("adm_getlist_rates"), false);
    const bool refused = !ResShow || ResShow->result != 0;
    sgShow->ShowTable(refused ? nullptr : ResShow->Table.get());
    // The server names both internal rates alike; they are the rate lowered and raised by the margin.
    if (!refused && sgShow->columnCount() > ColInnerRateP) {
        sgShow->SetCell(0, ColInnerRate, QStringLiteral("Внутр. курс − маржа"));
        sgShow->SetCell(0, ColInnerRateP, QStringLiteral("Внутр. курс + маржа"));
    }
    SetWidths();
    margin.reset();
    if (!refused) {
        // The server's answer without a margin (or with no number) derives nothing: an invented margin would
        // put wrong internal rates on the wire.
        const QString m = ResShow->GetAnswerValue(QStringLiteral("margin")).trimmed();
        if (Currency::parse(m))
            margin = m;
    }
    WasShow = true;
    sgShow->viewport()->update();
    if (refused && ResShow)
        ShowError(ResShow->result_text);
}

void TfmAdmRates::SetWidths()
{
    const int widths[] = {30, 30, 85, 30, 38, 170};
    for (int c = 0; c < 6 && c < sgShow->columnCount(); ++c)
        sgShow->setColumnWidth(c, widths[c]);
    const uCMD_::TResultFields* table = ResShow ? ResShow->Table.get() : nullptr;
    if (!table || !dmApi)
        return;
    const TGridLayout layout(dmApi->PathSettings);
    const TIniFile ini(layout.FieldsFile());
    const QString section = layout.LayoutSection(GridKeyName);
    for (int c = 6; c < sgShow->columnCount() && c - 1 < table->ColName.size(); ++c) {
        const QString key = table->ColName.at(c - 1) + QStringLiteral("Wdth");
        sgShow->setColumnWidth(c, ini.ReadInteger(section, key, 80));
        // Until the user sizes it, a column reads its caption and its rates whole.
        if (!ini.ValueExists(section, key))
            WidenToContents(sgShow, c);
    }
}

std::optional<std::pair<QString, QString>> TfmAdmRates::InnerRates(const QString& rate,
                                                                   const std::optional<QString>& margin)
{
    if (!margin)
        return std::nullopt;
    const std::optional<Currency> r = Currency::parse(rate.trimmed());
    const std::optional<Currency> m = Currency::parse(*margin);
    if (!r || !m || rate.trimmed().isEmpty())
        return std::nullopt;
    // In units of 1/10000: r × (100 ∓ margin) / 100 is raw(r) × (1000000 ∓ raw(m)) / 1000000.
    constexpr int64_t hundred = 100 * Currency::Scale;
    const Currency low = Currency::fromRaw(ScaledRound(r->raw(), hundred - m->raw(), hundred));
    const Currency high = Currency::fromRaw(ScaledRound(r->raw(), hundred + m->raw(), hundred));
    return std::make_pair(low.toPlainString(), high.toPlainString());
}

void TfmAdmRates::DeriveInnerRates(int row, const QString& rate)
{
    if (row < 1 || sgShow->columnCount() <= ColInnerRateP || !sgShow->HasData())
        return;
    // Only a rate that reads by the rule of its cell moves them; one half typed or mistyped leaves them be.
    QString wire, error;
    if (!ReadRate(RateCaption(row), rate, wire, error))
        return;
    const auto inner = InnerRates(wire, margin);
    if (!inner)
        return;
    sgShow->SetCell(row, ColInnerRate, inner->first);
    sgShow->SetCell(row, ColInnerRateP, inner->second);
}

bool TfmAdmRates::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sgShow->viewport() && event->type() == QEvent::ChildPolished) {
        auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child());
        if (editor && !editor->property("rateHooked").toBool()) {
            editor->setProperty("rateHooked", true);
            FEditor = editor;
            editor->installEventFilter(this);
            connect(editor, &QLineEdit::textEdited, this, [this](const QString& text) {
                const int row = sgShow->currentRow();
                if (row < 1 || !sgShow->HasData())
                    return;
                sgShow->MarkRow(row);
                if (sgShow->currentColumn() == ColRate)
                    DeriveInnerRates(row, text);
            });
        }
    } else if (event->type() == QEvent::KeyRelease && sgShow->currentColumn() == ColRate
               && (watched == sgShow || qobject_cast<QLineEdit*>(watched))) {
        // A key released in the rate column: the internal rates follow what the cell (or its open editor)
        // holds, so a cancelled edit puts them back as well.
        const auto* editor = qobject_cast<QLineEdit*>(watched);
        DeriveInnerRates(sgShow->currentRow(), editor ? editor->text() : sgShow->Cell(sgShow->currentRow(), ColRate));
    }
    return QDialog::eventFilter(watched, event);
}

QString TfmAdmRates::RateCaption(int row) const
{
    const QString title = sgShow->Cell(0, ColRate).trimmed();
    return (title.isEmpty() ? QStringLiteral("Курс") : title) + u' ' + sgShow->Cell(row, ColSmallName).trimmed();
}

bool TfmAdmRates::RatesRead()
{
    for (int row : sgShow->MarkedRows()) {
        QString wire, error;
        if (ReadRate(RateCaption(row), sgShow->Cell(row, ColRate), wire, error))
            continue;
        ShowError(error);
        sgShow->setCurrentCell(row, ColRate);
        sgShow->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

uCMD_::TFormFields TfmAdmRates::SaveFields() const
{
    const QString rates = sgShow->MarkedRowRequest([this](int row) {
        QString rate, error;
        ReadRate(RateCaption(row), sgShow->Cell(row, ColRate), rate, error);
        // The internal rates go with the rate that goes, derived again from it; only without a margin are they
        // the cells as they stand.
        const auto inner = InnerRates(rate, margin);
        return TRowAttributes{{QStringLiteral("dst"), sgShow->Cell(row, ColDst)},
                              {QStringLiteral("rate"), rate},
                              {QStringLiteral("inner_rate"), inner ? inner->first : sgShow->Cell(row, ColInnerRate)},
                              {QStringLiteral("inner_rate_p"), inner ? inner->second : sgShow->Cell(row, ColInnerRateP)}};
    });
    uCMD_::TFormFields fields;
    fields.AddFormField(QStringLiteral("curr"), cbCurr->currentData().toString());
    fields.AddFormField(QStringLiteral("dt"), WireDate(dtpBegin->date()));
    fields.AddFormField(QStringLiteral("recount"), chkRecount->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    fields.AddFormField(QStringLiteral("inverse"), chkInverse->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    fields.AddFormField(QStringLiteral("rates"), rates);
    return fields;
}

void TfmAdmRates::btnOkClick()
{
    // An edit still open in a cell belongs to what is saved.
    if (FEditor && FEditor->isVisible())
        QMetaObject::invokeMethod(sgShow, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, FEditor.data()));
    if (!RatesRead() || !dtpBegin->Take())
        return;
    uCMD_::TResultCMDPtr res;
    try {
        res = SessionOlderCmd().SendCMD(SaveFields(), QStringLiteral("adm_set_rates"), false);
    } catch (const EAbort&) {
        return;
    }
    if (!res)
        return;
    // The window stays open either way, with the rates as they were typed.
    if (res->result != 0)
        ShowError(res->result_text);
    else
        ShowInfo(res->result_text);
}

void TfmAdmRates::btnUpdateCurrClick()
{
    QString err;
    if (!TLocalData::UpdateCurr(err))
        ShowError(err);
}

bool ShowAdmRates(QWidget* parent)
{
    TfmAdmRates dialog(parent);
    dialog.Prepare();
    return ExecModal(dialog) == QDialog::Accepted;
}
