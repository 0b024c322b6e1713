#include "settlement/cashdesk/SheetReport.h"

#include "core/MessageBoxes.h"
#include "core/WaitWindow.h"
#include "core/dmApi.h"
#include "platform/ui/MessageService.h"
#include "platform/workbook/SheetView.h"
#include "shell/DBGridEhExportAsXLS8.h"
#include "shell/OneCommandDialog.h"
#include "shell/ReportTemplate.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TSheetReportScreen::TSheetReportScreen(QWidget* owner, QWidget* tabSheet, const TSheetPageSetup& setup)
    : TChildForm(owner, tabSheet), FPageSetup(setup)
{
    build();
}

TSheetReportScreen::TSheetReportScreen(QWidget* owner, const TSheetPageSetup& setup)
    : TChildForm(owner), FPageSetup(setup)
{
    build();
}

void TSheetReportScreen::build()
{
    auto* root = new QVBoxLayout(this);
    FFilters = new QHBoxLayout;
    root->addLayout(FFilters);
    ssReport = new TBiffSheetView(this);
    ssReport->setObjectName(QStringLiteral("ssReport"));
    root->addWidget(ssReport, 1);
}

void TSheetReportScreen::AddButtons(const std::function<void()>& show)
{
    auto button = [this](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        FFilters->addWidget(b);
        return b;
    };
    btnShow = button("btnShow", QStringLiteral("Показать"), QStringLiteral("Показать отчет"));
    btnShow->setDefault(true);
    btnPrint = button("btnPrint", QStringLiteral("Печать"), QStringLiteral("Предварительный просмотр печати"));
    btnExport = button("btnExport", QStringLiteral("Экспорт"), QStringLiteral("Экспортировать в Excel"));
    FFilters->addStretch(1);
    connect(btnShow, &QPushButton::clicked, this, [show] { GuardedAction(show); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnPrintClick(); }); });
    connect(btnExport, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnExportClick(); }); });
}

bool TSheetReportScreen::LoadTemplate(const QString& name, TBiffWorkbook& book)
{
    const QString path = ReportTemplatePath(name);
    QString err;
    if (book.Load(path, err) && book.SheetCount() > 0)
        return true;
    ShowInfo(LangMessage(QStringLiteral("message441")) + QStringLiteral("\n") + QFileInfo(path).absoluteFilePath());
    return false;
}

void TSheetReportScreen::Present(TBiffWorkbook&& book)
{
    FBook = std::move(book);
    ssReport->SetWorkbook(&FBook);
}

void TSheetReportScreen::btnPrintClick()
{
    QString err;
    if (!ssReport->ShowPreview(err, &FPageSetup))
        ShowError(err);
}

void TSheetReportScreen::btnExportClick()
{
    const QString chosen = ui::messages().chooseFile(QStringLiteral("Экспорт файла отчета"), QString(),
                                                     QStringLiteral("Файл Microsoft Office Excel (*.xls)"), true, this);
    if (chosen.isEmpty())
        return;
    QString err;
    if (!FBook.SaveAs(WithXlsSuffix(chosen), err))
        ShowError(err);
}

TReportWait::TReportWait(const QString& text)
{
    if (dmApi && dmApi->fmWaitMiniApi)
        dmApi->fmWaitMiniApi->FormWaitMiniStart(text);
}

TReportWait::~TReportWait()
{
    if (dmApi && dmApi->fmWaitMiniApi)
        dmApi->fmWaitMiniApi->FormWaitMiniHide();
}
