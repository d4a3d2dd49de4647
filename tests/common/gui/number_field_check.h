#pragma once
// Runs the one rule of every number field over a form: each line edit the
// user can type in that takes a number is typed, key by key, "2,5", "50,5",
// a value one step past each of its bounds (in its whole units and in its
// last decimal), its smallest allowed value, "1e30" and nothing. The field
// must show exactly what was typed, also once the user leaves it; what it
// takes must be a plain number within its bounds; what it refuses must be
// told with the field's name and the text, and a bound passed with that
// bound. Each function returns one line per fault, naming the field, so that
// a failing test says what it found.
#include <QSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QStringList>
#include <QtTest>

#include <cmath>

#include "personal_spinbox.h"
#include "personal_validators.h"

namespace numberfieldcheck {

struct Probe
{
    QString text;
    QString bound;  // the bound the text passes, as the refusal must print it; empty for none
    bool mustTake = false;  // the smallest allowed value: the field takes it
};

inline QString plain(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// One whole unit and one unit of the last decimal past a bound, while the
// bound is small enough for a double to keep the step.
inline void addPast(QList<Probe> &probes, double bound, double sign, int decimals)
{
    if (std::fabs(bound) >= 1e9)
        return;
    const QString boundText = numberFieldText(bound);
    probes << Probe{numberFieldText(bound + sign), boundText};
    if (decimals > 0) {
        const int shown = std::min(decimals, 6);
        probes << Probe{plain(bound + sign * std::pow(10.0, -shown), shown), boundText};
    }
}

inline QList<Probe> probesFor(const QValidator *validator)
{
    QList<Probe> probes{{"2,5", ""}, {"50,5", ""}, {"1e30", ""}, {"", ""}};
    if (const auto *real = qobject_cast<const QPersonalDoubleValidator *>(validator)) {
        addPast(probes, real->top(), 1.0, real->decimals());
        addPast(probes, real->bottom(), -1.0, real->decimals());
        probes << Probe{numberFieldText(real->bottom()), "", true};
    } else if (const auto *whole = qobject_cast<const QPersonalIntValidator *>(validator)) {
        addPast(probes, whole->top(), 1.0, 0);
        addPast(probes, whole->bottom(), -1.0, 0);
        probes << Probe{QString::number(whole->bottom()), "", true};
    }
    return probes;
}

// A spin box's edit is judged by the box's range, and typed into through the
// box, as the user's keys reach it.
inline const QSpinBox *spinBoxOf(const QLineEdit *field)
{
    return qobject_cast<const QSpinBox *>(field->parentWidget());
}

inline const QValidator *ruleOf(QLineEdit *field)
{
    const QSpinBox *box = spinBoxOf(field);
    if (!box)
        return field->validator();
    if (const auto *ours = qobject_cast<const QPersonalSpinBox *>(box))
        return ours->rule();
    auto *rule = field->findChild<QPersonalIntValidator *>();
    return rule ? rule : new QPersonalIntValidator(box->minimum(), box->maximum(), field);
}

inline QString describeField(const QLineEdit *field)
{
    if (spinBoxOf(field))
        return QString("QSpinBox \"%1\"").arg(field->parentWidget()->objectName());
    return QString("QLineEdit \"%1\"").arg(field->objectName());
}

// The faults of one field for one typed text.
inline QStringList typedFaults(QLineEdit *field, const Probe &probe)
{
    QStringList faults;
    const QString name = describeField(field);
    field->clear();
    field->setFocus();
    QTest::keyClicks(spinBoxOf(field) ? field->parentWidget() : field, probe.text);
    const QString shown = field->text();
    const bool taken = field->hasAcceptableInput();
    field->clearFocus();
    if (shown != probe.text || field->text() != shown) {
        faults << QString("%1: typed \"%2\", shows \"%3\", then \"%4\"").arg(name, probe.text, shown, field->text());
        return faults;
    }
    if (taken) {
        const auto *real = qobject_cast<const QPersonalDoubleValidator *>(ruleOf(field));
        const auto *whole = qobject_cast<const QPersonalIntValidator *>(ruleOf(field));
        bool ok = false;
        const double value = QLocale::c().toDouble(probe.text, &ok);
        const double bottom = real ? real->bottom() : whole->bottom(), top = real ? real->top() : whole->top();
        if (!ok || value < bottom || value > top)
            faults << QString("%1: takes \"%2\", outside %3 to %4").arg(name, probe.text).arg(bottom).arg(top);
        return faults;
    }
    const QString said = numberTextRefusal(ruleOf(field), field->text(), "the field");
    if (probe.mustTake) {
        faults << QString("%1: refuses its smallest value: %2").arg(name, said);
        return faults;
    }
    const QString asTyped = probe.text.isEmpty() ? QString("the field is empty") : "\"" + probe.text + "\"";
    if (!said.startsWith("the field") || !said.contains(asTyped) || !said.contains(probe.bound))
        faults << QString("%1: refuses \"%2\" saying \"%3\"").arg(name, probe.text, said);
    return faults;
}

// Every number field of the form the user can type in, each typed every
// probe, then given back its text.
inline QStringList fieldFaults(QWidget *form)
{
    form->show();
    QCoreApplication::processEvents();
    QStringList faults;
    for (QLineEdit *field : form->findChildren<QLineEdit *>()) {
        if (!field->validator() || !field->isVisibleTo(form) || !field->isEnabled() || field->isReadOnly())
            continue;
        const QValidator *validator = ruleOf(field);
        if (!qobject_cast<const QPersonalDoubleValidator *>(validator)
            && !qobject_cast<const QPersonalIntValidator *>(validator)) {
            faults << QString("%1: a %2 keeps the field from the number rule")
                          .arg(describeField(field), validator->metaObject()->className());
            continue;
        }
        const QString before = field->text();
        for (const Probe &probe : probesFor(validator))
            faults += typedFaults(field, probe);
        field->setText(before);
    }
    return faults;
}

} // namespace numberfieldcheck
