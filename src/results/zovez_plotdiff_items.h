#pragma once

// Pieces shared by the step-heating, intra-grain profile and detrital plots:
// their curves and text lines, the model names of their titles, the reading
// of the run outputs with the one message a damaged file gets, and the tail
// buffers that give the chain's 2.5 % and 97.5 % bounds without keeping
// every value.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include "zovez_plottt_io.h"

class QFile;
class QWidget;
class QwtLegend;
class QwtPlot;
class QwtPlotItem;
class QVariant;
class QwtPlotCurve;
class QwtPlotMarker;

namespace plotdiff {

// A line curve on the bottom and left axes, attached to `plot`. With
// `legend` its legend entry shows its line; otherwise it has none.
QwtPlotCurve* newCurve(QwtPlot* plot, const QString& title, const QColor& colour, double width, bool legend,
                       Qt::PenStyle style = Qt::SolidLine);

// A text line whose text begins at (x, y) and hangs below it, bold black
// `pointSize` text of the options' font family.
QwtPlotMarker* textMarker(QwtPlot* plot, const QString& text, double x, double y, int pointSize = 10,
                          const QColor& colour = Qt::black);

// The run summary's section heading of a model: "Max Like" (-1), "Max Post"
// (0), "EXPECTED" (expected model and mode).
QString sectionHeading(int single);

// What a plot title says of the model: " : Max. Like", " : Max Post",
// " : Expected" (1 to firstMode - 1) or " : Mode" (firstMode and above).
QString titleSuffix(int single, int firstMode = 100);

// White canvas, the options' font on all four axes and the plot title.
void frameEmptyPlot(QwtPlot* plot, const QString& title);

// Switches automatic replot back to `saved`, replots once, and leaves it on.
void finishReplot(QwtPlot* plot, bool saved);

// Leaves only the legend entry of the clicked item checked (without the
// entries' signals) and returns the clicked item's position in `items`
// (0 when it is not there).
int checkOnlyClicked(QwtPlot* plot, QwtLegend* legend, const QList<QwtPlotItem*>& items, const QVariant& itemInfo);

// A run output read line by line; the first line that does not hold what
// the plot expects is remembered with its number, so that the plot can say
// which file and line are damaged.
class RecordFile
{
public:
    explicit RecordFile(QFile* file);

    plottt::LineReader& lines() { return m_in; }
    // Reads on to the next line equal to `text`; false (and a fault naming
    // `text`) at the end of the file.
    bool findLine(const QString& text);
    // Reads on to the next line whose word 0 is `first`.
    bool findFirstWord(const QString& first, QStringList& words);
    // Reads on to the next line containing `text`.
    bool findContaining(const QString& text, QString& line);
    // Reads the next line; false and a fault at the end of the file.
    bool next(QString& line, const QString& what);
    bool nextWords(QStringList& words, const QString& what);
    // Notes a fault at the line read last (the first fault is kept).
    void fail(const QString& what);
    // Notes a fault found at the end of the file.
    void failAtEnd(const QString& what);

    bool failed() const { return !m_fault.isEmpty(); }
    // "<file>, line <n>: <what>"; a fault at the end of the file names the
    // line after the last one.
    QString fault() const { return m_fault; }

private:
    QFile* m_file;
    plottt::LineReader m_in;
    bool m_atEnd = false;
    QString m_fault;
};

// Opens a run output for a plot. A missing file, or one that cannot be
// opened, gives `plot` an empty titled frame and one message naming the
// file; false is then returned.
bool openRunOutput(QFile* file, QwtPlot* plot, QWidget* parent, const QString& title);

// Leaves `plot` as an empty titled frame after a damaged run output and
// gives the one message that names the file and line.
void reportDamaged(QwtPlot* plot, QWidget* parent, const QString& title, const RecordFile& in);
void reportDamaged(QwtPlot* plot, QWidget* parent, const QString& title, const QString& fault);

// Opens the run output `path` and reads it with `read`. A missing,
// unreadable or damaged file leaves `plot` an empty titled frame with one
// message naming the file (and line); false is then returned.
bool readRunOutput(QwtPlot* plot, QWidget* parent, const QString& title, const QString& path,
                   const std::function<bool(RecordFile&)>& read);

// Sorted tail buffer that keeps the `size` smallest values offered.
class LowTail
{
public:
    explicit LowTail(int size) : m_size(size) { m_values.reserve(size); }
    void offer(double v);
    // The size-th smallest value (the largest kept one); 0 when empty.
    double bound() const { return m_values.isEmpty() ? 0.0 : m_values.last(); }

private:
    int m_size;
    QVector<double> m_values;
};

// Mean and 2.5 % / 97.5 % tail bounds of the values of one step.
struct StepStats {
    explicit StepStats(int tail) : low(tail), high(tail) {}
    void offer(double v)
    {
        sum += v;
        low.offer(v);
        high.offer(-v);
    }
    double sum = 0.0;
    LowTail low;
    LowTail high;   // holds negated values, so it keeps the largest
};

// Appends the mean over `kept` values and the two bounds of every step.
void appendStepBounds(const QVector<StepStats>& stats, int kept, QVector<double>& mean, QVector<double>& lower,
                      QVector<double>& upper);

} // namespace plotdiff
