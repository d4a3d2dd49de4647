#include "linked_fields.h"

#include <QLineEdit>
#include <QLocale>
#include <QValidator>

bool typedByUser(const QLineEdit *field) { return field->isModified(); }

bool proposeText(QLineEdit *field, const QString &text)
{
    if (typedByUser(field))
        return false;
    if (field->text() != text)
        field->setText(text);
    return true;
}

namespace {

bool takesWhole(const QLineEdit *field, const QString &text)
{
    const QValidator *validator = field->validator();
    if (!validator)
        return true;
    QString input = text;
    int position = 0;
    return validator->validate(input, position) == QValidator::Acceptable;
}

bool bothFilled(const NamedField &a, const NamedField &b)
{
    return !a.first->text().trimmed().isEmpty() && !b.first->text().trimmed().isEmpty();
}

}  // namespace

void proposeLeaderText(const QLineEdit *leader, QLineEdit *follower)
{
    if (takesWhole(follower, leader->text()))
        proposeText(follower, leader->text());
}

bool rangePastMean(double range, double mean)
{
    return mean >= 0.0 && range > mean;
}

void proposeRangeWithinMean(const QLineEdit *mean, QLineEdit *range)
{
    if (rangePastMean(linkedValue(range), linkedValue(mean)) && takesWhole(range, mean->text()))
        proposeText(range, mean->text());
}

double linkedValue(const QLineEdit *field)
{
    const QString text = field->text().trimmed();
    bool ok = false;
    double value = QLocale::c().toDouble(text, &ok);
    if (!ok)
        value = QLocale().toDouble(text, &ok);
    return ok ? value : 0.0;
}

QString pairRefusal(const NamedField &field, const QString &relation, const NamedField &other)
{
    return QStringLiteral("%1 \"%2\" %3 %4 \"%5\"")
        .arg(field.second, field.first->text(), relation, other.second, other.first->text());
}

QString belowRefusal(const NamedField &upper, const NamedField &lower)
{
    if (!bothFilled(upper, lower) || linkedValue(upper.first) >= linkedValue(lower.first))
        return QString();
    return pairRefusal(upper, QObject::tr("is below"), lower);
}

QString pastMeanRefusal(const NamedField &range, const NamedField &mean)
{
    if (!bothFilled(range, mean) || !rangePastMean(linkedValue(range.first), linkedValue(mean.first)))
        return QString();
    return pairRefusal(range, QObject::tr("is larger than"), mean);
}
