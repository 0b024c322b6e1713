/*
 * Edits one news item, with its period, importance, audience and a title and HTML body in several
 * languages, when adding, editing or cloning. EditNews builds the dialog, has Prepare load the
 * series tables, the importance list and the item, and runs the editor only if that succeeds. The
 * texts live in FTitles and FBodies: typing writes them under the current FLang, and drawLanguage
 * fills both fields when the language changes. The audience works likewise, with FAudience holding
 * the codes while the field only shows names. SaveData gathers all this into one command.
 */
#include "operations/management/AdminNewsParams.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "operations/management/PreviewHTML.h"
#include "shell/Named.h"
#include "shell/dialogs/AdmPassportCheck.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/LanguageFlags.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/SourceEditor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kNewsParamsScript = QStringLiteral("semtra/news.py");
// Used only to read the dates of the item's answer; on saving, WireDate writes them.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kMore = QStringLiteral("<!--more-->");

// The news shows its dates as the server writes them, and reads them typed either way.
TDateField* DateTimeEdit(const char* name, const QString& caption, QWidget* parent)
{
    TDateField* e = NewDateField(parent, name, caption, TDateField::TKind::DateTime);
    e->SetServerForm(true);
    e->setCalendarPopup(true);
    return e;
}

// The line without its line end.
QString LineText(const TSourceEditor* editor, int line)
{
    QString text = editor->text(line);
    // QScintilla returns a line together with its line end, and "\r\n" is two characters, hence
    // the loop. With the end left on, the selection in btnMoreClick would be measured too long.
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

// Follows the mode set in the editor, so that the line added by btnMoreClick ends like the ones
// typed there. Whatever is neither the Windows nor the Mac mode gets "\n".
QString LineEnd(const TSourceEditor* editor)
{
    switch (editor->eolMode()) {
    case QsciScintilla::EolWindows:
        return QStringLiteral("\r\n");
    case QsciScintilla::EolMac:
        return QStringLiteral("\r");
    default:
        return QStringLiteral("\n");
    }
}

// Splits a body with any mix of line ends. The pair "\r\n" has to be replaced before the single
// "\r": the other way round "a\r\nb" would become "a\n\nb" and give three lines instead of two. An
// empty body gives one empty line, not an empty list.
QStringList BodyLines(const QString& body)
{
    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.split(u'\n');
}

} // namespace

// build runs here, so the widgets and at least one language entry exist before Prepare uses them.
TfmAdminNewsParams::TfmAdminNewsParams(TOperationType mode, QWidget* parent) : TEditorDialog(mode, parent)
{
    build();
}

