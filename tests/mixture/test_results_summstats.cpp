// The summary statistics written into the main window's log.

#include <QtTest>

#include <QMainWindow>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "results_summstats.h"
#include "test_results_support.h"

namespace {

const QString Equals(40, '=');

QStringList logLines(QTextEdit& log)
{
    return log.toPlainText().split('\n');
}

QStringList summarise(int norm, int single, int monitor, QTextEdit& log)
{
    Tessalyn_SummStats(&log, "/data/ages.txt", norm, single, monitor);
    return logLines(log);
}

// Colour of the first paragraph of the log whose text is `text`.
QColor colourOf(QTextEdit& log, const QString& text, int occurrence = 0)
{
    for (QTextBlock block = log.document()->begin(); block.isValid(); block = block.next()) {
        if (block.text() == text && occurrence-- == 0)
            return block.begin().fragment().charFormat().foreground().color();
    }
    return QColor();
}

QStringList opening(const QString& heading)
{
    return {" ", Equals, "/data/ages.txt", heading, " "};
}

QStringList closing()
{
    return {" ", Equals};
}

} // namespace

class ResultsSummStatsTest : public QObject
{
    Q_OBJECT

private slots:
    void maximumLikelihoodOfANormalRun()
    {
        ScratchWorkDir dir;
        dir.write("TESSALYN_LL", "2 -10.5 -8.25\n1 50 5 0.4\n2 120.123456 8 0.6\n-1 -2\nAlpha\n1.000000\n"
                                 "Sampled data\n");
        QTextEdit log;
        const QStringList expected = opening("Max. Likelihood Model Results") +
                                     QStringList{"No of components = 2", "Log Likelihood = -8.25",
                                                 "Log Posterior = -10.5", "Component 1: Mu = 50 Sigma = 5 Pi = 0.4",
                                                 "Component 2: Mu = 120.123 Sigma = 8 Pi = 0.6"} +
                                     closing();
        QCOMPARE(summarise(1, -1, 0, log), expected);
    }

    void maximumPosteriorOfASkewRunWithItsErrorScale()
    {
        ScratchWorkDir dir;
        dir.write("TESSALYN_MAP", "1 -3 -4\n1 40 6 1\n1 42 7 1\n0.5 1.5\n-1 -1\nAlpha\n1.250000\nSampled data\n");
        QTextEdit log;
        const QStringList lines = summarise(0, 0, 0, log);
        QCOMPARE(lines.mid(0, 5), opening("MAP Model Results"));
        QVERIFY(lines.contains("Component 1: Mode = 40 Mu = 42 Sigma = 7 Nu = 0.5 Eta = 1.5 Pi = 1"));
        // Any scale other than exactly 1 is shown with the file's own text.
        QVERIFY(lines.contains("Data error scale factor = 1.250000"));
        QVERIFY(!lines.contains("Credible Intervals"));
    }

    void expectedModelFromTheChainHasOrderStatisticLimits()
    {
        ScratchWorkDir dir;
        // 40 samples of two components; component 1's central values are
        // 1..40 scrambled, so its limits are the 2nd and the 40th smallest.
        QString chain;
        for (int s = 0; s < 40; ++s) {
            const int v = (s * 17) % 40 + 1;
            chain += QString("1 %1 %2 0.%3\n").arg(v).arg(100 + v).arg(10 + v);
            chain += QString("2 %1 3 0.5 1.5\n").arg(200 + s);
        }
        chain += "Summary\n2 40\n20.5 120.5 0.305\n219.5 3 0.5\nAlpha\n1.2 0.1\n";
        dir.write("Tessalyn_Norm_02.txt", chain);
        QTextEdit log;
        const QStringList lines = summarise(1, 2, 0, log);
        QCOMPARE(lines.mid(0, 5), opening("Model Results for 2 Components"));
        QVERIFY(!lines.join('\n').contains("No of components"));
        const int at = lines.indexOf("Credible Intervals");
        QVERIFY(at > 0);
        QCOMPARE(lines.mid(at - 1, 3), (QStringList{Equals, "Credible Intervals", Equals}));
        const QStringList firstComponent = lines.mid(at + 2, 5);
        QCOMPARE(firstComponent, (QStringList{" ", "Component 1", "Mu      20.5 (2 40)", "Sigma  120.5 (102 140)",
                                              "Pi       0.305 (0.12 0.5)"}));
        QVERIFY(lines.contains("Mu      219.5 (201 239)"));
        QVERIFY(lines.contains("Data error scale factor = 1.2 0.1"));
        QCOMPARE(lines.mid(lines.size() - 2), closing());
        // Red rules open and close the summary, green ones frame the heading.
        QCOMPARE(colourOf(log, Equals, 0), QColor(Qt::red));
        QCOMPARE(colourOf(log, Equals, 1), QColor(Qt::green));
        QCOMPARE(colourOf(log, "Credible Intervals"), QColor(Qt::black));
        QCOMPARE(colourOf(log, Equals, 3), QColor(Qt::red));
        QCOMPARE(log.textColor(), QColor(Qt::black));
    }

