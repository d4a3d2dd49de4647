#pragma once
// Numeric validators for the dialogs' line edits. Each keeps Qt's range check
// for its number type and also refuses, while the user types, text whose value
// already lies above the upper bound: the keystroke that would take the field
// there never reaches it. Values below the lower bound stay as Qt judges them.

#include <QDoubleValidator>
#include <QIntValidator>

class QPersonalDoubleValidator : public QDoubleValidator
{
    Q_OBJECT

public:
    QPersonalDoubleValidator(double bottom, double top, int decimals, QObject *parent);

    State validate(QString &input, int &pos) const override;
};

class QPersonalIntValidator : public QIntValidator
{
    Q_OBJECT

public:
    QPersonalIntValidator(int bottom, int top, QObject *parent);

    State validate(QString &input, int &pos) const override;
};
