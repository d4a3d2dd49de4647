#include "results_io.h"
#include "plot_font.h"

#include <QDir>
#include <QFont>
#include "checked_save_file.h"
#include "text_file_bytes.h"
#include "text_reading.h"

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_text.h>

#include <algorithm>
#include <cstdio>

// Set by the main window at start-up: its session's folder with its "/".
extern QString SessionPath;

QString tessalynWorkPath()
{
    // Before any main window exists (a results window built on its own) the
    // files are read from the current directory, which Tessalyn never changes.
    return SessionPath.isEmpty() ? QDir::currentPath() + "/" : SessionPath;
}

QStringList splitFields(const QString& line)
{
#if QT_VERSION >= QT_VERSION_CHECK(5, 14, 0)
    return line.split(' ', Qt::KeepEmptyParts);
#else
    return line.split(' ', Qt::KeepEmptyParts);
#endif
}

double fieldNumber(const QStringList& fields, int i)
{
    if (i < 0 || i >= fields.size())
        return 0.0;
    return fields.at(i).toDouble();
}

int fieldInt(const QStringList& fields, int i)
{
    if (i < 0 || i >= fields.size())
        return 0;
    bool ok = false;
    const int value = fields.at(i).toInt(&ok);
    if (ok)
        return value;
    // "3.0" and the like still name an integer.
    return static_cast<int>(fields.at(i).toDouble());
}

ResultsFile::ResultsFile(const QString& name)
    : m_file(tessalynWorkPath() + name)
{
    QString why;
    // A pipe or a folder left where a run's output belongs is refused at
    // once: reading it would hold the window or read as an empty file.
    m_open = openRunOutputForReading(&m_file, &why, QIODevice::Text);
    if (m_open)
        m_in.setDevice(&m_file);
    else if (m_file.exists())
        stop(why);
}

void ResultsFile::stop(const QString& problem)
{
    m_open = false;
    m_problem = problem;
    std::printf("%s: %s\n", qPrintable(path()), qPrintable(problem));
    std::fflush(stdout);
}

bool ResultsFile::next(QString& line)
{
    if (!m_open || m_in.atEnd())
        return false;
    // One character past the longest line taken tells an over-long one.
    line = m_in.readLine(qint64(TEXT_LINE_BYTE_LIMIT) + 1);
    ++m_line;
    // A NUL byte would cut the value it stands in short; a line past the
    // longest a run writes is damage, and the rest of it is not read.
    const char* fault = line.contains(QChar(0)) ? TEXT_NUL_FAULT
                        : line.size() > int(TEXT_LINE_BYTE_LIMIT) ? TEXT_LONG_LINE_FAULT
                                                                  : nullptr;
    if (fault) {
        stop(QStringLiteral("line %1: %2").arg(m_line).arg(QString::fromLatin1(fault)));
        return false;
    }
    return true;
}

bool ResultsFile::next(QStringList& fields)
{
    QString line;
    if (!next(line))
        return false;
    fields = splitFields(line);
    return true;
}

bool ResultsFile::skipThrough(const QString& marker)
{
    QString line;
    while (next(line)) {
        if (line == marker)
            return true;
    }
    return false;
}

bool ResultsFile::nextBefore(const QString& marker, QStringList& fields)
{
    QString line;
    if (!next(line) || line == marker)
        return false;
    fields = splitFields(line);
    return true;
}

bool ResultsFile::rewind()
{
    if (!m_open)
        return false;
    m_line = 0;
    return m_in.seek(0);
}

int checkedComponentCount(const ResultsFile& in, int k)
{
    if (k >= 0 && k <= MaxResultComponents)
        return k;
    std::printf("%s line %d: %d components, only %d can be shown\n", qPrintable(in.path()), in.lineNumber(), k,
                MaxResultComponents);
    std::fflush(stdout);
    return k < 0 ? 0 : MaxResultComponents;
}

bool grainFits(const ResultsFile& in, int stored)
{
    if (stored < MaxResultGrains)
        return true;
    std::printf("%s line %d: more than %d grains, the rest left out\n", qPrintable(in.path()), in.lineNumber(),
                MaxResultGrains);
    std::fflush(stdout);
    return false;
}

void reportMissingInput()
{
    std::printf(" returning \n");
    std::fflush(stdout);
}

bool inputOpened(const ResultsFile& in)
{
    if (!in.isOpen())
        reportMissingInput();
    return in.isOpen();
}

QString chainFileName(int norm, int k)
{
    return QString(norm ? "Tessalyn_Norm_" : "Tessalyn_Skew_") + (k <= 9 ? "0" : "") + QString::number(k) + ".txt";
}

QString modelFileName(int norm, int single, int monitor)
{
    if (single == -1)
        return "TESSALYN_LL";
    if (single == 0)
        return "TESSALYN_MAP";
    if (monitor == 1)
        return "TESSALYN_MON";
    return chainFileName(norm, single);
}

int chainComponentLine(const QStringList& raw, int K, QStringList& fields)
{
    if (raw.size() > 2 && raw.at(0).isEmpty()) {
        // " <scale><component> v1 v2 ...": the joined text hides the
        // component number, but such a line always opens a sample.
        fields = raw.mid(1);
        fields[0] = "1";
        return K >= 1 ? 1 : 0;
    }
    bool ok = false;
    const int c = raw.value(0).toInt(&ok);
    if (!ok || c < 1 || c > K || raw.size() < 2)
        return 0;
    fields = raw;
    return c;
}

