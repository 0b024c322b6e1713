#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

// Many short texts one after another in one buffer, each found by where it ends: a hundred thousand rows of a few
// texts each would otherwise hold a string of their own apiece, several times what they say. `Text` is QString
// or QByteArray; a text is read where it lies.
template <typename Text>
class TPackedTexts
{
public:
    using Unit = std::remove_pointer_t<decltype(std::declval<Text&>().data())>;
    using View = std::conditional_t<std::is_same_v<Text, QString>, QStringView, QByteArrayView>;

    qsizetype size() const { return qsizetype(FEnds.size()); }
    void clear()
    {
        FText.clear();
        FUsed = 0;
        FEnds.clear();
    }
    // Room for `texts` texts of `units` characters (or bytes) together, taken at once.
    void reserve(qsizetype texts, qsizetype units)
    {
        if (units > FText.size())
            FText.resize(units);
        FEnds.reserve(size_t(texts));
    }
    void append(const Unit* text, qsizetype length)
    {
        // Copied into room sized ahead: the buffer's own append is an insert, slow for some million texts.
        if (FUsed + length > FText.size())
            FText.resize(std::max(FText.size() * 2, FUsed + length));
        Unit* at = FText.data() + FUsed;
        // Most texts are a few units: a library call costs more than copying them here.
        if (length <= 16) {
            for (qsizetype i = 0; i < length; ++i)
                at[i] = text[i];
        } else {
            std::memcpy(static_cast<void*>(at), text, size_t(length) * sizeof(Unit));
        }
        FUsed += length;
        FEnds.push_back(FUsed);
    }
    void append(View text) { append(reinterpret_cast<const Unit*>(text.data()), text.size()); }
    // The text at `index`, which must be below size().
    View at(qsizetype index) const
    {
        const qsizetype start = index == 0 ? 0 : FEnds[size_t(index) - 1];
        return View(FText.constData() + start, FEnds[size_t(index)] - start);
    }
    // Gives back the room the growth or a reserve left over; copied only when a good part is unused.
    void squeeze()
    {
        if (FText.size() - FUsed > FUsed / 8) {
            FText.resize(FUsed);
            FText.squeeze();
        }
    }

private:
    Text FText;   // only its first FUsed units are texts
    qsizetype FUsed = 0;
    std::vector<qsizetype> FEnds;
};
