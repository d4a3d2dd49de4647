#include "personal_spinbox.h"

#include <QLineEdit>
#include <QLocale>

#include "personal_validators.h"

QPersonalSpinBox::QPersonalSpinBox(QWidget *parent)
    : QSpinBox(parent), m_rule(new QPersonalIntValidator(minimum(), maximum(), this))
{
}

const QPersonalIntValidator *QPersonalSpinBox::rule() const
{
    m_rule->setRange(minimum(), maximum());
    return m_rule;
}

QValidator::State QPersonalSpinBox::validate(QString &input, int &pos) const
{
    // Never Invalid: a keystroke is never dropped.
    return rule()->validate(input, pos);
}

void QPersonalSpinBox::fixup(QString &) const
{
}

QString QPersonalSpinBox::refusal(const QString &name) const
{
    return numberTextRefusal(rule(), lineEdit()->text(), name);
}

int QPersonalSpinBox::valueFromText(const QString &text) const
{
    return QLocale::c().toInt(text);
}

// Qt puts textFromValue(value()) into the edit whenever it interprets the
// text (leaving the box, Enter, the window losing focus, a change of range).
// While the edit holds text the box cannot take, or other digits for the
// same number ("07"), that text is what the box shows.
QString QPersonalSpinBox::textFromValue(int value) const
{
    const QString typed = lineEdit()->text();
    int pos = 0;
    QString judged = typed;
    if (value == this->value() && (rule()->validate(judged, pos) != QValidator::Acceptable
                                   || valueFromText(typed) == value))
        return typed;
    return QString::number(value);
}

// A step replaces the text by a number the box takes; from text it cannot
// take, the step starts at the last number it took.
void QPersonalSpinBox::stepBy(int steps)
{
    int pos = 0;
    QString typed = lineEdit()->text();
    if (validate(typed, pos) != QValidator::Acceptable)
        lineEdit()->setText(QString::number(value()));
    QSpinBox::stepBy(steps);
}
