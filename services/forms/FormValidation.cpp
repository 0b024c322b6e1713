/*
 * Pairs validation codes 4 to 7 with their captions in one table, built on the first call and
 * shared by reference afterwards.
 */
#include "services/forms/FormValidation.h"

const TCodeWords& FormValidationWords()
{
    static const TCodeWords words{{QStringLiteral("4"), QStringLiteral("Новый")},
                                  {QStringLiteral("5"), QStringLiteral("Изображение сопоставлено")},
                                  {QStringLiteral("6"), QStringLiteral("Структура проверена")},
                                  {QStringLiteral("7"), QStringLiteral("Подтвержден")}};
    return words;
}
