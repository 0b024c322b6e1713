#include "shell/mainwindow/QtTranslation.h"

#include "core/text/ProgramLocale.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTranslator>

namespace {

QPointer<QTranslator>& Installed()
{
    static QPointer<QTranslator> translator;
    return translator;
}

const char* const kLanguageLocale = "brevantoLanguageLocale";

bool IsDateControl(const QObject* o)
{
    // The date field's calendar pop-up is the one date control that shows month and day names.
    return qobject_cast<const QCalendarWidget*>(o);
}

// Gives a date control the program's locale when it is first shown. Controls are polished once, before they
// are first shown, whoever created them; a locale the screen set itself (no mark of ours) is left alone.
class TDateLocaleFilter final : public QObject
{
public:
    using QObject::QObject;
    QLocale Locale = ProgramLocale();

    static void Apply(QWidget* w, const QLocale& locale)
    {
        if (w->testAttribute(Qt::WA_SetLocale) && !w->property(kLanguageLocale).toBool())
            return;
        w->setProperty(kLanguageLocale, true);
        w->setLocale(locale);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && IsDateControl(watched))
            Apply(static_cast<QWidget*>(watched), Locale);
        return false;
    }
};

QPointer<TDateLocaleFilter>& DateFilter()
{
    static QPointer<TDateLocaleFilter> filter;
    return filter;
}

} // namespace

void SetDateEditLanguage(const QString&)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    if (!DateFilter()) {
        DateFilter() = new TDateLocaleFilter(app);
        app->installEventFilter(DateFilter());
    }
    DateFilter()->Locale = ProgramLocale();
    for (QWidget* w : QApplication::allWidgets())
        if (IsDateControl(w) && w->property(kLanguageLocale).toBool())
            TDateLocaleFilter::Apply(w, DateFilter()->Locale);
}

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
    SetDateEditLanguage(code);
    if (QTranslator* old = Installed().data()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    const QString lang = code.trimmed().toLower();
    if (lang.isEmpty() || lang == QLatin1String("en"))
        return true;
    // The code names a file: letters, digits and "_" only.
    static const QRegularExpression sound(QStringLiteral("^[a-z]{2,3}(_[a-z0-9]{2,4})?$"));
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
