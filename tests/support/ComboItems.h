#pragma once

// The items of a combo box as the tests compare them: shown texts and the values kept with them.

#include <QComboBox>
#include <QStringList>

inline QStringList Texts(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts.append(combo.itemText(i));
    return texts;
}

inline QStringList Values(const QComboBox& combo)
{
    QStringList values;
    for (int i = 0; i < combo.count(); ++i)
        values.append(combo.itemData(i).toString());
    return values;
}
