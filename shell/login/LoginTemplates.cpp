/*
 * Keeps saved logins as groups of ini keys that share a numeric suffix, plus one comma-separated
 * list of the suffixes in use. Reading starts from that list and builds each key name from a
 * prefix and the identifier. Saving runs a naming dialog, takes a free number when the caller has
 * none, then writes the fields one by one. The password is enciphered on the way into the file and
 * deciphered on the way out, so callers handle clear text only. A new number is listed before its
 * fields exist, and on deletion the fields go before the number is unlisted.
 */
#include "shell/login/LoginTemplates.h"

#include "core/local/ConfigKRV.h"
#include "core/local/PasswordCipher.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "shell/ModalRunner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {

const QString ArrayKey = QStringLiteral("TemplateArray");
const QString NameKey = QStringLiteral("TemplateName_");
const QString UserKey = QStringLiteral("TemplateUser_");
const QString PasswordKey = QStringLiteral("TemplatePassword_");
const QString KeyKey = QStringLiteral("TemplateKey_");
const QString ServerKey = QStringLiteral("TemplateServer_");

QString ReadArray(const TIniFile& Ini) { return Ini.ReadString(TemplateSection, ArrayKey, QString()); }

QByteArray PassPhrase()
{
    // Enciphering and deciphering both ask here at the moment of use, so a stored password opens
    // only while this returns the phrase it was packed under.
    return dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->PassPhrase() : GetXorPasswordHide();
}

} // namespace

QString CryptTemplatePassword(const QString& plain) { return PackStringRC6(plain, coOruma, PassPhrase()); }

QString DecryptTemplatePassword(const QString& stored)
{
    // An absent password key reads as empty text; it is answered here and never reaches the
    // cipher.
    return stored.isEmpty() ? QString() : UnpackStringRC6(stored, coOruma, PassPhrase());
}

QStringList TemplateIds(const TIniFile& Ini)
{
    QStringList ids;
    // The text "0, 2,,5" gives 0, 2 and 5. Empty text splits into a single empty item, which is
    // skipped, so the result is then an empty list.
    for (const QString& item : ReadArray(Ini).split(u','))
        if (!item.trimmed().isEmpty())
            ids.append(item.trimmed());
    return ids;
}

TLoginTemplate ReadTemplate(const TIniFile& Ini, const QString& Id)
{
    TLoginTemplate t;
    t.Id = Id;
    t.Name = Ini.ReadString(TemplateSection, NameKey + Id, QString());
    t.User = Ini.ReadString(TemplateSection, UserKey + Id, QString());
    t.Password = DecryptTemplatePassword(Ini.ReadString(TemplateSection, PasswordKey + Id, QString()));
    t.Key = Ini.ReadString(TemplateSection, KeyKey + Id, QString());
    t.Server = Ini.ReadString(TemplateSection, ServerKey + Id, QString());
    return t;
}

bool GetTemplateValue(TIniFile& Ini, QString& Id, QString& Err)
{
    Id.clear();
    QSet<int> used;
    for (const QString& item : TemplateIds(Ini)) {
        int n = 0;
        // An item that does not parse as an integer reserves no number, but it keeps its place in
        // the list.
        if (TIniFile::ParseInteger(item, n))
            used.insert(n);
    }
    int next = 0;
    // With "0,1,3" stored this stops at 2 and the array becomes "0,1,3,2": numbers are reused, yet
    // the list keeps the order of adding.
    while (used.contains(next))
        ++next;
    const QString stored = ReadArray(Ini);
    const QString value = stored.isEmpty() ? QString::number(next) : stored + u',' + QString::number(next);
    if (!Ini.WriteString(TemplateSection, ArrayKey, value, Err))
        return false;
    // Id is set only after the array is written; after a failure it is still empty from the clear
    // at the top.
    Id = QString::number(next);
    return true;
}

