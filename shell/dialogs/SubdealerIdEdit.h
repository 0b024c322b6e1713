#pragma once

#include <QLineEdit>

// The field of a user or subdealer ID: 15 digits at most (or the length it is made with, as for a
// 20-digit account), nothing else; typed and pasted text obey the same rule, so a pasted ID with
// blanks or letters keeps only its digits. A text that becomes a whole ID (exactly that many
// digits) is announced, whichever way it came in.
class TSubdealerIdEdit : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr int IdLength = 15;

    explicit TSubdealerIdEdit(QWidget* parent = nullptr, int length = IdLength);

    int Length() const { return m_length; }
    bool IsComplete() const { return text().size() == m_length; }
    // The clipboard's digits in place of the selection, as many as fit.
    void PasteDigits();
    // Pasting puts the clipboard's text in whole, neither filtered nor cut (typing still takes 15 digits at
    // most): a longer text stays as it is, is no whole ID and is not announced.
    void SetPasteUncut(bool uncut) { m_pasteUncut = uncut; }

    // Room for a whole ID: a layout that squeezes the field would show only the last digits of it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void IdComplete(const QString& id);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_length;
    QString m_last;
    bool m_pasteUncut = false;
};
