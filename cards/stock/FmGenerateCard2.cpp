/*
 * Runs the dialog that asks the server to make cards, either from a number template with a range
 * or from a typed list of cards and accounts. Leaving the template recounts its X places, which
 * set the width of both range ends, and a changed end refreshes the shown count. Generation checks
 * the fields, gathers them into one parameter set and keeps the server's answer in FAnswer, from
 * which the export later takes its table. Card types have to be loaded first, because an unchosen
 * type stops the request.
 */
#include "cards/stock/FmGenerateCard2.h"

#include "cards/stock/CardModel.h"
#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/PickListSupport.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace cards;

namespace {

// The brackets mark the account as optional, yet the comma is still needed, since CheckCardLine
// wants two parts. Sent untouched, the first line is refused because "номер_карты_1" has 13
// characters, not 16.
const QStringList kExample = {QStringLiteral("номер_карты_1,[внешний_счет_1]"),
                              QStringLiteral("номер_карты_2,[внешний_счет_2]"), QStringLiteral("...")};

bool Blank(QChar c)
{
    return c.unicode() <= ' ';
}

// The parts of a comma-separated text: commas and blanks separate, a part in double quotes may hold them (a
// doubled quote stands for one), a comma at the very end gives a last, empty part.
QStringList SplitCommaText(const QString& text)
{
    QStringList parts;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < n && Blank(text.at(i)))
            ++i;
    };
    skipBlanks();
    // Each pass starts on a non-blank character and consumes at least that one, so the loop ends.
    while (i < n) {
        QString part;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            // A quoted part without its closing quote runs to the end of the text.
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        part.append(QLatin1Char('"'));
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                part.append(text.at(i++));
            }
        } else {
            // A blank ends a bare part, so 1234 5678 gives two parts while "1234 5678" in quotes
            // stays one. A comma met at once gives an empty part.
            while (i < n && !Blank(text.at(i)) && text.at(i) != QLatin1Char(','))
                part.append(text.at(i++));
        }
        parts.append(part);
        skipBlanks();
        if (i < n && text.at(i) == QLatin1Char(',')) {
            ++i;
            // The loop would end without noting the empty part. This is how "N," yields a number
            // and an empty account and so passes the two-part check.
            if (i == n)
                parts.append(QString());
            skipBlanks();
        }
    }
    return parts;
}

// Puts back the quoting that SplitCommaText removed: a"b becomes "a""b", and a plain number stays
// bare. Spaces need no quotes because WithoutBlanks has already run on both parts.
QString Quoted(const QString& part)
{
    if (!part.contains(QLatin1Char(',')) && !part.contains(QLatin1Char('"')))
        return part;
    QString inner = part;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString WithoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

} // namespace

// Sets `result` only on success and `error` only on failure. An empty line gives no parts and a
// lone number gives one, so both are refused.
bool CheckCardLine(const QString& line, QString& result, QString& error)
{
    const QStringList parts = SplitCommaText(line);
    if (parts.size() != 2) {
        error = QStringLiteral("Не удалось разбить строку на номер карты/номер счета.");
        return false;
    }
    const QString number = WithoutBlanks(parts.at(0));
    const QString account = WithoutBlanks(parts.at(1));
    // The length is measured after the spaces are gone, so a quoted "0000 0000 0000 0001" counts
    // as 16 and not 19.
    if (number.size() != 16) {
        error = QStringLiteral("Номер карты \"") + number + QStringLiteral("\" содержит ") + QString::number(number.size())
                + QStringLiteral(" символов вместо 16.");
        return false;
    }
    result = Quoted(number) + QLatin1Char(',') + Quoted(account);
    return true;
}

// With xCount 4, "12" becomes "0012" and an empty value "0000". With xCount 3, "0000" becomes
// "000", but "4999" keeps its four digits because only zeros are dropped.
QString AlignRange(const QString& value, int xCount)
{
    QString out = value;
    while (out.size() < xCount)
        out.prepend(QLatin1Char('0'));
    while (out.size() > xCount && out.startsWith(QLatin1Char('0')))
        out.remove(0, 1);
    return out;
}