bool collectComponentColumns(const QString& name, int K, int component, const std::vector<int>& fields,
                             std::vector<std::vector<double>>& columns)
{
    ResultsFile in(name);
    if (!in.isOpen())
        return false;
    columns.assign(fields.size(), std::vector<double>());
    QStringList raw, f;
    while (in.nextBefore("Summary", raw)) {
        if (chainComponentLine(raw, K, f) != component)
            continue;
        for (size_t i = 0; i < fields.size(); ++i)
            columns[i].push_back(fieldNumber(f, fields[i]));
    }
    return true;
}

bool credibleLimits(std::vector<double>& values, double& lower, double& upper)
{
    if (values.empty()) {
        lower = upper = 0.0;
        return false;
    }
    std::sort(values.begin(), values.end());
    const size_t S = values.size();
    const size_t lo = static_cast<size_t>(0.025 * static_cast<double>(S));
    const size_t hi = std::min(static_cast<size_t>(0.975 * static_cast<double>(S)), S - 1);
    lower = values[lo];
    upper = values[hi];
    return true;
}

namespace {

void writeAxisField(QTextStream& out, const AxisLine& line, int row)
{
    out << row << "|";
    if (line.set)
        out << line.minimum << "|" << line.maximum << "|";
    else
        out << " |" << " |";
    out << " |" << "\n";
}

} // namespace

void writePlotAxisFile(const AxisLine& bottom, const AxisLine& left, const AxisLine& right)
{
    CheckedSaveFile file(tessalynWorkPath() + "Axis.txt");
    if (!file.open(QIODevice::WriteOnly))
        return;
    QTextStream out(&file);
    writeAxisField(out, bottom, 0);
    writeAxisField(out, AxisLine(), 1);
    writeAxisField(out, left, 2);
    writeAxisField(out, right, 3);
    out.flush();
    file.commit();
}

void scaleAxesAndRecord(QwtPlot* plot, const AxisLine& bottom, const AxisLine& left, const AxisLine& right)
{
    plot->setAxisScale(QwtPlot::xBottom, bottom.minimum, bottom.maximum);
    plot->setAxisScale(QwtPlot::yLeft, left.minimum, left.maximum);
    if (right.set)
        plot->setAxisScale(QwtPlot::yRight, right.minimum, right.maximum);
    writePlotAxisFile(bottom, left, right);
}

bool writeAxisFile(const QString& path, const double values[4][3])
{
    CheckedSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    for (int row = 0; row < 4; ++row)
        out << row << "|" << values[row][0] << "|" << values[row][1] << "|" << values[row][2] << "|" << "\n";
    out.flush();
    return file.commit();
}

QColor componentColour(int j)
{
    static const Qt::GlobalColor colours[6] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow};
    return QColor(colours[((j % 6) + 6) % 6]);
}

QwtPlotMarker* addLabel(QwtPlot* plot, const QString& text, double x, double y)
{
    QwtText label(text);
    QFont font(defaultPlotFontFamily(), 12);
    font.setWeight(75);
    label.setFont(font);
    label.setColor(Qt::black);
    auto* marker = new QwtPlotMarker();
    marker->setLabel(label);
    marker->setLabelAlignment(Qt::AlignRight | Qt::AlignBottom);
    marker->setValue(x, y);
    marker->attach(plot);
    return marker;
}

QString methodName(int norm)
{
    return norm ? "Normal" : "Skew";
}

QString runLogName(int norm)
{
    return norm ? "Tessalyn_Norm.txt" : "Tessalyn_Skew.txt";
}

QString modelLabel(int norm, int single)
{
    if (single == -1)
        return "Max. Likelihood " + methodName(norm);
    if (single == 0)
        return "Max. Posterior " + methodName(norm);
    return methodName(norm);
}

bool beginPlot(QwtPlot* plot)
{
    const bool autoReplot = plot->autoReplot();
    plot->setAutoReplot(false);
    return autoReplot;
}

void finishPlot(QwtPlot* plot, bool autoReplot, bool rightAxisFont)
{
    if (auto* canvas = qobject_cast<QwtPlotCanvas*>(plot->canvas())) {
        canvas->setPalette(QPalette(Qt::white));
        canvas->setAutoFillBackground(true);
    }
    plot->setCanvasBackground(QBrush(Qt::white, Qt::SolidPattern));
    QFont font(defaultPlotFontFamily(), 12);
    font.setWeight(75);
    plot->setAxisFont(QwtPlot::yLeft, font);
    if (rightAxisFont)
        plot->setAxisFont(QwtPlot::yRight, font);
    plot->setAxisFont(QwtPlot::xBottom, font);
    plot->setAutoReplot(autoReplot);
    plot->replot();
    plot->setAutoReplot(true);
}

QwtPlotCurve* addCurve(QwtPlot* plot, const QString& title, const QPen& pen, const double* x, const double* y,
                       int n, int yAxis)
{
    auto* curve = new QwtPlotCurve(title);
    curve->setPen(pen);
    curve->setYAxis(yAxis);
    // Untitled helper lines (bars, bands, ticks) stay out of the legend.
    curve->setItemAttribute(QwtPlotItem::Legend, !title.isEmpty());
    curve->setSamples(x, y, n > 0 ? n : 0);
    curve->attach(plot);
    return curve;
}

QwtPlotCurve* addSegment(QwtPlot* plot, const QPen& pen, double x0, double y0, double x1, double y1, int yAxis)
{
    const double x[2] = {x0, x1};
    const double y[2] = {y0, y1};
    return addCurve(plot, QString(), pen, x, y, 2, yAxis);
}
