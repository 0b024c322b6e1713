#pragma once

#include <QChar>
#include <QLatin1StringView>

// The number and date conventions the formulas show and read. The program forces "," as its
// decimal separator whatever the regional settings say; the rest is the Russian regional format.
namespace FormulaLocale {

inline constexpr QChar DecimalSeparator = u',';
inline constexpr QChar ThousandSeparator = u'\u00A0';
inline constexpr QChar DateSeparator = u'.';
inline constexpr QChar TimeSeparator = u':';
// Pictures of FORMATDATE's c, ddddd, dddddd, t and tt.
inline constexpr const char16_t* ShortDateFormat = u"dd/mm/yyyy";
inline constexpr const char16_t* LongDateFormat = u"d mmmm yyyy 'г.'";
inline constexpr const char16_t* ShortTimeFormat = u"h:nn";
inline constexpr const char16_t* LongTimeFormat = u"h:nn:ss";
inline constexpr const char16_t* TimeAM = u"AM";
inline constexpr const char16_t* TimePM = u"PM";
// FORMATF's %m: the amount, a blank and this text.
inline constexpr const char16_t* CurrencyString = u"р.";

inline constexpr const char16_t* ShortMonthNames[12] = {u"янв", u"фев", u"мар", u"апр", u"май", u"июн",
                                                        u"июл", u"авг", u"сен", u"окт", u"ноя", u"дек"};
inline constexpr const char16_t* LongMonthNames[12] = {u"Январь", u"Февраль", u"Март", u"Апрель",
                                                       u"Май", u"Июнь", u"Июль", u"Август",
                                                       u"Сентябрь", u"Октябрь", u"Ноябрь", u"Декабрь"};
// Sunday first.
inline constexpr const char16_t* ShortDayNames[7] = {u"Вс", u"Пн", u"Вт", u"Ср", u"Чт", u"Пт", u"Сб"};
inline constexpr const char16_t* LongDayNames[7] = {u"воскресенье", u"понедельник", u"вторник", u"среда",
                                                    u"четверг", u"пятница", u"суббота"};

} // namespace FormulaLocale