TFmGenerateCard2::TFmGenerateCard2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmGenerateCard2"));
    setWindowTitle(QStringLiteral("Генерация карт"));
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    rbRange = new QRadioButton(QStringLiteral("Сгенерировать номера карт"), this);
    rbRange->setObjectName(QStringLiteral("rbRange"));
    rbRange->setChecked(true);
    rbList = new QRadioButton(QStringLiteral("Задать список номеров карт и счетов"), this);
    rbList->setObjectName(QStringLiteral("rbList"));

    gbRange = new QGroupBox(this);
    gbRange->setObjectName(QStringLiteral("gbRange"));
    edtTemplate = edit("edtTemplate");
    edtTemplate->setMaxLength(16);
    // The ends of the sequence are digits alone, leading zeros kept.
    edtFirst = NewAmountField(this, "edtFirst", QStringLiteral("Сгенерировать последовательность ОТ"),
                              TAmountField::TKind::Code);
    edtLast = NewAmountField(this, "edtLast", QStringLiteral("Сгенерировать последовательность ДО"),
                             TAmountField::TKind::Code);
    for (TAmountField* end : {edtFirst, edtLast})
        end->SetOptional(true);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    // Adding the fields to this grid makes gbRange their parent, so disabling the group box
    // disables them too.
    auto* range = new QGridLayout(gbRange);
    range->addWidget(new QLabel(QStringLiteral("Шаблон номера:"), gbRange), 0, 0);
    range->addWidget(edtTemplate, 0, 1, 1, 3);
    range->addWidget(new QLabel(QStringLiteral("Сгенерировать последовательность ОТ:"), gbRange), 1, 0);
    range->addWidget(edtFirst, 1, 1);
    range->addWidget(new QLabel(QStringLiteral("ДО:"), gbRange), 1, 2);
    range->addWidget(edtLast, 1, 3);
    range->addWidget(new QLabel(QStringLiteral("Количество:"), gbRange), 2, 0);
    range->addWidget(lblCount, 2, 1);
    auto* description = new QLabel(QStringLiteral("Описание шаблона:\nЦифра - константа\nX - последовательность цифр\n"
                                                  "L - контрольный разряд по алгоритму Луна"),
                                   gbRange);
    description->setObjectName(QStringLiteral("lblDescription"));
    range->addWidget(description, 3, 0, 1, 4);

    gbList = new QGroupBox(this);
    gbList->setObjectName(QStringLiteral("gbList"));
    mList = new QPlainTextEdit(this);
    mList->setObjectName(QStringLiteral("mList"));
    // Focus changes arrive at the editor itself and mouse presses at its viewport, so the filter
    // has to sit on both.
    mList->installEventFilter(this);
    mList->viewport()->installEventFilter(this);
    auto* list = new QVBoxLayout(gbList);
    list->addWidget(new QLabel(QStringLiteral("Список номеров карт и\nвнешних счетов (необяз.):"), gbList));
    list->addWidget(mList);

    edtOwner = edit("edtOwner");
    edtMonth = NewAmountField(this, "edtMonth", QStringLiteral("Месяц"), TAmountField::TKind::Whole);
    edtMonth->SetOptional(true);
    edtYear = NewAmountField(this, "edtYear", QStringLiteral("Год"), TAmountField::TKind::Whole);
    edtYear->SetOptional(true);
    edtBik = edit("edtBik");
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    auto* track = new QFormLayout;
    track->addRow(QStringLiteral("Владелец карты:"), edtOwner);
    auto* expiry = new QHBoxLayout;
    expiry->addWidget(new QLabel(QStringLiteral("Месяц:"), this));
    expiry->addWidget(edtMonth);
    expiry->addWidget(new QLabel(QStringLiteral("Год:"), this));
    expiry->addWidget(edtYear);
    track->addRow(QStringLiteral("Срок действия:"), expiry);
    track->addRow(QStringLiteral("БИК банка:"), edtBik);
    track->addRow(QStringLiteral("Тип карты:"), cbType);

    btnGenerate = new QPushButton(QStringLiteral("Сгенерировать карты"), this);
    btnGenerate->setObjectName(QStringLiteral("btnGenerate"));
    btnExport = new QPushButton(QStringLiteral("Экспорт результатов"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnGenerate);
    buttons->addWidget(btnExport);
    buttons->addStretch();
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rbRange);
    layout->addWidget(gbRange);
    layout->addWidget(rbList);
    layout->addWidget(gbList);
    layout->addLayout(track);
    layout->addLayout(buttons);

    // Both radio buttons have the dialog as parent, so Qt keeps them exclusive and watching one is
    // enough.
    connect(rbRange, &QRadioButton::toggled, this, [this] { SerComponentsEnabledState(); });
    // Alignment waits until a field is left; padding at each keystroke would change the text under
    // the cursor.
    connect(edtTemplate, &QLineEdit::editingFinished, this, [this] { TemplateLeft(); });
    connect(edtFirst, &QLineEdit::editingFinished, this, [this] { RangeLeft(); });
    connect(edtLast, &QLineEdit::editingFinished, this, [this] { RangeLeft(); });
    connect(edtFirst, &QLineEdit::textChanged, this, [this] { UpdateCount(); });
    connect(edtLast, &QLineEdit::textChanged, this, [this] { UpdateCount(); });
    connect(btnGenerate, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnGenerateClick(); }); });
    connect(btnExport, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnExportClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // The configuration may be absent; the template then stays empty and no X is counted.
    const TGenerateCardOpt* opt = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->GenerateCard.get() : nullptr;
    if (opt) {
        edtTemplate->setText(opt->Template());
        edtOwner->setText(opt->Owner());
        edtMonth->setText(opt->ExpiryMonth());
        edtYear->setText(opt->ExpiryYear());
    }
    // setText() does not emit editingFinished, so TemplateLeft has not run and the X places are
    // counted here.
    FXCharCount = int(edtTemplate->text().count(QLatin1Char('X'), Qt::CaseInsensitive));
    edtFirst->setText(QStringLiteral("0000"));
    edtLast->setText(QStringLiteral("4999"));
    showExample();
    SerComponentsEnabledState();
    // For the opening range 0000 to 4999 this shows 5000.
    UpdateCount();
    if (dmApi)
        dmApi->SetFormLang(this);
}

