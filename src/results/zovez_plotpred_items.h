#pragma once

// Building blocks shared by the prediction plots: the sample colours, symbol
// and bar curves in the plots' styles, the items a plot keeps detached for
// the results window to show later, and the one message a plot gives when
// its run output cannot be read.

#include <QColor>
#include <QPen>
#include <QSize>
#include <QString>
#include <QVector>
#include <qwt_symbol.h>

class QWidget;
class QwtPlot;
class QwtPlotCurve;
class QwtPlotItem;
class QwtPlotMarker;
class QFont;

namespace predplot {

// The sample colours: the platform's colour names with the first 21
// replaced by well-told-apart ones; colour n is entry n (modulo the list).
const QStringList& sampleColourNames();
QColor sampleColour(int n);
// A colour by its name in the platform's colour-name list ("darkGreen" is not
// Qt::darkGreen), optionally made darker by `factor` percent.
QColor namedColour(const QString& name, int factor = 100);

// A symbol of `style`, filled with `brush`, outlined with `pen`, of `size` pixels.
QwtSymbol* symbol(QwtSymbol::Style style, const QBrush& brush, const QPen& pen, QSize size);

// A curve of points only (no line), with `title` in the legend showing its
// symbol, on the given axes.
QwtPlotCurve* pointsCurve(const QString& title, const QVector<double>& x, const QVector<double>& y,
                          QwtSymbol* symbol, int xAxis, int yAxis);

// A curve drawn as a line through its points, titled for the legend with
// its line and a 12 x 12 icon.
QwtPlotCurve* lineCurve(const QString& title, const QVector<double>& x, const QVector<double>& y, const QPen& pen,
                        int xAxis, int yAxis);

// A text label in `font` and `colour`, placed at (x, y) with `alignment`
// and attached to `plot`.
QwtPlotMarker* textLabel(QwtPlot* plot, const QString& text, const QFont& font, const QColor& colour,
                         Qt::Alignment alignment, double x, double y);

// Rows of text written on a canvas one below the other from its top left,
// each a marker whose label hangs right of and below its point. They are
// spaced in pixels for the least canvas the plot keeps (a taller canvas only
// spreads them), so that they never run into each other.

// The pixels the rows take from the canvas's top, with a gap above and below.
int rowsHeight(const QVector<QwtPlotMarker*>& rows);
// The top of an axis starting at `lo` whose canvas of `canvas` pixels keeps
// a band of `band` pixels above the value `hi`: text written in the band
// stays clear of data up to `hi`.
double topAboveBand(double lo, double hi, int band, int canvas);
// Hangs `rows` one below the other at `x` from the top of the axis [lo, top]
// drawn on a canvas of `canvas` pixels.
void hangRows(const QVector<QwtPlotMarker*>& rows, double x, double lo, double top, int canvas);

// The least canvas height on which a left or right axis shows `title`
// whole: its length and a line's height at each end.
int leastCanvasForTitle(const QString& title);

// A two-point bar from (x1, y1) to (x2, y2), untitled and out of the legend,
// with `ends` (may be null) at both ends.
QwtPlotCurve* bar(double x1, double y1, double x2, double y2, const QPen& pen, QwtSymbol* ends, int xAxis,
                  int yAxis);

// The end marks of an error bar: a vertical tick, or a star for data left out
// of the misfit.
QwtSymbol* barEnds(bool ignored, const QBrush& brush, const QPen& pen, QSize tick, QSize star,
                   QwtSymbol::Style starStyle = QwtSymbol::Star1);

// Items that a plot creates and may leave detached for the results window:
// the plot base deletes the attached ones, this deletes the others.
class ItemKeeper
{
public:
    ItemKeeper() = default;
    ItemKeeper(const ItemKeeper&) = delete;
    ItemKeeper& operator=(const ItemKeeper&) = delete;
    ~ItemKeeper();

    template <class Item> Item* keep(Item* item)
    {
        m_items << item;
        return item;
    }

private:
    QVector<QwtPlotItem*> m_items;
};

void attachAll(const QVector<QwtPlotCurve*>& curves, QwtPlot* plot);
void detachAll(const QVector<QwtPlotCurve*>& curves);
void attachCurve(QwtPlotCurve* curve, QwtPlot* plot); // null-safe
void detachCurve(QwtPlotCurve* curve);               // null-safe

// The one message of a plot whose input cannot be read: a warning titled
// "Corvane" that names the file and line, through the prompt seam.
void reportUnreadable(QWidget* parent, const QString& message);

// Sets the plot's title and the fonts of its axes as every prediction plot
// does, so that a plot left empty still says what it is.
void titleEmptyPlot(QwtPlot* plot, const QString& title);

// Leaves `plot` empty but titled, draws it once (auto-replot restored to
// `doReplot`, then on) and gives the one message of reportUnreadable.
void leaveEmpty(QwtPlot* plot, QWidget* parent, const QString& title, const QString& message, bool doReplot);

} // namespace predplot
