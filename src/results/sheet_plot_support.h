#pragma once
// Pieces shared by the count sheet's plots (radial, age-composition,
// length-composition): reading the hand-off file "Radial.txt", the group
// colours and symbols, and the axis-scale file they leave behind.

#include <QString>
#include <QStringList>

class QColor;
class QFile;
class QwtPlot;
class QwtPlotCurve;
class QwtSymbol;

namespace sheetplot {

const int MaxGrains = 500;
const int MaxGroups = 20;

// Opens MyPath + "/Radial.txt" for reading, its bytes checked (an absent file is
// thereby created empty). On failure " returning " goes to standard output
// and false comes back.
bool openHandOffFile(QFile *file);

// One line of the hand-off file split at single blanks (empty words kept);
// an empty list past the end of the file.
class HandOffReader
{
public:
    explicit HandOffReader(QFile *file);
    QStringList fields();
    // The whole line read as an integer (0 when it is none or missing).
    int wholeNumber();

private:
    QFile *m_file;
};

// The 20 group colours by name. Both plots start from the full list of
// named colours and replace its first 20 entries; the radial plot takes
// colour name 16 where the composition plots take "black".
QStringList groupColours(bool radial);

// A 10 x 10 ellipse filled with `colour` and outlined in black.
QwtSymbol *groupSymbol(const QColor &colour);

// Writes MyPath + "/Axis.txt" with the bottom (row 0) and left (row 2) axes
// and blanks for the two axes these plots do not use; nothing when the file
// cannot be written.
void writeAxisFile(double xMin, double xMax, double xStep, double yMin, double yMax, double yStep);

} // namespace sheetplot
