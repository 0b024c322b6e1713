/*
 * Lets the user set, for a chosen point, the smallest and largest stock of PIN codes a terminal
 * keeps per nominal. The point list is loaded first, the chosen point brings its table into the
 * grid, the user edits cells or fills the rows at once, and saving sends the marked rows. The grid
 * holds the edited values: the quick setting writes into it, and the checks and the request read
 * from it. Loading and saving run inside GuardedAction.
 */
#include "cards/pins/PinReserve.h"

#include "cards/pins/PinCommon.h"
#include "core/channel/SessionOlderCmd.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "shell/Named.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/lists/EditableStringGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Grid columns counted from 0, as the answer to getlist_pin_reserve lays them out; a change in
// that order has to be followed here and in the widths of PointChanged.
const int kMark = 1, kNominal = 2, kMin = 6, kMax = 7;
// A row whose mark column holds this text is passed over by the quick setting.
const QString kNo = QStringLiteral("Нет");

// The box starts disabled with a 0 in it; its tick box enables it, and SetClick reads it only
// while that is ticked.
TAmountField* DigitsBox(QWidget* parent, const char* name, const QString& caption)
{
    TAmountField* e = NewAmountField(parent, name, caption, TAmountField::TKind::Whole);
    e->setText(QStringLiteral("0"));
    e->setEnabled(false);
    e->setMaximumWidth(80);
    return e;
}

} // namespace

