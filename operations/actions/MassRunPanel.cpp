/*
 * Arranges a mass run's controls beside its log and connects them to a TMassRun. The constructor
 * makes only a hidden, empty row; Build fills it from left to right and creates the run last.
 * Until Build has been called, the public pointers are null.
 */
#include "operations/actions/MassRunPanel.h"

#include "operations/actions/MassRun.h"
#include "shell/lists/ListScreen.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TMassRunPanel::TMassRunPanel(TListScreen& list) : QWidget(&list), FList(list)
{
    setObjectName(QStringLiteral("pMassQR"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    hide();
}

void TMassRunPanel::Build(const QString& processTitle, QLabel* caption, QAbstractButton* run, QToolButton* select,
                          QPushButton* cancel, QLabel* count)
{
    auto* choose = new QGridLayout;
    choose->addWidget(caption, 0, 0, 1, 3);
    choose->addWidget(run, 1, 0);
    choose->addWidget(select, 1, 1);
    choose->addWidget(cancel, 1, 2);
    choose->addWidget(count, 2, 0, 1, 3);
    choose->setRowStretch(3, 1);
    // The cast relies on the constructor having installed a QHBoxLayout; another layout type there
    // would make it invalid.
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    layout->addLayout(choose);

    // Made after the choice, so that the focus goes from the choice's buttons to the log.
    Process = new QGroupBox(processTitle, this);
    Process->setObjectName(QStringLiteral("gbMassQR"));
    auto* process = new QVBoxLayout(Process);
    Log = new QPlainTextEdit(Process);
    Log->setObjectName(QStringLiteral("mMassQR"));
    Log->setReadOnly(true);
    Log->setMinimumHeight(90);
    Break = new QPushButton(QStringLiteral("Прервать"), Process);
    Break->setObjectName(QStringLiteral("btnMassQRBreak"));
    process->addWidget(Log, 1);
    process->addWidget(Break, 0, Qt::AlignRight);
    // Disabled until the first run, which enables the whole group through the `area` it is given
    // below.
    Process->setEnabled(false);
    layout->addWidget(Process, 1);

    // Needs the log, the button and the group to exist already. The run becomes a child of the
    // list, not of this panel.
    Run = new TMassRun(FList, Log, Break, Process);
    for (QWidget* w : std::initializer_list<QWidget*>{run, select, cancel})
        FList.LockWhileRunning(w);
}
