/*
 * Switches the application between built-in looks and the desktop's own. Apply() looks a preset up
 * by its exact name, remembers the desktop's style and palette the first time, installs the
 * preset's style, then a palette built on that style's standard one, and notifies the top-level
 * windows. SwitchOff() puts the remembered look back. What was remembered and the current name sit
 * in one static object shared by the whole process.
 */
#include "platform/ui/Skins.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace ui {

namespace {

struct Preset
{
    const char* name;
    const char* style;
    // Window, base, text, button, highlight; an empty window colour keeps the style's own palette.
    const char* window;
    const char* base;
    const char* text;
    const char* button;
    const char* highlight;
};

const Preset kPresets[] = {
    {"Standard (internal)", "Fusion", "", "", "", "", ""},
    {"Office Blue (internal)", "Fusion", "#dfe9f5", "#ffffff", "#1e2b3c", "#c9daf0", "#3875d7"},
    {"Graphite (internal)", "Fusion", "#3a3d41", "#2b2d30", "#e6e6e6", "#4a4e53", "#5a8fd6"},
    {"Sand (internal)", "Fusion", "#efe8d8", "#fffdf6", "#3b3222", "#e2d6bb", "#b5812f"},
    {"Classic (internal)", "Windows", "", "", "", "", ""},
};

struct State
{
    bool active = false;
    QString current;
    // Set by the first Apply() that gets that far and not cleared by SwitchOff(); otherwise a
    // change from one skin to another would record the first skin as the desktop's look.
    bool saved = false;
    QString desktopStyle;
    QPalette desktopPalette;
};

State& state()
{
    static State s;
    return s;
}

const Preset* find(const QString& name)
{
    for (const Preset& p : kPresets)
        if (name == QLatin1String(p.name))
            return &p;
    return nullptr;
}

// Every window takes the new application palette, shown or not, so that none keeps the previous skin's text
// colours (disabled ones included) until it is shown again.
void spreadPalette()
{
    // Windows that had a palette set on them are passed over.
    QEvent change(QEvent::ApplicationPaletteChange);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (!window->testAttribute(Qt::WA_SetPalette))
            QCoreApplication::sendEvent(window, &change);
}

// The mean of each channel, rounded down; the result is opaque. Text #1e2b3c on base #ffffff gives
// (30+255)/2 = 142, (43+255)/2 = 149 and (60+255)/2 = 157, that is #8e959d.
QColor blend(const QColor& a, const QColor& b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

QPalette paletteOf(const Preset& p, QStyle* style)
{
    QPalette palette = style->standardPalette();
    if (!*p.window)
        return palette;
    const QColor window(QString::fromLatin1(p.window)), base(QString::fromLatin1(p.base)),
        text(QString::fromLatin1(p.text)), button(QString::fromLatin1(p.button)),
        highlight(QString::fromLatin1(p.highlight));
    // setColor() without a group writes the active, inactive and disabled groups alike, so the
    // Disabled colours further down must be set after these.
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Light, button.lighter(150));
    palette.setColor(QPalette::Midlight, button.lighter(125));
    palette.setColor(QPalette::Mid, button.darker(150));
    palette.setColor(QPalette::Dark, button.darker(200));
    // A disabled control's text lies half-way to its background, so that it reads as disabled on every skin
    // (a darker or lighter text than the enabled one looked more enabled, not less).
    palette.setColor(QPalette::Disabled, QPalette::Text, blend(text, base));
    // A disabled field lies on the window's colour, not on the white of one that takes input.
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, blend(text, window));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, blend(text, button));
    palette.setColor(QPalette::Disabled, QPalette::Light, button);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, blend(highlight, window));
    return palette;
}

} // namespace

QStringList SkinManager::SkinNames()
{
    QStringList names;
    for (const Preset& p : kPresets)
        names << QString::fromLatin1(p.name);
    return names;
}

QString SkinManager::DisplayName(const QString& name)
{
    QString shown = name;
    shown.remove(QStringLiteral(" (internal)"));
    return shown;
}

bool SkinManager::Apply(const QString& name)
{
    const Preset* p = find(name);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!p || !app)
        return false;
    State& s = state();
    if (!s.saved) {
        // The style is kept by name, not by pointer: setStyle() deletes the style it replaces, so
        // SwitchOff() has to create a new one.
        s.desktopStyle = app->style()->name();
        s.desktopPalette = app->palette();
        s.saved = true;
    }
    // The factory returns null for a style this Qt does not have; Fusion then takes its place,
    // still with the preset's own colours.
    QStyle* style = QStyleFactory::create(QString::fromLatin1(p->style));
    if (!style)
        style = QStyleFactory::create(QStringLiteral("Fusion"));
    if (!style)
        return false;
    // The application takes ownership of the style here, and it stays alive for the palette read
    // from it on the next line.
    QApplication::setStyle(style);
    QApplication::setPalette(paletteOf(*p, style));
    spreadPalette();
    s.active = true;
    s.current = name;
    return true;
}

void SkinManager::SwitchOff()
{
    State& s = state();
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Without an earlier Apply() there is nothing to restore, and only the two fields below are
    // reset.
    if (app && s.saved) {
        if (QStyle* style = QStyleFactory::create(s.desktopStyle))
            QApplication::setStyle(style);
        QApplication::setPalette(s.desktopPalette);
        spreadPalette();
    }
    s.active = false;
    s.current.clear();
}

bool SkinManager::Active() { return state().active; }

QString SkinManager::Current() { return state().current; }

} // namespace ui
