#pragma once

// The text file of a hand-drawn thermal history: a count line, then one
// point a line, time (Ma) and temperature (C) and, for a profile, the
// lowest sample's temperature offset (C). Values are separated by blanks or
// tabs. A history saved from the sampled-history window starts with a
// sample header line ("Reference sample  2" or "Standard sample  1"), and
// its count line may carry the gradient flag and the two reference samples.

#include <QString>
#include <QStringList>
#include <QVector>

struct DrawnHistory
{
    QStringList countFields;       // the count line's fields
    QVector<double> time, temperature, offset;
    QVector<bool> hasOffset;       // the point's line carried a third value
};

// Reads `path` into `history`. A missing file gives false with `problem`
// left empty; a file that cannot be read, or whose count line or a point
// line is not what it should be (no count, a count above maxPoints or, in a
// file the user opens, of no point, times that do not fall strictly from the
// oldest point, a line
// with fewer than two numbers, a value that is not a decimal number, a time
// outside 0 to the age of the Earth, a temperature outside absolute zero to
// 2000 C or an offset wider than that range, fewer lines than counted, a NUL
// byte or UTF-16 text), gives false with `problem` naming the file and the line.
// With `sampleHeader` (a file the user opens, not the window's working copy)
// a first line whose first field holds "Ref" or "Sta" is passed over.
bool readDrawnHistory(const QString& path, int maxPoints, bool sampleHeader, DrawnHistory* history,
                      QString* problem);