    void monitoredSkewModelTakesTheFilesLimits()
    {
        ScratchWorkDir dir;
        dir.write("TESSALYN_MON", "1 -3 -4\n40 38 42 45 43 47 1 1 1\n6 5 7 0.5 0.4 0.6 1.5 1.4 1.6\n-1 -1\n"
                                  "Alpha\n1.000000 0.000000\n");
        QTextEdit log;
        const QStringList lines = summarise(0, 1, 1, log);
        QCOMPARE(lines.mid(0, 5), opening("Expected Model Results for 1 Components"));
        QVERIFY(lines.contains("No of components = 1"));
        QVERIFY(lines.contains("Component 1: Mode = 40 Mu = 45 Sigma = 6 Nu = 0.5 Eta = 1.5 Pi = 1"));
        const int at = lines.indexOf("Component 1");
        QCOMPARE(lines.mid(at + 1, 6), (QStringList{"Mu      45 (43 47)", "Mode   40 (38 42)", "Sigma  6 (5 7)",
                                                     "Nu     0.5 (0.4 0.6)", "Eta    1.5 (1.4 1.6)",
                                                     "Pi       1 (1 1)"}));
        QVERIFY(!lines.join('\n').contains("Data error scale factor"));
    }

    void skewChainWithTheJoinedErrorScale()
    {
        ScratchWorkDir dir;
        dir.write("Tessalyn_Skew_01.txt", "1 10 1 0.5 3 4 9\n 1.21 12 2 0.5 5 6 11\n 1.3\n\nSummary\n1 2\n"
                                          "11 1.5 0.5 4 5 10\nAlpha\n1.25 0.05\n");
        QTextEdit log;
        const QStringList lines = summarise(0, 1, 0, log);
        QVERIFY(lines.contains("Mu      11 (10 12)"));
        QVERIFY(lines.contains("Mode   10 (9 11)"));
        QVERIFY(lines.contains("Eta    5 (4 6)"));
    }

    void missingFileLeavesOnlyTheOpeningLines()
    {
        ScratchWorkDir dir;
        QTextEdit log;
        QCOMPARE(summarise(1, 3, 0, log), opening("Model Results for 3 Components"));
    }

    void chainWithoutSamplesIndexesNothing()
    {
        ScratchWorkDir dir;
        dir.write("Tessalyn_Norm_01.txt", "Summary\n1 0\n5 1 1\nAlpha\n1 0\n");
        QTextEdit log;
        QVERIFY(summarise(1, 1, 0, log).contains("Mu      5 (0 0)"));
    }

    void writesIntoTheParentWindowsLog()
    {
        ScratchWorkDir dir;
        QMainWindow main;
        auto* log = new QTextEdit(&main);
        main.setCentralWidget(log);
        Tessalyn_SummStats(static_cast<QWidget*>(&main), "/data/ages.txt", 1, -1, 0);
        QCOMPARE(logLines(*log), opening("Max. Likelihood Model Results"));
    }
};

QTEST_MAIN(ResultsSummStatsTest)
#include "test_results_summstats.moc"
