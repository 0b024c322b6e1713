/*
 * Creates a special account on the server for one user ID through a small modal dialog.
 * CreateSpecialKey runs Prepare first, which fills the currency and type lists and keeps the type
 * table in FTable; btnSelectClick later looks the chosen type up in that table and sends the
 * command. The account number lives in two edits, the prefix and the rest, and SplitNumber and
 * FullNumber convert between them and the whole number. Because the type list and the edits change
 * each other through signals, FSplitting silences the handlers while a number is being split.
 */
#include "accounts/zenks/EditParam.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kNumberLength = 20;
// The prefix comes out of the whole length: 5 of 20 characters leave 15 for edtNumber, and both
// SplitNumber and the digit check in btnSelectClick count on that.
constexpr int kPrefixLength = 5;

} // namespace

TFmEditParam::TFmEditParam(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmEditParam"));
    setWindowTitle(QStringLiteral("Создание нового счета"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Тип счета:"), this), 0, 0);
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    cbType->setMinimumWidth(320);
    grid->addWidget(cbType, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Валюта:"), this), 1, 0);
    cbCurr = new QComboBox(this);
    cbCurr->setObjectName(QStringLiteral("cbCurr"));
    grid->addWidget(cbCurr, 1, 1, 1, 3);
    lblNumber = new QLabel(this);
    lblNumber->setObjectName(QStringLiteral("lblNumber"));
    grid->addWidget(lblNumber, 2, 0);
    edtType = new QLineEdit(this);
    edtType->setObjectName(QStringLiteral("edtType"));
    // Both edits accept all 20 characters, although after a split they hold 5 and 15, so a whole
    // number pasted into either one reaches SplitNumber uncut.
    edtType->setMaxLength(kNumberLength);
    edtType->setMaximumWidth(90);
    grid->addWidget(edtType, 2, 1);
    edtNumber = new QLineEdit(this);
    edtNumber->setObjectName(QStringLiteral("edtNumber"));
    edtNumber->setMaxLength(kNumberLength);
    // The hint is shown while the edit is empty; an empty number lets the server number the account.
    edtNumber->setPlaceholderText(NumberHint);
    edtNumber->setMinimumWidth(360);
    grid->addWidget(edtNumber, 2, 2);
    btnCopy = new QToolButton(this);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnCopy->setText(QStringLiteral("Копировать"));
    btnCopy->setToolTip(QStringLiteral("Скопировать номер созданного счета в буфер обмена"));
    grid->addWidget(btnCopy, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Название счета:"), this), 3, 0);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    grid->addWidget(edtName, 3, 1, 1, 3);
    chkIgnoreExport = new QCheckBox(QStringLiteral("Игнорирование экспорта"), this);
    chkIgnoreExport->setObjectName(QStringLiteral("chkIgnoreExport"));
    chkIgnoreExport->setChecked(true);
    grid->addWidget(chkIgnoreExport, 4, 1, 1, 3);
    root->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSelect = new QPushButton(QStringLiteral("Выбрать"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);

    connect(cbType, &QComboBox::currentIndexChanged, this, [this] { TypeChosen(); });
    // Choosing a currency also runs TypeChosen, which puts the selected type's prefix back into
    // edtType.
    connect(cbCurr, &QComboBox::currentIndexChanged, this, [this] { TypeChosen(); });
    connect(edtType, &QLineEdit::textChanged, this, [this](const QString& t) { EditChanged(t); });
    connect(edtNumber, &QLineEdit::textChanged, this, [this](const QString& t) { EditChanged(t); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    connect(btnCopy, &QToolButton::clicked, this, [this] { btnCopyClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dmApi)
        dmApi->SetFormLang(this);
}

bool TFmEditParam::Prepare(const QString& uid)
{
    FUId = uid;
    {
        // Filling and preselecting would otherwise fire TypeChosen before the type list is loaded.
        // The blocker lasts only to the end of this block.
        const QSignalBlocker blocker(cbCurr);
        if (!TLocalData::LoadCurr(cbCurr, false, QString())) {
            ShowError(QStringLiteral("Не удалось получить список валют."));
            return false;
        }
        ComboSetValue(cbCurr, QStringLiteral("810"));
    }
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("special"), QStringLiteral("1"));
    params->SetItems(QStringLiteral("sort"), QStringLiteral("pref_descript"));
    params->SetItems(QStringLiteral("uid"), uid);
    IResultCMDPtr res;
    QString err;
    if (!SendOneCommand({QStringLiteral("Получаю список типов счетов"), QStringLiteral("getlist_typezenk"),
                         QStringLiteral("semtra/zenk.py"), params, 1, 0},
                        &res, &err, {false, true}))
        return false;
    IDataSetPtr table;
    if (!listload::FirstTable(res, table, err)
        || !listload::HasColumns(table, {QStringLiteral("type"), QStringLiteral("pref"), QStringLiteral("descript")},
                                 err)) {
        ShowError(err);
        return false;
    }
    // Kept only after the column check has passed, because btnSelectClick reads "pref" and "type"
    // from it without checking again.
    FTable = table;
    const int cPref = listload::Column(table, QStringLiteral("pref"));
    const int cDescript = listload::Column(table, QStringLiteral("descript"));
    {
        const QSignalBlocker blocker(cbType);
        cbType->clear();
        // An entry shows the prefix with its description but carries the prefix alone as its
        // value; TypeChosen, SplitNumber and btnSelectClick all work with that value.
        for (int r = 0; r < table->GetRowCount(); ++r)
            ComboAddItem(cbType, listload::Cell(table, r, cPref) + QStringLiteral(" - ") + listload::Cell(table, r, cDescript),
                         listload::Cell(table, r, cPref));
        if (cbType->count() > 0)
            cbType->setCurrentIndex(0);
    }
    // The combo's signals were blocked while it was filled, so the first type's prefix has to be
    // put into edtType by this direct call.
    TypeChosen();
    return true;
}

// Copies the selected prefix into edtType. That setText fires EditChanged in turn, but a
// 5-character prefix is not a whole number, so the chain ends there.
void TFmEditParam::TypeChosen()
{
    if (!FSplitting)
        edtType->setText(ComboGetValue(cbType));
}

void TFmEditParam::EditChanged(const QString& text)
{
    if (!FSplitting)
        SplitNumber(text);
}

// For example, 12345678901234567890 selects the type with prefix 12345, puts 12345 into edtType
// and 678901234567890 into edtNumber.
bool TFmEditParam::SplitNumber(const QString& zenk)
{
    if (zenk.size() != kNumberLength)
        return false;
    const QString prefix = zenk.left(kPrefixLength);
    const QString number = zenk.mid(kPrefixLength);
    // Raised before the first change, since the combo and both edits fire their handlers from
    // inside these calls. Without it TypeChosen would write to edtType in the middle of the split.
    FSplitting = true;
    ComboSetValue(cbType, prefix);
    edtType->setText(prefix);
    edtNumber->setText(number);
    FSplitting = false;
    return true;
}

QString TFmEditParam::FullNumber() const
{
    return edtType->text() + edtNumber->text();
}

void TFmEditParam::btnSelectClick()
{
    const QString prefix = ComboGetValue(cbType);
    QString type;
    if (FTable && !prefix.isEmpty()) {
        const int cPref = listload::Column(FTable, QStringLiteral("pref"));
        const int cType = listload::Column(FTable, QStringLiteral("type"));
        // The combo knows only the prefix, while the server also wants the type. The first row
        // with this prefix and a non-empty type supplies it, and the loop stops there.
        for (int r = 0; r < FTable->GetRowCount() && type.isEmpty(); ++r)
            if (listload::Cell(FTable, r, cPref) == prefix)
                type = listload::Cell(FTable, r, cType);
    }
    if (type.isEmpty()) {
        ShowError(QStringLiteral("Не выбран тип счета."));
        return;
    }
    // An empty number is the server's to give; a typed one is the whole number after the type.
    if (!RequireDigits(edtNumber, QStringLiteral("Номер счета"), kNumberLength - kPrefixLength, true))
        return;
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("uid"), FUId);
    if (cbCurr->currentIndex() >= 0 && !ComboGetValue(cbCurr).isEmpty())
        params->SetItems(QStringLiteral("curr"), ComboGetValue(cbCurr));
    // With edtNumber empty this is just the prefix; with 15 digits typed it is the whole
    // 20-character number.
    params->SetItems(QStringLiteral("zenk"), FullNumber());
    params->SetItems(QStringLiteral("type"), type);
    if (!edtName->text().isEmpty())
        params->SetItems(QStringLiteral("name"), edtName->text());
    params->SetItems(QStringLiteral("ignore_export_account"),
                     chkIgnoreExport->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    IResultCMDPtr res;
    if (!SendOneCommand({QStringLiteral("Создание специального счета"), QStringLiteral("create_zenk_special"),
                         QStringLiteral("semtra/zenk.py"), params, 1, 0},
                        &res))
        return;
    // A 20-character number in the answer is spread over the edits, so btnCopyClick then copies
    // the created account. An answer of another length leaves the edits as they were.
    SplitNumber(res->GetAnswerValue(QStringLiteral("zenk")));
}

void TFmEditParam::btnCopyClick()
{
    StrToClipbrd(FullNumber(), nullptr);
}

// The dialog is not shown at all when Prepare fails, as it has already reported or given up by
// then. It lives on the stack, so its fields are gone once ExecModal returns.
void TFmEditParam::CreateSpecialKey(const QString& Caption, const QString& LabelText, const QString& Uid, QWidget* parent)
{
    TFmEditParam dialog(parent);
    if (!dialog.Prepare(Uid))
        return;
    dialog.lblNumber->setText(LabelText);
    dialog.setWindowTitle(Caption);
    ExecModal(dialog);
}
