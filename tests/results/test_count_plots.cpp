// The count sheet's plots read from the hand-off file "Radial.txt": the
// radial plot's geometry (every grain inside the age-scale ellipse, the +-2
// band meeting it, the reference and group ages), the age-composition plot's
// groups, ranges and views, the regrouping by a dragged rectangle, and the
// length-composition plot built from the same file.

#include <QtTest>

#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>

#include "countsdialog_globals.h"
#include "fission_track_ages.h"
#include "myagecompplot.h"
#include "myplotradial.h"
#include "plot_text_check.h"
#include "test_zovez_p_support.h"

namespace {

void writeText(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Titles of the attached curves that show in the legend, in legend order.
QStringList legendTitles(QwtPlot *plot)
{
    QStringList titles;
    for (QwtPlotItem *item : plot->itemList(QwtPlotItem::Rtti_PlotCurve))
        if (item->testItemAttribute(QwtPlotItem::Legend))
            titles << item->title().text();
    return titles;
}

QPointF lastPoint(const QwtPlotCurve *curve)
{
    return curve->sample(int(curve->dataSize()) - 1);
}

// Three grains in one group around a reference age of 100 Ma.
const char *const OneGroup = "0\n1\n0.5 2.5\n3\n100 10 1 50 40\n80 8 2 60 60\n120 15 1.5 40 27\n100 0.5\n"
                             "350 1e+06 2000 100\n";
// Two groups (radial variant): ages near 50 Ma below composition 1.5, near
// 150 Ma above.
const char *const TwoGroups = "0\n2\n0.5 1.5 \n3\n50 5 1 20 30\n45 4 1.2 22 36\n55 6 1.4 18 25\n50.5 0.8 2 3\n"
                              "1.5 3 \n2\n150 10 2 60 30\n160 12 2.5 64 30\n155 0.6 4 2\n350 1e+06 2000 100\n";

// Two groups of a log plot whose central ages (60.4 and 126.0 Ma) end on the
// ellipse beside the arcs' tick values, which crowd on a small canvas.
const char *const GroupsBesideTheScale =
    "1\n2\n0.5 1.5 \n6\n62 6 0.58 40 50\n58 5 0.75 40 50\n66 8 0.92 40 50\n55 7 1.08 40 50\n"
    "60 4 1.25 40 50\n64 9 1.42 40 50\n60.4 0.91\n1.5 3 \n5\n126 12 1.65 40 50\n118 10 1.95 40 50\n"
    "131 15 2.25 40 50\n122 9 2.55 40 50\n135 14 2.85 40 50\n126.0 0.83\n350 1.3e+06 4000 88.5\n";

// One group of two grains at its own central age (Ns/Ni 10/25 and 12/30),
// every point on the reference line.
const char *const TwoGrainsAtTheReference = "1\n1\n0.399 0.501\n2\n69.6 26.1 0.4 10 25\n69.6 23.8 0.5 12 30\n"
                                            "69.6 1\n350 1e+06 2000 69.6\n";

} // namespace

class CountPlotsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString handOff() const { return dir.path() + "/Radial.txt"; }

private slots:
    void init()
    {
        resetWindowGlobals();
        MyPath = MyDir = dir.path();
        PlotAgevAge = 0;
        QFile::remove(handOff());
        QFile::remove(dir.path() + "/Axis.txt");
    }

