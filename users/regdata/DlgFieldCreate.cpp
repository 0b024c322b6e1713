/*
 * Builds the dialog that holds the inputs of a field definition and fills its two drop-downs from
 * server lists. The constructor does nearly all the work: it creates the inputs, mostly through
 * one helper that names them and attaches a help keyword, lays them out, localises the finished
 * window and then loads the lists. After that, control arrives through signals: edits of the mask
 * are normalised as they are typed, and the regular expression can also be edited in a separate
 * prompt. A failure to load the lists is reported but does not stop the dialog from opening.
 */
#include "users/regdata/DlgFieldCreate.h"

#include "core/Abort.h"
#include "core/service/GridFill.h"
#include "core/service/MessageBoxes.h"
#include "platform/ui/MessageService.h"
#include "shell/dialogs/AmountField.h"
#include "users/UserDialogSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Works for a widget class that can be constructed from a parent pointer alone; the parent then
// owns the widget. Name and keyword are read as Latin-1, so they must not hold Cyrillic text.
template <typename T>
T* Input(QWidget* parent, const char* name, const char* keyword)
{
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setProperty(kHelpKeywordProperty, QString::fromLatin1(keyword));
    return w;
}

// The capital Cyrillic letter Х stands for the Latin X of a mask.
constexpr QChar kCyrillicCapitalHa(0x0425);

} // namespace

TfmDlgFieldCreate::TfmDlgFieldCreate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDlgFieldCreate"));
    setWindowTitle(QStringLiteral("Добавление/редактирование поля"));

    edtEngName = Input<QLineEdit>(this, "edtEngName", "eng_name");
    edtRusName = Input<QLineEdit>(this, "edtRusName", "rus_name");
    cbClass = Input<QComboBox>(this, "cbClass", "class");
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Английское название*:"), edtEngName);
    top->addRow(QStringLiteral("Синоним на русском:"), edtRusName);
    top->addRow(QStringLiteral("Раздел:"), cbClass);

    gbDefaults = new QGroupBox(QStringLiteral(" Параметры поля по умолчанию "), this);
    gbDefaults->setObjectName(QStringLiteral("gbDefaults"));
    chbHidden = Input<QCheckBox>(gbDefaults, "chbHidden", "hidden");
    chbHidden->setText(QStringLiteral("Скрытое поле (не отображается в операции)"));
    chbVisible = Input<QCheckBox>(gbDefaults, "chbVisible", "visible");
    chbVisible->setText(QStringLiteral("Видимость (доступно для выбора в настройках формы)"));
    edtFormat = Input<QLineEdit>(gbDefaults, "edtFormat", "format");
    chbOptional = Input<QCheckBox>(gbDefaults, "chbOptional", "optional");
    chbOptional->setText(QStringLiteral("Опциональность (заполнение не является обязательным)"));
    edtRe = Input<QLineEdit>(gbDefaults, "edtRe", "re");
    btnRe = new QToolButton(gbDefaults);
    btnRe->setObjectName(QStringLiteral("btnRe"));
    btnRe->setText(QStringLiteral("…"));
    connect(btnRe, &QToolButton::clicked, this, &TfmDlgFieldCreate::btnReClick);
    cbKeyboard = Input<QComboBox>(gbDefaults, "cbKeyboard", "keyboard");
    edtMask = Input<QLineEdit>(gbDefaults, "edtMask", "mask");
    // textEdited reports the user's edits and not setText, so the correction below does not call
    // this handler again. The cursor is saved because setText moves it to the end, and it stays
    // valid because one character replaces one: "Х-12" with the cursor at 1 becomes "X-12" with
    // the cursor still at 1. The small Cyrillic letter is left as typed.
    connect(edtMask, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.contains(kCyrillicCapitalHa))
            return;
        const int cursor = edtMask->cursorPosition();
        QString replaced = text;
        replaced.replace(kCyrillicCapitalHa, QLatin1Char('X'));
        edtMask->setText(replaced);
        edtMask->setCursorPosition(cursor);
    });
    edtSize = NewAmountField(gbDefaults, "edtSize", QStringLiteral("Размер"), TAmountField::TKind::Whole);
    // This input comes from NewAmountField and not from the helper above, so its help keyword has
    // to be attached by hand.
    edtSize->setProperty(kHelpKeywordProperty, QStringLiteral("size"));
    edtSize->SetRange(Decimal(), Decimal::fromInt(1000000000));
    edtSize->SetValue(Decimal());

    auto* reRow = new QHBoxLayout;
    reRow->addWidget(edtRe, 1);
    reRow->addWidget(btnRe);
    auto* defaults = new QFormLayout(gbDefaults);
    defaults->addRow(chbHidden);
    defaults->addRow(chbVisible);
    defaults->addRow(QStringLiteral("Формат:"), edtFormat);
    defaults->addRow(chbOptional);
    defaults->addRow(QStringLiteral("Регулярное выражение:"), reRow);
    defaults->addRow(QStringLiteral("Тип клавиатуры:"), cbKeyboard);
    defaults->addRow(QStringLiteral("Маска ввода:"), edtMask);
    defaults->addRow(QStringLiteral("Размер:"), edtSize);

    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnSave, &QPushButton::clicked, this, &TfmDlgFieldCreate::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gbDefaults);
    layout->addLayout(buttons);

    // Runs once all the widgets exist, because it is handed the whole dialog. The lists are loaded
    // after it, so the server's items are added when localisation is already done.
    userdlg::ApplyLang(this);
    LoadLists();
}

// Both lists share one try block: if the first request throws, the second is not sent and its
// drop-down stays as it was.
void TfmDlgFieldCreate::LoadLists()
{
    try {
        GridFill::FillCombo(cbClass, QStringLiteral("getlist_field_class"), 1, 0, QString(), QString());
        GridFill::FillCombo(cbKeyboard, QStringLiteral("getlist_type_keyboard"), 1, 0, QString(), QString());
    } catch (const EAbort&) {
        // The older path has shown why.
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

// The prompt edits a local copy, which goes back to the input only when the prompt returns true;
// otherwise the expression in the field stays unchanged.
void TfmDlgFieldCreate::btnReClick()
{
    QString expression = edtRe->text();
    if (ui::messages().inputValue(QStringLiteral("Регулярное выражение"), QStringLiteral("Регулярное выражение:"),
                                  expression, this))
        edtRe->setText(expression);
}

void TfmDlgFieldCreate::btnSaveClick()
{
    ShowError(QStringLiteral("Код не реализован."));
}
