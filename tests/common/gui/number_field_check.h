#pragma once
// Runs the one rule of every number field over a form: each line edit the
// user can type in that takes a number (a spin box's too) is typed, key by key, "2,5", "50,5",
// a value one step past each of its bounds (in its whole units and in its
// last decimal), its smallest allowed value, "1e30" and nothing. The field
// must show exactly what was typed, also once the user leaves it; what it
// takes must be a plain number within its bounds; what it refuses must be
// told with the field's name and the text, and a bound passed with that
// bound. The form itself must say so too: a refused text makes it show a
// hint (a line of its own beside OK), or, where OK stays offered, tell it
// when OK is pressed, naming the field by the words its labels show, with
// the text as typed and the bound. Each function returns one line per fault,
// naming the field, so that a failing test says what it found.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QtTest>

#include <cmath>

#include "personal_spinbox.h"
#include "personal_validators.h"
#include "scripted_prompts.h"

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
        if (real->isBottomExcluded()) {
            // A quantity that must be above its bottom: the bottom is refused
            // naming it, the least step above it taken.
            const int shown = std::max(1, std::min(real->decimals(), 6));
            probes << Probe{numberFieldText(real->bottom()), numberFieldText(real->bottom())};
            probes << Probe{plain(real->bottom() + std::pow(10.0, -shown), shown), "", true};
        } else {
            probes << Probe{numberFieldText(real->bottom()), "", true};
        }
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

// What the form shows as text: its labels, check boxes, radio buttons and
// group titles, one a line.
inline QString shownTexts(const QWidget *form)
{
    QStringList texts{form->windowTitle()}; // a lone field is named by the window's title
    for (const QLabel *label : form->findChildren<QLabel *>())
        if (label->isVisibleTo(form))
            texts << label->text();
    for (const QAbstractButton *button : form->findChildren<QAbstractButton *>())
        if (button->isVisibleTo(form) && (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button)))
            texts << button->text();
    for (const QGroupBox *group : form->findChildren<QGroupBox *>())
        if (group->isVisibleTo(form))
            texts << group->title();
    return texts.join('\n');
}

// The form's OK: its button box's, or a push button reading OK.
inline QPushButton *okButtonOf(QWidget *form)
{
    for (QDialogButtonBox *box : form->findChildren<QDialogButtonBox *>())
        if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
            return ok;
    for (QPushButton *button : form->findChildren<QPushButton *>())
        if (QString(button->text()).remove('&').compare("OK", Qt::CaseInsensitive) == 0)
            return button;
    return nullptr;
}

// What the form says of the refused text: the hint it shows that holds the
// text, else, when OK is offered, what it tells as OK is pressed.
inline QString hintFor(QWidget *form, const QString &quoted)
{
    for (const QLabel *label : form->findChildren<QLabel *>())
        if (label->isVisibleTo(form) && label->text().contains(quoted))
            return label->text();
    QPushButton *ok = okButtonOf(form);
    if (!ok || !ok->isEnabled() || !ok->isVisibleTo(form)) {
        // What the form's hint says instead, for the fault's report.
        const QLabel *hint = form->findChild<QLabel *>("okHint");
        return hint ? hint->text() : QString();
    }
    ScriptedPrompts prompts;
    prompts.acceptUnscriptedMessages = true;
    prompts.checkAllUsed = false;
    ok->click();
    QStringList told;
    for (const AskedQuestion &asked : prompts.asked)
        told << asked.text;
    if (!form->isVisible())
        form->show();
    return told.join('\n');
}

// The words of a text, as the names and labels are compared.
inline QStringList wordsOf(const QString &text)
{
    return text.toLower().split(QRegularExpression("[^\\w-]+"), Qt::SkipEmptyParts);
}

// A word of the name a hint gives the field that the form shows nowhere
// ("no name" for a hint that names none): a hint naming a field by its
// object name, or as "the field", names nothing the user sees.
inline QString unseenName(const QString &hint, const QString &quoted, const QString &shown)
{
    QString name = hint.left(hint.indexOf(quoted));
    const int colon = name.lastIndexOf(": ");
    if (colon >= 0)
        name = name.mid(colon + 2);
    const QStringList words = wordsOf(name);
    if (words.isEmpty())
        return "no name";
    const QStringList seen = wordsOf(shown);
    for (const QString &word : words)
        if (!seen.contains(word))
            return word;
    return QString();
}

// The form says why it refuses the text: the field by the name its labels
// show, the text as typed and the bound it passes.
inline QStringList hintFaults(QWidget *form, QLineEdit *field, const Probe &probe)
{
    const QString quoted = "\"" + probe.text + "\"";
    const QString hint = hintFor(form, quoted);
    const QString name = describeField(field);
    if (!hint.contains(quoted) || !hint.contains(probe.bound))
        return {QString("%1: refuses \"%2\" and the form says \"%3\"").arg(name, probe.text, hint)};
    const QString unseen = unseenName(hint, quoted, shownTexts(form));
    if (!unseen.isEmpty())
        return {QString("%1: the hint \"%2\" names it by %3, which the form does not show").arg(name, hint, unseen)};
    return {};
}

// The faults of one field for one typed text.
inline QStringList typedFaults(QWidget *form, QLineEdit *field, const Probe &probe)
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
        // A field that reads a decimal comma as the point takes "2,5" as 2.5.
        const QString asRead = real && real->readsDecimalComma() ? decimalPointText(probe.text) : probe.text;
        bool ok = false;
        const double value = QLocale::c().toDouble(asRead, &ok);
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
    // An empty field may be one the form leaves unset.
    else if (!probe.text.isEmpty())
        faults += hintFaults(form, field, probe);
    return faults;
}

// Every number field of the form the user can type in, each typed every
// probe, then every field given back its text (a form may copy one field
// into another as the user types).
inline QStringList fieldFaults(QWidget *form)
{
    form->show();
    QCoreApplication::processEvents();
    QStringList faults;
    const QList<QLineEdit *> fields = form->findChildren<QLineEdit *>();
    QStringList texts;
    for (const QLineEdit *field : fields)
        texts << field->text();
    const auto giveBack = [&fields, &texts] {
        for (int i = 0; i < fields.size(); i++)
            if (fields[i]->text() != texts[i])
                fields[i]->setText(texts[i]);
    };
    for (QLineEdit *field : fields) {
        if (!field->validator() || !field->isVisibleTo(form) || !field->isEnabled() || field->isReadOnly())
            continue;
        const QValidator *validator = ruleOf(field);
        if (!qobject_cast<const QPersonalDoubleValidator *>(validator)
            && !qobject_cast<const QPersonalIntValidator *>(validator)) {
            faults << QString("%1: a %2 keeps the field from the number rule")
                          .arg(describeField(field), validator->metaObject()->className());
            continue;
        }
        for (const Probe &probe : probesFor(validator))
            faults += typedFaults(form, field, probe);
        giveBack();
    }
    return faults;
}

} // namespace numberfieldcheck
