// A run output with a line too long to read in the middle: every results
// reader names that line and draws nothing, instead of taking the lines
// before it for the whole file.

#include <QtTest>

#include "scripted_prompts.h"
#include "test_plot_tt_support.h"
#include "text_reading.h"
#include "zovez_plotdiff_spectrum.h"
#include "zovez_plotpred_summary.h"
#include "zovez_plotpredosl.h"
#include "zovez_plottt.h"
#include "zovez_plottt_chain.h"
#include "zovez_plottt_offhist.h"

namespace {

enum class Reader { ChainPlot, RankedHistories, OffsetHistogram, PredictionModel, Luminescence, Spectrum };

QString longLine()
{
    return QString(2 << 20, QLatin1Char('1'));
}

// A profile's chain of two kept samples, the long line between them (line 3).
QString chainAroundLongLine()
{
    return "CHAIN 1 0 1\n1 -1.0 -2.0 0 10.0 20.0 3.0 \n" + longLine() + "\n2 -1.5 -2.5 0 10.0 20.0 4.0 \nCHAIN END\n";
}

// The sampler's profile summary with the long line put before the maximum-
// likelihood model's second sample; `line` takes its 1-based number.
QString modelAroundLongLine(int* line)
{
    QStringList lines = readLines(QString(TEST_DATA_DIR) + "/results/pred/profile/CorvaneSummary.txt");
    const int at = lines.indexOf(QRegularExpression("^Sample ID 1 Elevation .* LL = .*"));
    lines.insert(at, longLine());
    *line = at + 1;
    return lines.join('\n') + '\n';
}

} // namespace

Q_DECLARE_METATYPE(Reader)

class ResultsLongLinesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString dir() const { return m_dir.path(); }

    // What the reader tells the user of `file`; a plot must also have drawn
    // no curve.
    QString toldBy(Reader reader, const QString& file)
    {
        ScriptedPrompts user;
        QString told;
        // The plot's warning, marked when the plot drew curves all the same.
        auto warned = [&user](bool drew) {
            const AskedQuestion* box = user.last("warning");
            return QString(drew ? "drawn: " : "") + (box ? box->text : QString());
        };
        switch (reader) {
        case Reader::ChainPlot: {
            user.answerWarning();
            ZOVEZ_plotChain plot(nullptr, "long", 0, 10);
            return warned(plot.d_crv1 && plot.d_crv1->dataSize() > 0);
        }
        case Reader::RankedHistories: {
            user.answerWarning();
            PlotSingleTt = 1;
            ZOVEZ_plotTt plot(nullptr, "long", -1, 1);
            return warned(plot.NTt > 0);
        }
        case Reader::OffsetHistogram: {
            user.answerWarning();
            ZOVEZ_plotOffHist plot(nullptr, "long", 1, 10);
            return warned(plot.d_crv1 != nullptr);
        }
        case Reader::PredictionModel: {
            predsum::ModelBlocks blocks;
            predsum::ReadError error;
            if (predsum::readModel(file, predsum::Model::MaxLikelihood, &blocks, &error))
                return "read";
            return error.message();
        }
        case Reader::Luminescence: {
            predplot::LuminescenceSummary summary;
            if (predplot::readLuminescence(file, 0, 0, &summary, &told))
                return "read";
            return told;
        }
        case Reader::Spectrum: {
            QFile spectrum(file);
            if (!spectrum.open(QIODevice::ReadOnly))
                return "unopened";
            const plotdiff::SpectrumChain chain = plotdiff::readSpectrum(&spectrum, 0);
            if (chain.faultLine == 0)
                return "read";
            return QString("%1, line %2: %3").arg(file).arg(chain.faultLine).arg(chain.fault);
        }
        }
        return told;
    }

private slots:
    void init() { QVERIFY(startEmptyRun(m_dir)); }

    void longLineIsNamedNotTruncated_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        const QString chain = chainAroundLongLine();
        QTest::newRow("chain plot") << Reader::ChainPlot << "CorvaneSummary.txt" << chain << 3;
        QTest::newRow("ranked histories") << Reader::RankedHistories << "CorvaneSummary.txt" << chain << 3;
        QTest::newRow("offset histogram") << Reader::OffsetHistogram << "CorvaneSummary.txt" << chain << 3;
        int modelLine = 0;
        const QString model = modelAroundLongLine(&modelLine);
        QTest::newRow("prediction model") << Reader::PredictionModel << "CorvaneSummary.txt" << model << modelLine;
        QTest::newRow("luminescence summary")
            << Reader::Luminescence << "OSLSummary.txt"
            << "MEAN 0 1 0 -2.0\n0.5 0.1 0.4 0.1\n1 2 3 4 5 6\n" + longLine() +
                   "\nMEAN 1 1 0 -3.0\n0.6 0.1 0.5 0.1\n1 2 3 4 5 6\n"
            << 4;
        QTest::newRow("step-age chain")
            << Reader::Spectrum << "4039ArDiff.txt"
            << "Sample 0 2\n0.5 10 1 1\n1.0 12 1 1\n0 0 10.1 12.1 5\n" + longLine() + "\n1 0 10.2 12.2 5\n" << 5;
    }

    void longLineIsNamedNotTruncated()
    {
        QFETCH(Reader, reader);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(int, line);
        const QString file = dir() + "/" + name;
        writeText(file, text);
        QCOMPARE(toldBy(reader, file), QString("%1, line %2: %3").arg(file).arg(line).arg(TEXT_LONG_LINE_FAULT));
    }
};

QTEST_MAIN(ResultsLongLinesTest)
#include "test_results_long_lines.moc"
