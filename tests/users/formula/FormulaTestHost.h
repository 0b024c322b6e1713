#pragma once

#include "users/formula/ArtFormula.h"

#include <QHash>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// The registration-data editor's set-up: unknown identifiers are fields, looked up by alias
// without regard to case; a missing alias reads as an empty value.
struct EditorFormula
{
    TArtFormula f;
    QHash<QString, QString> fields;

    EditorFormula()
    {
        f.SetExternGetVar(true);
        f.SetOnGetVarValue([this](const QString& name, int, QString& value, bool) {
            value = fields.value(name.toUpper());
        });
    }
    void set(const QString& alias, const QString& value) { fields.insert(alias.toUpper(), value); }
    QString run(const QString& text) { return f.ComputeStr(text); }
};
