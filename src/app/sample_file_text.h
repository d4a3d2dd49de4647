#pragma once
// The text side of opening a sample data file: the normal form in which
// Corvane reads the user's file (tabs as blanks, single blanks between
// fields, decimal points, "\n" line ends) and the split of a file into the
// working files of the data sheets. These are functions over bytes; the file
// input dialog reads the user's files and writes the working files.

#include <QByteArray>
#include <QList>

namespace sample_text {

// The first byte that a text file does not hold (a control byte other than
// tab, line feed, vertical tab, form feed and carriage return); line 0 when
// there is none. Lines are counted from 1.
struct BinaryByte
{
    int line = 0;
    unsigned char byte = 0;
};
BinaryByte firstBinaryByte(const QByteArray &raw);

// The lines of a text: "\n", "\r\n" and a lone "\r" each end a line; the
// last line needs no end. Whole lines are kept however long.
QList<QByteArray> splitLines(const QByteArray &raw);

// One line in normal form: tabs become blanks, the line is simplified
// (no leading or trailing white space, one blank between fields) and decimal
// commas become points. A line that is not UTF-8 is taken byte for byte, so
// nothing of its text is lost.
QByteArray normaliseLine(const QByteArray &line);

// The whole text in normal form: every line normalised and ended by "\n".
QByteArray normaliseText(const QByteArray &raw);

// The five working files of the data sheets and what the file input dialog
// keeps of one sample.
struct SplitSample
{
    QByteArray counts;      // "MCMCCOUNTS.txt"
    QByteArray lengths;     // "MCMCLENGTHS.txt"
    QByteArray helium;      // "MCMCHE.txt"
    QByteArray zonedHelium; // "MCMCHeZ.txt"
    QByteArray vitrinite;   // "MCMCVR.txt"

    float x = 0, y = 0, elevation = 0;
    int sampleFT = 0;       // 1 when the kinetic value has an uncertainty
    bool multiComp = false; // the kinetic line announces composition bins
    int nHe = 0;            // helium analyses
    bool damageRead = false;
    int nAlpha = 0;         // the helium block's damage-model code (when damageRead)
    int nVR = 0;            // vitrinite observations
    bool vrConstrainRead = false;
    int vrConstrain = 0;    // vitrinite calibration switch (when vrConstrainRead)
    bool kineticsRead = false;
    float heEject = 0, d0 = 0, ea = 0; // the last helium analysis's kinetics (when kineticsRead)
};

// Splits the lines of a normalised sample data file (docs/sample-data-file.md)
// into the sheets' working files. Lines past the end read as empty; counts
// beyond what the sheets and the reader hold are cut at those capacities.
SplitSample splitSample(const QList<QByteArray> &lines);

} // namespace sample_text
