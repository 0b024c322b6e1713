#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <initializer_list>

// The words of the codes a value or a choice carries (a status, a type, a yes/no flag): what the operator reads in
// place of the code, while the code stays what the rules read and what is sent. The words come in the order given,
// so a choice lists them as its source does. Codes match ignoring case, as the server's keys are compared.
class TCodeWords
{
public:
    using TItem = QPair<QString, QString>; // code, word

    TCodeWords() = default;
    TCodeWords(std::initializer_list<TItem> items);
    explicit TCodeWords(const QList<TItem>& items);

    // A later word for the same code replaces the earlier one in its place.
    void Add(const QString& code, const QString& word);
    bool IsEmpty() const { return FItems.isEmpty(); }
    bool Has(const QString& code) const { return FIndex.contains(code.toLower()); }
    // The code's word; for another code the word of every other code when one is set, else the code itself, so an
    // unknown code is still shown rather than lost. An empty code and the server's "None" (nothing set) stay as
    // they are.
    QString Word(const QString& code) const;
    // The word of every code without a word of its own (a flag's "no" for anything but "1").
    void SetOtherWord(const QString& word) { FOther = word; }
    const QString& OtherWord() const { return FOther; }
    const QList<TItem>& Items() const { return FItems; }
    // Code to word, for the grids' display.
    QHash<QString, QString> Map() const;

    // The flags the answers send as "1" and "0": "Да" for "1", "Нет" for any other value.
    static const TCodeWords& YesNo();

private:
    QList<TItem> FItems;
    QHash<QString, int> FIndex; // by the code in lower case
    QString FOther;
};
