// The prediction profile and the reading of a model's per-sample blocks from
// the run summary: real sampler runs of each data kind, the export file of a
// three-sample profile against its golden copy, the checkable legend, the
// "Ignore Input Data" switch, and summaries cut short or malformed.

#include <QtTest>

#include "plot_text_check.h"
#include "test_plot_pred_support.h"
#include "zovez_p.h"
#include "zovez_plotpred.h"
#include "zovez_plotpred_profile_data.h"
#include "zovez_plotpred_summary.h"

#include <qwt_legend_label.h>
#include <qwt_scale_div.h>

#include <algorithm>

class PlotPredProfileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString dir() const { return m_dir.path(); }
    QString summary() const { return dir() + "/CorvaneSummary.txt"; }

    predsum::ModelBlocks read(int single)
    {
        predsum::ModelBlocks blocks;
        predsum::ReadError error;
        if (!predsum::readModel(summary(), predsum::modelOf(single), &blocks, &error))
            qWarning() << error.message();
        return blocks;
    }

    // The summary of the profile run with its text cut after the line that
    // contains `marker` (its `occurrence`-th one, from 1).
    void writeProfileCutAfter(const QString& marker, int occurrence)
    {
        const QStringList lines = readLines(predFixture("profile/CorvaneSummary.txt"));
        QStringList kept;
        int seen = 0;
        for (const QString& line : lines) {
            kept << line;
            if (line.contains(marker) && ++seen == occurrence)
                break;
        }
        writeText(summary(), kept.join('\n') + "\n");
    }

