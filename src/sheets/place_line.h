#pragma once
// The sample's place as the data sheets' working files hold it: their second
// line, X, Y and Z (elevation) separated by single blanks, each as the user
// typed it. A place field left empty is an empty field (" 45.2 888" for no
// X), so that every sheet shows it empty again. A sample data file holds
// the three numbers (the run places and profiles samples by them): a place
// with a field left empty is refused at the save, naming the field.

#include <QString>
#include <QStringList>

namespace sheet {

// The place line of X, Y and Z as typed: an empty field stays empty, a text
// that is no number (nan and inf included) is written 0.
QString placeLine(const QString &x, const QString &y, const QString &z);

// X, Y and Z of a working file's place line: always three entries, an empty
// field empty, a 0 written by an older file 0. Tabs count as blanks; a line
// that splits at single blanks into more than three fields (runs of blanks or
// extra values, as a hand-written line may hold) is read at runs of white
// space instead, its first three values taken.
QStringList readPlaceLine(const QString &line);

// The place line as a sample data file holds it: the three fields of the
// working file's line, at single blanks.
QString samplePlaceLine(const QString &line);

// The fields of a place line left empty, by the names the sheets give them
// ("X", "Y", "Z"); empty when the place is whole.
QStringList missingPlaceFields(const QString &line);

} // namespace sheet