// FIsExample must change together with the text, because eventFilter relies on it to tell the
// example from typed lines.
void TFmGenerateCard2::showExample()
{
    mList->setPlainText(kExample.join(QLatin1Char('\n')));
    FIsExample = true;
}

// The first click wipes the example, and leaving the list with nothing but blanks brings back its
// first two lines. The event still goes on to the base class, so the click also places the cursor.
bool TFmGenerateCard2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mList->viewport() && event->type() == QEvent::MouseButtonPress && FIsExample) {
        mList->clear();
        FIsExample = false;
    } else if (watched == mList && event->type() == QEvent::FocusOut && !FIsExample
               && mList->toPlainText().trimmed().isEmpty()) {
        mList->setPlainText(kExample.mid(0, 2).join(QLatin1Char('\n')));
        FIsExample = true;
    }
    return QDialog::eventFilter(watched, event);
}

// Clears the combo first, so after a failed request it is empty and btnGenerateClick refuses to go
// on.
void TFmGenerateCard2::GetListCardType()
{
    cbType->clear();
    IResultCMDPtr res;
    QString err;
    IDataSetPtr table;
    // AnswerTable is reached only after Send has succeeded, since it works on the answer that Send
    // filled in.
    if (!picklists::Send(QStringLiteral("Получение списка типов пластиковых карт"), QStringLiteral("getlist_mcard_type"),
                         kCardsScript, CreateHybridArray(), 1, 0, res, err)
        || !(table = picklists::AnswerTable(res, QString(), err))) {
        ShowError(err);
        return;
    }
    if (table->FindField(QStringLiteral("num")) && table->FindField(QStringLiteral("name"))) {
        table->ResetRowCur();
        while (table->Next())
            ComboAddItem(cbType, table->GetFieldByName(QStringLiteral("name")).toString(),
                         table->GetFieldByName(QStringLiteral("num")).toString());
    }
    // QComboBox selects the first item added to an empty list, so the selection is taken back and
    // the operator has to pick a type.
    cbType->setCurrentIndex(-1);
}

// btnGenerateClick branches on the same rbRange, so the values of the disabled group are not sent.
void TFmGenerateCard2::SerComponentsEnabledState()
{
    const bool range = rbRange->isChecked();
    gbRange->setEnabled(range);
    gbList->setEnabled(!range);
}

// RangeLeft may change the ends and so fire UpdateCount, which is why the fixed 1 is set after it.
// A template with no X names a single number whatever the range says.
void TFmGenerateCard2::TemplateLeft()
{
    FXCharCount = int(edtTemplate->text().count(QLatin1Char('X'), Qt::CaseInsensitive));
    RangeLeft();
    if (FXCharCount == 0)
        lblCount->setText(QStringLiteral("1"));
}

void TFmGenerateCard2::RangeLeft()
{
    edtFirst->setText(AlignRange(edtFirst->text(), FXCharCount));
    edtLast->setText(AlignRange(edtLast->text(), FXCharCount));
}

// The ends may come in either order: 0010 to 0005 gives |5 - 10| + 1 = 6. An empty end does not
// convert, so the no-data text appears.
void TFmGenerateCard2::UpdateCount()
{
    bool okFirst = false, okLast = false;
    const qint64 first = edtFirst->text().toLongLong(&okFirst);
    const qint64 last = edtLast->text().toLongLong(&okLast);
    lblCount->setText(okFirst && okLast ? QString::number(qAbs(last - first) + 1) : QStringLiteral("Нет данных"));
}

