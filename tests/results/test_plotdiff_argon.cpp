// The multi-domain spectrum plot built from the outputs of a small real run
// (an apatite fission-track sample with a K-feldspar 40Ar/39Ar spectrum):
// the observed boxes, the chosen model's staircase, the chain's mean and
// band, the text lines, the run without records, and damaged files.

#include <QtTest>

#include "scripted_prompts.h"
#include "test_plotdiff_support.h"
#include "zovez_p_shell.h"
#include "zovez_plotdiff_argon.h"

#include "run_state.h"

namespace {

int sidesOfColour(const ZOVEZ_plot4039Ar& plot, Qt::GlobalColor colour)
{
    int n = 0;
    for (const QwtPlotCurve* side : plot.d_crv4)
        if (side && side->pen().color() == QColor(colour)) ++n;
    return n;
}

bool near(const QVector<double>& a, const QVector<double>& b, double tolerance)
{
    if (a.size() != b.size() || a.isEmpty()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (qAbs(a[i] - b[i]) > tolerance) return false;
    return true;
}

} // namespace

class PlotDiffArgonTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString dir() const { return m_dir.path(); }

    void useArgonRun() { QVERIFY(useDiffRun("argon", dir(), {"CorvaneSummary.txt", "4039ArDiff.txt"})); }

private slots:
    void init()
    {
        QVERIFY(startEmptyRun(m_dir));
        NoPlotData = 0;
        PlotPlotscale = 0;
        He43MDD = 0;
        BinaryOutput = 0;
        MYLITTLEENDIAN = 1;
    }