    void radialGrainsLieInsideTheAgeScale_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("logMode");
        QTest::addColumn<int>("grains");
        QTest::newRow("one group") << QString(OneGroup) << 0 << 3;
        QTest::newRow("one group, log") << QString(OneGroup).replace(0, 1, "1") << 1 << 3;
        QTest::newRow("two groups") << QString(TwoGroups) << 0 << 5;
        QTest::newRow("two groups, log") << QString(TwoGroups).replace(0, 1, "1") << 1 << 5;
    }

    void radialGrainsLieInsideTheAgeScale()
    {
        QFETCH(QString, file);
        QFETCH(int, logMode);
        QFETCH(int, grains);
        writeText(handOff(), file);
        MyplotRadial plot(nullptr, "S1");
        QCOMPARE(log_radial, logMode);
        QCOMPARE(plot.NGrains, grains);
        const double t0 = 100.0;
        QCOMPARE(plot.meanagelog, t0);
        QVERIFY(qFuzzyCompare(plot.meanage, logMode ? std::log(t0 + Ca) : t0));
        for (int i = 0; i < grains; ++i) {
            const double t = plot.agelog[i], s = plot.errorlog[i];
            const double x = logMode ? (t + Ca) / s : 1.0 / s;
            const double z = logMode ? std::log(t + Ca) : t;
            QVERIFY(qFuzzyCompare(plot.error[i], x));
            QCOMPARE(float(plot.age[i]), float((z - plot.meanage) * x));
            // The grain's age is the slope of the line through it.
            QVERIFY(std::fabs(plot.meanage + plot.age[i] / plot.error[i] - z) < 1e-4);
            // Inside the ellipse, with a tenth of the distance to spare along
            // the line to the ellipse point above or below the grain.
            const double y = plot.age[i];
            const double e = plot.Yradius * std::sqrt(1.0 - std::pow(x / plot.Xradius, 2));
            QVERIFY(std::fabs(y) < e);
            // Ten widenings at most: the last one is drawn even when a grain
            // is still nearer to the scale than that.
            if (plot.scaleFactor < 2.1 - 1e-9)
                QVERIFY2(1.1 * std::hypot(x, y) <= std::hypot(x, e) + 1e-9,
                     qPrintable(QString("grain %1 at (%2, %3), ellipse ordinate %4").arg(i).arg(x).arg(y).arg(e)));
        }
        QCOMPARE(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), 1.2 * plot.Xradius);
        QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(), QString(logMode ? "log 1/Error" : "1/Error"));
        QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), QString(logMode ? "log(Age)/Error" : "Age/Error"));
        // The +-2 band of every drawn group ends on the ellipse.
        for (int g = 0; g < plot.Ncomponents; ++g) {
            if (!plot.d_crvage[4 * g])
                continue;
            for (QwtPlotCurve *band : {plot.d_crvage[4 * g], plot.d_crvage[4 * g + 1]}) {
                const QPointF end = lastPoint(band);
                const double r = std::pow(end.x() / plot.Xradius, 2) + std::pow(end.y() / plot.Yradius, 2);
                QVERIFY(std::fabs(r - 1.0) < 1e-9);
            }
            // The central-age line points at the group's central age.
            const QPointF end = lastPoint(plot.d_crvage[4 * g + 2]);
            if (plot.Ncomponents > 1)
                QVERIFY(std::fabs(end.y() / end.x() - (plot.cenAge[g] - plot.meanage)) < 1e-9);
        }
        const QStringList axis = readLines(dir.path() + "/Axis.txt");
        QCOMPARE(axis.size(), 4);
        QVERIFY(axis[0].startsWith("0|0|"));
        QCOMPARE(axis[1], QString("1| | | |"));
        QVERIFY(axis[2].startsWith("2|-"));
        QCOMPARE(axis[3], QString("3| | | |"));
    }

    void radialLegendAndLabels_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("legend");
        QTest::addColumn<QStringList>("groupLabels");
        QTest::newRow("one group: the widened extremes")
            << QString(OneGroup) << QStringList{"0.999 >", "< 2.002"} << QStringList{"100.0 Ma 0.50"};
        // The second group holds two grains: its lines and label are drawn.
        QTest::newRow("two groups") << QString(TwoGroups) << QStringList{"0.999 >", "< 1.500 >", "< 3.000"}
                                    << QStringList{"50.5 Ma 0.80", "155.0 Ma 0.60"};
        QString single = QString(TwoGroups).replace("1.5 3 \n2\n150 10 2 60 30\n", "1.5 3 \n1\n");
        QTest::newRow("a group of one grain: points, no lines")
            << single << QStringList{"0.999 >", "< 1.500 >", "< 3.000"} << QStringList{"50.5 Ma 0.80"};
    }

    void radialLegendAndLabels()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, legend);
        QFETCH(QStringList, groupLabels);
        writeText(handOff(), file);
        MyplotRadial plot(nullptr, "S1");
        QCOMPARE(legendTitles(&plot), legend);
        QStringList labels;
        for (QwtPlotMarker *m : plot.d_mrkrage)
            if (m)
                labels << m->label().text();
        QCOMPARE(labels, groupLabels);
        QCOMPARE(plot.d_mrkr[0]->label().text(), QString("100.0"));
        QCOMPARE(plot.title().text(), QString("S1"));
    }

    // At the window's least size and the widths just above it, the group
    // labels, the reference age and the arcs' values lie apart, on the canvas
    // and off the points and lines; every group keeps its label.
    void radialTextsStandApartAtTheLeastSize_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("groups beside the scale, log") << QString(GroupsBesideTheScale);
        QTest::newRow("groups beside the scale") << QString(GroupsBesideTheScale).replace(0, 1, "0");
        QTest::newRow("two groups, log") << QString(TwoGroups).replace(0, 1, "1");
        QTest::newRow("two groups") << QString(TwoGroups);
        // One group: its label and the reference age end at the same point.
        QTest::newRow("one group") << QString(OneGroup);
        QTest::newRow("one group, log") << QString(OneGroup).replace(0, 1, "1");
        QTest::newRow("one group at the reference, log") << QString(TwoGrainsAtTheReference);
        QTest::newRow("one group at the reference") << QString(TwoGrainsAtTheReference).replace(0, 1, "0");
    }

    void radialTextsStandApartAtTheLeastSize()
    {
        QFETCH(QString, file);
        writeText(handOff(), file);
        ZOVEZ_P w(nullptr, "S1", -1, -1, -1);
        const QSize least = w.minimumSize();
        w.resize(least);
        w.show();
        MyplotRadial *plot = w.radialPlot();
        QVERIFY(plot);
        // A label pushed against the canvas's edge must still find its free
        // place, whatever rounding the width's scale brings.
        for (int width = least.width(); width <= least.width() + 60; width += 3) {
            w.resize(width, least.height());
            QCoreApplication::processEvents();
            // The reference age stands off the dashed reference line too.
            const QStringList faults = plotcheck::plotFaults(plot) + plotcheck::overlappingMarkerLabels(plot) +
                                       plotcheck::labelsOverData(plot) + plotcheck::labelsOverMarkerLines(plot);
            QVERIFY2(faults.isEmpty(), qPrintable(QString("width %1:\n").arg(width) + faults.join('\n')));
            QVERIFY(plot->d_mrkr[0]->isVisible());
            for (int g = 0; g < plot->Ncomponents; ++g)
                QVERIFY(plot->d_mrkrage[g] && plot->d_mrkrage[g]->isVisible());
        }
    }

    // With the font a session starts with, the title, the axis titles, the
    // tick values and the labels are all in one sans-serif family.
    void radialTextsAreInOneSansFamily()
    {
        writeText(handOff(), TwoGroups);
        ZOVEZ_P w(nullptr, "S1", -1, -1, -1);
        MyplotRadial *plot = w.radialPlot();
        QVERIFY(plot);
        const QStringList faults = plotcheck::mixedOrSerifFamilies(plot);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void radialOfAnEmptyFileIsEmpty()
    {
        MyplotRadial plot(nullptr, "S1");
        QCOMPARE(plot.NGrains, 0);
        QCOMPARE(log_radial, 0);
        QVERIFY(QFile::exists(handOff())); // the read-write open leaves it, empty
        QVERIFY(legendTitles(&plot).isEmpty());
    }

    void radialReadoutGivesTheAgeOfTheSlope()
    {
        writeText(handOff(), QString(OneGroup).replace(0, 1, "1"));
        ZOVEZ_P w(nullptr, "S1", -1, -1, -1);
        QVERIFY(w.radialPlot());
        QwtPlot *plot = w.shownPlot();
        plot->replot();
        const double x = 2.0, y = 0.5;
        const QPoint pos(int(plot->transform(QwtPlot::xBottom, x)), int(plot->transform(QwtPlot::yLeft, y)));
        const QString text = w.readoutText(pos);
        const QStringList parts = text.split(' ');
        const double px = plot->invTransform(QwtPlot::xBottom, pos.x()),
                     py = plot->invTransform(QwtPlot::yLeft, pos.y());
        const double age = std::exp(std::log(100.0 + Ca) + py / px) - Ca;
        QVERIFY2(text.contains(QString("Age = %1").arg(age, 0, 'g', 6)), qPrintable(text));
    }

    void compositionPlotGroupsAndRanges_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("plotAgevAge");
        QTest::addColumn<bool>("ageOnly");
        QTest::addColumn<QString>("bottomTitle");
        QTest::addColumn<QStringList>("legend");
        QTest::addColumn<double>("compmin");
        QTest::addColumn<double>("compmax");
        const QString twoGroups = "0\n2\n0.5 1.5\n2\n50 5 1 20 30\n45 4 1.2 22 36\n50.5 0.8\n350 1e+06 2000 50.5\n"
                                  "1.5 3\n2\n150 10 2 60 30\n160 12 2.5 64 30\n155 0.6\n350 1e+06 2000 155\n";
        QTest::newRow("age against composition")
            << twoGroups << 0 << false << "Composition" << QStringList{"50.5 Ma Pchi : 0.800", "155.0 Ma Pchi : 0.600"}
            << 0.5 * 0.999 << 3.0 * 1.001;
        // The ages then lie outside the composition bounds of the groups.
        QTest::newRow("the sheet in age against age") << twoGroups << 1 << true << "Age (Ma)" << QStringList{}
                                                       << 0.5 * 0.999 << 3.0 * 1.001;
        QTest::newRow("values that are the ages")
            << "0\n1\n45 60\n2\n50 5 50 20 30\n55 4 55 22 36\n52 0.9\n350 1e+06 2000 52\n" << 0 << true << "Age (Ma)"
            << QStringList{"52.0 Ma Pchi : 0.900"} << 45 * 0.999 << 60 * 1.001;
        QTest::newRow("negative compositions pad outwards")
            << "0\n1\n-0.5 -0.1\n2\n50 5 -0.5 20 30\n55 4 -0.2 22 36\n52 0.9\n350 1e+06 2000 52\n" << 0 << false
            << "Composition" << QStringList{"52.0 Ma Pchi : 0.900"} << -0.5005 << -0.0999;
        QTest::newRow("a group without grains keeps its lines only")
            << "0\n2\n0.5 1.5\n0\n0 0\n350 1e+06 2000 0\n1.5 3\n1\n150 10 2 60 30\n150 1\n350 1e+06 2000 150\n" << 0
            << false << "Composition" << QStringList{"150.0 Ma Pchi : 1.000"} << 0.5 * 0.999 << 3.0 * 1.001;
    }

    void compositionPlotGroupsAndRanges()
    {
        QFETCH(QString, file);
        QFETCH(int, plotAgevAge);
        QFETCH(bool, ageOnly);
        QFETCH(QString, bottomTitle);
        QFETCH(QStringList, legend);
        QFETCH(double, compmin);
        QFETCH(double, compmax);
        writeText(handOff(), file);
        PlotAgevAge = plotAgevAge;
        MyAgeCompPlot plot(nullptr, "S1");
        QCOMPARE(plot.AgeOnly, ageOnly);
        QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(), bottomTitle);
        QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), QString("Age (Ma)"));
        QCOMPARE(legendTitles(&plot), legend);
        QVERIFY(std::fabs(plot.compmin - compmin) < 1e-12);
        QVERIFY(std::fabs(plot.compmax - compmax) < 1e-12);
        int boundaryLines = 0;
        for (QwtPlotCurve *line : plot.d_crvGroup)
            boundaryLines += line && line->plot() == &plot;
        QCOMPARE(boundaryLines, 2 * plot.Ncomponents);
        // Every grain lies inside the vertical range.
        const QwtScaleDiv y = plot.axisScaleDiv(QwtPlot::yLeft);
        for (int i = 0; i < plot.ArraySize; ++i)
            QVERIFY(y.lowerBound() <= plot.age[i] && plot.age[i] <= y.upperBound());
        if (plotAgevAge)
            for (int i = 0; i < plot.ArraySize; ++i)
                QCOMPARE(plot.comp[i], plot.age[i]);
        QCOMPARE(readLines(dir.path() + "/Axis.txt").size(), 4);
    }

    void lengthPlotEqualsTheAgeCompositionPlot()
    {
        const QString file = "0\n2\n0.5 1.5\n2\n50 5 1 20 30\n45 4 1.2 22 36\n50.5 0.8\n350 1e+06 2000 50.5\n"
                             "1.5 3\n1\n150 10 2 60 30\n155 0.6\n350 1e+06 2000 155\n";
        writeText(handOff(), file);
        MyAgeCompPlot ages(nullptr, "S1");
        const QStringList axis = readLines(dir.path() + "/Axis.txt");
        MyLenCompPlot lengths(nullptr, "S1");
        QCOMPARE(legendTitles(&lengths), legendTitles(&ages));
        QCOMPARE(readLines(dir.path() + "/Axis.txt"), axis);
        QCOMPARE(lengths.ArraySize, ages.ArraySize);
        for (int g = 0; g < 2; ++g)
            QCOMPARE(lengths.d_dot[g]->dataSize(), ages.d_dot[g]->dataSize());
    }

    void pickedGrainsFormAGroupOfTheirOwn_data()
    {
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<QVector<double>>("upper");
        QTest::addColumn<QVector<int>>("sizes");
        const double top = 10.0 * 1.001 * 1.001; // compmax padded, then the last bound
        QTest::newRow("a middle range splits the group") << 4.5 << 8.5 << QVector<double>{4, 9, top}
                                                          << QVector<int>{2, 2, 1};
        QTest::newRow("a left edge on a grain takes it") << 3.0 << 4.0 << QVector<double>{2, 4, top}
                                                          << QVector<int>{1, 1, 3};
        QTest::newRow("a right edge on a grain leaves it") << 0.0 << 3.0 << QVector<double>{2, top}
                                                            << QVector<int>{1, 4};
        QTest::newRow("an empty rectangle only recomputes") << 0.0 << 0.0 << QVector<double>{top}
                                                             << QVector<int>{5};
    }

    void pickedGrainsFormAGroupOfTheirOwn()
    {
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(QVector<double>, upper);
        QFETCH(QVector<int>, sizes);
        writeText(handOff(), "0\n1\n1 10\n5\n20 2 1 20 40\n30 3 3 30 40\n40 4 5 40 40\n50 5 8 50 40\n"
                             "60 6 10 60 40\n35 0.1\n350 1e+06 2000 35\n");
        ZOVEZ_P w(nullptr, "S1", -1, -1, -2);
        MyAgeCompPlot *plot = w.ageCompPlot();
        QVERIFY(plot);
        w.selectedComp(QRectF(QPointF(left, 0.0), QPointF(right, 100.0)));
        QCOMPARE(plot->Ncomponents, upper.size());
        QStringList expectedLegend;
        int first = 0;
        for (int g = 0; g < upper.size(); ++g) {
            QVERIFY2(std::fabs(plot->compU[g] - upper[g]) < 1e-9, qPrintable(QString::number(plot->compU[g])));
            QCOMPARE(plot->NArraySize[g], sizes[g]);
            std::vector<double> ns(plot->Ns + first, plot->Ns + first + sizes[g]);
            std::vector<double> ni(plot->Ni + first, plot->Ni + first + sizes[g]);
            ftages::CentralAgeOptions options;
            options.grainZetaVariance = 0.000625;
            const ftages::CentralAge c = ftages::centralAge(ns.data(), ni.data(), sizes[g], 2000, 350, 1e6, options);
            QVERIFY(std::fabs(plot->cenAge[g] - c.age) < 1e-3 * c.age);
            expectedLegend << QString::number(plot->cenAge[g], 'f', 1) + " Ma Pchi : " + QString::number(plot->chi[g], 'f', 3);
            for (int i = first; i < first + sizes[g]; ++i)
                QCOMPARE(plot->classify[i], g + 1);
            first += sizes[g];
        }
        QCOMPARE(legendTitles(plot), expectedLegend);
        QCOMPARE(plot->compL[0], plot->compmin);
    }

    void aSelectionOfMoreThanTwentyGroupsIsRefused()
    {
        QString file = "0\n1\n1 50\n45\n";
        for (int i = 0; i < 45; ++i)
            file += QString("%1 1 %2 10 20\n").arg(10 + i).arg(1 + i);
        file += "30 0.5\n350 1e+06 2000 30\n";
        writeText(handOff(), file);
        ZOVEZ_P w(nullptr, "S1", -1, -1, -2);
        MyAgeCompPlot *plot = w.ageCompPlot();
        // Single grains picked one by one, apart: each adds two groups.
        for (int k = 0; k < 9; ++k)
            w.selectedComp(QRectF(QPointF(2 + 4 * k, 0), QPointF(3 + 4 * k, 1)));
        QCOMPARE(plot->Ncomponents, 19);
        const std::vector<double> bounds(plot->compU, plot->compU + 19);
        // The next would make 21 groups: refused whole.
        w.selectedComp(QRectF(QPointF(40, 0), QPointF(41, 1)));
        QCOMPARE(plot->Ncomponents, 19);
        QCOMPARE(std::vector<double>(plot->compU, plot->compU + 19), bounds);
        QCOMPARE(plot->classify[39], plot->classify[38]);
    }

    void viewSwitchKeepsItsRanges()
    {
        writeText(handOff(), "0\n1\n-0.5 2\n2\n50 5 -0.5 20 30\n55 4 2 22 36\n52 0.9\n350 1e+06 2000 52\n");
        ZOVEZ_P w(nullptr, "S1", -1, -1, -2);
        MyAgeCompPlot *plot = w.ageCompPlot();
        QCOMPARE(w.btnSynthetic->text(), QString("Plot Age v Age"));
        for (int round = 0; round < 2; ++round) {
            QMetaObject::invokeMethod(&w, "GetAgevAge");
            QCOMPARE(PlotAgevAge, 1);
            QCOMPARE(plot->axisTitle(QwtPlot::xBottom).text(), QString("Age (Ma)"));
            QCOMPARE(plot->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 50 * 0.9);
            QCOMPARE(plot->axisScaleDiv(QwtPlot::yLeft).upperBound(), 55 * 1.1);
            QVERIFY(plot->d_crv1R->plot() == plot && !plot->d_crv1->plot());
            QVERIFY(plot->d_crvR[0]->plot() == plot && !plot->d_crv[0]->plot());
            QCOMPARE(w.btnSynthetic->text(), QString("Plot Age v Comp"));
            QMetaObject::invokeMethod(&w, "GetAgevComp");
            QCOMPARE(PlotAgevAge, 0);
            QCOMPARE(plot->axisTitle(QwtPlot::xBottom).text(), QString("Composition"));
            // A negative lower composition moves outwards by 10 %.
            QCOMPARE(plot->axisScaleDiv(QwtPlot::xBottom).lowerBound(), plot->xmin * 1.1);
            QVERIFY(plot->d_crv[0]->plot() == plot && !plot->d_crvR[0]->plot());
            QCOMPARE(w.btnSynthetic->text(), QString("Plot Age v Age"));
        }
    }

    void resultsWindowCentralAge_data()
    {
        QTest::addColumn<QVector<double>>("ns");
        QTest::addColumn<QVector<double>>("ni");
        QTest::addColumn<double>("age");
        QTest::addColumn<double>("pChi");
        const double b = 7.75625e-11 * 350 * 1e6;
        const double one = 6446.414182111201 * std::log(1 + b * 10 / 20.0);
        QTest::newRow("one grain: its own age") << QVector<double>{10} << QVector<double>{20} << one << 1.0;
        QTest::newRow("no spontaneous tracks: age 0") << QVector<double>{0, 0} << QVector<double>{20, 30} << 0.0 << 1.0;
        QTest::newRow("no induced tracks: no age") << QVector<double>{5, 6} << QVector<double>{0, 0} << 0.0 << 1.0;
    }

    void resultsWindowCentralAge()
    {
        QFETCH(QVector<double>, ns);
        QFETCH(QVector<double>, ni);
        QFETCH(double, age);
        QFETCH(double, pChi);
        ZOVEZ_P w(nullptr, "S1", -1, -1, -2);
        float err = -1, p = -1;
        const float got = w.GetCentral_age(ns.data(), ni.data(), ns.size(), 2000, 350, 1e6, &err, &p);
        QVERIFY(std::fabs(got - age) < 1e-3);
        QCOMPARE(double(p), pChi);
        QVERIFY(std::isfinite(err));
        if (ns.size() == 1)
            QVERIFY(std::fabs(err - age * std::sqrt(1 / 10.0 + 1 / 20.0 + 1 / 2000.0 + 0.000625)) < 1e-3);
    }
};

QTEST_MAIN(CountPlotsTest)
#include "test_count_plots.moc"
