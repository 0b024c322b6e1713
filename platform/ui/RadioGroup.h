/*
 * Stacks radio buttons in a group box and lets callers read or set the checked one by position.
 * Positions follow the order of addButton() calls, and the first button added starts out checked.
 */
#pragma once

#include <QGroupBox>
#include <QList>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ui {

// A captioned group of radio buttons whose buttons are addressed by position.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit RadioGroup(QWidget* parent = nullptr) : QGroupBox(parent) { new QVBoxLayout(this); }

    QRadioButton* addButton(const QString& caption)
    {
        auto* b = new QRadioButton(caption, this);
        layout()->addWidget(b);
        m_buttons.append(b);
        if (m_buttons.size() == 1)
            b->setChecked(true);
        return b;
    }
    int count() const { return int(m_buttons.size()); }
    QRadioButton* button(int i) const { return m_buttons.value(i); }
    int itemIndex() const
    {
        for (int i = 0; i < m_buttons.size(); ++i)
            if (m_buttons[i]->isChecked())
                return i;
        return -1;
    }
    void setItemIndex(int i)
    {
        // An index out of range, -1 included, gives a null button here and leaves the current
        // choice as it was.
        if (QRadioButton* b = button(i))
            b->setChecked(true);
    }

private:
    QList<QRadioButton*> m_buttons;
};

} // namespace ui
