#pragma once

#include <QString>

namespace ui {

// A grid view whose band and column captions come from the language file.
class ILocalizableGrid
{
public:
    virtual ~ILocalizableGrid() = default;
    virtual int bandCount() const = 0;
    virtual void setBandCaption(int band, const QString& caption) = 0;
    virtual int columnCount() const = 0;
    virtual void setColumnCaption(int column, const QString& caption) = 0;
};

} // namespace ui