TfmPinReserve::TfmPinReserve(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPinReserve"));
    setWindowTitle(QStringLiteral("Резерв пин-кодов для терминала"));
    cbPoint = Named(new QComboBox(this), "cbPoint");
    cbPoint->setMinimumWidth(300);
    btnRefreshPoints = pins::Button(this, "btnRefreshPoints", QStringLiteral("Обновить список точек"));
    lblInfo = Named(new QLabel(QStringLiteral("Когда терминал запрашивает пин-коды, он получает их столько, сколько "
                                              "задано максимальным резервом (если позволяет склад). Когда остаток "
                                              "в терминале снижается до минимального резерва, терминал запрашивает "
                                              "пин-коды снова."),
                               this),
                    "lblInfo");
    lblInfo->setWordWrap(true);

    sgReserve = Named(new TEditableStringGrid(this), "sgReserve");
    sgReserve->FirstEditColumn = kMin;
    sgReserve->MarkColumn = kMark;
    sgReserve->Rules = TCellAmount{QString(), TAmountField::TKind::Whole};
    sgReserve->installEventFilter(this);
    // Key presses in a cell go to the editor widget inside the grid, which a filter on the grid
    // alone would not see; the filter on the application does.
    qApp->installEventFilter(this);

    auto* quick = Named(new QGroupBox(QStringLiteral(" Быстрая настройка для всех "), this), "gbQuick");
    chkMin = Named(new QCheckBox(QStringLiteral("Минимальный резерв:"), quick), "chkMin");
    chkMax = Named(new QCheckBox(QStringLiteral("Максимальный резерв:"), quick), "chkMax");
    edtMin = DigitsBox(quick, "edtMin", QStringLiteral("Минимальный резерв"));
    edtMax = DigitsBox(quick, "edtMax", QStringLiteral("Максимальный резерв"));
    btnSet = pins::Button(quick, "btnSet", QStringLiteral("Установить"));
    auto* quickLayout = new QHBoxLayout(quick);
    quickLayout->addWidget(chkMin);
    quickLayout->addWidget(edtMin);
    quickLayout->addWidget(chkMax);
    quickLayout->addWidget(edtMax);
    quickLayout->addWidget(btnSet);
    quickLayout->addStretch();

    chkAllPoints = Named(new QCheckBox(QStringLiteral("Установить резерв для всех точек"), this), "chkAllPoints");
    btnSave = pins::Button(this, "btnSave", QStringLiteral("Сохранить"));
    btnCancel = pins::Button(this, "btnCancel", QStringLiteral("Отмена"));

    auto* point = new QHBoxLayout;
    auto* pointCaption = new QLabel(QStringLiteral("Номер точки:"), this);
    point->addWidget(pointCaption);
    point->addWidget(cbPoint, 1);
    MarkRequired(cbPoint, true, pointCaption);
    // A reserve for every point names none.
    connect(chkAllPoints, &QCheckBox::toggled, this, [this, pointCaption](bool all) {
        MarkRequired(cbPoint, !all, pointCaption);
    });
    point->addWidget(btnRefreshPoints);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkAllPoints);
    bottom->addStretch();
    bottom->addWidget(btnSave);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(point);
    layout->addWidget(lblInfo);
    layout->addWidget(sgReserve, 1);
    layout->addWidget(quick);
    layout->addLayout(bottom);
    resize(940, 520);

    connect(chkMin, &QCheckBox::toggled, edtMin, &QWidget::setEnabled);
    connect(chkMax, &QCheckBox::toggled, edtMax, &QWidget::setEnabled);
    connect(btnRefreshPoints, &QPushButton::clicked, this, [this] { GuardedAction([this] { LoadPointsClick(); }); });
    connect(cbPoint, &QComboBox::currentIndexChanged, this, [this] { GuardedAction([this] { PointChanged(); }); });
    connect(btnSet, &QPushButton::clicked, this, [this] { SetClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { SaveClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    if (dmApi)
        dmApi->SetFormLang(this);
    // Without its command the dialog is refused when run, whoever built it: it asks nothing before that.
    if (RightGranted(this))
        GuardedAction([this] { LoadPointsClick(); });
}

void TfmPinReserve::LoadPointsClick()
{
    QString err;
    IResultCMDPtr answer;
    if (!TLocalData::LoadPoints(cbPoint, err, answer, QString(), QString(), false)) {
        ShowError(err);
        return;
    }
    // Asks for the table explicitly, because filling the box need not change its current index,
    // and then no signal comes.
    PointChanged();
}

void TfmPinReserve::PointChanged()
{
    const QString point = pins::Value(cbPoint);
    // An empty value, 0 and -1 name no single point, so no request goes out for them.
    if (point.isEmpty() || point == QLatin1String("0") || point == QLatin1String("-1"))
        return;
    uCMD_::TResultCMDPtr a =
        SessionOlderCmd().SendCMD({{QStringLiteral("num_point"), point}}, QStringLiteral("getlist_pin_reserve"), false);
    sgReserve->ShowTable(a->Table.get());
    // The server captions the nominal's code and its name alike; the code column says it holds the code.
    if (sgReserve->HasData() && sgReserve->columnCount() > kNominal)
        sgReserve->SetCell(0, kNominal, QStringLiteral("Код номинала"));
    // The set widths, each widened only as far as its caption needs to be read whole.
    const int widths[] = {30, 30, 40, 140, 140, 140, 130, 130};
    // The captions stand in the grid's row 0.
    const QFontMetrics cells = sgReserve->fontMetrics();
    // Both limits count: the answer may have fewer columns than the array, and columns after the
    // eighth get no width here. In column 3 a caption 150 pixels wide gives 162 instead of 140.
    for (int c = 0; c < sgReserve->columnCount() && c < 8; ++c)
        sgReserve->setColumnWidth(c, qMax(widths[c], cells.horizontalAdvance(sgReserve->Cell(0, c)) + 12));
}

void TfmPinReserve::SetClick()
{
    if (!sgReserve->HasData())
        return;
    QString min, max;
    // Both amounts are taken before the first row is touched, so a refused entry leaves the grid
    // unchanged. The value of an unticked box is neither read nor checked.
    if ((chkMin->isChecked() && !edtMin->Take(min)) || (chkMax->isChecked() && !edtMax->Take(max)))
        return;
    for (int row = 1; row <= sgReserve->DataRowCount(); ++row) {
        if (sgReserve->Cell(row, kMark) == kNo)
            continue;
        // The row is marked even when neither box is ticked; it is then saved with the values it
        // already has.
        sgReserve->MarkRow(row);
        if (chkMin->isChecked())
            sgReserve->SetCell(row, kMin, min);
        if (chkMax->isChecked())
            sgReserve->SetCell(row, kMax, max);
    }
}

QString TfmPinReserve::ReserveDocument() const
{
    // The lambda gives the attributes of one marked row, read from the grid at the moment of the
    // call, so the grid has to hold the final values by then.
    return sgReserve->MarkedRowRequest([this](int row) {
        return TRowAttributes{{QStringLiteral("nominal"), sgReserve->Cell(row, kNominal)},
                              {QStringLiteral("min"), sgReserve->Cell(row, kMin)},
                              {QStringLiteral("max"), sgReserve->Cell(row, kMax)}};
    });
}

void TfmPinReserve::SaveClick()
{
    // The checks go from the cells to the form: first the marked cells are taken, then each pair
    // is compared, then the required inputs are looked at. The request is sent only when all three
    // pass.
    if (!sgReserve->TakeMarkedCells())
        return;
    // A terminal that asks again at a remainder above its maximum would never stop asking.
    for (const int row : sgReserve->MarkedRows()) {
        bool minOk = false, maxOk = false;
        const qlonglong min = sgReserve->Cell(row, kMin).trimmed().toLongLong(&minOk);
        const qlonglong max = sgReserve->Cell(row, kMax).trimmed().toLongLong(&maxOk);
        // Equal values pass: 5 and 5 is accepted, 6 and 5 is refused. A pair with a cell that does
        // not parse as a whole number is not compared.
        if (minOk && maxOk && min > max) {
            sgReserve->setCurrentCell(row, kMin);
            ShowMessage(QStringLiteral("Минимальный резерв (%1) больше максимального (%2) в строке %3: исправьте "
                                       "резерв.")
                            .arg(min)
                            .arg(max)
                            .arg(row),
                        TMsgDlgType::mtWarning, sgReserve);
            return;
        }
    }
    uCMD_::TFormFields fields{{QStringLiteral("num_point"), pins::Value(cbPoint)},
                              {QStringLiteral("code_group"), QStringLiteral("313")},
                              {QStringLiteral("reserve"), ReserveDocument()}};
    // num_point is sent in this case too and may be empty, since ticking the box lifts the
    // requirement on the point.
    if (chkAllPoints->isChecked())
        fields.AddFormField(QStringLiteral("all_point"), QStringLiteral("1"));
    if (!RequiredFilled(this))
        return;
    uCMD_::TResultCMDPtr a = SessionOlderCmd().SendCMD(fields, QStringLiteral("set_pin_reserve"), false);
    // A refused save keeps the dialog and its marks, so that nothing typed is lost.
    if (pins::ReportAnswer(*a))
        accept();
}

bool TfmPinReserve::eventFilter(QObject* watched, QEvent* event)
{
    // The Delete key does nothing on a row the server marks with "message290", in the grid or its editor.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // The application filter also gets key presses of objects that are not widgets, such as
        // windows; for them the cast gives null and the event passes on.
        auto* w = qobject_cast<QWidget*>(watched);
        // Row 0, the captions, and the state without a current row (-1) are ruled out before the
        // mark is read.
        if (w && (w == sgReserve || sgReserve->isAncestorOf(w)) && sgReserve->currentRow() >= 1
            && sgReserve->Cell(sgReserve->currentRow(), kMark) == LangMessage(QStringLiteral("message290")))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