    // Maximum likelihood: ten steps, the last two left out of the fit; 120
    // kept samples give tails of 3 values.
    void maximumLikelihoodWithChain()
    {
        useArgonRun();
        ZOVEZ_plot4039Ar plot(nullptr, "run:1_argon.txt", -1, 0);
        QCOMPARE(plot.title().text(), QString("run1_argon.txt 0.000m : Max. Like"));
        const QVector<double> x = curveXs(plot.d_crv1), calc = curveYs(plot.d_crv1);
        QCOMPARE(x.size(), 20);
        QCOMPARE(x[0], 0.0);
        QCOMPARE(x[1], 0.05);
        QCOMPARE(x[2], 0.05);
        QCOMPARE(x[19], 1.0);
        QCOMPARE(calc[0], 46.7150);
        QCOMPARE(calc[19], 46.8048);
        QCOMPARE(curveYs(plot.d_crv2)[0], 41.8);
        QCOMPARE(curveYs(plot.d_crv3)[0], 40.2);
        // Mean and 3rd smallest / largest of the 120 recorded ages of step 1.
        QVERIFY(qAbs(curveYs(plot.d_crv5)[0] - 46.44982425) < 1e-6);
        QCOMPARE(curveYs(plot.d_crvL)[1], 45.130195);
        QCOMPARE(curveYs(plot.d_crvU)[1], 47.85816);
        QCOMPARE(curveYs(plot.d_crvU)[19], 47.914771);
        QCOMPARE(sidesOfColour(plot, Qt::cyan), 16);
        QCOMPARE(sidesOfColour(plot, Qt::red), 4);
        QCOMPARE(markerText(plot.d_mrk3), QString("LL= -24.46 Ar Like  -14.2391"));
        QCOMPARE(markerText(plot.d_mrk2), QString("Integrated Ar Age: 46.7818"));
        QVERIFY(!plot.d_mrk4[0]);
        QCOMPARE(markerText(plot.d_mrk4[1]), QString("FTA O:85.50 P:42.92 SP: 41.83+3.292 Oldest track:46.72"));
        QCOMPARE(markerText(plot.d_mrk4[2]), QString("MTL Op : 14.10 P: 14.78 SP: 14.84+0.348"));
        QCOMPARE(markerText(plot.d_mrk4[3]), QString("Kin O:0.450 P:0.301 S: 0.404+0.047"));
        QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), QString("Argon age (Ma)"));
        QCOMPARE(plot.axisTitle(QwtPlot::xBottom).text(), QString("Fraction Released"));
        const QStringList axis = readLines(dir() + "/Axis.txt");
        QCOMPARE(axis.size(), 2);
        QVERIFY(axis[0].startsWith("0|0|1|"));
        QVERIFY(axis[1].startsWith("2|"));
    }

    void chosenModel_data()
    {
        QTest::addColumn<int>("single");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<double>("firstAge");
        QTest::addColumn<QString>("likelihood");
        QTest::newRow("max post") << 0 << " : Max Post" << 46.7150 << "LL= -24.54";
        QTest::newRow("expected") << 1 << " : Expected" << 46.5445 << "LL= -24.88";
        QTest::newRow("mode") << 100 << " : Mode" << 46.5445 << "LL= -24.98";
    }

    // Each model reads its own section; the mode follows the expected model.
    void chosenModel()
    {
        QFETCH(int, single);
        QFETCH(QString, suffix);
        QFETCH(double, firstAge);
        QFETCH(QString, likelihood);
        useArgonRun();
        ZOVEZ_plot4039Ar plot(nullptr, "r", single, 0);
        QVERIFY(plot.title().text().endsWith(suffix));
        QCOMPARE(curveYs(plot.d_crv1)[0], firstAge);
        QVERIFY(markerText(plot.d_mrk3).startsWith(likelihood + " Ar Like"));
    }

    // A run that kept no samples: cyan sides on every step, no average, no
    // band; a helium spectrum says so in its texts.
    void forwardRunOfHeliumSpectrum()
    {
        useArgonRun();
        writeCutOutput("argon", "4039ArDiff.txt", dir(), 11);
        He43MDD = 1;
        ZOVEZ_plot4039Ar plot(nullptr, "r", -1, 0);
        QVERIFY(plot.d_crv1);
        QVERIFY(!plot.d_crv5);
        QVERIFY(!plot.d_crvU);
        QCOMPARE(sidesOfColour(plot, Qt::cyan), 20);
        QCOMPARE(sidesOfColour(plot, Qt::red), 0);
        QCOMPARE(plot.axisTitle(QwtPlot::yLeft).text(), QString("He age (Ma)"));
        QVERIFY(markerText(plot.d_mrk3).contains(" He Like "));
        QVERIFY(markerText(plot.d_mrk2).startsWith("Integrated He Age: "));
    }

    // The observed data left out: no boxes, "Predicted"; excluded steps keep
    // their red sides.
    void observedDataLeftOut()
    {
        useArgonRun();
        NoPlotData = 1;
        ZOVEZ_plot4039Ar plot(nullptr, "r", -1, 0);
        QVERIFY(!plot.d_crv2);
        QCOMPARE(markerText(plot.d_mrk3), QString("Predicted"));
        QCOMPARE(sidesOfColour(plot, Qt::cyan), 0);
        QCOMPARE(sidesOfColour(plot, Qt::red), 4);
    }

    void damagedOutputs_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("with");
        QTest::addColumn<QString>("message");
        QTest::newRow("block cut short") << "4039ArDiff.txt" << 6 << 0 << ""
                                         << "4039ArDiff.txt, line 7: the file ends within the block of set 0";
        QTest::newRow("short record") << "4039ArDiff.txt" << -1 << 13 << "330 0 46.1 -14.6"
                                      << "4039ArDiff.txt, line 13: a record of set 0 with 10 step ages";
        QTest::newRow("bad step line") << "4039ArDiff.txt" << -1 << 3 << "0.12"
                                       << "4039ArDiff.txt, line 3: a step line";
        QTest::newRow("summary without spectrum") << "CorvaneSummary.txt" << 1520 << 0 << ""
                                                  << "CorvaneSummary.txt, line 1521: no line \"Argon\"";
        QTest::newRow("spectrum cut short") << "CorvaneSummary.txt" << 1533 << 0 << ""
                                            << "CorvaneSummary.txt, line 1534: the file ends before the last step";
    }

    // A damaged record leaves an empty titled plot and one message naming
    // the file and line.
    void damagedOutputs()
    {
        QFETCH(QString, file);
        QFETCH(int, keep);
        QFETCH(int, at);
        QFETCH(QString, with);
        QFETCH(QString, message);
        useArgonRun();
        writeCutOutput("argon", file, dir(), keep, at, with);
        ScriptedPrompts answers;
        answers.answerWarning();
        ZOVEZ_plot4039Ar plot(nullptr, "run_argon.txt", -1, 0);
        QCOMPARE(answers.asked.size(), 1);
        QVERIFY2(answers.asked[0].text.startsWith(dir() + "/" + message), qPrintable(answers.asked[0].text));
        QCOMPARE(plot.title().text(), QString("run_argon.txt : Max. Like"));
        QVERIFY(plot.itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty());
    }

    // The binary outputs of the same run give the same plot; a binary file
    // cut within a record is named with the byte where the record starts.
    void binaryOutputsGiveTheSamePlot()
    {
        useArgonRun();
        ZOVEZ_plot4039Ar text(nullptr, "r", -1, 0);
        QVERIFY(useDiffRun("argon_binary", dir(), {"4039ArDiff.txt"}));
        BinaryOutput = 1;
        ZOVEZ_plot4039Ar binary(nullptr, "r", -1, 0);
        for (auto member : {&ZOVEZ_plot4039Ar::d_crv1, &ZOVEZ_plot4039Ar::d_crv2, &ZOVEZ_plot4039Ar::d_crv5,
                            &ZOVEZ_plot4039Ar::d_crvL, &ZOVEZ_plot4039Ar::d_crvU}) {
            // The text form holds six decimals, the binary one every digit.
            QVERIFY(near(curveXs(binary.*member), curveXs(text.*member), 1e-6));
            QVERIFY(near(curveYs(binary.*member), curveYs(text.*member), 1e-6));
        }
        QCOMPARE(sidesOfColour(binary, Qt::red), 4);

        QFile file(dir() + "/4039ArDiff.txt");
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 blockBytes = 8 + 10 * 28, recordBytes = 8 + 11 * 8;
        QVERIFY(file.resize(blockBytes + 2 * recordBytes + 20));
        file.close();
        ScriptedPrompts answers;
        answers.answerWarning();
        ZOVEZ_plot4039Ar cut(nullptr, "r", -1, 0);
        QCOMPARE(answers.asked.size(), 1);
        QCOMPARE(answers.asked[0].text, dir() + QString("/4039ArDiff.txt: byte %1: the file ends within a record")
                                                      .arg(blockBytes + 2 * recordBytes));
        QVERIFY(!cut.d_crv1);
    }

    void missingSpectrumFile()
    {
        QVERIFY(useDiffRun("argon", dir(), {"CorvaneSummary.txt"}));
        ScriptedPrompts answers;
        answers.answerWarning();
        ZOVEZ_plot4039Ar plot(nullptr, "r", -1, 0);
        QCOMPARE(answers.asked.size(), 1);
        QVERIFY(answers.asked[0].text.contains("4039ArDiff.txt"));
        QVERIFY(!plot.d_crv1);
    }
};

QTEST_MAIN(PlotDiffArgonTest)
#include "test_plotdiff_argon.moc"
