#pragma once
// Number fields that propose values to one another: a lower bound offered as
// the upper one, a range cut to its mean, a percentage error that empties the
// absolute one. A proposal only ever goes into a field the user has not typed
// in since the program last set its text; what the user typed stays as
// typed. Selecting text proposes nothing. Two typed fields that do not fit
// together (a maximum below its minimum, a range past its mean) are refused
// at OK, naming both fields and both texts, never mended behind the user's
// back.

#include <QString>

#include "ok_hint.h"

class QLineEdit;

// True when the user has edited the field's text since the program last set
// it: keys or a paste that changed it. Qt's modified flag is exactly this
// (the user's edits set it, setText clears it, also with the field's signals
// blocked), so a file read, the defaults or a proposal leave a field
// untyped, and so do the focus, Tab, a click or a selection. Every linked
// field of both programs asks this, never a flag of its own hung on the
// field's selection or focus.
bool typedByUser(const QLineEdit *field);

// Puts text into field unless the user typed it there; true when it did.
bool proposeText(QLineEdit *field, const QString &text);

// Proposes leader's text to follower, as long as follower's validator takes
// that text whole (a half-typed number is not passed on).
void proposeLeaderText(const QLineEdit *leader, QLineEdit *follower);
// A range is a width (0 or more) about its mean: one larger than a mean of 0
// or more would reach below 0. A mean below 0 takes any range.
bool rangePastMean(double range, double mean);
// A range past its mean is offered the mean's text (an empty field counts
// as 0), when the range field takes that text.
void proposeRangeWithinMean(const QLineEdit *mean, QLineEdit *range);

// The field's text read as a number in the C locale or the user's (0 when it
// is no number).
double linkedValue(const QLineEdit *field);

// "Max scale factor for data errors \"2\" is below Min scale factor for data
// errors \"2.5\"": the two fields as the form names them, with their texts.
QString pairRefusal(const NamedField &field, const QString &relation, const NamedField &other);
// The refusal of an upper field whose value lies below its lower one; empty
// when both are in order (or one of them is empty).
QString belowRefusal(const NamedField &upper, const NamedField &lower);
// The refusal of a range past its mean (rangePastMean); empty when it is not
// (or one of them is empty).
QString pastMeanRefusal(const NamedField &range, const NamedField &mean);
