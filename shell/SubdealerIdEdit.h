#pragma once

#include <QLineEdit>

// The field of a user or subdealer ID: 15 digits at most, nothing else; typed and pasted text
// obey the same rule, so a pasted ID with blanks or letters keeps only its digits. A text that
// becomes a whole ID (exactly 15 digits) is announced, whichever way it came in.
class TSubdealerIdEdit : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr int IdLength = 15;

    explicit TSubdealerIdEdit(QWidget* parent = nullptr);

    bool IsComplete() const { return text().size() == IdLength; }
    // The clipboard's digits in place of the selection, as many as fit.
    void PasteDigits();
    // Pasting puts the clipboard's text in whole, neither filtered nor cut (typing still takes 15 digits at
    // most): a longer text stays as it is, is no whole ID and is not announced.
    void SetPasteUncut(bool uncut) { m_pasteUncut = uncut; }

signals:
    void IdComplete(const QString& id);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_last;
    bool m_pasteUncut = false;
};
