#pragma once
// Reading the samplers' output files and writing the axis file, shared by
// every plot of Tessalyn's results window and by the summary statistics.

#include <QColor>
#include <QPen>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <vector>

class QwtPlot;
class QwtPlotMarker;

// The session's working folder with a trailing "/" (SessionPath, or the
// current directory while it is unset): every sampler output lives there
// under a fixed name, and so does the axis file.
QString tessalynWorkPath();

// Splits a line at every single blank, keeping empty fields.
QStringList splitFields(const QString& line);
// Field i as a number; 0 when the line has no such field or it is no number.
double fieldNumber(const QStringList& fields, int i);
int fieldInt(const QStringList& fields, int i);

// One output file read line by line. Reading ends at the end of the file
// whatever marker a caller waits for, so a file cut short never hangs.
class ResultsFile
{
public:
    explicit ResultsFile(const QString& name); // opens tessalynWorkPath() + name
    bool isOpen() const { return m_open; }
    // Reads the next line; false at the end of the file.
    bool next(QString& line);
    bool next(QStringList& fields);
    // Reads up to and including the line equal to marker; false when the
    // file ends first.
    bool skipThrough(const QString& marker);
    // Reads the next line unless it equals marker (false then, or at the end).
    bool nextBefore(const QString& marker, QStringList& fields);
    bool rewind();
    QString path() const { return m_file.fileName(); }
    int lineNumber() const { return m_line; }
    // Why the file could not be opened or reading stopped early; empty
    // when it was not found or read to its end.
    QString problem() const { return m_problem; }

private:
    QFile m_file;
    QTextStream m_in;
    bool m_open;
    int m_line = 0;
    QString m_problem;

    void stop(const QString& problem);
};

// Capacities of the plots' working tables.
const int MaxResultComponents = 50;
const int MaxResultGrains = 10000;

// A component count read from line `in.lineNumber()` brought into 0..50;
// a count outside is reported with the file and line.
int checkedComponentCount(const ResultsFile& in, int k);
// True while `stored` grains leave room for one more; reports the file and
// line of the first grain that does not fit.
bool grainFits(const ResultsFile& in, int stored);

// Prints the plots' diagnostic for an input file that cannot be opened.
void reportMissingInput();
// True when in is open; otherwise prints that diagnostic.
bool inputOpened(const ResultsFile& in);

// Source files of one model: -1 maximum likelihood, 0 maximum posterior,
// k > 0 the monitored file (monitor 1) or the chain file of k.
QString modelFileName(int norm, int single, int monitor);
// "Tessalyn_Norm_03.txt" and the like.
QString chainFileName(int norm, int k);

// A chain-file component line brought into the sampler's plain layout
// (component number, then its values). The skew-t sampler may begin the
// first line of a sample with a blank and the error scale joined to the
// component number; such a line is taken as component 1 with its values
// moved back into place. Returns the component number, or 0 for a line that
// holds no component (empty line, a lone error scale, a number outside 1..K).
int chainComponentLine(const QStringList& raw, int K, QStringList& fields);

// Reads the chain file `name` once and collects, for every component line
// of the given component (1..K) before "Summary", the values of the given
// fields, one list per field. False when the file cannot be opened.
bool collectComponentColumns(const QString& name, int K, int component, const std::vector<int>& fields,
                             std::vector<std::vector<double>>& columns);

// 95 % credible limits of a sampled list: values at floor(0.025 S) and
// floor(0.975 S) after an ascending sort. False (limits 0) for an empty list.
bool credibleLimits(std::vector<double>& values, double& lower, double& upper);

// One axis line of the axis file; open axes write blank fields.
struct AxisLine {
    bool set = false;
    double minimum = 0.0;
    double maximum = 0.0;
};
// Rewrites "Axis.txt" with rows 0 to 3: X bottom, X top (always blank),
// Y left, Y right; the interval is left blank. Silent when it cannot.
void writePlotAxisFile(const AxisLine& bottom, const AxisLine& left, const AxisLine& right);
// Sets the plot's bottom and left axes, and the right one when it is set, to
// the given ranges, and rewrites "Axis.txt" with them.
void scaleAxesAndRecord(QwtPlot* plot, const AxisLine& bottom, const AxisLine& left,
                        const AxisLine& right = AxisLine());
// Rewrites the axis file with all four rows fully given (the axis dialog's
// result); false when the file cannot be written.
bool writeAxisFile(const QString& path, const double values[4][3]);

// Component colour of the model plots: red, green, blue, cyan, magenta,
// yellow by j modulo 6.
QColor componentColour(int j);

// A line curve through n points on the bottom axis and yAxis, attached.
class QwtPlotCurve;
QwtPlotCurve* addCurve(QwtPlot* plot, const QString& title, const QPen& pen, const double* x, const double* y,
                       int n, int yAxis = 0);
// Two-point segment from (x0, y0) to (x1, y1).
QwtPlotCurve* addSegment(QwtPlot* plot, const QPen& pen, double x0, double y0, double x1, double y1,
                         int yAxis = 0);

// Text marker in the plot family, 12 bold black, label right of and below (x, y).
QwtPlotMarker* addLabel(QwtPlot* plot, const QString& text, double x, double y);
// "Normal" or "Skew".
QString methodName(int norm);
// The run log of the method: "Tessalyn_Norm.txt" or "Tessalyn_Skew.txt".
QString runLogName(int norm);
// "Max. Likelihood Normal", "Max. Posterior Skew", or the method name alone.
QString modelLabel(int norm, int single);

// Steps shared by every plot: saves auto-replot and turns it off (begin);
// white canvas; axis fonts, restores auto-replot, draws (finish).
bool beginPlot(QwtPlot* plot);
void finishPlot(QwtPlot* plot, bool autoReplot, bool rightAxisFont = true);
