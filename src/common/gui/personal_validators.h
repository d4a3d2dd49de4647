#pragma once
// Numeric validators for the number fields of both programs' forms and
// dialogs. A field shows exactly what the user typed: no keystroke is ever
// dropped (Qt's validators drop one that passes a bound or the decimals, so
// that a shorter number than the one typed was saved), and nothing is
// changed when the field loses focus. Text the field cannot take stays in
// it, judged Intermediate, and refusal() says why, with the bound, for the
// hint that holds OK back.
//
// A number is decimal text with a decimal point, whatever the desktop's
// language: the files take it as written. A decimal comma is refused with a
// word on the point, never dropped or read as a thousands separator (50,5
// read as 505). A count takes digits only: "5.000" is not five thousand.

#include <QDoubleValidator>
#include <QIntValidator>

class QLineEdit;

class QPersonalDoubleValidator : public QDoubleValidator
{
    Q_OBJECT

public:
    QPersonalDoubleValidator(double bottom, double top, int decimals, QObject *parent);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

    // Why the field cannot take text ("is above 10000", "has a decimal
    // comma ..."); empty when it can.
    QString refusal(const QString &text) const;

    // A quantity that must be above its bottom (a zeta, a dosimeter
    // density): the bottom itself is refused in the field, not first at OK.
    void setBottomExcluded(bool excluded) { bottomExcluded = excluded; }
    bool isBottomExcluded() const { return bottomExcluded; }

    // A field beside a table whose cells read a decimal comma as the point
    // (a sheet's calibration): its text is read by the same rule, shown as
    // typed. Any other field refuses the comma, naming the point.
    void setDecimalCommaRead(bool read) { decimalCommaRead = read; }
    bool readsDecimalComma() const { return decimalCommaRead; }

private:
    bool bottomExcluded = false;
    bool decimalCommaRead = false;
};

class QPersonalIntValidator : public QIntValidator
{
    Q_OBJECT

public:
    QPersonalIntValidator(int bottom, int top, QObject *parent);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

    QString refusal(const QString &text) const;
};

// Why a number field's text cannot be taken: "Nd \"10000001\" is above
// 10000000", "Nd is empty"; empty when the field holds an acceptable value
// (or has no number validator of ours). name is the field's name as the form
// shows it.
QString numberFieldRefusal(const QLineEdit *field, const QString &name);

// The same for text not (yet) in the field, judged by the field's validator.
QString numberTextRefusal(const QValidator *validator, const QString &text, const QString &name);

// The one decimal-comma rule of typed and pasted numbers: text whose commas
// read as decimal points make a decimal number ("350,5": "350.5") is that
// number; any other text is returned as it is (a count's "5,000", or
// "1,2,3", is no decimal and is refused as written).
QString decimalPointText(const QString &text);

// The value of a number field's text as its validator reads it (a decimal
// comma as the point where the field reads one); NaN when it is no number.
double numberFieldValue(const QLineEdit *field);

// The text a number field shows for a value the program puts in: the
// shortest text that reads back as the value, a whole number as digits
// alone (5000, 10000000), so that a count field takes it as it stands.
QString numberFieldText(double value);

// The text a number field shows for a value a file or a search brings: the
// shortest text that reads back as the value; where that has more decimals
// than the field takes, the value to the field's decimals, when that still
// reads back as the value to single precision (all a sheet keeps of it and
// more than its files write). Empty when the field cannot take the value.
QString broughtFieldText(const QLineEdit *field, double value);
