#pragma once
// A whole-number spin box that keeps to the rule of every number field: it
// shows exactly what was typed. Qt's spin box drops a keystroke that would
// pass its maximum (12 typed into 1 to 10 shows 1) and puts its last value
// back when the user leaves it, presses Enter or the window loses focus, so
// that a number other than the one typed was used. Here text the box cannot
// take stays as typed, value() keeps the last number it could take, and
// refusal() says why, with the bound, for the hint that holds OK back. The
// arrows still step from that value.

#include <QSpinBox>

class QPersonalIntValidator;

class QPersonalSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit QPersonalSpinBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

    // The rule the typed text is judged by: digits only, within the box's
    // range as it is now.
    const QPersonalIntValidator *rule() const;

    // Why the box cannot take its text, naming it as the form shows it
    // ("Maximum number of zones \"15\" is above 14"); empty when it can.
    QString refusal(const QString &name) const;

    // True once the user has typed in the box or stepped it: a value another
    // field proposes no longer goes into it.
    bool setByUser() const { return m_setByUser; }

signals:
    // The user changed the number by the arrows (buttons or keys), Page Up
    // or Down, or the wheel: input of the form as much as typed digits. A
    // step at a bound that changes nothing is no input.
    void stepped();

protected:
    int valueFromText(const QString &text) const override;
    QString textFromValue(int value) const override;
    void stepBy(int steps) override;

private:
    QPersonalIntValidator *m_rule;
    bool m_typed = false;  // the user has typed in the box
    bool m_setByUser = false;  // the user has typed in the box or stepped it
};
