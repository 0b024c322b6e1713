#pragma once

#include <QChar>
#include <QString>

// Russian words for sums of money: roubles in words, kopecks in digits.
// "Сто двадцать три рубля 45 копеек".

enum TWordGender { wgMasculine, wgFeminine };

// Rounded to kopecks. A value with more than 18 digits before the decimal point is not
// spelled: its number text in exponent notation is given instead.
QString RealToRouble(double value);
// An integer text, optionally with a leading "-", in lower-case words; at most 18 digits
// are spelled. A group of words ends with a blank; "ноль" has none.
QString NumToStr(const QString& number);
// Three digits in words in the given gender; "000" gives empty text.
QString Num000toStr(const QString& digits, TWordGender gender);
// The digit whose form the word after a number takes: '0' for the teens.
QChar ending(const QString& digits);