void TfmAdminNewsParams::build()
{
    setObjectName(QStringLiteral("fmAdminNewsParams"));
    setWindowTitle(QStringLiteral("Редактирование новости"));
    // One menu serves btnLang and both flag buttons, so a choice on any of them switches title and
    // body together. It is made first because the buttons below attach it as they are created.
    pmLang = Named(new QMenu(this), "pmLang");

    auto* root = new QVBoxLayout(this);
    root->addWidget(Named(new QLabel(QStringLiteral("Вы можете использовать в тексте новости HTML-теги."), this),
                          "lblInfo"));

    auto* period = Named(new QGroupBox(QStringLiteral(" Период новости "), this), "gbPeriod");
    auto* periodGrid = new QGridLayout(period);
    periodGrid->addWidget(Named(new QLabel(QStringLiteral("Опубликовать:"), period), "lblPublication"), 0, 0);
    dtpPublication = DateTimeEdit("dtpPublication", QStringLiteral("Опубликовать"), period);
    periodGrid->addWidget(dtpPublication, 0, 1);
    btnPublicationNow = Named(new QPushButton(QStringLiteral("Текущая дата и время"), period), "btnPublicationNow");
    periodGrid->addWidget(btnPublicationNow, 0, 2);
    periodGrid->addWidget(Named(new QLabel(QStringLiteral("Снять с публикации:"), period), "lblDepublication"), 1, 0);
    dtpDepublication = DateTimeEdit("dtpDepublication", QStringLiteral("Снять с публикации"), period);
    periodGrid->addWidget(dtpDepublication, 1, 1);
    btnDepublicationNow =
        Named(new QPushButton(QStringLiteral("Текущая дата и время"), period), "btnDepublicationNow");
    periodGrid->addWidget(btnDepublicationNow, 1, 2);
    periodGrid->setColumnStretch(3, 1);
    root->addWidget(period);

    auto* params = Named(new QGroupBox(QStringLiteral(" Параметры "), this), "gbParams");
    auto* paramsGrid = new QGridLayout(params);
    paramsGrid->addWidget(Named(new QLabel(QStringLiteral("Номер новости:"), params), "lblCode"), 0, 0);
    edtCode = Named(new QLineEdit(params), "edtCode");
    edtCode->setReadOnly(true);
    paramsGrid->addWidget(edtCode, 0, 1);
    paramsGrid->addWidget(Named(new QLabel(QStringLiteral("Важность:"), params), "lblImportance"), 0, 2);
    cbImportance = Named(new QComboBox(params), "cbImportance");
    paramsGrid->addWidget(cbImportance, 0, 3);
    paramsGrid->addWidget(Named(new QLabel(QStringLiteral("Активность:"), params), "lblActive"), 1, 0);
    chkActive = Named(new QCheckBox(QStringLiteral("Новость активна"), params), "chkActive");
    chkActive->setChecked(true);
    paramsGrid->addWidget(chkActive, 1, 1);
    paramsGrid->addWidget(
        Named(new QLabel(QStringLiteral("Видна только пользователям\nc одним из цифр. паспортов:"), params),
              "lblPassports"),
        2, 0);
    edtPassports = Named(new QLineEdit(params), "edtPassports");
    // Display only: the names shown here come from SetAudience, and the codes that are saved come
    // from FAudience.
    edtPassports->setReadOnly(true);
    btnPassports = Named(new QToolButton(params), "btnPassports");
    btnPassports->setText(QStringLiteral("..."));
    auto* audience = new QHBoxLayout;
    audience->setSpacing(2);
    audience->addWidget(edtPassports, 1);
    audience->addWidget(btnPassports);
    paramsGrid->addLayout(audience, 2, 1, 1, 3);
    paramsGrid->setColumnStretch(1, 1);
    paramsGrid->setColumnStretch(3, 1);
    root->addWidget(params);

    auto* text = Named(new QGroupBox(QStringLiteral(" Параметры "), this), "gbText");
    auto* textGrid = new QGridLayout(text);
    auto flagButton = [this, text](const char* name) {
        auto* b = Named(new QToolButton(text), name);
        b->setMenu(pmLang);
        b->setPopupMode(QToolButton::InstantPopup);
        return b;
    };
    textGrid->addWidget(Named(new QLabel(QStringLiteral("Тема:"), text), "lblTitle"), 0, 0);
    edtTitle = Named(new QLineEdit(text), "edtTitle");
    textGrid->addWidget(edtTitle, 0, 1);
    btnTitleLang = flagButton("btnTitleLang");
    textGrid->addWidget(btnTitleLang, 0, 2);
    textGrid->addWidget(Named(new QLabel(QStringLiteral("Подробности:"), text), "lblMessage"), 1, 0,
                        Qt::AlignTop);

    // The editor's lexers take a moment to set up.
    {
        // The inner braces end the life of this object, so the wait notice covers the creation of
        // the editor and not the rest of build.
        const TWaitMiniScope wait(QStringLiteral("Загрузка текстового редактора"));
        edtMessage = Named(new TSourceEditor(text), "edtMessage");
        edtMessage->SetLexerByName(TSourceEditor::HtmlKind);
        edtMessage->ApplyCommandLine(QCoreApplication::arguments());
    }
    textGrid->addWidget(edtMessage, 1, 1, 2, 1);
    btnMessageLang = flagButton("btnMessageLang");
    textGrid->addWidget(btnMessageLang, 1, 2, Qt::AlignTop);
    lblMore = Named(new QLabel(QStringLiteral("<a href=\"#\">#Далее</a>"), text), "lblMore");
    lblMore->setTextFormat(Qt::RichText);
    lblMore->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    textGrid->addWidget(lblMore, 3, 1, Qt::AlignLeft);
    textGrid->setColumnStretch(1, 1);
    // The editor spans rows 1 and 2 and only row 2 stretches, so the extra height goes to the text
    // while the caption and the flag button stay at the top.
    textGrid->setRowStretch(2, 1);
    root->addWidget(text, 1);

    auto* bottom = new QHBoxLayout;
    btnLang = Named(new QToolButton(this), "btnLang");
    btnLang->setText(QStringLiteral("RU"));
    btnLang->setMenu(pmLang);
    btnLang->setPopupMode(QToolButton::InstantPopup);
    btnPreview = Named(new QPushButton(QStringLiteral("Предпросмотр"), this), "btnPreview");
    btnSave = Named(new QPushButton(QStringLiteral("Сохранить"), this), "btnSave");
    bottom->addWidget(btnLang);
    bottom->addStretch(1);
    bottom->addWidget(btnPreview);
    bottom->addWidget(btnSave);
    root->addLayout(bottom);
    resize(820, 680);

    // now() is called at each click, so a Clock assigned after construction is used by both
    // buttons.
    connect(btnPublicationNow, &QPushButton::clicked, this, [this] { dtpPublication->setDateTime(now()); });
    connect(btnDepublicationNow, &QPushButton::clicked, this, [this] { dtpDepublication->setDateTime(now()); });
    connect(btnPassports, &QToolButton::clicked, this, [this] { GuardedAction([this] { btnPassportsClick(); }); });
    connect(lblMore, &QLabel::linkActivated, this, [this] { GuardedAction([this] { btnMoreClick(); }); });
    connect(btnPreview, &QPushButton::clicked, this, [this] { GuardedAction([this] { btnPreviewClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { GuardedAction([this] { SaveData(); }); });
    // Each change goes straight into the store of the current language, so SetLanguage can replace
    // the field's text without saving it first. Changes made by drawLanguage itself are skipped
    // through FDrawing.
    connect(edtTitle, &QLineEdit::textChanged, this, [this](const QString& value) {
        if (!FDrawing)
            FTitles.SetText(FLang, value);
    });
    connect(edtMessage, &QsciScintilla::textChanged, this, [this] {
        if (!FDrawing)
            FBodies.SetText(FLang, edtMessage->text());
    });

    // One reading for both fields, so they start equal even if a second passes in between. Clock
    // is still empty during construction, so these first values come from the local clock.
    const QDateTime start = now();
    dtpPublication->setDateTime(start);
    dtpDepublication->setDateTime(start);

    if (dmApi)
        dmApi->SetFormLang(this);
    if (dmApi)
        dmApi->LoadLanguage(pmLang, QStringLiteral("GetParamsNews"),
                            [this](QAction* item) { SetLanguage(item->text(), LanguageImageIndex(item)); });
    // Prepare takes the first entry of this menu without checking, so it must not stay empty. RU
    // and EN stand in when there is no dmApi or it added nothing.
    if (pmLang->actions().isEmpty()) {
        pmLang->addAction(QStringLiteral("RU"), this, [this] { SetLanguage(QStringLiteral("RU"), 0); })->setData(0);
        pmLang->addAction(QStringLiteral("EN"), this, [this] { SetLanguage(QStringLiteral("EN"), 1); })->setData(1);
    }
}

// Cuts the milliseconds, since the dates are handled in whole seconds: 12:30:15.480 becomes
// 12:30:15.000.
QDateTime TfmAdminNewsParams::now() const
{
    const QDateTime t = Clock ? Clock() : QDateTime::currentDateTime();
    return t.addMSecs(-t.time().msec());
}

// The order matters: the series table must be there before SetAudience looks up names in it, and
// the importance list must be filled before the item's value is chosen in it. Any failure returns
// false, and EditNews then does not run the editor.
bool TfmAdminNewsParams::Prepare(const QString& code, const IResultCMDPtr& series)
{
    QString err;
    if (!series) {
        // The list could not load the series (and said why): the audience could not be shown.
        ShowError(QStringLiteral("Не загружен список серий цифровых паспортов"));
        return false;
    }
    IDataSetPtr groups;
    // The first table that fails stops the check and leaves its reason in err. FPassports is kept
    // for seriesName and the picker, while the groups are only copied into a code-to-name array
    // below.
    if (!listload::NamedTable(series, QStringLiteral("digital_passports"), FPassports, err)
        || !listload::NamedTable(series, QStringLiteral("digital_passports_group"), groups, err)) {
        ShowError(err);
        return false;
    }
    FPassportGroups = CreateHybridArray();
    const int groupCode = groups->GetHeader()->IndexOf(QStringLiteral("code"));
    const int groupName = groups->GetHeader()->IndexOf(QStringLiteral("name"));
    // A missing column gives a negative index, and the loop then does not run: the groups stay
    // empty, but the editor still opens.
    for (int row = 0; groupCode >= 0 && groupName >= 0 && row < groups->GetRowCount(); ++row)
        FPassportGroups->SetItems(groups->GetItem(row, groupCode).toString(), groups->GetItem(row, groupName).toString());

    FCode = code;
    // A clone has a code too, that of its source, but the number field stays blank because the
    // save will create a new item.
    edtCode->setText(OperationType() == otEdit ? code : QString());
    // Sets FLang before any text is loaded. The fields are drawn empty here and drawn again at the
    // end, once the item's texts are in.
    SetLanguage(pmLang->actions().first()->text(), LanguageImageIndex(pmLang->actions().first()));

    bool ok = false;
    // An exception is turned into err, so both ways of failing end in the same message and the
    // same return below.
    try {
        ok = TLocalData::LoadToComboBox(cbImportance, QStringLiteral("setparams_news"), false, err,
                                        QStringLiteral("importance"));
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    if (!ok) {
        ShowError(err);
        return false;
    }
    // A new item is complete at this point: it keeps what build set, both dates at the current
    // moment and the active flag ticked.
    if (code.isEmpty())
        return true;

    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("code"), code);
    IResultCMDPtr answer;
    if (!SendOneCommand({QStringLiteral("Получение параметров новости"), QStringLiteral("getparams_news"), kNewsParamsScript,
                         params, 2, 100},
                        &answer, nullptr, {false, true}))
        return false;
    // An unreadable text must not open as empty: a save would then wipe the item's texts.
    TMultiLangText titles, bodies;
    // Both texts are parsed into local variables and handed over only when both are readable, so
    // the stores never hold the title of the item without its body.
    if (!titles.Parse(answer->GetAnswerValue(QStringLiteral("title")), err)
        || !bodies.Parse(answer->GetAnswerValue(QStringLiteral("message")), err)) {
        ShowError(QStringLiteral("Не удалось прочитать тексты новости: ") + err);
        return false;
    }
    FTitles = titles;
    FBodies = bodies;
    SetAudience(answer->GetAnswerValue(QStringLiteral("passports_code")));
    // The period, importance and flag are set once here, so that a switch of language keeps what the
    // operator changed.
    for (const auto& [edit, name] : {std::pair{dtpPublication, "date_publication"},
                                     std::pair{dtpDepublication, "date_depublication"}}) {
        // A date that is empty or in another form is not valid, and the field then keeps the
        // moment set in build.
        const QDateTime value = QDateTime::fromString(answer->GetAnswerValue(QLatin1String(name)), kDateFormat);
        if (value.isValid())
            edit->setDateTime(value);
    }
    ComboSetValue(cbImportance, answer->GetAnswerValue(QStringLiteral("importance")));
    // Only the exact answer "1" ticks the box; an empty or different value unticks it, although
    // build had ticked it.
    chkActive->setChecked(answer->GetAnswerValue(QStringLiteral("active")) == QLatin1String("1"));
    drawLanguage();
    return true;
}

// Takes the two letters after the "&" when there is one, otherwise the whole caption: "&EN" has it
// at 0, so mid(1, 2) gives "EN" for the buttons and "en" for FLang. The lower case matters,
// because the stores are read by it and SaveData looks for "ru".
void TfmAdminNewsParams::SetLanguage(const QString& caption, int ImageIndex)
{
    QString shown = caption;
    const qsizetype amp = shown.indexOf(u'&');
    if (amp >= 0)
        shown = shown.mid(amp + 1, 2);
    FLang = shown.toLower();
    ShowLanguage(btnLang, shown, ImageIndex, TLanguageButton::Caption);
    for (QToolButton* b : {btnTitleLang, btnMessageLang})
        ShowLanguage(b, shown, ImageIndex, TLanguageButton::Flag);
    drawLanguage();
}

// Setting the text of a field fires its change signal. FDrawing keeps the handlers in build from
// taking this redraw for typing and writing it back into the stores. FLang must already be the new
// language when this is called.
void TfmAdminNewsParams::drawLanguage()
{
    FDrawing = true;
    edtTitle->setText(FTitles.Text(FLang));
    edtMessage->setText(FBodies.Text(FLang));
    FDrawing = false;
}

// The name of a series, or an empty string when it is not known. A missing table, a missing column
// and a row with a blank name all count as not known, so callers keep such codes. Only the table's
// side is trimmed here; the code must come trimmed.
QString TfmAdminNewsParams::seriesName(const QString& code) const
{
    if (!FPassports)
        return QString();
    const int cCode = FPassports->GetHeader()->IndexOf(QStringLiteral("code"));
    const int cName = FPassports->GetHeader()->IndexOf(QStringLiteral("name"));
    if (cCode < 0 || cName < 0)
        return QString();
    for (int row = 0; row < FPassports->GetRowCount(); ++row)
        if (FPassports->GetItem(row, cCode).toString().trimmed() == code)
            return FPassports->GetItem(row, cName).toString();
    return QString();
}

// Replaces the whole audience. Blank parts are dropped and the rest trimmed: " 12,,15 " gives the
// codes 12 and 15, and if 15 is not in the table the field shows it as "серия 15 (нет в
// справочнике)". The codes keep their order, and an empty string leaves the audience empty.
void TfmAdminNewsParams::SetAudience(const QString& codes)
{
    FAudience.clear();
    QStringList shown;
    for (QString code : codes.split(u',', Qt::SkipEmptyParts)) {
        code = code.trimmed();
        if (code.isEmpty())
            continue;
        // A series the table does not know (an inactive one) stays in the audience: dropping it would
        // widen who sees the item at the next save.
        QString name = seriesName(code);
        if (name.isEmpty())
            name = QStringLiteral("серия %1 (нет в справочнике)").arg(code);
        FAudience.append({code, name});
        shown.append(name);
    }
    edtPassports->setText(shown.join(QStringLiteral(", ")));
}

QString TfmAdminNewsParams::AudienceCodes() const
{
    QStringList codes;
    for (const auto& entry : FAudience)
        codes.append(entry.first);
    return codes.join(u',');
}

// Cancelling the picker changes nothing. Otherwise the new audience is the unknown codes followed
// by the picked ones: with "3,9" where 9 is unknown, picking 3 and 5 gives "9,3,5". A known series
// that was unticked is gone, as it is in neither part.
void TfmAdminNewsParams::btnPassportsClick()
{
    QString picked;
    if (!GetCheckedPassports(FPassports, FPassportGroups, AudienceCodes(), true, picked, this))
        return;
    // The picker offers only the known series; the unknown ones cannot be unticked there and are kept.
    QStringList codes;
    for (const auto& entry : FAudience)
        if (seriesName(entry.first).isEmpty())
            codes.append(entry.first);
    // The picked codes are added as one comma-separated string; SetAudience splits the joined list
    // again.
    if (!picked.isEmpty())
        codes.append(picked);
    SetAudience(codes.join(u','));
}

// On a blank line the marker replaces whatever spaces were there. On any other line it is inserted
// at column 0 with its own line end, so the text moves down whole and is not split at the caret.
// Either change fires textChanged, which stores the new body under the current language.
void TfmAdminNewsParams::btnMoreClick()
{
    int line = 0;
    int index = 0;
    edtMessage->getCursorPosition(&line, &index);
    const QString current = LineText(edtMessage, line);
    if (current.trimmed().isEmpty()) {
        edtMessage->setSelection(line, 0, line, int(current.toUtf8().size()));
        edtMessage->replaceSelectedText(kMore);
    } else {
        edtMessage->insertAt(kMore + LineEnd(edtMessage), line, 0);
    }
}

void TfmAdminNewsParams::btnPreviewClick()
{
    // Previews the text in the editor, which is the body of the current language only.
    management::PreviewHTML(BodyLines(edtMessage->text()), this);
}

void TfmAdminNewsParams::SaveData()
{
    // The Russian subject is what the news list shows: an item without it would stand there as an empty line.
    if (FTitles.Text(QStringLiteral("ru")).trimmed().isEmpty()) {
        ShowError(QStringLiteral("Не заполнена тема новости на русском языке (\"Тема:\", язык RU)."));
        // The focus moves only while RU is shown; in another language the title field holds that
        // language's text, not the missing one.
        if (FLang == QLatin1String("ru"))
            edtTitle->setFocus();
        return;
    }
    QDateTime publication, depublication;
    // A date field that refuses its text ends the save before anything is sent; the second is not
    // read if the first refuses.
    if (!dtpPublication->Take(publication) || !dtpDepublication->Take(depublication))
        return;
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    IHybridArrayPtr params = CreateHybridArray();
    // Only an edit sends the code. A clone also has one in FCode, that of its source, and sending
    // it would address the source instead of a new item.
    if (OperationType() == otEdit)
        params->SetItems(QStringLiteral("code"), FCode);
    params->SetItems(QStringLiteral("active"), flag(chkActive->isChecked()));
    params->SetItems(QStringLiteral("date_depublication"), WireDate(depublication, TWireDateForm::DateTime));
    params->SetItems(QStringLiteral("date_publication"), WireDate(publication, TWireDateForm::DateTime));
    params->SetItems(QStringLiteral("importance"), ComboGetValue(cbImportance));
    // The whole store goes out, every language it holds and not just the one on screen; the title
    // below is sent the same way.
    params->SetItems(QStringLiteral("message"), FBodies.ToJson());
    params->SetItems(QStringLiteral("passports_code"), AudienceCodes());
    params->SetItems(QStringLiteral("title"), FTitles.ToJson());
    Save({QStringLiteral("Создание/редактирование новости"), QStringLiteral("setparams_news"), kNewsParamsScript, params, 2, 100},
         {}, {false, true});
}

namespace management {

// The dialog lives only for this call. False means either that Prepare failed or that Edit
// returned false, so the caller cannot tell the two apart.
bool EditNews(const QString& code, TOperationType mode, const IResultCMDPtr& series, QWidget* parent)
{
    TfmAdminNewsParams form(mode, parent);
    if (!form.Prepare(code, series))
        return false;
    return form.Edit();
}

} // namespace management
