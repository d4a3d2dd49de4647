#include "zovez_plotdiff_items.h"
#include "text_file_bytes.h"

#include "zovez_plotpred_items.h"

#include <QBrush>
#include <QFile>
#include <QPen>
#include <QSignalBlocker>
#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_text.h>

#include <algorithm>

#include "shell_globals.h"

namespace plotdiff {

QwtPlotCurve* newCurve(QwtPlot* plot, const QString& title, const QColor& colour, double width, bool legend,
                       Qt::PenStyle style)
{
    auto* curve = new QwtPlotCurve(title);
    curve->setPen(QPen(QBrush(colour), width, style));
    curve->setItemAttribute(QwtPlotItem::Legend, legend);
    if (legend) curve->setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
    curve->attach(plot);
    return curve;
}

QwtPlotMarker* textMarker(QwtPlot* plot, const QString& text, double x, double y, int pointSize,
                          const QColor& colour)
{
    auto* marker = new QwtPlotMarker();
    QwtText label(text, QwtText::AutoText);
    QFont font(MyFontName, pointSize);
    font.setBold(true);
    label.setFont(font);
    label.setColor(colour);
    marker->setLabel(label);
    marker->setLabelAlignment(Qt::AlignRight | Qt::AlignBottom);
    marker->setValue(x, y);
    marker->attach(plot);
    return marker;
}

QString sectionHeading(int single)
{
    if (single == -1) return QStringLiteral("Max Like");
    if (single == 0) return QStringLiteral("Max Post");
    return QStringLiteral("EXPECTED");
}

QString titleSuffix(int single, int firstMode)
{
    if (single == -1) return QStringLiteral(" : Max. Like");
    if (single == 0) return QStringLiteral(" : Max Post");
    if (single < firstMode) return QStringLiteral(" : Expected");
    return QStringLiteral(" : Mode");
}

void frameEmptyPlot(QwtPlot* plot, const QString& title)
{
    predplot::titleEmptyPlot(plot, title);
}

void finishReplot(QwtPlot* plot, bool saved)
{
    plot->setAutoReplot(saved);
    plot->replot();
    plot->setAutoReplot(true);
}

int checkOnlyClicked(QwtPlot* plot, QwtLegend* legend, const QList<QwtPlotItem*>& items, const QVariant& itemInfo)
{
    QwtPlotItem* clicked = plot->infoToItem(itemInfo);
    int position = 0;
    for (int i = 0; i < items.size(); ++i) {
        QwtPlotItem* item = items[i];
        if (item == clicked) position = i;
        if (!item->testItemAttribute(QwtPlotItem::Legend)) continue;
        for (QWidget* w : legend->legendWidgets(plot->itemToInfo(item)))
            if (auto* label = qobject_cast<QwtLegendLabel*>(w)) {
                const QSignalBlocker blocker(label);
                label->setChecked(item == clicked);
            }
    }
    return position;
}

RecordFile::RecordFile(QFile* file) : m_file(file), m_in(file) {}

bool RecordFile::findLine(const QString& text)
{
    if (m_in.skipToLine(text)) return true;
    failAtEnd(QString("no line \"%1\"").arg(text));
    return false;
}

bool RecordFile::findFirstWord(const QString& first, QStringList& words)
{
    if (m_in.skipToFirstWord(first, words)) return true;
    failAtEnd(QString("no line starting \"%1\"").arg(first));
    return false;
}

bool RecordFile::findContaining(const QString& text, QString& line)
{
    while (m_in.next(line))
        if (line.contains(text)) return true;
    failAtEnd(QString("no line holding \"%1\"").arg(text));
    return false;
}

bool RecordFile::next(QString& line, const QString& what)
{
    if (m_in.next(line)) return true;
    failAtEnd(QString("the file ends before %1").arg(what));
    return false;
}

bool RecordFile::nextWords(QStringList& words, const QString& what)
{
    QString line;
    if (!next(line, what)) return false;
    words = plottt::splitLine(line);
    return true;
}

void RecordFile::failAtEnd(const QString& what)
{
    m_atEnd = true;
    fail(what);
}

void RecordFile::fail(const QString& what)
{
    if (failed()) return;
    const int line = m_in.lineNumber() + (m_atEnd ? 1 : 0);
    m_fault = QString("%1, line %2: %3").arg(m_file->fileName()).arg(line).arg(what);
}

bool openRunOutput(QFile* file, QwtPlot* plot, QWidget* parent, const QString& title)
{
    if (!file->exists()) {
        predplot::leaveEmpty(plot, parent, title,
                             QString("%1: the file is missing; the run wrote no such records.").arg(file->fileName()),
                             false);
        return false;
    }
    QString why;
    if (openRunOutputForReading(file, &why)) return true;
    predplot::leaveEmpty(plot, parent, title, QString("Cannot read file %1:\n%2.").arg(file->fileName(), why), false);
    return false;
}

void reportDamaged(QwtPlot* plot, QWidget* parent, const QString& title, const RecordFile& in)
{
    reportDamaged(plot, parent, title, in.fault());
}

void reportDamaged(QwtPlot* plot, QWidget* parent, const QString& title, const QString& fault)
{
    predplot::leaveEmpty(plot, parent, title, fault, false);
}

bool readRunOutput(QwtPlot* plot, QWidget* parent, const QString& title, const QString& path,
                   const std::function<bool(RecordFile&)>& read)
{
    QFile file(path);
    if (!openRunOutput(&file, plot, parent, title)) return false;
    RecordFile in(&file);
    if (read(in)) return true;
    reportDamaged(plot, parent, title, in);
    return false;
}

void appendStepBounds(const QVector<StepStats>& stats, int kept, QVector<double>& mean, QVector<double>& lower,
                      QVector<double>& upper)
{
    for (const StepStats& st : stats) {
        mean.append(kept > 0 ? st.sum / kept : 0.0);
        lower.append(st.low.bound());
        upper.append(-st.high.bound());
    }
}

void LowTail::offer(double v)
{
    if (m_values.size() == m_size) {
        if (!(v < m_values.last())) return;
        m_values.removeLast();
    }
    const auto at = std::upper_bound(m_values.begin(), m_values.end(), v);
    m_values.insert(at, v);
}

} // namespace plotdiff
