/*
 * Fetches the notifications in a worker thread and shows them in the main window's panel.
 * GetData() runs in the worker and touches no widget; the base class then calls SetData() or
 * Failed() in the thread that created the worker, where Count() updates the indicators and
 * DoShowNews() rebuilds the bands. FTable carries the rows from one thread to the other. Both
 * endings pass through End(), which releases the panel, unless the request is no longer wanted.
 */
#include "access/support/ThreadInformer.h"

#include "access/support/SupportModel.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/UserKey.h"
#include "core/text/DateText.h"

#include <QLabel>
#include <QMovie>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace support;

TNewsBand::TNewsBand(int number, const QString& caption, bool unread, const QString& text, QWidget* parent)
    : QWidget(parent), FNumber(number)
{
    setObjectName(QStringLiteral("band%1").arg(number));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(0);
    btnCaption = new QToolButton(this);
    btnCaption->setObjectName(QStringLiteral("btnCaption"));
    btnCaption->setText(caption);
    btnCaption->setCheckable(true);
    btnCaption->setArrowType(Qt::RightArrow);
    btnCaption->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnCaption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btnCaption->setAutoRaise(true);
    QFont font = btnCaption->font();
    font.setBold(unread);
    btnCaption->setFont(font);
    layout->addWidget(btnCaption);
    lblText = new QLabel(text, this);
    lblText->setObjectName(QStringLiteral("lblText"));
    // Without this QLabel would guess the format, and message text that looks like markup would be
    // rendered instead of shown as it is.
    lblText->setTextFormat(Qt::PlainText);
    lblText->setWordWrap(true);
    lblText->setContentsMargins(10, 10, 10, 10);
    lblText->hide();
    layout->addWidget(lblText);
    connect(btnCaption, &QToolButton::toggled, this, [this](bool on) { SetExpanded(on); });
}

bool TNewsBand::Expanded() const
{
    // isVisible() would be false whenever a parent is hidden, even for an opened band; isHidden()
    // reflects only the label's own state.
    return !lblText->isHidden();
}

void TNewsBand::SetExpanded(bool expanded)
{
    // setChecked() emits toggled(), which calls this method again with the same value. The inner
    // call finds the button already matching and does the work, FSeen included, so the outer one
    // merely repeats harmless settings and expandedFirst() is emitted once.
    if (btnCaption->isChecked() != expanded)
        btnCaption->setChecked(expanded);
    btnCaption->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    lblText->setVisible(expanded);
    if (expanded && !FSeen) {
        FSeen = true;
        emit expandedFirst(FNumber);
    }
}

// The scroll area is the receiver: once it is gone, the base class calls neither SetData() nor
// Failed(). A missing user key counts as a missing right, and the worker then gets no channel. The
// base is built before FParams, hence the reads from `params`.
TThreadInformer::TThreadInformer(const TInformerParams& params)
    : TThreadMessageOperation(params.ScrollMaxNews.data(), QStringLiteral("Informator.log"),
                              params.UserKey && params.UserKey->HasAccess(kRight))
    , FParams(params)
{
}

bool TThreadInformer::GetData()
{
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("del_from_server"), QStringLiteral("0"));
    p->SetItems(QStringLiteral("set_this_read"), QStringLiteral("0"));
    p->SetItems(QStringLiteral("set_read_specified"), FParams.ReadedMessages);
    IResultCMDPtr res;
    QString err;
    // The last argument turns off the base class's check of the reply, so what decides here is
    // whether the reply holds a table.
    if (!Send(QStringLiteral("Получение данных в Информатор On-Line"), QStringLiteral("getlist_informator"),
              kStatisticsScript, p, 2, 100, res, err, false)) {
        Log()->WriteError(QStringLiteral("getlist_informator: ") + err);
        return false;
    }
    if (!res->GetTableByIndex(0, FTable, err)) {
        Log()->WriteError(QStringLiteral("getlist_informator: ") + err);
        return false;
    }
    return true;
}

void TThreadInformer::SetData()
{
    if (!Wanted())
        return;
    // Exceptions are caught here and not left to the base class, which would log them too but skip
    // End(), leaving the refresh button disabled.
    try {
        // Count() uses the three labels without checking them, so it runs only when all are
        // present.
        if (FParams.GifMessages && FParams.GifMoney && FParams.GifNew)
            Count();
        DoShowNews();
    } catch (const std::exception& e) {
        Log()->WriteError(QString::fromUtf8(e.what()));
    }
    End();
}