bool WriteTemplate(TIniFile& Ini, const TLoginTemplate& Template, QString& Err)
{
    const QString& n = Template.Id;
    // The chain stops at the first write that fails, so Err holds that write's reason and the
    // later keys are not touched.
    return Ini.WriteString(TemplateSection, NameKey + n, Template.Name, Err)
           && Ini.WriteString(TemplateSection, UserKey + n, Template.User, Err)
           && Ini.WriteString(TemplateSection, PasswordKey + n, CryptTemplatePassword(Template.Password), Err)
           && Ini.WriteString(TemplateSection, KeyKey + n, Template.Key, Err)
           && Ini.WriteString(TemplateSection, ServerKey + n, Template.Server, Err);
}

bool DeleteTemplate(TIniFile& Ini, const QString& Id, QString& Err)
{
    // A failure here returns before the array is changed, so Id stays listed and the deletion can
    // be called again.
    for (const QString& key : {NameKey, PasswordKey, KeyKey, ServerKey, UserKey})
        if (!Ini.DeleteKey(TemplateSection, key + Id, Err))
            return false;
    if (ReadArray(Ini).isEmpty())
        return true;
    QStringList ids = TemplateIds(Ini);
    // Every occurrence of Id goes, and the rewrite also tidies the text: "0, 1,,2" without 1
    // becomes "0,2".
    ids.removeAll(Id);
    return Ini.WriteString(TemplateSection, ArrayKey, ids.join(u','), Err);
}

TFmSaveTemplate::TFmSaveTemplate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmSaveTemplate"));
    setWindowTitle(QStringLiteral("Шаблоны"));

    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("pnlInfo"));
    // A plain child frame does not paint its own background; without this the white set in the
    // palette would not show.
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    band->setPalette(palette);
    lblInfo = new QLabel(band);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setText(QStringLiteral("Если вы сохраните шаблон, то ваш логин пароль и файл ключа будут сохранены в "
                                    "зашифрованном виде.\nЭто значительно понижает безопасность, но очень удобно."));
    auto* bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(10, 8, 10, 8);
    bandLayout->addWidget(lblInfo);

    auto* label = new QLabel(QStringLiteral("Название шаблона:"), this);
    label->setObjectName(QStringLiteral("lblNameTemplate"));
    edtNameTemplate = new QLineEdit(this);
    edtNameTemplate->setObjectName(QStringLiteral("edtNameTemplate"));
    label->setBuddy(edtNameTemplate);
    btnSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    connect(btnSave, &QPushButton::clicked, this, &QDialog::accept);

    auto* field = new QHBoxLayout;
    field->setContentsMargins(10, 0, 10, 0);
    field->addWidget(label);
    field->addWidget(edtNameTemplate, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 0, 10, 8);
    buttons->addStretch();
    buttons->addWidget(btnSave);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(band);
    layout->addLayout(field);
    layout->addLayout(buttons);
    resize(430, 150);
}

bool DoSaveTemplate(const QString& Name, const QString& Id, const QString& User, TIniFile& Ini,
                    const QString& Server, const QString& Key, const QString& Password)
{
    TFmSaveTemplate form;
    form.edtNameTemplate->setText(Name);
    if (ExecModal(form) != QDialog::Accepted)
        return false;

    QString err;
    // The initialisers follow the field order of TLoginTemplate, not the parameter order of this
    // function. All six are QString, so a swapped pair would still compile.
    TLoginTemplate t{Id, form.edtNameTemplate->text(), User, Password, Key, Server};
    // GetTemplateValue runs only for an empty Id and must come first, because WriteTemplate builds
    // its key names from t.Id. A given Id has its keys overwritten in place and the array is left
    // alone.
    if ((t.Id.isEmpty() && !GetTemplateValue(Ini, t.Id, err)) || !WriteTemplate(Ini, t, err)) {
        ShowError(QStringLiteral("Не удалось сохранить шаблон: ") + err);
        return false;
    }
    return true;
}
