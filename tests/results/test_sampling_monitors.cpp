// The four sampling monitors built from the outputs of small real runs: the
// plots of each grid and where they sit, the values they show, the counts the
// results window keeps, and what a run without samples, a missing file or a
// malformed record gives.

#include <QtTest>

#include "he_monitor_contents.h"
#include "monitor_frame.h"
#include "monitor_records.h"
#include "monitor_snapshot.h"
#include "run_state.h"
#include "sampling_monitors.h"
#include "plot_text_check.h"
#include "scripted_prompts.h"
#include "shell_globals.h"
#include "zovez_p.h"

#include <QGridLayout>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QStyle>
#include <QSet>
#include <QTemporaryDir>
#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_histogram.h>
#include <qwt_scale_div.h>

#include <algorithm>
#include <memory>

namespace {

// The rows of an image in which every pixel is near black (a JPEG's noise
// allowed for).
QList<int> darkRows(const QImage& image)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        bool dark = true;
        for (int x = 0; x < image.width() && dark; ++x)
            dark = qGray(image.pixel(x, y)) < 40;
        if (dark)
            rows << y;
    }
    return rows;
}

const char* const kRunFiles[] = {"Corvane_predictions.txt", "Corvane_LLo.txt", "Corvane_predep.txt",
                                 "Corvane_Hierachical.txt"};
const QString kName = "Run1_sample.txt";
const QString kLongName = "assembled_Corvane_assembled_apatite_sample.txt";

// Adds `later` to the iteration number that starts each record of a text
// prediction file, as a longer run would have numbered them.
bool renumberRecords(const QString& path, int later)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QStringList lines = QString::fromLatin1(file.readAll()).split('\n');
    file.close();
    bool records = false;
    for (QString& line : lines) {
        QStringList fields = line.split('\t');
        bool number = false;
        const int iteration = fields.first().toInt(&number);
        if (records && number && fields.size() > 2) {
            fields.first() = QString::number(iteration + later);
            line = fields.join('\t');
        }
        records = records || line.startsWith("N\tIter");
    }
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(lines.join('\n').toLatin1()) > 0;
}

// Gives the analyses of sample 0 in a text hierarchical file's end-of-run
// block the codes of what the chain varied of them, with the mean and spread
// of an analysis coded `flat` set to those of a value that never moved.
bool recodeAnalyses(const QString& path, const QVector<int>& codes, int flat = -1)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QStringList lines = QString::fromLatin1(file.readAll()).split('\n');
    file.close();
    const int sample = lines.indexOf("Sample 0");
    if (sample < 0)
        return false;
    int line = sample + 3; // past the fission-track line and "0 <count>"
    for (int a = 0; a < codes.size(); ++a, ++line) {
        QStringList fields = lines.value(line).split(' ');
        if (fields.size() < 6)
            return false;
        fields[1] = QString::number(codes.at(a));
        if (a == flat) {
            fields[4] = "1.000000";
            fields[5] = "0.000000";
        }
        lines[line] = fields.join(' ');
        if (a == 0)
            ++line; // the 4He/3He line
    }
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(lines.join('\n').toLatin1()) > 0;
}

// A working directory holding the outputs of one fixture run.
class RunDir
{
public:
    explicit RunDir(const QString& run = QString())
    {
        for (const char* name : kRunFiles) {
            const QString from = QString(TEST_DATA_DIR) + "/results/monitors/" + run + "/" + name;
            if (!run.isEmpty() && QFile::exists(from))
                QFile::copy(from, path(name));
        }
        MyPath = MyDir = m_dir.path();
    }
    QString path(const QString& name) const { return m_dir.path() + "/" + name; }

private:
    QTemporaryDir m_dir;
};

void resetGlobals(bool binary = false)
{
    BinaryOutput = binary ? 1 : 0;
    eUvary = Ebvary = 0;
    std::fill(std::begin(Detrital), std::end(Detrital), 0);
    MYAUTOPLOT = 0;
    MyFontName = "Sans";
    MyFontSize = 8;
    MyFontWeight = 50;
    GraphicsFormat = 0;
}

template <typename Monitor>
std::unique_ptr<Monitor> build(int single, int* curves, int* histograms)
{
    *curves = *histograms = -1;
    return std::make_unique<Monitor>(nullptr, kName, -1, single, curves, histograms);
}

QString titleAt(const monitor::MonitorGrid& grid, int row, int column)
{
    const QwtPlot* plot = grid.plotAt(row, column);
    return plot ? plot->title().text() : QString("(empty)");
}

QList<const QwtPlotCurve*> curves(const QwtPlot* plot)
{
    QList<const QwtPlotCurve*> out;
    for (const QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotCurve))
        out << static_cast<const QwtPlotCurve*>(item);
    return out;
}

QStringList curveTitles(const QwtPlot* plot)
{
    QStringList titles;
    for (const QwtPlotCurve* c : curves(plot))
        titles << c->title().text();
    return titles;
}

double barTotal(const QwtPlot* plot)
{
    double total = 0;
    for (const QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotHistogram)) {
        const auto* bars = static_cast<const QwtPlotHistogram*>(item);
        for (size_t i = 0; i < bars->dataSize(); ++i)
            total += bars->sample(static_cast<int>(i)).value;
    }
    return total;
}