void TThreadInformer::Failed()
{
    if (Wanted())
        End();
}

void TThreadInformer::End()
{
    if (FParams.DoTerminate)
        FParams.DoTerminate();
    if (FParams.RefreshButton)
        FParams.RefreshButton->setEnabled(true);
}

// Adds up the rows whose "read" is "0" by the kind of their title, showing the matching label and
// starting its animation. The totals begin at zero because each refresh makes a new worker. When
// either column is missing, labels and tooltips stay as they were.
void TThreadInformer::Count()
{
    const int cRead = FTable->GetHeader()->IndexOf(QStringLiteral("read"));
    const int cTitle = FTable->GetHeader()->IndexOf(QStringLiteral("title"));
    if (cRead < 0 || cTitle < 0)
        return;
    for (int row = 0; row < FTable->GetRowCount(); ++row) {
        if (listload::Cell(FTable, row, cRead).compare(QLatin1String("0"), Qt::CaseInsensitive) != 0)
            continue;
        QLabel* label = nullptr;
        switch (InformerKind(listload::Cell(FTable, row, cTitle))) {
        case TInformerKind::Support:
            label = FParams.GifMessages;
            ++FMessages;
            break;
        case TInformerKind::Money:
            label = FParams.GifMoney;
            ++FMoney;
            break;
        case TInformerKind::News:
            label = FParams.GifNew;
            ++FNews;
            break;
        }
        label->show();
        if (QMovie* movie = label->movie())
            movie->start();
    }
    FParams.GifMessages->setToolTip(QStringLiteral("Сообщений: ") + QString::number(FMessages));
    FParams.GifMoney->setToolTip(QStringLiteral("Поступлений: ") + QString::number(FMoney));
    FParams.GifNew->setToolTip(QStringLiteral("Новостей: ") + QString::number(FNews));
}

// Replaces the bands in the panel with one for each row. An empty table returns before the
// deletion, so the earlier bands stay.
void TThreadInformer::DoShowNews()
{
    QScrollArea* area = FParams.ScrollMaxNews;
    if (!area || !area->widget())
        return;
    auto* layout = qobject_cast<QVBoxLayout*>(area->widget()->layout());
    if (!layout || FTable->GetRowCount() == 0)
        return;
    // The bands are deleted at once rather than with deleteLater(), which takes them out of the
    // layout before the new ones are inserted from position 0.
    for (TNewsBand* band : area->widget()->findChildren<TNewsBand*>(QString(), Qt::FindDirectChildrenOnly))
        delete band;
    const auto column = [this](const char* name) { return FTable->GetHeader()->IndexOf(QLatin1String(name)); };
    const int cNum = column("num"), cDate = column("date"), cTitle = column("title"), cRead = column("read"),
              cName = column("name_corr"), cId = column("id_corr"), cMessage = column("message");
    // A column the reply lacks has index -1 and reads as empty text. A row with an empty "read" is
    // neither skipped by OnlyNew nor treated as unread.
    const auto cell = [this](int row, int c) { return c >= 0 ? listload::Cell(FTable, row, c) : QString(); };
    int place = 0;
    bool unreadAdded = false;
    for (int row = 0; row < FTable->GetRowCount(); ++row) {
        const QString read = cell(row, cRead);
        if (FParams.OnlyNew && read == QLatin1String("1"))
            continue;
        unreadAdded = unreadAdded || read == QLatin1String("0");
        auto* band = new TNewsBand(cell(row, cNum).toInt(), FormatDateText(cell(row, cDate)) + u' ' + cell(row, cTitle),
                                   read == QLatin1String("0"),
                                   cell(row, cName) + u' ' + cell(row, cId) + u'\n' + cell(row, cMessage).trimmed(),
                                   area->widget());
        // Copied so that the lambda does not refer to the worker, which is deleted soon after this
        // while the bands live on.
        const auto expand = FParams.BandExpand;
        QObject::connect(band, &TNewsBand::expandedFirst, band, [expand](int number) {
            if (expand)
                expand(number);
        });
        // `place` counts only the bands made, not the rows: with OnlyNew and "read" values 1, 0, 0
        // they go to positions 0 and 1. Other items in the layout are pushed behind them.
        layout->insertWidget(place++, band);
    }
    if (unreadAdded)
        NotifyUnreadNotificationsAdded();
}

void StartThreadInformer(const TInformerParams& params)
{
    auto* worker = new TThreadInformer(params);
    worker->start(QThread::LowPriority);
}
