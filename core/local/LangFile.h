#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class QComboBox;
class QObject;
class QTabWidget;

// A tab page taken out of its tab bar (the main window's closed sheets) keeps its caption and hint in these
// properties; the form localisation writes them, and the tab widget reads them when it shows the page again.
inline constexpr const char* kTabCaptionProperty = "tabCaption";
inline constexpr const char* kTabHintProperty = "tabHint";

// The tab widget a page belongs to: its pages live in the tab widget's stack, also while a page is taken
// out of the bar. Null for a widget that is no tab page.
QTabWidget* TabWidgetOf(QWidget* page);

// The message table of the language file: names and texts in file order.
class TLangMessages
{
public:
    // False, with the reason, when the file cannot be read or parsed, has no "messages" element,
    // or an entry lacks "name" or "text"; the table is then left empty.
    bool Load(const QString& fileName, QString& error);
    // The first entry whose name equals Name ignoring case; Name itself when there is none.
    QString GetMessage(const QString& name) const;
    int Count() const { return int(arrMessageNames.size()); }

private:
    QStringList arrMessageNames;
    QStringList arrMessageCaption;
};

// The languages the file offers (code and caption); any error leaves the list empty.
class TLangList
{
public:
    void Load(const QString& fileName);
    const QStringList& Names() const { return arrLangNames; }
    const QStringList& Captions() const { return arrLangCaption; }

private:
    QStringList arrLangNames;
    QStringList arrLangCaption;
};

struct TFormLangOptions
{
    // Fills a combo box named "cbPeriod" with the period presets instead of the file's items.
    std::function<void(QComboBox*)> fillPeriod;
    // Shows a component's error (text + " ON COMPONENT " + name); the pass goes on.
    std::function<void(const QString&)> showInfo;
    // Matches each named component's colours to the active skin before its texts are applied.
    std::function<void(QObject*)> matchColours;
};

// Localises a form from its section of the language file: the form's caption, then every named
// component it owns in creation order. False, with the reason, when the file cannot be read or has no
// "forms" element, or the form's element has no "caption"; a form without an element keeps its texts.
bool SetFormLang(QWidget* form, const QString& langFileName, const TFormLangOptions& options, QString& error);
