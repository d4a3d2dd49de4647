// The results window around its plot: export names, the axis-range dialog
// round trip through "Axis.txt", the cursor read-out and the export.

#include <QtTest>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

#include "axisdialog.h"
#include "scripted_prompts.h"
#include "plot_radial.h"
#include "results_window.h"
#include "test_results_support.h"

namespace {

// Fills the open axis dialog of window (rows of minimum, maximum, interval;
// null keeps a row as it is) and leaves it the given way.
void answerAxisDialog(Tessalyn_P* window, const QString& how, const QStringList& rows = QStringList())
{
    QTimer::singleShot(0, [window, how, rows] {
        AxisDialog* dialog = window->myAxisDialog;
        QVERIFY(dialog);
        for (int r = 0; r < rows.size() && r < 4; ++r) {
            if (rows[r].isNull())
                continue;
            const QStringList texts = rows[r].split(',');
            for (int c = 0; c < 3 && c < texts.size(); ++c)
                dialog->rowEdit(r, c)->setText(texts[c]);
        }
        if (how == "ok")
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        else if (how == "cancel")
            dialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
        else if (how == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (how == "close")
            dialog->close();
    });
}

void runMyScale(Tessalyn_P* window)
{
    QMetaObject::invokeMethod(window, "MyScale", Qt::DirectConnection);
}

} // namespace

class ResultsWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void exportNameFollowsTheDataFileAndPlot_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<bool>("norm");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("single");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("plotFile");
        const QString f = "/home/u/ages.txt";
        QTest::newRow("radial") << f << true << 1 << 0 << "/home/u" << "ages_Radial";
        QTest::newRow("LL chain") << f << true << 2 << 0 << "/home/u" << "ages_LL_Chain_Norm";
        QTest::newRow("LP chain skew") << f << false << 2 << 1 << "/home/u" << "ages_LP_Chain_Skew";
        QTest::newRow("error chain") << f << true << 2 << 2 << "/home/u" << "ages_DataError_Chain_Norm";
        QTest::newRow("k histogram") << f << false << 3 << 0 << "/home/u" << "ages_Hist_Skew";
        QTest::newRow("ML ages") << f << true << 4 << -1 << "/home/u" << "ages_ML_Ages_Norm";
        QTest::newRow("MAP class") << f << true << 5 << 0 << "/home/u" << "ages_MAP_Class_Norm";
        QTest::newRow("k 3 density") << f << true << 6 << 3 << "/home/u" << "ages_K3_Dist_Norm";
        QTest::newRow("MAP error scale skew") << f << false << 7 << 0 << "/home/u" << "ages_MAP_SampledAges_Skew";
        QTest::newRow("resampling") << f << true << 8 << 0 << "/home/u" << "ages";
        QTest::newRow("parameters") << f << true << 9 << 2 << "/home/u" << "ages";
        QTest::newRow("only the last extension goes")
            << "C:/runs/grains.final.txt" << true << 8 << 0 << "C:/runs" << "grains.final";
        QTest::newRow("no extension") << "/data/grains" << true << 9 << 1 << "/data" << "grains";
    }

    void exportNameFollowsTheDataFileAndPlot()
    {
        QFETCH(QString, filename);
        QFETCH(bool, norm);
        QFETCH(int, code);
        QFETCH(int, single);
        QFETCH(QString, dir);
        QFETCH(QString, plotFile);
        ScratchWorkDir work;
        Tessalyn_P window(nullptr, norm, filename, code, single, 0, 0);
        QCOMPARE(window.PlotiD, code);
        QCOMPARE(window.MyDirA, dir);
        QCOMPARE(window.MyPlotFile, plotFile);
        QVERIFY(window.plot() != nullptr);
        QCOMPARE(window.centralWidget(), static_cast<QWidget*>(window.plot()));
    }

    void toolBarAndHelpText()
    {
        ScratchWorkDir work;
        Tessalyn_P window(nullptr, true, "/d/a.txt", 3, 0, 0, 0);
        QStringList texts;
        for (QToolButton* button : window.findChildren<QToolButton*>())
            if (!button->text().isEmpty() && button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
                texts << button->text();
        QCOMPARE(texts, (QStringList{"Save Plot (pdf)", "Print", "Set Axes Scales"}));
        QCOMPARE(window.statusBar()->currentMessage(),
                 QString("Cursor Position: Click mouse button in plot region"));
        QCOMPARE(window.contextMenuPolicy(), Qt::NoContextMenu);
    }

    void okAppliesTheScalesAndRewritesTheAxisFile_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("rightApplied");
        QTest::newRow("chain: right axis too") << 2 << true;
        QTest::newRow("resampling chain: right axis kept") << 8 << false;
        QTest::newRow("histogram") << 3 << false;
    }

    void okAppliesTheScalesAndRewritesTheAxisFile()
    {
        QFETCH(int, code);
        QFETCH(bool, rightApplied);
        ScratchWorkDir work;
        work.copyFixtures("normal");
        Tessalyn_P window(nullptr, true, "/d/a.txt", code, 0, 20, 1000);
        const auto rightBefore = axisRange(window.plot(), QwtPlot::yRight);
        answerAxisDialog(&window, "ok", {"0,120,20", ",,", "-1,1,", "0,9,3"});
        runMyScale(&window);
        QVERIFY(window.myAxisDialog == nullptr);
        QVERIFY(window.findChildren<AxisDialog*>().isEmpty());
        QCOMPARE(axisRange(window.plot(), QwtPlot::xBottom), qMakePair(0.0, 120.0));
        QCOMPARE(window.plot()->axisScaleDiv(QwtPlot::xBottom).ticks(QwtScaleDiv::MajorTick).size(), 7);
        QCOMPARE(axisRange(window.plot(), QwtPlot::yLeft), qMakePair(-1.0, 1.0));
        if (window.plot()->axisEnabled(QwtPlot::yRight))
            QCOMPARE(axisRange(window.plot(), QwtPlot::yRight), rightApplied ? qMakePair(0.0, 9.0) : rightBefore);
        // Blank X top fields and a blank interval are written as 0.
        QCOMPARE(axisLines(work), (QStringList{"0|0|120|20|", "1|0|0|0|", "2|-1|1|0|", "3|0|9|3|"}));

        // The next dialog starts from what was written.
        AxisDialog next(nullptr);
        QCOMPARE(next.XbmaxlineEdit->text(), QString("120"));
        QCOMPARE(next.XtminlineEdit->text(), QString("0"));
    }

    void cancelEscapeAndCloseChangeNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close button") << "close";
    }

    void cancelEscapeAndCloseChangeNothing()
    {
        QFETCH(QString, how);
        ScratchWorkDir work;
        work.copyFixtures("normal");
        Tessalyn_P window(nullptr, true, "/d/a.txt", 3, 0, 0, 0);
        const QString axisFile = work.read("Axis.txt");
        const auto x = axisRange(window.plot(), QwtPlot::xBottom);
        answerAxisDialog(&window, how, {"0,120,20"});
        runMyScale(&window); // returns: the wait ends however the dialog went
        QVERIFY(window.myAxisDialog == nullptr);
        QVERIFY(window.findChildren<AxisDialog*>().isEmpty());
        QCOMPARE(axisRange(window.plot(), QwtPlot::xBottom), x);
        QCOMPARE(work.read("Axis.txt"), axisFile);
    }

    // What no axis can be drawn with, typed or found in the axis file, is
    // refused with a word on the row: the plot and the axis file stay as they
    // were (a nan interval had the plotting library build ticks without end).
    void okRefusesWhatNoAxisCanBeDrawnWith_data()
    {
        QTest::addColumn<QString>("axisFile");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("why");
        const QString plain = "0|0|100|20|\n2|0|5|1|\n3|0|9|3|\n";
        QTest::newRow("nan in the axis file") << "0|0|120|nan|\n2|0|5|1|\n" << QStringList()
                                              << "X bottom, Interval: \"nan\" is not a number";
        QTest::newRow("nan typed") << plain << QStringList{"0,120,nan"} << "X bottom, Interval";
        QTest::newRow("inf typed") << plain << QStringList{"inf,120,10"} << "X bottom, Minimum";
        QTest::newRow("a billion ticks") << plain << QStringList{"0,120,1e-7"} << "1e-07 gives 1.2e+09 ticks";
        QTest::newRow("right axis of a chain") << plain << QStringList{"keep", "keep", "keep", "0,9,nan"}
                                               << "Y right, Interval";
        QTest::newRow("no extent") << plain << QStringList{"keep", "keep", "3,3,1"} << "Y left, the minimum and";
    }

    void okRefusesWhatNoAxisCanBeDrawnWith()
    {
        QFETCH(QString, axisFile);
        QFETCH(QStringList, typed);
        QFETCH(QString, why);
        ScratchWorkDir work;
        work.copyFixtures("normal");
        Tessalyn_P window(nullptr, true, "/d/a.txt", 2, 0, 20, 1000);
        work.write("Axis.txt", axisFile);
        const auto x = axisRange(window.plot(), QwtPlot::xBottom);
        ScriptedPrompts user;
        user.answerWarning();
        QStringList rows = typed;
        for (QString& row : rows)
            if (row == "keep")
                row = QString(); // the row as the file gave it
        answerAxisDialog(&window, "ok", rows);
        runMyScale(&window);
        QVERIFY(window.myAxisDialog == nullptr);
        QVERIFY2(user.lastMessage().contains(why), qPrintable(user.lastMessage()));
        QCOMPARE(axisRange(window.plot(), QwtPlot::xBottom), x);
        QCOMPARE(work.read("Axis.txt"), axisFile);
    }

    void okWithEveryRowDisabledWritesZeros()
    {
        ScratchWorkDir work;
        work.copyFixtures("normal");
        Tessalyn_P window(nullptr, true, "/d/a.txt", 3, 0, 0, 0);
        work.write("Axis.txt", "");
        answerAxisDialog(&window, "ok");
        runMyScale(&window);
        QCOMPARE(axisLines(work), (QStringList{"0|0|0|0|", "1|0|0|0|", "2|0|0|0|", "3|0|0|0|"}));
    }

    void secondPressWhileWaitingReusesTheDialog()
    {
        ScratchWorkDir work;
        work.copyFixtures("normal");
        Tessalyn_P window(nullptr, true, "/d/a.txt", 3, 0, 0, 0);
        int dialogs = 0;
        QTimer::singleShot(0, [&] {
            runMyScale(&window); // pressed again: returns at once
            dialogs = window.findChildren<AxisDialog*>().size();
            window.myAxisDialog->noupdate();
        });
        runMyScale(&window);
        QCOMPARE(dialogs, 1);
        QVERIFY(window.findChildren<AxisDialog*>().isEmpty());
    }

    void windowDeletedWhileTheDialogWaits()
    {
        ScratchWorkDir work;
        work.copyFixtures("normal");
        QPointer<Tessalyn_P> window = new Tessalyn_P(nullptr, true, "/d/a.txt", 3, 0, 0, 0);
        const QString axisFile = work.read("Axis.txt");
        QTimer::singleShot(0, [&] { delete window.data(); });
        runMyScale(window);
        QVERIFY(window.isNull());
        QCOMPARE(work.read("Axis.txt"), axisFile);
    }

    void cursorReadOut()
    {
        ScratchWorkDir work;
        work.write(".tessalyndata.txt", "3\n100 10\n110 5\n120 10\n");
        Tessalyn_P radial(nullptr, true, "/d/a.txt", 1, 0, 0, 0);
        radial.resize(600, 500);
        radial.show();
        QVERIFY(QTest::qWaitForWindowExposed(&radial));
        QwtPlot* plot = radial.plot();
        const QPoint at(qRound(plot->transform(QwtPlot::xBottom, 0.2)), qRound(plot->transform(QwtPlot::yLeft, 0.0)));
        const QString text = radial.positionText(at);
        QRegularExpression format("^Age =(\\S+) Error=(\\S+) $");
        const auto match = format.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        QVERIFY(qAbs(match.captured(1).toDouble() - 110.0) < 0.5);
        QVERIFY(qAbs(match.captured(2).toDouble() - 5.0) < 0.1);

        work.copyFixtures("normal");
        Tessalyn_P chain(nullptr, true, "/d/a.txt", 2, 0, 20, 1000);
        chain.resize(600, 500);
        chain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chain));
        const QPoint p(qRound(chain.plot()->transform(QwtPlot::xBottom, 41.2)),
                       qRound(chain.plot()->transform(QwtPlot::yRight, 3.1)));
        QVERIFY2(QRegularExpression("^Iterations =41  LL/LP =\\S+ k =3$").match(chain.positionText(p)).hasMatch(),
                 qPrintable(chain.positionText(p)));
    }

    void exportWritesTheDocumentByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("pdf") << "plot.pdf" << QByteArray("%PDF");
        QTest::newRow("svg") << "plot.svg" << QByteArray("<?xml");
        QTest::newRow("png") << "plot.png" << QByteArray("\x89PNG");
    }

    void exportWritesTheDocumentByExtension()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, start);
        ScratchWorkDir work;
        work.copyFixtures("normal");
        Tessalyn_P window(nullptr, true, "/d/a.txt", 3, 0, 0, 0);
        QVERIFY(window.exportTo(work.path(name)));
        QFile file(work.path(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith(start));
        if (name.endsWith(".png")) {
            // A4 landscape at 85 dots per inch.
            const QImage image(work.path(name));
            QCOMPARE(image.size(), QSize(qRound(297 * 85 / 25.4), qRound(210 * 85 / 25.4)));
        }
    }

    void exportThatCannotBeWrittenIsReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown format") << "plot.xyz";
        QTest::newRow("missing folder") << "no/such/folder/plot.pdf";
    }

    void exportThatCannotBeWrittenIsReported()
    {
        QFETCH(QString, name);
        ScratchWorkDir work;
        work.copyFixtures("normal");
        Tessalyn_P window(nullptr, true, "/d/a.txt", 3, 0, 0, 0);
        ScriptedPrompts user;
        user.answerWarning();
        QVERIFY(!window.exportTo(work.path(name)));
        QCOMPARE(user.last("warning")->title, QString("Tessalyn"));
        QVERIFY(!work.exists(name));
    }
};

QTEST_MAIN(ResultsWindowTest)
#include "test_results_window.moc"