// x of the solid black line of width 2 that marks a histogram's observed or mean value.
double markerX(const QwtPlot* plot)
{
    for (const QwtPlotCurve* c : curves(plot))
        if (c->pen().widthF() == 2 && c->dataSize() == 2)
            return c->sample(0).x();
    return qQNaN();
}

// The entries of a plot's legend as shown.
// The resampled run's outputs, written as text and in binary.
void addResampledRunRows()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<bool>("binary");
    QTest::newRow("text") << "resampled" << false;
    QTest::newRow("binary") << "resampled_binary" << true;
}

QStringList legendEntries(const QwtPlot* plot)
{
    QStringList entries;
    const auto* legend = qobject_cast<const QwtLegend*>(plot->legend());
    if (legend)
        for (const QwtLegendLabel* label : legend->contentsWidget()->findChildren<QwtLegendLabel*>())
            entries << label->text().text();
    return entries;
}

// The columns of a grid that hold a plot one column wide.
int sharingColumns(const monitor::MonitorGrid& grid)
{
    auto* layout = static_cast<QGridLayout*>(grid.layout());
    QSet<int> columns;
    for (int i = 0; i < layout->count(); ++i) {
        int r, c, rs, cs;
        layout->getItemPosition(i, &r, &c, &rs, &cs);
        if (cs == 1)
            columns.insert(c);
    }
    return columns.size();
}

int columnSpan(const monitor::MonitorGrid& grid, int row, int column)
{
    auto* layout = static_cast<QGridLayout*>(grid.layout());
    const int index = layout->indexOf(grid.plotAt(row, column));
    int r, c, rs, cs;
    layout->getItemPosition(index, &r, &c, &rs, &cs);
    return cs;
}

// Answers the print dialog by printing into a PDF file.
class PrintingToFile : public ScriptedPrompts
{
public:
    explicit PrintingToFile(const QString& path) : m_path(path) {}
    bool choosePrinter(QWidget* parent, QPrinter* printer) override
    {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_path);
        return ScriptedPrompts::choosePrinter(parent, printer);
    }

private:
    QString m_path;
};

// Pixels that must lie between the axis titles of neighbouring plots, so
// that they are not read as one.
constexpr double kTitleGap = 8;

int pdfPages(const QString& path)
{
    QFile pdf(path);
    return pdf.open(QIODevice::ReadOnly) ? pdf.readAll().count("/Type /Page\n") : -1;
}

} // namespace

class SamplingMonitorsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetGlobals(); }

    void heMonitorOfResampledAgesAndVitrinite_data()
    {
        addResampledRunRows();
    }
    void heMonitorOfResampledAgesAndVitrinite()
    {
        QFETCH(QString, run);
        QFETCH(bool, binary);
        RunDir dir(run);
        resetGlobals(binary);
        ScriptedPrompts prompts;
        int nCurves, nHistograms;
        auto he = build<MyWidgetHe>(0, &nCurves, &nHistograms);
        QCOMPARE(nCurves, 2);
        QCOMPARE(nHistograms, 4);
        QCOMPARE(titleAt(*he, 0, 0), "He Age Sampling " + kName);
        QCOMPARE(titleAt(*he, 0, 2), "VR Error scale " + kName);
        QCOMPARE(titleAt(*he, 1, 0), QString("He Accepted 0"));
        QCOMPARE(titleAt(*he, 3, 0), QString("He Accepted 2"));
        QCOMPARE(titleAt(*he, 1, 2), QString("VR Accepted "));
        QCOMPARE(titleAt(*he, 4, 0), QString("(empty)"));
        QCOMPARE(curveTitles(he->plotAt(0, 0)), QStringList({"He Obs", "He Acc 0", "HePred", "He Obs", "He Acc 1",
                                                             "HePred", "He Obs", "He Acc 2", "HePred"}));
        QCOMPARE(curves(he->plotAt(0, 0)).first()->dataSize(), size_t(100));
        QCOMPARE(legendEntries(he->plotAt(0, 0)), QStringList({"He Acc 0", "He Acc 1", "He Acc 2"}));
        // Every kept age in use is a bar; the observed age is marked.
        QCOMPARE(barTotal(he->plotAt(2, 0)), 100.0);
        QCOMPARE(markerX(he->plotAt(2, 0)), 48.0);
        QCOMPARE(markerX(he->plotAt(1, 2)), double(0.55f));
        // The count axes run to the largest count met so far in the grid.
        double previous = 0;
        for (const QwtPlot* plot : {he->plotAt(1, 0), he->plotAt(2, 0), he->plotAt(3, 0), he->plotAt(1, 2)}) {
            const double top = plot->axisScaleDiv(QwtPlot::yLeft).upperBound();
            QVERIFY(top >= previous);
            previous = top;
        }
        QVERIFY(prompts.asked.isEmpty());
    }

    void kineticMonitorLayouts_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("single");
        QTest::addColumn<bool>("withLengths");
        QTest::addColumn<int>("nCurves");
        QTest::addColumn<int>("nHistograms");
        QTest::addColumn<QStringList>("cells"); // row 0 columns 0, 2, 3; row 1 columns 1, 2, 3
        const QStringList withLengths{"Kinetic parameter/LLo " + kName, "Kin Accepted", "LLo", "Age + Mtl " + kName,
                                      "FT Age predicted", "MTL predicted"};
        QTest::newRow("kinetic value and initial length") << "resampled" << 1 << true << 2 << 4 << withLengths;
        QTest::newRow("binary run") << "resampled_binary" << 1 << true << 2 << 4 << withLengths;
        QTest::newRow("kinetic value only")
            << "resampled" << 1 << false << 2 << 3
            << QStringList{"Kinetic parameter " + kName, "Kin Accepted", "(empty)", "Age + Mtl " + kName,
                           "FT Age predicted", "MTL predicted"};
        QTest::newRow("He sample in place of tracks")
            << "resampled" << 0 << true << 2 << 4
            << QStringList{"Kinetic parameter/LLo " + kName, "Kin Accepted", "LLo", "Age + Mtl " + kName,
                           "He Age 1 predicted", "He Age 2 predicted"};
    }
    void kineticMonitorLayouts()
    {
        QFETCH(QString, run);
        QFETCH(int, single);
        QFETCH(bool, withLengths);
        QFETCH(int, nCurves);
        QFETCH(int, nHistograms);
        QFETCH(QStringList, cells);
        RunDir dir(run);
        resetGlobals(run.endsWith("binary"));
        if (!withLengths)
            QFile::remove(dir.path("Corvane_LLo.txt"));
        ScriptedPrompts prompts;
        int curvesBuilt, histograms;
        auto kin = build<MyWidgetKin>(single, &curvesBuilt, &histograms);
        QCOMPARE(curvesBuilt, nCurves);
        QCOMPARE(histograms, nHistograms);
        QCOMPARE(QStringList({titleAt(*kin, 0, 0), titleAt(*kin, 0, 2), titleAt(*kin, 0, 3), titleAt(*kin, 1, 1),
                              titleAt(*kin, 1, 2), titleAt(*kin, 1, 3)}),
                 cells);
        QCOMPARE(columnSpan(*kin, 0, 0), 2);
        QCOMPARE(titleAt(*kin, 1, 0), QString("(empty)"));
        if (withLengths) {
            const QwtPlot* llo = kin->plotAt(0, 3);
            QCOMPARE(markerX(llo), 0.893);
            // The axis takes in the marker and, below 1, reaches 1.05.
            QVERIFY(llo->axisScaleDiv(QwtPlot::xBottom).upperBound() > 1.05);
            QCOMPARE(barTotal(llo), 100.0);
            QVERIFY(curveTitles(llo).contains("LLo Input"));
        }
        const QwtPlot* kinetic = kin->plotAt(0, 2);
        QCOMPARE(barTotal(kinetic), 100.0);
        QCOMPARE(markerX(kinetic), single == 1 ? 0.45 : 1.8);
        QVERIFY(curveTitles(kinetic).contains("Kin Obs"));
        // The observed values' lines carry their names.
        QVERIFY(curveTitles(kin->plotAt(1, 2)).contains(single == 0 ? "He AgeObs 1" : "FTA Obs"));
        QVERIFY(curveTitles(kin->plotAt(1, 3)).contains(single == 0 ? "He AgeObs 2" : "MTL Obs"));
        if (single == 0) {
            QCOMPARE(markerX(kin->plotAt(1, 2)), 42.0);
            QCOMPARE(markerX(kin->plotAt(1, 3)), 48.0);
            QCOMPARE(curveTitles(kin->plotAt(1, 1)), QStringList({"He Age 1", "He Age 2"}));
        } else {
            QCOMPARE(markerX(kin->plotAt(1, 2)), 85.5);
            QCOMPARE(curveTitles(kin->plotAt(1, 1)), QStringList({"Age", "MTL"}));
        }
        QVERIFY(prompts.asked.isEmpty());
    }

    void predepositionalMonitor_data()
    {
        addResampledRunRows();
    }
    void predepositionalMonitor()
    {
        QFETCH(QString, run);
        QFETCH(bool, binary);
        RunDir dir(run);
        resetGlobals(binary);
        ScriptedPrompts prompts;
        int nCurves, nHistograms;
        auto predep = build<MyWidgetPredep>(1, &nCurves, &nHistograms);
        QCOMPARE(QStringList({titleAt(*predep, 0, 0), titleAt(*predep, 0, 1), titleAt(*predep, 1, 0),
                              titleAt(*predep, 1, 1)}),
                 QStringList({"Strat Age " + kName, "Predeposition " + kName, "Strat Age " + kName,
                              "PreDeposition " + kName}));
        QCOMPARE(curveTitles(predep->plotAt(0, 0)), QStringList({"", "Time", "", "Temperature"}));
        QCOMPARE(legendEntries(predep->plotAt(0, 0)), QStringList({"Time", "Temperature"}));
        QCOMPARE(curveTitles(predep->plotAt(1, 0)), QStringList({"Stratigraphic Age/Temp", "AV", "ML"}));
        const monitor::PredepFile file = monitor::readPredep(dir.path("Corvane_predep.txt"), binary, true, 1);
        for (const QwtPlot* scatter : {predep->plotAt(1, 0), predep->plotAt(1, 1)}) {
            // Oldest to the left, hottest at the bottom.
            const QwtScaleDiv x = scatter->axisScaleDiv(QwtPlot::xBottom);
            const QwtScaleDiv y = scatter->axisScaleDiv(QwtPlot::yLeft);
            QVERIFY(x.lowerBound() > x.upperBound());
            QVERIFY(y.lowerBound() > y.upperBound());
        }
        const QwtScaleDiv age = predep->plotAt(1, 0)->axisScaleDiv(QwtPlot::xBottom);
        const auto extremes = std::minmax_element(file.value[monitor::kStratAge].begin(),
                                                  file.value[monitor::kStratAge].end());
        QVERIFY(age.lowerBound() > *extremes.second && age.upperBound() < *extremes.first);
        QVERIFY(prompts.asked.isEmpty());
    }

    void hierarchicalMonitor_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<bool>("binary");
        QTest::addColumn<int>("varies"); // 0 error scales, 1 eU, 2 Eb
        QTest::newRow("text") << "hierarchical" << false << 0;
        QTest::newRow("binary") << "hierarchical_binary" << true << 0;
        // Earlier runs coded each marked analysis 1; their switches tell what it varied.
        QTest::newRow("read as eU") << "hierarchical" << false << 1;
        QTest::newRow("read as Eb") << "hierarchical" << false << 2;
    }
    void hierarchicalMonitor()
    {
        QFETCH(QString, run);
        QFETCH(bool, binary);
        QFETCH(int, varies);
        RunDir dir(run);
        if (varies != 0)
            QVERIFY(recodeAnalyses(dir.path("Corvane_Hierachical.txt"), {1, 1, 1}));
        resetGlobals(binary);
        eUvary = varies == 1;
        Ebvary = varies == 2;
        ScriptedPrompts prompts;
        int nCurves, nHistograms;
        auto hier = build<MyWidgetHier>(0, &nCurves, &nHistograms);
        // Three He analyses sampled; the run sampled no 4He/3He or vitrinite scale.
        QCOMPARE(nCurves, 1);
        QCOMPARE(nHistograms, 3);
        const QString prefix = varies == 2 ? "Eb (kJ/mol) " : varies == 1 ? "eU % variation " : "He Error scale ";
        QCOMPARE(titleAt(*hier, 0, 0), prefix + kName);
        QCOMPARE(columnSpan(*hier, 0, 0), 2);
        QCOMPARE(QStringList({titleAt(*hier, 1, 0), titleAt(*hier, 2, 0), titleAt(*hier, 3, 0)}),
                 QStringList({"He Sampled 0", "He Sampled 1", "He Sampled 2"}));
        const monitor::HierarchicalFile file =
            monitor::readHierarchical(dir.path("Corvane_Hierachical.txt"), binary, true, 0, nullptr);
        const double factor = varies == 2 ? 0.001 : 1.0;
        const QwtPlotCurve* trace = curves(hier->plotAt(0, 0)).at(1);
        QCOMPARE(trace->title().text(), QString("He Sampled 1"));
        QCOMPARE(trace->sample(5).y(), file.he.at(1).at(5) * factor);
        QCOMPARE(markerX(hier->plotAt(2, 0)), file.heMean.at(1) * factor);
        QCOMPARE(barTotal(hier->plotAt(3, 0)), 100.0);
        // Each histogram's range takes in those before it.
        const double lo0 = hier->plotAt(1, 0)->axisScaleDiv(QwtPlot::xBottom).lowerBound();
        QVERIFY(hier->plotAt(3, 0)->axisScaleDiv(QwtPlot::xBottom).lowerBound() <= lo0);
        QVERIFY(prompts.asked.isEmpty());
    }

    // What each sample's He monitors show as varied, read from the run's
    // files as the monitors read them: the resampled ages and vitrinite
    // values (the He age monitor) and the error scales, eU and Eb (the
    // hierarchical monitor), each analysis as the chain varied it.
    void heMonitorContentsFromTheRunsFiles_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<bool>("binary");
        QTest::addColumn<bool>("withHierarchical");
        QTest::addColumn<bool>("earlierEURun"); // its analyses coded 1, its switch set
        QTest::addColumn<QStringList>("shown"); // per sample: the age monitor's | the hierarchical monitor's
        const QStringList mixed{"He Age Sampling | eU % variation, Eb (kJ/mol)", " | "};
        const QStringList resampled{"He Age Sampling, VR Error scale | ", " | "};
        QTest::newRow("eU, age and Eb") << "mixed" << false << true << false << mixed;
        QTest::newRow("eU, age and Eb, binary") << "mixed_binary" << true << true << false << mixed;
        QTest::newRow("ages and vitrinite") << "resampled" << false << true << false << resampled;
        QTest::newRow("ages and vitrinite, binary") << "resampled_binary" << true << true << false << resampled;
        QTest::newRow("no hierarchical file") << "resampled" << false << false << false << resampled;
        QTest::newRow("no hierarchical file, binary") << "resampled_binary" << true << false << false << resampled;
        QTest::newRow("error scales") << "hierarchical" << false << true << false
                                      << QStringList({" | He Error scale", " | "});
        QTest::newRow("earlier eU run") << "hierarchical" << false << true << true
                                        << QStringList({" | eU % variation", " | "});
    }
    void heMonitorContentsFromTheRunsFiles()
    {
        QFETCH(QString, run); // text or binary: the files tell which
        QFETCH(bool, withHierarchical);
        QFETCH(bool, earlierEURun);
        QFETCH(QStringList, shown);
        RunDir dir(run);
        if (!withHierarchical)
            QVERIFY(QFile::remove(dir.path("Corvane_Hierachical.txt")));
        if (earlierEURun)
            QVERIFY(recodeAnalyses(dir.path("Corvane_Hierachical.txt"), {1, 1, 1}));
        QString problem = "unset";
        const QVector<monitor::HeMonitorContents> contents = monitor::heMonitorContents(
            dir.path(QString()), true, nullptr, 2, monitor::RunSwitches{earlierEURun, false}, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QStringList described;
        for (const monitor::HeMonitorContents& c : contents)
            described << c.ageMonitorParts().join(", ") + " | " + c.hierarchicalMonitorParts().join(", ");
        QCOMPARE(described, shown);
    }

    // The resampled age of a run that also varies eU and Eb is the He age
    // monitor's; the hierarchical monitor shows the eU and the Eb, and not
    // the age's flat scale.
    void eachMonitorShowsItsShareOfAMixedRun()
    {
        RunDir dir("mixed");
        resetGlobals();
        eUvary = Ebvary = 1;
        ScriptedPrompts prompts;
        int nCurves, nHistograms;
        auto he = build<MyWidgetHe>(0, &nCurves, &nHistograms);
        const QList<const QwtPlotCurve*> traces = curves(he->plotAt(0, 0));
        QCOMPARE(curveTitles(he->plotAt(0, 0)).filter("He Acc"), QStringList({"He Acc 0", "He Acc 1", "He Acc 2"}));
        for (const QwtPlotCurve* c : traces)
            if (c->title().text().startsWith("He Acc"))
                QCOMPARE(c->boundingRect().height() > 0, c->title().text() == "He Acc 1");
        auto hier = build<MyWidgetHier>(0, &nCurves, &nHistograms);
        QCOMPARE(nCurves, 2);
        QCOMPARE(titleAt(*hier, 1, 0), QString("He Sampled 0"));
        QCOMPARE(titleAt(*hier, 1, 2), QString("He Sampled 2"));
        QVERIFY(prompts.asked.isEmpty());
    }

    // Each analysis is shown with what the chain varied of it, whatever the
    // others varied: an eU and an Eb in one sample get a trace plot each,
    // titled and scaled for their quantity; an analysis whose age alone was
    // resampled (its value here never moved) is not shown as varied.
    void hierarchicalMonitorShowsEachAnalysisAsItVaried()
    {
        RunDir dir("hierarchical");
        QVERIFY(recodeAnalyses(dir.path("Corvane_Hierachical.txt"), {3, 4, 1}, 2));
        resetGlobals();
        eUvary = Ebvary = 1;
        ScriptedPrompts prompts;
        int nCurves, nHistograms;
        auto hier = build<MyWidgetHier>(0, &nCurves, &nHistograms);
        QCOMPARE(nCurves, 2);
        QCOMPARE(nHistograms, 2);
        QCOMPARE(titleAt(*hier, 0, 0), "eU % variation " + kName);
        QCOMPARE(titleAt(*hier, 0, 2), "Eb (kJ/mol) " + kName);
        QCOMPARE(titleAt(*hier, 1, 0), QString("He Sampled 0"));
        QCOMPARE(titleAt(*hier, 1, 2), QString("He Sampled 1"));
        QCOMPARE(hier->plotAt(1, 0)->axisTitle(QwtPlot::xBottom).text(), QString("eU % variation"));
        QCOMPARE(hier->plotAt(1, 2)->axisTitle(QwtPlot::xBottom).text(), QString("Eb (kJ/mol)"));
        QVERIFY(!hier->plotAt(2, 0));
        const monitor::HierarchicalFile file =
            monitor::readHierarchical(dir.path("Corvane_Hierachical.txt"), false, true, 0, nullptr);
        QCOMPARE(file.heVaried, QVector<int>({3, 4, 1}));
        QCOMPARE(curves(hier->plotAt(0, 0)).at(0)->sample(5).y(), file.he.at(0).at(5));
        QCOMPARE(curves(hier->plotAt(0, 2)).at(0)->sample(5).y(), file.he.at(1).at(5) * 0.001);
        QCOMPARE(markerX(hier->plotAt(1, 2)), file.heMean.at(1) * 0.001);
        QVERIFY(prompts.asked.isEmpty());
    }

    // A run that kept no sample: the titled plots and one message naming the file.
    void runWithoutSamples_data()
    {
        QTest::addColumn<int>("kind"); // 0 He, 1 kinetic, 2 predepositional
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("plots");
        QTest::newRow("He") << 0 << "Corvane_predictions.txt" << 6;
        QTest::newRow("kinetic") << 1 << "Corvane_predictions.txt" << 6;
        QTest::newRow("predepositional") << 2 << "Corvane_predep.txt" << 4;
    }
    void runWithoutSamples()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(int, plots);
        RunDir dir("no_samples");
        ScriptedPrompts prompts;
        prompts.answerWarning();
        int nCurves, nHistograms;
        std::unique_ptr<monitor::MonitorGrid> grid;
        if (kind == 0)
            grid = build<MyWidgetHe>(0, &nCurves, &nHistograms);
        else if (kind == 1)
            grid = build<MyWidgetKin>(1, &nCurves, &nHistograms);
        else
            grid = build<MyWidgetPredep>(1, &nCurves, &nHistograms);
        QCOMPARE(grid->plots().size(), plots);
        for (const QwtPlot* plot : grid->plots())
            QVERIFY(!plot->title().text().isEmpty());
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked.first().text,
                 dir.path(file) + ": the run kept no samples, so the monitor has nothing to show.");
    }

    // A sample without He analyses or a vitrinite value: no plot, and one message why.
    void heMonitorOfSampleWithoutHe()
    {
        RunDir dir("resampled");
        ScriptedPrompts prompts;
        prompts.answerWarning();
        int nCurves, nHistograms;
        QVERIFY(build<MyWidgetHe>(1, &nCurves, &nHistograms)->plots().isEmpty());
        QCOMPARE(nCurves + nHistograms, 0);
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked.first().text,
                 dir.path("Corvane_predictions.txt") + ": sample 2 has no He analysis or vitrinite value with a "
                                                       "positive value and error, so the monitor has nothing to show.");
    }

    void missingFileLeavesTheMonitorEmpty()
    {
        RunDir dir;
        ScriptedPrompts prompts;
        int nCurves, nHistograms;
        QVERIFY(build<MyWidgetHe>(0, &nCurves, &nHistograms)->plots().isEmpty());
        QCOMPARE(nCurves + nHistograms, 0);
        QVERIFY(build<MyWidgetKin>(0, &nCurves, &nHistograms)->plots().isEmpty());
        QVERIFY(build<MyWidgetHier>(0, &nCurves, &nHistograms)->plots().isEmpty());
        QVERIFY(build<MyWidgetPredep>(0, &nCurves, &nHistograms)->plots().isEmpty());
        QCOMPARE(nCurves + nHistograms, 0);
        QVERIFY(prompts.asked.isEmpty());
    }

    void malformedRecordIsReportedOnce()
    {
        RunDir dir("resampled");
        QFile file(dir.path("Corvane_predictions.txt"));
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Append));
        file.write("2520\t101\tnot-a-number\n");
        file.close();
        ScriptedPrompts prompts;
        prompts.answerWarning();
        int nCurves, nHistograms;
        auto he = build<MyWidgetHe>(0, &nCurves, &nHistograms);
        QCOMPARE(nHistograms, 4);
        QCOMPARE(barTotal(he->plotAt(1, 0)), 100.0); // the records before the fault are shown
        QCOMPARE(prompts.asked.size(), 1);
        QVERIFY2(prompts.asked.first().text.startsWith(dir.path("Corvane_predictions.txt") + ", line 107: "),
                 qPrintable(prompts.asked.first().text));
    }

    // The chooser of the window's export asked about the document's name
    // only: the picture saved beside it replaces a file of the user's only
    // after a question naming it, and after a No neither is written.
    void exportingAMonitorAsksBeforeReplacingThePictureBesideIt_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps the picture") << false;
        QTest::newRow("Yes replaces it") << true;
    }
    void exportingAMonitorAsksBeforeReplacingThePictureBesideIt()
    {
        QFETCH(bool, yes);
        RunDir dir("resampled");
        const int format = GraphicsFormat;
        GraphicsFormat = 0;
        ZOVEZ_P window(nullptr, kName, 8, -1, 1);
        QVERIFY(window.shownMonitor());
        const QByteArray users = "the user's own picture\n";
        QFile picture(dir.path("monitor.jpg"));
        QVERIFY(picture.open(QIODevice::WriteOnly) && picture.write(users) == users.size());
        picture.close();
        ScriptedPrompts prompts;
        prompts.answerSaveFile(dir.path("monitor.pdf"));
        prompts.answerQuestion(yes ? QMessageBox::Yes : QMessageBox::No);
        QVERIFY(QMetaObject::invokeMethod(&window, "exportSVG"));
        GraphicsFormat = format;
        QVERIFY2(prompts.lastMessage("question")
                     .contains("These files exist and will be replaced:\n  " + dir.path("monitor.jpg") + "\n"),
                 qPrintable(prompts.lastMessage("question")));
        QCOMPARE(QFile::exists(dir.path("monitor.pdf")), yes);
        QVERIFY(picture.open(QIODevice::ReadOnly));
        QCOMPARE(picture.readAll() == users, !yes);
    }

    // The results window hosts the monitor of its code; its export and its
    // print give one page per plot. Filled with a run's records, at the
    // program's fonts, the grid on screen at the window's least size and the
    // picture saved beside the document show every text whole and apart.
    void resultsWindowHostsAndExportsMonitors_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("sample");
        QTest::addColumn<int>("plots");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("later"); // iterations added to the records' numbers
        QTest::newRow("kinetic") << "resampled" << 8 << 1 << 6 << kName << 0;
        QTest::newRow("kinetic of a He sample") << "resampled" << 8 << 0 << 6 << kName << 0;
        QTest::newRow("He") << "resampled" << 9 << 0 << 6 << kName << 0;
        QTest::newRow("hierarchical") << "hierarchical" << -9 << 0 << 4 << kName << 0;
        QTest::newRow("predepositional") << "resampled" << 10 << 1 << 4 << kName << 0;
        // Iteration numbers of six digits, and a run and file name longer
        // than a plot is wide.
        QTest::newRow("kinetic, long run") << "resampled" << 8 << 1 << 6 << kLongName << 400000;
        QTest::newRow("He, long run") << "resampled" << 9 << 0 << 6 << kLongName << 400000;
    }
    void resultsWindowHostsAndExportsMonitors()
    {
        QFETCH(QString, run);
        QFETCH(int, code);
        QFETCH(int, sample);
        QFETCH(int, plots);
        QFETCH(QString, name);
        QFETCH(int, later);
        RunDir dir(run);
        QVERIFY(renumberRecords(dir.path("Corvane_predictions.txt"), later));
        // The fonts the program starts with: the largest texts a user sees.
        MyFontSize = 10;
        MyFontWeight = 75;
        PrintingToFile prompts(dir.path("printed.pdf"));
        prompts.answerPrint(true);
        ZOVEZ_P window(nullptr, name, code, -1, sample);
        auto* grid = dynamic_cast<monitor::MonitorGrid*>(window.shownMonitor());
        QVERIFY(grid);
        const auto* scroll = qobject_cast<QScrollArea*>(window.centralWidget());
        QVERIFY(scroll && scroll->widget() == grid);
        QCOMPARE(grid->plots().size(), plots);
        QCOMPARE(window.NCurves + window.NHistograms, plots);
        QCOMPARE(code == -9, dynamic_cast<MyWidgetHier*>(grid) != nullptr);
        QVERIFY(QMetaObject::invokeMethod(&window, "print"));
        QCOMPARE(pdfPages(dir.path("printed.pdf")), plots);
        MYAUTOPLOT = 1;
        window.AutoexportSVG(dir.path("monitor.pdf"));
        QCOMPARE(pdfPages(dir.path("monitor.pdf")), plots);
        // The window was never shown (as in the export of all plots): the
        // snapshot still holds the whole grid, not the corner of a widget
        // that was never laid out.
        const QImage snapshot(dir.path("monitor.jpg"));
        const QSize least = grid->minimumSizeHint();
        QVERIFY2(snapshot.width() >= least.width() && snapshot.height() >= least.height(),
                 qPrintable(QString("%1x%2").arg(snapshot.width()).arg(snapshot.height())));
        // At the document's size (297 x 210 mm at 85 dpi), drawn all over:
        // no row is left black where no widget was.
        QCOMPARE(snapshot.size(), QSize(994, 703));
        QCOMPARE(darkRows(snapshot), QList<int>());
        // Drawn in its cell, every plot has the room its titles, legend and
        // tick labels ask for, and no axis title runs into a neighbour's.
        const MonitorSnapshotLayout layout = monitorSnapshotLayout(grid, snapshot.size(), snapshot.logicalDpiX());
        QCOMPARE(layout.cells.size(), plots);
        // No empty cell takes room beside a plot: each is at least as wide
        // as its share of the columns that hold plots.
        const int shares = sharingColumns(*grid);
        const double pageShare = snapshot.width() * layout.reduction / shares - 2 * kSnapshotCellGap;
        QStringList exported;
        QList<plotcheck::PlacedTitle> exportedTitles;
        for (const auto& cell : layout.cells)
            if (cell.second.width() < pageShare)
                exported << QString("%1 drawn %2 wide").arg(cell.first->title().text()).arg(cell.second.width());
        for (const auto& cell : layout.cells)
            exported << plotcheck::renderedPlotFaults(cell.first, cell.second, snapshot.logicalDpiX(),
                                                      &exportedTitles);
        exported << plotcheck::meetingAxisTitles(exportedTitles, kTitleGap);
        QVERIFY2(exported.isEmpty(), qPrintable(exported.join('\n')));
        // On screen, at the least size the window allows, every plot of the
        // grid shows its titles and enough tick labels whole and apart. The
        // window fits its screen however many plots the grid holds; a grid
        // larger than the window keeps its room and scrolls.
        window.resize(window.minimumSize());
        window.show();
        QCoreApplication::processEvents();
        const QSize screen = window.screen()->availableGeometry().size();
        QVERIFY2(window.width() <= screen.width() && window.height() <= screen.height(),
                 qPrintable(QString("%1x%2 on a screen of %3x%4")
                                .arg(window.width()).arg(window.height())
                                .arg(screen.width()).arg(screen.height())));
        QVERIFY(grid->width() >= grid->sizeHint().width() && grid->height() >= grid->sizeHint().height());
        // A grid that the screen holds across scrolls only up and down.
        const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
        if (grid->sizeHint().width() + 2 * bar < screen.width() - 20)
            QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        QStringList faults = plotcheck::windowPlotFaults(&window);
        const auto* gridLayout = static_cast<QGridLayout*>(grid->layout());
        const QMargins around = gridLayout->contentsMargins();
        const int screenShare = (grid->width() - around.left() - around.right()) / shares -
                                2 * gridLayout->horizontalSpacing();
        for (const QwtPlot* plot : grid->plots())
            if (plot->width() < screenShare)
                faults << QString("%1 shown %2 wide of %3").arg(plot->title().text()).arg(plot->width()).arg(screenShare);
        for (const QwtPlot* plot : grid->plots())
            faults << plotcheck::sparseAxes(plot);
        faults << plotcheck::meetingAxisTitles(plotcheck::shownAxisTitles(&window), kTitleGap);
        for (const QwtPlot* plot : grid->plots())
            faults << plotcheck::cutTitleWords(plot);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // A monitor's grid at the room its plots ask for fits across the screens
    // users have (1280 x 800 and wider, less the window's frame and the
    // desktop's panels), with the window's tool and status bars: no plot
    // lies past the window's right edge, behind a scroll bar. A grid of two
    // rows fits in height as well; the He monitors' taller grids scroll up
    // and down, beside the room of their scroll bar.
    void monitorsFitCommonScreens_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("sample");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("kinetic") << "resampled" << 8 << 1 << false;
        QTest::newRow("kinetic of a He sample") << "resampled" << 8 << 0 << false;
        QTest::newRow("He") << "resampled" << 9 << 0 << true;
        QTest::newRow("hierarchical") << "hierarchical" << -9 << 0 << true;
        QTest::newRow("predepositional") << "resampled" << 10 << 1 << false;
    }
    void monitorsFitCommonScreens()
    {
        QFETCH(QString, run);
        QFETCH(int, code);
        QFETCH(int, sample);
        QFETCH(bool, scrolls);
        RunDir dir(run);
        MyFontSize = 10;
        MyFontWeight = 75;
        ZOVEZ_P window(nullptr, kName, code, -1, sample);
        const QWidget* grid = window.shownMonitor();
        QVERIFY(grid);
        // The room the shared placement leaves on a 1280 x 800 screen for a
        // window's frame and the desktop's panels.
        const QSize screen(1280 - 20, 800 - 80);
        const int bars = window.toolBar->sizeHint().height() + window.statusBar()->sizeHint().height();
        const int scrollBar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window);
        const QSize need = grid->sizeHint() + QSize(scrolls ? scrollBar : 0, bars);
        QVERIFY2(need.width() <= screen.width() && (scrolls || need.height() <= screen.height()),
                 qPrintable(QString("%1x%2 for a screen of %3x%4")
                                .arg(need.width()).arg(need.height()).arg(screen.width()).arg(screen.height())));
    }

    // The offset plots of a profile's run, on screen at the window's least
    // size and as saved: their texts whole and apart, their axes titled and
    // with enough tick labels.
    void offsetPlotsShowTheirTextsWhole_data()
    {
        QTest::addColumn<int>("single");
        QTest::addColumn<int>("chain");
        QTest::addColumn<int>("code");
        QTest::newRow("history") << 1 << 1 << 6;
        QTest::newRow("present-day histogram") << 1 << 1 << 7;
        QTest::newRow("palaeo-offset histogram") << 0 << 0 << 7;
    }
    void offsetPlotsShowTheirTextsWhole()
    {
        QFETCH(int, single);
        QFETCH(int, chain);
        QFETCH(int, code);
        QTemporaryDir dir;
        QVERIFY(QFile::copy(QString(TEST_DATA_DIR) + "/results/run_profile/CorvaneSummary.txt",
                            dir.path() + "/CorvaneSummary.txt"));
        MyPath = MyDir = dir.path();
        MyFontSize = 10;
        MyFontWeight = 75;
        ScriptedPrompts prompts;
        ZOVEZ_P window(nullptr, "profile", code, single, chain);
        QwtPlot* plot = window.shownPlot();
        QVERIFY(plot);
        window.resize(window.minimumSize());
        window.show();
        QCoreApplication::processEvents();
        QStringList faults = plotcheck::windowPlotFaults(&window) + plotcheck::sparseAxes(plot) +
                              plotcheck::untitledAxes(plot);
        const QString saved = dir.path() + "/offset.png";
        QCOMPARE(window.writeShownPlot(saved), QString());
        const QImage image(saved);
        QVERIFY(!image.isNull());
        faults << plotcheck::renderedPlotFaults(plot, QRectF(QPointF(0, 0), image.size()), image.logicalDpiX());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        QVERIFY(prompts.asked.isEmpty());
    }
};

QTEST_MAIN(SamplingMonitorsTest)
#include "test_sampling_monitors.moc"
