#pragma once

#include <QHash>
#include <QString>

enum class FTokKind { End, Number, Text, Ident, Reserved, Op, Dollar };

struct FToken
{
    FTokKind kind = FTokKind::End;
    QString text;  // identifier spelling, text value, operator ("," also for ";"), reserved word in upper case
    double number = 0;
    int pos = 0;   // 1-based index in the formula text
};

// A compilation error found while reading the text; the compiler turns it into FormulaException.
struct FCompileError
{
    int code;
    int pos;
    QString detail;  // the character or identifier shown with codes 1, 2 and 8
};

// Reads tokens of the formula text. Keywords are replaced in the text itself and the replacement
// is read again, so their forms may join with what follows as plain text would.
class TFormulaLexer
{
public:
    // `keywords`: upper-case keyword -> replacement.
    TFormulaLexer(const QString& text, const QHash<QString, QString>& keywords, bool leadingPointNumbers);

    FToken next();
    // Right after "$": an identifier written directly after it, read without any lookup.
    bool rawIdentifier(QString& name);

    // 1-based position of the end of the text.
    int endPos() const { return int(m_text.size()) + 1; }

    static bool isReserved(const QString& upper);

private:
    FToken scan();
    void skipBlanksAndComments();
    FToken scanText(int start);
    FToken scanNumber(int start);
    FToken scanHex(int start);
    int origPos(qsizetype bufIndex) const;
    [[noreturn]] void fail(int code, qsizetype bufIndex, QString detail = {}) const;

    const QString& m_text;
    QString m_buf;
    const QHash<QString, QString>& m_keywords;
    bool m_leadingPoint;
    qsizetype m_i = 0;
    // Mapping of positions in m_buf back to the formula text.
    qsizetype m_offset = 0;
    qsizetype m_replEnd = 0;
    int m_replOrig = 0;
    int m_replacements = 0;
    bool m_hasPending = false;
    FToken m_pending;
};