// An empty memo still returns one empty line, which CheckCardLine refuses, so an empty list is not
// sent.
QStringList TFmGenerateCard2::listLines() const
{
    QStringList lines = mList->toPlainText().split(QLatin1Char('\n'));
    // The memo's lines: a final line break opens no line of its own.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Each check returns before the request is sent and leaves the answer of the previous generation
// in place.
void TFmGenerateCard2::btnGenerateClick()
{
    if (edtBik->text().isEmpty()) {
        RefuseTypedField(edtBik, QStringLiteral("Необходимо указать БИК кредитной организации."));
        return;
    }
    if (cbType->currentIndex() < 0) {
        RefuseTypedField(cbType, QStringLiteral("Необходимо выбрать тип карты."));
        return;
    }
    IHybridArrayPtr p = CreateHybridArray();
    if (rbRange->isChecked()) {
        QString first, last;
        if (!edtFirst->Take(first) || !edtLast->Take(last))
            return;
        p->SetItems(QStringLiteral("number_start"), first);
        p->SetItems(QStringLiteral("number_end"), last);
        p->SetItems(QStringLiteral("format"), edtTemplate->text());
    } else {
        QStringList checked;
        // One bad line stops the whole request, so the list never goes out in part.
        for (const QString& line : listLines()) {
            QString result, error;
            if (!CheckCardLine(line, result, error)) {
                ShowError(error);
                return;
            }
            checked.append(result);
        }
        // CheckCardLine removed the spaces inside each entry, so a space can separate them: N1,A1
        // N2,A2.
        p->SetItems(QStringLiteral("card_numbers"), checked.join(QLatin1Char(' ')));
    }
    p->SetItems(QStringLiteral("bik"), edtBik->text());
    p->SetItems(QStringLiteral("type"), ComboGetValue(cbType));
    QString yearWire, monthWire;
    if (!edtYear->Take(yearWire) || !edtMonth->Take(monthWire))
        return;
    p->SetItems(QStringLiteral("expiry_year"), yearWire);
    if (!monthWire.isEmpty()) {
        // Going through int drops a leading zero: 07 is sent as 7, while 0 and 13 are refused. An
        // empty month is left out of the request altogether.
        const int month = monthWire.toInt();
        if (month < 1 || month > 12) {
            ShowError(QStringLiteral("Месяц не может быть \"") + QString::number(month) + QStringLiteral("\""));
            return;
        }
        p->SetItems(QStringLiteral("expiry_month"), QString::number(month));
    }
    p->SetItems(QStringLiteral("cardowner"), edtOwner->text());

    // The old answer is dropped before sending, so if this request fails the export finds nothing
    // instead of writing the previous cards.
    FAnswer.reset();
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Заявка на получение карт"), QStringLiteral("create_varnel_card"), kCardScript, p,
                         1, 0, res, err)) {
        ShowError(err);
        return;
    }
    FAnswer = res;
    ShowInfo(res->GetResult_text());
    btnExport->setEnabled(true);
}

void TFmGenerateCard2::btnExportClick()
{
    QString err;
    IDataSetPtr cards;
    if (!FAnswer || !FAnswer->GetTableByName(QStringLiteral("cards"), cards, err)) {
        // Without a stored answer err is still empty, so a message naming the table is built
        // instead.
        ShowError(err.isEmpty() ? picklists::LangText(QStringLiteral("message654")) + QStringLiteral("cards") : err);
        return;
    }
    QString name = ui::messages().chooseFile(QStringLiteral("Экспорт результатов"), QString(),
                                             QStringLiteral("file csv (*.csv)"), true, this);
    // This test must come before the extension is added, or a cancelled choice would turn into a
    // file named ".csv".
    if (name.isEmpty())
        return;
    // "cards" becomes "cards.csv", "report.txt" becomes "report.txt.csv" and "LIST.CSV" stays as
    // it is.
    if (!name.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        name += QStringLiteral(".csv");
    if (!cards->SaveToCSVFile(name, QStringLiteral(","), QString(), err))
        ShowError(err);
}

// The dialog lives on this call's stack, and the lambda's reference relies on that. Generating
// does not close it, so one opening can serve several requests and exports.
bool GenerateCard2Dialog(QWidget* parent)
{
    TFmGenerateCard2 dialog(parent);
    LoadAfterRightCheck(&dialog, [&dialog] { dialog.GetListCardType(); });
    return ExecModal(dialog) == QDialog::Accepted;
}