private slots:
    void init()
    {
        QVERIFY(startEmptyRun(m_dir));
        resetPredictionGlobals(dir());
    }

    // ---- The reader ------------------------------------------------------------------

    void readsEachModelOfEachRun_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("single");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("analyses"); // of the first sample
        for (int single : {-1, 0, 1, 100}) {
            const QByteArray s = QByteArray::number(single);
            QTest::newRow("example " + s) << "example" << single << 1 << 0;
            QTest::newRow("helium " + s) << "helium" << single << 1 << 5;
            QTest::newRow("vitrinite " + s) << "vitrinite" << single << 1 << 0;
            QTest::newRow("profile " + s) << "profile" << single << 3 << 3;
        }
    }

    void readsEachModelOfEachRun()
    {
        QFETCH(QString, kind);
        QFETCH(int, single);
        QFETCH(int, samples);
        QFETCH(int, analyses);
        QVERIFY(usePredRun(kind, dir()));
        const predsum::ModelBlocks blocks = read(single);
        QCOMPARE(blocks.samples.size(), samples);
        for (int s = 0; s < samples; ++s) {
            QCOMPARE(blocks.samples.at(s).index, s);
            QCOMPARE(blocks.samples.at(s).parts.size(), 1);
            QVERIFY(blocks.samples.at(s).parts.first().table.present);
        }
        QCOMPARE(blocks.samples.first().parts.first().he.size(), analyses);
        QCOMPARE(blocks.samples.first().vitrinite.isEmpty(), kind != "vitrinite");
        const bool expected = single > 0;
        for (const predsum::SampleBlock& b : blocks.samples)
            QCOMPARE(b.hasModelLikelihood, expected);
    }

    void profileValuesAsWritten()
    {
        QVERIFY(usePredRun("profile", dir()));
        const predsum::ModelBlocks blocks = read(-1);
        // The fixture's maximum-likelihood section, as the sampler wrote it.
        QVERIFY(blocks.likelihood < 0 && blocks.posterior < blocks.likelihood);
        QVERIFY(!blocks.forward);
        const predsum::SampleBlock& top = blocks.samples.at(0);
        QCOMPARE(top.elevation, 2000.0);
        const predsum::GroupPart& p = top.parts.first();
        QCOMPARE(p.observedAge(), 71.9);
        QCOMPARE(p.ageError(), 6.4);
        QCOMPARE(p.observedLength(), 13.21);
        const predsum::HeAnalysis& he = p.he.first();
        QCOMPARE(he.observed, 45.0);
        QCOMPARE(he.error, 3.0); // error scaling 1
        QCOMPARE(he.mineral, 0);
        QVERIFY(he.closure > 0);
        QCOMPARE(blocks.samples.at(1).parts.first().he.size(), 0); // the middle sample has no He data
        const predsum::SampleBlock& bottom = blocks.samples.at(2);
        QCOMPARE(bottom.parts.first().he.size(), 4);
        QCOMPARE(bottom.parts.first().he.at(2).mineral, 1); // zircon
    }

    void expectedAndModeLikelihoods()
    {
        QVERIFY(usePredRun("profile", dir()));
        const predsum::ModelBlocks expected = read(1), mode = read(100);
        QCOMPARE(expected.samples.size(), 3);
        QCOMPARE(mode.samples.size(), 3);
        // The shown value sums the samples' terms of the model's own lines.
        double sum = 0;
        for (const predsum::SampleBlock& b : expected.samples)
            sum += b.modelLikelihood;
        QVERIFY(qAbs(expected.shownLikelihood() - sum) < 1e-3);
        QVERIFY(expected.shownLikelihood() != mode.shownLikelihood());
    }

    // The profile's mode histories break the rate limit: the sampler's
    // penalty of -1e30 is no likelihood to print.
    void modeOutsideThePriorSaysSo()
    {
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_plotPred mode(nullptr, "profile", 100, 3);
        QCOMPARE(mode.title().text(), QString("profile : Mode LL= outside the prior"));
        ZOVEZ_plotPred expected(nullptr, "profile", 1, 3);
        QVERIFY(expected.title().text().startsWith("profile : Expected LL= -294.88"));
    }

    void unreadableSummaries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("single");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("says");
        QTest::newRow("no section") << "HIERACHICAL 0\nCHAIN 2 2 1\nCHAIN END\n" << 0 << 4 << "\"Max Post\"";
        QTest::newRow("no model line") << "Max Like\n" << -1 << 2 << "model line";
        QTest::newRow("empty section") << "Max Like\nLL = -1 Posterior -2\n1\n0 10 5 0\nMax Post\n" << -1 << 1
                                       << "holds no sample";
        QTest::newRow("block without data")
            << "Max Like\nLL = -1 Posterior -2\n\nSample ID 0 Elevation 5 scale = 0 LL = -1 -1\n0\n0\n10 5\n"
               "Oldest trk = 5 1 2 0 0\n1 2 3\n"
            << -1 << 9 << "14 numbers";
        QTest::newRow("too many analyses")
            << "Max Like\nLL = -1 Posterior -2\nSample ID 0 Elevation 5 scale = 0 LL = -1 -1\n0\n0\n10 5\n"
               "Oldest trk = 5 1 2 0 0\n1 2 3 4 5 6 7 8 9 10 11 12 13 14\n0 0 0 0 0 0 0\nHe = 31 0\n"
            << -1 << 10 << "31 He analyses";
    }

    void unreadableSummaries()
    {
        QFETCH(QString, text);
        QFETCH(int, single);
        QFETCH(int, line);
        QFETCH(QString, says);
        writeText(summary(), text);
        predsum::ModelBlocks blocks;
        predsum::ReadError error;
        QVERIFY(!predsum::readModel(summary(), predsum::modelOf(single), &blocks, &error));
        QCOMPARE(error.line, line);
        QVERIFY2(error.message().startsWith(summary() + ", line " + QString::number(line) + ": "),
                 qPrintable(error.message()));
        QVERIFY2(error.what.contains(says), qPrintable(error.what));
    }

    void summaryCutShortNamesItsEnd_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<int>("occurrence");
        QTest::newRow("in a histogram") << "Oldest trk" << 1;
        QTest::newRow("in an analysis") << "HeR = " << 2;
        QTest::newRow("in a profile table") << "HeProfile" << 1;
    }

    void summaryCutShortNamesItsEnd()
    {
        QFETCH(QString, marker);
        QFETCH(int, occurrence);
        writeProfileCutAfter(marker, occurrence);
        const int lines = readLines(summary()).size();
        predsum::ModelBlocks blocks;
        predsum::ReadError error;
        QVERIFY(!predsum::readModel(summary(), predsum::Model::MaxLikelihood, &blocks, &error));
        QCOMPARE(error.line, lines + 1);
        QVERIFY2(error.what.startsWith("the file ends where"), qPrintable(error.what));
    }

    void shortenedForDisplay_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("extra");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1.234567") << "1.234567" << 2 << "1.234";
        QTest::newRow("12.345678") << "12.345678" << 2 << "12.34";
        QTest::newRow("1234.567890") << "1234.567890" << 2 << "1234.";
        QTest::newRow("-1.000000") << "-1.000000" << 2 << "-1.00";
        QTest::newRow("0.000000") << "0.000000" << 2 << "0.000";
        QTest::newRow("rule 2 123.456") << "123.456" << 1 << "123";
        QTest::newRow("rule 2 1.23456") << "1.23456" << 1 << "1.234";
    }

    void shortenedForDisplay()
    {
        QFETCH(QString, word);
        QFETCH(int, extra);
        QFETCH(QString, shown);
        QCOMPARE(predsum::shortened(word, extra), shown);
    }

    // ---- What the profile draws ------------------------------------------------------

    void heliumSpreadAndOrder()
    {
        QVERIFY(usePredRun("profile", dir()));
        predplot::ProfileOptions options;
        options.samples = 3;
        const predplot::ProfileData d = predplot::profileData(read(-1), options);
        QCOMPARE(d.ages.size(), 3);
        QCOMPARE(d.lengths.size(), 3);
        QCOMPARE(d.grains.size(), 7);
        // The top sample's three grains: oldest observed age at the top,
        // spread over 5 % of the elevation (P = 100 m).
        QCOMPARE(d.grains.at(0).observed, 52.0);
        QCOMPARE(d.grains.at(0).elevation, 2000 + 2.0 / 3 * 100);
        QCOMPARE(d.grains.at(2).observed, 38.0);
        QCOMPARE(d.grains.at(2).elevation, 2000.0);
        // The bottom sample follows one at 1500 m: spread over half the gap.
        QCOMPARE(d.grains.at(3).elevation, 1000 + 3.0 / 4 * 250);
        QCOMPARE(d.grains.at(3).observed, 70.0);
        QCOMPARE(d.grains.last().elevation, 1000.0);
        QCOMPARE(d.grains.last().observed, 12.0);
    }

    void placeholderSampleKeepsItsPredictionsOnly()
    {
        QVERIFY(usePredRun("profile", dir()));
        int dummy[50] = {};
        dummy[2] = 1; // the bottom sample
        predplot::ProfileOptions options;
        options.samples = 3;
        options.dummy = dummy;
        const predplot::ProfileData d = predplot::profileData(read(-1), options);
        QCOMPARE(d.ages.at(2).observed, -100.0);
        QCOMPARE(d.lengths.at(2).observed, -100.0);
        QVERIFY(d.ages.at(2).predicted > 0);
        QCOMPARE(d.grains.last().observed, -100.0);
        QCOMPARE(d.ages.at(1).observed, 46.6);
        // The placeholder's observations take no part in the age range.
        QVERIFY(d.y1min > 0);
    }

    // A profile of placeholder samples alone (a detrital run whose river
    // sample has no grain ages of its own) has no value to draw: the plot says
    // so, with no axis, where it once showed an empty frame under a "VR (%)"
    // axis from -0.6 to 0.6.
    void profileOfPlaceholdersAloneSaysThereIsNothingToPlot()
    {
        QString text = "Max Like\nLL = -1 Posterior -2\n1\n 0 100 120 0\n 1 0 10 0\n";
        for (int s = 0; s < 2; ++s) {
            text += QString("\n\nSample ID %1 Elevation %2 scale = 0 LL = 0 0\n0\n1\n100 120 0\n0 10 0\n")
                        .arg(s)
                        .arg(2000 - 500 * s);
            text += "Oldest trk = 0 0 0 0 0\n"
                    "2000 0 -1 0 0 0 0 0 0 -1 0 0 0 0\n0 0 0 0 0 0 0\nHe = 0 0\n";
            for (int b = 1; b <= 20; ++b)
                text += QString("%1 %2 0\n").arg(b).arg(b - 0.5);
            text += "\n\n";
            for (int k = 1; k <= 200; ++k)
                text += QString("%1 %2 0 0 0\n").arg(k).arg(0.1 * k);
        }
        writeText(summary(), text);
        ScriptedPrompts prompts;
        ZOVEZ_plotPred plot(nullptr, "run", -1, 2);
        QCOMPARE(prompts.asked.size(), 0);
        for (int axis = 0; axis < QwtPlot::axisCnt; ++axis)
            QVERIFY2(!plot.axisEnabled(axis), qPrintable(plot.axisTitle(axis).text()));
        QStringList said;
        for (const QwtPlotItem* item : plot.itemList(QwtPlotItem::Rtti_PlotMarker))
            said << static_cast<const QwtPlotMarker*>(item)->label().text();
        QCOMPARE(said, QStringList{"Nothing to plot:\nno sample of the profile has data or predictions to show"});
        QCOMPARE(plot.title().text(), QString("run : Max. Likelihood LL= -1.00"));
    }

    void runningMeans_data()
    {
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("spread");
        QTest::newRow("one value") << QVector<double>{7} << 7.0 << 0.0;
        QTest::newRow("two values") << QVector<double>{10, 14} << 12.0 << 4 / std::sqrt(2.0);
        QTest::newRow("three values") << QVector<double>{1, 2, 3} << 2.0 << 1.0;
        QTest::newRow("three ages") << QVector<double>{10, 20, 30} << 20.0 << 10.0;
        // Equal ages that single precision cannot hold exactly.
        QTest::newRow("three equal ages") << QVector<double>{1.248267, 1.248267, 1.248267} << 1.248267 << 0.0;
        // The first age's rounding to single precision once counted as a
        // deviation of that age's size: 0.004 Ma here, 0.12 Ma near 1000 Ma.
        QTest::newRow("three equal AHe ages") << QVector<double>{29.9684, 29.9684, 29.9684} << 29.9684 << 0.0;
        QTest::newRow("three equal old ages") << QVector<double>{999.944, 999.944, 999.944} << 999.944 << 0.0;
    }

    void runningMeans()
    {
        QFETCH(QVector<double>, values);
        QFETCH(double, mean);
        QFETCH(double, spread);
        predplot::RunningMean m;
        for (double v : values)
            m.add(v);
        QVERIFY(qAbs(m.mean - mean) < 1e-5);
        QVERIFY(qAbs(m.spread() - spread) < 1e-5);
    }

    void profileOfEachRun_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("samples");
        QTest::addColumn<QStringList>("legend");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("bottom");
        QTest::addColumn<QString>("left");
        QTest::newRow("example") << "example" << 1
                                 << QStringList{"FT Age Obs", "FT Age Pred", "Sampled FTA Pred", "MTL Proj", "MTL Pred",
                                                "Sampled MTL Pred.", "Kin In", "Kin Pred", "Kin Sampled"}
                                 << "Age (Ma)" << "MTL microns" << "Elevation (m)";
        QTest::newRow("helium") << "helium" << 1
                                << QStringList{"Sampled Pred. Zr", "Sampled Pred. Ap", "AHe Age Pred", "AHe Age Obs",
                                               "ZHe Age Obs", "ZHe Age Pred"}
                                << "Age (Ma)" << "Age (Ma)" << "Elevation (m)";
        QTest::newRow("vitrinite") << "vitrinite" << 1 << QStringList{"VR Pred", "VR Obs"} << "VR (%)" << "VR (%)"
                                   << "Depth (m)";
    }

    void profileOfEachRun()
    {
        QFETCH(QString, kind);
        QFETCH(int, samples);
        QFETCH(QStringList, legend);
        QFETCH(QString, top);
        QFETCH(QString, bottom);
        QFETCH(QString, left);
        QVERIFY(usePredRun(kind, dir()));
        ScriptedPrompts prompts;
        ZOVEZ_plotPred plot(nullptr, kind, -1, samples);
        QCOMPARE(prompts.asked.size(), 0);
        QVERIFY2(legendTitles(plot) == legend, qPrintable(legendTitles(plot).join(", ")));
        QCOMPARE(plot.axisTitle(QwtPlot::xTop).text(), top);
        QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(), bottom);
        QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), left);
        QCOMPARE(plot.axisTitle(QwtPlot::yRight).text(), left);
        QVERIFY(plot.title().text().startsWith(kind + " : Max. Likelihood LL= "));
        QVERIFY(insideFrame(plot, plot.d_mrk2));
        QVERIFY(QFile::exists(dir() + "/Axis.txt"));
        QVERIFY(QFile::exists(dir() + "/PlotData.txt"));
    }

    void profileExportMatchesGolden()
    {
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_plotPred plot(nullptr, "profile", -1, 3);
        // After the fixtures are made again: CORVANE_REMAKE_GOLDEN=1 writes
        // the new golden copy (then look at its differences before keeping it).
        if (qEnvironmentVariableIsSet("CORVANE_REMAKE_GOLDEN")) {
            QFile::remove(predFixture("profile/PlotData.golden.txt"));
            QVERIFY(QFile::copy(dir() + "/PlotData.txt", predFixture("profile/PlotData.golden.txt")));
        }
        const QStringList written = readLines(dir() + "/PlotData.txt");
        const QStringList golden = readLines(predFixture("profile/PlotData.golden.txt"));
        QCOMPARE(written.size(), golden.size());
        for (int i = 0; i < golden.size(); ++i)
            QVERIFY2(written.at(i) == golden.at(i),
                     qPrintable(QString("line %1: %2 / %3").arg(i + 1).arg(written.at(i), golden.at(i))));
    }

    // A spreadsheet reads each value under the column that names it: the
    // oldest track and the closure time where they are named, and the error
    // of a predicted age, which the summary does not give, as an empty field.
    void exportValuesStandUnderTheirColumnNames_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("firstRow");
        QTest::newRow("FT age error") << "FT age" << "Pred Error" << "";
        QTest::newRow("FT oldest track") << "FT age" << "Oldest Track" << "73.9551";
        QTest::newRow("FT oldest track mean") << "FT age" << "Oldest Track Mean" << "75.5505";
        QTest::newRow("FT oldest track spread") << "FT age" << "Oldest Track SD" << "4.74401";
        QTest::newRow("AHe age error") << "AHe Ages" << "Pred Error" << "";
        QTest::newRow("AHe closure") << "AHe Ages" << "Closure Time" << "73.9551";
        QTest::newRow("ZHe closure") << "ZHe Ages" << "Closure Time" << "73.9551";
        QTest::newRow("AHe group spread") << "AHe Mean Ages" << "Pred Error" << "6.13894";
    }

    void exportValuesStandUnderTheirColumnNames()
    {
        QFETCH(QString, section);
        QFETCH(QString, column);
        QFETCH(QString, firstRow);
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_plotPred plot(nullptr, "profile", -1, 3);
        const QStringList lines = readLines(dir() + "/PlotData.txt");
        const int title = lines.indexOf(section);
        QVERIFY2(title >= 0 && title + 2 < lines.size(), qPrintable(section));
        const QStringList names = lines.at(title + 1).split('\t');
        const QStringList row = lines.at(title + 2).split('\t');
        const int at = names.indexOf(column);
        QVERIFY2(at >= 0, qPrintable(column));
        QCOMPARE(row.size() > at ? row.at(at) : QString(), firstRow);
    }

    void exportOfExpectedModelCarriesItsLikelihood()
    {
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_plotPred plot(nullptr, "profile", 1, 3);
        const QStringList header = readLines(dir() + "/PlotData.txt").first().split(' ');
        QCOMPARE(header.size(), 3);
        QCOMPARE(header.at(1), QString("EXPECTED"));
        QVERIFY(plot.title().text().startsWith("profile : Expected LL= "));
    }

    void profileItemsOfThreeSamples()
    {
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_plotPred plot(nullptr, "profile", -1, 3);
        QCOMPARE(plot.iFTAGE, 3);
        QCOMPARE(plot.iMTL, 3);
        QVERIFY(plot.AMeanDone && plot.ZMeanDone && !plot.KMeanDone && !plot.OMeanDone);
        QCOMPARE(plot.NAHe, 4); // five apatite grains, two zircon grains
        QCOMPARE(plot.NZHe, 1);
        QCOMPARE(plot.NAHeM, 1); // at 2000 m and at 1000 m
        QCOMPARE(plot.NZHeM, 0);
        // Ages on the top axis, lengths on the bottom axis, the closure
        // items prepared but hidden.
        QCOMPARE(plot.d_crv1[0]->xAxis(), int(QwtPlot::xTop));
        QCOMPARE(plot.d_crv1[2]->xAxis(), int(QwtPlot::xBottom));
        QVERIFY(attached(plot.d_crvtc[0], plot) && !plot.d_crvtc[0]->isVisible());
        QVERIFY(attached(plot.d_crvtc[1], plot) && !plot.d_crvtc[1]->isVisible());
        QVERIFY(!attached(plot.d_crvM[0], plot));
        QCOMPARE(plot.d_crvSD[0].size(), 2);
        QCOMPARE(plot.d_crvHeerror[0].size(), 5);
        for (QwtPlotCurve* c : plot.d_crvHeerror[0])
            QVERIFY(attached(c, plot));
        // Every curve's code is on record, in attach order.
        QCOMPARE(plot.Plotted.size(), plot.items.size());
        // The axis-scale file: the vertical, age and length axes.
        const QStringList axis = readLines(dir() + "/Axis.txt");
        QCOMPARE(axis.size(), 3);
        QVERIFY(axis.at(0).startsWith("2|"));
        QVERIFY(axis.at(1).startsWith("1|"));
        QVERIFY(axis.at(2).startsWith("0|"));
    }

    void legendShowsAndHidesAKind()
    {
        QVERIFY(usePredRun("profile", dir()));
        ScriptedPrompts prompts;
        ZOVEZ_plotPred plot(nullptr, "profile", -1, 3);
        // "AHe Age Obs" shares its code with the apatite grains' error bars.
        QwtPlotCurve* obs = plot.d_crv1[4];
        plot.showItem(plot.itemToInfo(obs), false);
        QVERIFY(!obs->isVisible());
        for (QwtPlotCurve* c : plot.d_crvHeerror[0])
            QVERIFY(!c->isVisible());
        QVERIFY(plot.d_crv1[5]->isVisible()); // the predictions stay
        auto* label = qobject_cast<QwtLegendLabel*>(plot.Mylegend->legendWidget(plot.itemToInfo(obs)));
        QVERIFY(label && label->isChecked());
        plot.showItem(plot.itemToInfo(obs), true);
        for (QwtPlotCurve* c : plot.d_crvHeerror[0])
            QVERIFY(c->isVisible());
        // Hiding both length curves takes the length axis away.
        plot.showItem(plot.itemToInfo(plot.d_crv1[2]), false);
        QVERIFY(plot.axisEnabled(QwtPlot::xBottom));
        plot.showItem(plot.itemToInfo(plot.d_crv1[3]), false);
        QVERIFY(!plot.axisEnabled(QwtPlot::xBottom));
    }

    void ignoreInputDataLeavesObservationsOut()
    {
        QVERIFY(usePredRun("example", dir()));
        NoPlotData = 1;
        ScriptedPrompts prompts;
        ZOVEZ_plotPred plot(nullptr, "example", -1, 1);
        QCOMPARE(legendTitles(plot), (QStringList{"FT Age Pred", "MTL Pred", "Kin In"}));
        QVERIFY(!attached(plot.d_mrk2, plot));
        QCOMPARE(plot.title().text(), QString("example : Predictions "));
        // The file still holds the observations.
        QVERIFY(readLines(dir() + "/PlotData.txt").size() > 3);
    }

    void unwritableExportIsReportedAndThePlotKept()
    {
        QVERIFY(usePredRun("example", dir()));
        TmpPath = dir() + "/no such folder";
        ScriptedPrompts prompts;
        prompts.answerWarning();
        ZOVEZ_plotPred plot(nullptr, "example", -1, 1);
        QCOMPARE(prompts.count("warning"), 1);
        QVERIFY2(prompts.lastMessage().contains("PlotData.txt: the prediction data file cannot be written"),
                 qPrintable(prompts.lastMessage()));
        QVERIFY(attached(plot.d_crv1[0], plot));
    }

    // In its window, at the least size the window keeps (the main window
    // opens it smaller), the profile shows its texts whole; with track
    // lengths beside a vitrinite value, the vitrinite value scale stands on
    // the canvas below every point of the profile.
    void profileWindowShowsItsScalesWhole_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("samples");
        QTest::addColumn<bool>("vitriniteScale");
        QTest::newRow("example") << "example" << 1 << false;
        QTest::newRow("profile") << "profile" << 3 << false;
        QTest::newRow("vitrinite") << "vitrinite" << 1 << false;
        QTest::newRow("lengths and vitrinite") << "example" << 1 << true;
    }

    void profileWindowShowsItsScalesWhole()
    {
        QFETCH(QString, kind);
        QFETCH(int, samples);
        QFETCH(bool, vitriniteScale);
        QVERIFY(usePredRun(kind, dir()));
        if (vitriniteScale) {
            // The sample's vitrinite value, as the vitrinite run wrote it, in every model.
            QStringList lines;
            for (const QString& line : readLines(summary())) {
                if (line.startsWith("Oldest trk"))
                    lines << "VR = 0.849 0.850 0.05 0.832 0.04 1.000 2.9955 1 GOF 0.000466";
                lines << line;
            }
            writeText(summary(), lines.join('\n') + "\n");
        }
        ScriptedPrompts prompts;
        ZOVEZ_P window(nullptr, kind, 3, -1, samples);
        window.resize(600, 500);
        window.show();
        QCoreApplication::processEvents();
        QCOMPARE(prompts.asked.size(), 0);
        auto* plot = qobject_cast<ZOVEZ_plotPred*>(window.shownPlot());
        QVERIFY(plot);
        const QStringList faults = plotcheck::windowPlotFaults(&window) + plotcheck::overlappingMarkerLabels(plot);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        QCOMPARE(plot->d_mrk12[0] != nullptr, vitriniteScale);
        if (!vitriniteScale)
            return;
        const QwtScaleMap elevation = plot->canvasMap(QwtPlot::yLeft);
        double lowest = 0; // in pixels, downwards
        for (QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
            if (std::find(std::begin(plot->d_crv12), std::end(plot->d_crv12), item) != std::end(plot->d_crv12))
                continue;
            for (const QPointF& p : points(static_cast<QwtPlotCurve*>(item)))
                lowest = std::max(lowest, elevation.transform(p.y()));
        }
        const double symbolHalf = 6;
        for (const QwtPlotMarker* label : plot->d_mrk12) {
            const QRectF at = plotcheck::markerLabelRect(plot, label);
            QVERIFY2(at.top() > lowest + symbolHalf, qPrintable(QString("\"%1\" at %2, the profile reaches %3")
                                                                    .arg(label->label().text())
                                                                    .arg(at.top())
                                                                    .arg(lowest)));
        }
    }

    void missingOrMalformedSummary_data()
    {
        QTest::addColumn<QString>("text"); // empty: no summary at all
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << QString() << "does not exist";
        QTest::newRow("truncated") << "Max Like\nLL = -1 Posterior -2\nSample ID 0 Elevation 5 scale = 0 LL = -1 -1\n"
                                   << "line 4: the file ends";
    }

    void missingOrMalformedSummary()
    {
        QFETCH(QString, text);
        QFETCH(QString, says);
        if (!text.isEmpty())
            writeText(summary(), text);
        ScriptedPrompts prompts;
        prompts.answerWarning();
        ZOVEZ_plotPred plot(nullptr, "run", -1, 1);
        QCOMPARE(prompts.count("warning"), 1);
        QVERIFY2(prompts.lastMessage().contains(summary()) && prompts.lastMessage().contains(says),
                 qPrintable(prompts.lastMessage()));
        QCOMPARE(plot.title().text(), QString("run : Max. Likelihood"));
        QCOMPARE(attachedCurves(plot), 0);
        QVERIFY(!QFile::exists(dir() + "/PlotData.txt"));
    }
};

QTEST_MAIN(PlotPredProfileTest)
#include "test_plot_pred_profile.moc"
