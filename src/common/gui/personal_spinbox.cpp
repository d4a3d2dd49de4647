#include "personal_spinbox.h"

#include <QLineEdit>
#include <QLocale>

#include "personal_validators.h"

QPersonalSpinBox::QPersonalSpinBox(QWidget *parent)
    : QSpinBox(parent), m_rule(new QPersonalIntValidator(minimum(), maximum(), this))
{
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_typed = m_setByUser = true; });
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
// Once the user has typed in the box, while the edit holds text the box
// cannot take, or other digits for the same number ("07"), that text is what
// the box shows.
QString QPersonalSpinBox::textFromValue(int value) const
{
    const QString typed = lineEdit()->text();
    if (!m_typed)
        return QString::number(value);
    int pos = 0;
    QString judged = typed;
    if (value == this->value() && (rule()->validate(judged, pos) != QValidator::Acceptable
                                   || valueFromText(typed) == value))
        return typed;
    return QString::number(value);
}

// A step replaces the text by a number the box takes. From a number past a
// bound it starts at that bound; from text that is no number, at the last
// number the box took.
void QPersonalSpinBox::stepBy(int steps)
{
    m_setByUser = true;
    const QString before = lineEdit()->text();
    int pos = 0;
    QString typed = before;
    if (validate(typed, pos) != QValidator::Acceptable) {
        bool whole = false;
        const int typedValue = QLocale::c().toInt(typed, &whole);
        lineEdit()->setText(QString::number(whole ? qBound(minimum(), typedValue, maximum()) : value()));
    }
    QSpinBox::stepBy(steps);
    if (lineEdit()->text() != before)
        emit stepped();
}
