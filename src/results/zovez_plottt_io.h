#pragma once

// Reading the sampler's text outputs and writing the small files that the
// thermal-history plots leave behind (the axis-scale file, the exports).
// Every plot reads its inputs once, line by line, and must stop cleanly at
// the end of a file that is shorter than the sampler would have written.

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVector>

class QFile;
class QWidget;
class QIODevice;
class QwtPlot;
class QwtText;

namespace plottt {

// Splits a summary line at every single blank, keeping empty words: a
// leading blank gives an empty word 0 and two blanks in a row an empty word.
// Tabs are not separators.
QStringList splitLine(const QString& line);

// Word i as a number read with a decimal point; a missing word or one that is
// not a valid number reads as 0.
double number(const QStringList& words, int i);

// Word i as an integer; a word holding a decimal point, a missing word or any
// other non-integer reads as 0.
int integer(const QStringList& words, int i);

// Word i as text, or an empty string when the line is shorter.
QString word(const QStringList& words, int i);

// Line-by-line reader over an open device that reports the end of the file
// to every waiting loop, so that a truncated file never makes a plot hang.
class LineReader
{
public:
    explicit LineReader(QIODevice* device);

    // Reads the next line into `line`; false at the end of the file, or at
    // a line longer than any a run writes (problem() then says which).
    bool next(QString& line);
    // Reads the next line and splits it; false at the end of the file.
    bool nextWords(QStringList& words);
    // Reads lines until one equals `text` exactly; false at the end of the file.
    bool skipToLine(const QString& text);
    // Reads lines until one contains `text`; false at the end of the file.
    bool skipToLineContaining(const QString& text);
    // Reads lines until word 0 is `first`; that line's words go to `words`.
    bool skipToFirstWord(const QString& first, QStringList& words);
    // The 1-based number of the line read last.
    int lineNumber() const { return m_line; }
    // "line <n>: has a line longer than 1 MB ..." once such a line stopped
    // the reading; empty otherwise.
    QString problem() const { return m_problem; }
    // "<path>, line <n>: has a line longer than 1 MB ..." for the file at
    // `path`, once such a line stopped the reading; empty otherwise.
    QString problemIn(const QString& path) const { return m_problem.isEmpty() ? QString() : path + ", " + m_problem; }
    // What is wrong with that line, without its number (lineNumber() names it).
    QString fault() const { return m_fault; }
    void rewind();

private:
    QTextStream m_stream;
    int m_line = 0;
    QString m_problem;
    QString m_fault;
};

// Puts the records of the run summary's chain section back together. A kept
// iteration's record starts with its iteration number; when the iteration
// accepted a kinetic-parameter move the sampler writes its "ACc Ki ..."
// lines right after that number, so the record goes on, after them, on a
// line of its own. When the profile's upper reference sample is not the
// run's first, the "Ki ..." and "He ..." lines of the samples before it end
// the record's line after its four head numbers, and its path follows on a
// line of its own. Those lines are not records, nor are words of theirs that
// end up on a record's line. Each
// record comes out with tabs made blanks, trimmed, its white space collapsed
// to single blanks, and only its leading run of numbers kept.
class ChainRecordAssembler
{
public:
    // Takes the next line of the section; true when it completes a record,
    // which then goes to `record`.
    bool take(const QString& line, QString& record);

private:
    QString m_iteration; // an iteration whose record goes on further down
    QString m_head;      // a record's four head numbers whose path comes further down
};

// Reads from the start of the summary to its chain section and counts the
// section's records (to "CHAIN END" or the end of the file).
int countChainRecords(LineReader& in);

// One line of the axis-scale file: axis id, minimum, maximum, major step.
struct AxisLine
{
    int id;
    double minimum;
    double maximum;
    double step;
};

// The distance between the first two major ticks of an axis as laid out now,
// 0 when the axis has fewer than two major ticks.
double majorStep(const QwtPlot* plot, int axis);

// Writes the axis-scale file `path` (each value followed by "|", one axis a
// line). The file is replaced only once its new content is complete; when it
// cannot be written false is returned, after " returning \n" on standard
// output when `reportFailure` is set.
bool writeAxisFile(const QString& path, const QVector<AxisLine>& lines, bool reportFailure = true);

// Replaces the file `path` with `text` once `text` is complete; false when it
// cannot be written.
bool replaceFile(const QString& path, const QString& text);

// The plot font of the options: family MyFontName, weight MyFontWeight, at
// `scale` times MyFontSize points.
QFont plotFont(double scale = 1.0);

// `text` in the plots' title font, a little larger than plotFont().
QwtText titled(const QString& text);

// Prints the plots' terse file-failure note to standard output.
void reportReturning();

// The history plots' warning that one of the run's files cannot be opened:
// "Cannot Open Previous Parameters file <name>:\n<reason>.", titled "Corvane".
void warnCannotOpenParameters(QWidget* parent, const QFile& file, const QString& why);

// Opens the run summary `summary` for reading. False when it is missing (no
// run yet: nothing to plot, nothing said) or cannot be opened, a pipe or
// device in its place among the reasons (after the failure note).
bool openRunSummary(QFile* summary);

// Tells that the run summary `path` cannot be read whole, as `in.problemIn`
// names the line; true when there was such a line. A plot stops there
// instead of drawing the part before it as if it were all.
bool reportUnreadableLine(QWidget* parent, const LineReader& in, const QString& path);

} // namespace plottt
