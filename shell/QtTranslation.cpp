/*
 * Swaps the application's Qt translator: the old one is taken out first, then the language code is
 * checked and its qtbase file loaded and installed. A code that fails either step therefore leaves
 * no translator from here in place.
 */
#include "shell/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTranslator>

namespace {

QPointer<QTranslator>& Installed()
{
    // The application owns the translator as its parent; QPointer turns null when it is deleted
    // there, so the next call does not delete it twice.
    static QPointer<QTranslator> translator;
    return translator;
}

} // namespace

QString QtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallQtTranslation(const QString& code, QString& Err)
{
    Err.clear();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return true;
    if (QTranslator* old = Installed().data()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    const QString lang = code.trimmed().toLower();
    if (lang.isEmpty() || lang == QLatin1String("en"))
        return true;
    // The code names a file: letters, digits and "_" only.
    static const QRegularExpression sound(QStringLiteral("^[a-z]{2,3}(_[a-z0-9]{2,4})?$"));
    // " RU " arrives here as "ru" and passes, as does "pt_br"; "pt-br" is refused before it can
    // become part of a file name.
    if (!sound.match(lang).hasMatch()) {
        Err = QStringLiteral("Неизвестный код языка: ") + code;
        return false;
    }
    auto* translator = new QTranslator(app);
    const QString folder = QtTranslationsFolder();
    if (!translator->load(QStringLiteral("qtbase_") + lang, folder)) {
        delete translator;
        Err = QStringLiteral("Не удалось загрузить перевод Qt: ") + folder + QStringLiteral("/qtbase_") + lang
              + QStringLiteral(".qm");
        return false;
    }
    QCoreApplication::installTranslator(translator);
    Installed() = translator;
    return true;
}
