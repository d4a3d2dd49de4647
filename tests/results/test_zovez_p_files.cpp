// The results window's files: the axis-scale round trip through "Axis.txt",
// plot export, and saving the data behind a plot.

#include <QtTest>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <qwt_plot.h>
#include <qwt_scale_div.h>
#include <qwt_scale_widget.h>

#include "axisdialog.h"
#include "scripted_prompts.h"
#include "test_zovez_p_support.h"
#include "zovez_plottt.h"
#include "zovez_plottt_density.h"

#include <qwt_matrix_raster_data.h>
#include <qwt_plot_curve.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The axis dialog's answer: act fills and closes it, as the user would.
void answerAxisDialog(ScriptedPrompts& user, std::function<void(AxisDialog*)> act)
{
    user.answerDialogBy([act](QDialog* dialog) {
        auto* axes = qobject_cast<AxisDialog*>(dialog);
        QVERIFY(axes);
        act(axes);
    });
}

// Presses "Set Axes Scales"; returns when the window's wait has ended. The
// wait must be the prompt seam's, which answers at once: a dialog still open
// once events flow again is waited for some other way, and is failed and
// cancelled so that the test ends.
void pressScale(ZOVEZ_P* window)
{
    QPointer<ZOVEZ_P> shown(window);
    QTimer outsideTheSeam;
    outsideTheSeam.setSingleShot(true);
    QObject::connect(&outsideTheSeam, &QTimer::timeout, [shown] {
        if (!shown || !shown->myAxisDialog)
            return;
        QTest::qFail("the axis dialog is waited for outside the prompt seam", __FILE__, __LINE__);
        shown->myAxisDialog->reject();
    });
    outsideTheSeam.start(0);
    window->toolBar->findChild<QToolButton*>("btnScale")->click();
}

void rescaleWith(ScriptedPrompts& user, ZOVEZ_P& window, std::function<void(AxisDialog*)> act)
{
    answerAxisDialog(user, act);
    pressScale(&window);
}

void typeRow(AxisDialog* dialog, int row, const QString& first, const QString& second, const QString& step)
{
    dialog->rowEdit(row, 0)->setText(first);
    dialog->rowEdit(row, 1)->setText(second);
    dialog->rowEdit(row, 2)->setText(step);
}


} // namespace

class ZovezPFilesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_scratch;
    QDir m_dir;
    // The prediction plots of these windows find no run outputs and say so
    // once each; the answerer takes those messages.
    std::unique_ptr<ScriptedPrompts> m_user;

private slots:
    void cleanup() { m_user.reset(); }

    void init()
    {
        resetWindowGlobals();
        m_user.reset(new ScriptedPrompts);
        m_user->acceptUnscriptedMessages = true;
        m_scratch.reset(new QTemporaryDir);
        QVERIFY(m_scratch->isValid());
        m_dir = QDir(m_scratch->path());
        // The windows' plots read a real run's outputs: none puts up a warning.
        QVERIFY(useRunOutputs(m_dir.path()));
        currDir = m_dir.path();
    }

    // The dialog opens with the plot's scales; OK applies the typed rows and
    // records all four rows, an axis the plot does not show as given.
    void axisScaleOkAppliesAndRecords()
    {
        ZOVEZ_P window(nullptr, "run", 1, 0, 100);
        QwtPlot* plot = window.shownPlot();
        plot->enableAxis(QwtPlot::yRight);
        plot->setAxisScale(QwtPlot::xBottom, 0, 1000, 250);
        plot->setAxisScale(QwtPlot::yLeft, -200, 0, 50);
        plot->setAxisScale(QwtPlot::yRight, 0, 20, 5);
        plot->updateAxes();
        QStringList shown;
        bool xTopEnabled = true;
        rescaleWith(*m_user, window, [&](AxisDialog* dialog) {
            shown << dialog->XbminlineEdit->text() << dialog->XbmaxlineEdit->text() << dialog->XbintlineEdit->text()
                  << dialog->YrmaxlineEdit->text();
            xTopEnabled = dialog->XtminlineEdit->isEnabled();
            typeRow(dialog, 0, "100", "1.5e+06", "500000");
            typeRow(dialog, 2, "-150", "-0.025", "");
            typeRow(dialog, 3, "1", "9", "2");
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(shown, (QStringList{"0", "1000", "250", "20"}));
        // Asked as every question is, through the one wait that sleeps until
        // the user acts.
        QCOMPARE(m_user->asked.last().kind, QString("dialog"));
        QCOMPARE(m_user->asked.last().dir, QString("AxisDialog"));
        QVERIFY(!xTopEnabled);
        QVERIFY(!window.myAxisDialog);
        QCOMPARE(readAll(m_dir.filePath("Axis.txt")),
                 QByteArray("0|100|1.5e+06|500000|\n1|0|0|0|\n2|-150|-0.025|0|\n3|1|9|2|\n"));
        QCOMPARE(plot->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 100.0);
        QCOMPARE(plot->axisScaleDiv(QwtPlot::xBottom).upperBound(), 1.5e6);
        QCOMPARE(plot->axisScaleDiv(QwtPlot::yLeft).lowerBound(), -150.0);
        QCOMPARE(plot->axisScaleDiv(QwtPlot::yRight).upperBound(), 9.0);
    }

    // What no axis can be drawn with is refused with a word on the row and
    // the column: the plot and the axis file stay as they were, and the
    // program runs on (a nan interval had the plotting library build ticks
    // until the memory ran out).
    void axisScaleRefusesWhatCannotBeDrawn_data()
    {
        QTest::addColumn<QStringList>("xBottom");
        QTest::addColumn<QString>("why");
        QTest::newRow("nan interval") << QStringList{"0", "100", "nan"} << "X bottom, Interval: \"nan\" is not a number";
        QTest::newRow("inf maximum") << QStringList{"0", "inf", "10"} << "X bottom, Maximum: \"inf\" is not a number";
        QTest::newRow("beyond a double") << QStringList{"1e400", "0", "10"} << "Minimum: \"1e400\" is not a number";
        QTest::newRow("letters") << QStringList{"abc", "100", "10"} << "Minimum: \"abc\" is not a number";
        QTest::newRow("hexadecimal") << QStringList{"0", "0x10", "1"} << "Maximum: \"0x10\" is not a number";
        QTest::newRow("blank minimum") << QStringList{"", "100", "10"} << "Minimum: \"\" is not a number";
        QTest::newRow("billions of ticks") << QStringList{"0", "120", "1e-9"} << "1e-09 gives 1.2e+11 ticks";
        QTest::newRow("absurd bound") << QStringList{"0", "1e300", "0"} << "Maximum: 1e+300 lies beyond";
        QTest::newRow("no extent") << QStringList{"50", "50", "10"} << "the minimum and the maximum are both 50";
    }

    void axisScaleRefusesWhatCannotBeDrawn()
    {
        QFETCH(QStringList, xBottom);
        QFETCH(QString, why);
        ZOVEZ_P window(nullptr, "run", 1, 0, 100);
        QwtPlot* plot = window.shownPlot();
        plot->setAxisScale(QwtPlot::xBottom, 0, 1000, 250);
        plot->updateAxes();
        const QByteArray before = readAll(m_dir.filePath("Axis.txt"));
        m_user->acceptUnscriptedMessages = false;
        answerAxisDialog(*m_user, [&](AxisDialog* dialog) {
            typeRow(dialog, 0, xBottom[0], xBottom[1], xBottom[2]);
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        m_user->answerWarning();
        pressScale(&window);
        QVERIFY(!window.myAxisDialog);
        const QString message = m_user->lastMessage();
        QVERIFY2(message.contains("The axis scales were not changed") && message.contains(why), qPrintable(message));
        QVERIFY2(message.startsWith("Axis scales|"), qPrintable(message)); // titled by what it is about
        QCOMPARE(readAll(m_dir.filePath("Axis.txt")), before);
        QCOMPARE(plot->axisScaleDiv(QwtPlot::xBottom).upperBound(), 1000.0);
    }

    // Cancel, Escape and the frame's close button all end the wait with
    // nothing applied and the axis file untouched.
    void axisScaleCancelLeavesEverything_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close") << 2;
    }

    void axisScaleCancelLeavesEverything()
    {
        QFETCH(int, how);
        const QByteArray before("0|1|2|3|\n");
        ZOVEZ_P window(nullptr, "run", 6, 1, 1);
        writeFile(m_dir.filePath("Axis.txt"), before); // the plot wrote its own as it was built
        QwtPlot* plot = window.shownPlot();
        plot->setAxisScale(QwtPlot::xBottom, 0, 100, 20);
        rescaleWith(*m_user, window, [how](AxisDialog* dialog) {
            typeRow(dialog, 0, "5", "6", "1");
            if (how == 0)
                dialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
            else if (how == 1)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
        });
        QVERIFY(!window.myAxisDialog);
        QCOMPARE(readAll(m_dir.filePath("Axis.txt")), before);
        QCOMPARE(plot->axisScaleDiv(QwtPlot::xBottom).upperBound(), 100.0);
    }

    // The program quitting ends the wait: nothing is applied or recorded.
    void axisScaleWaitEndsWhenTheProgramQuits()
    {
        ZOVEZ_P window(nullptr, "run", 1, 0, 100);
        const QByteArray built = readAll(m_dir.filePath("Axis.txt"));
        rescaleWith(*m_user, window, [](AxisDialog* dialog) {
            typeRow(dialog, 0, "5", "6", "1");
            QUITALL = 1;
        });
        QCOMPARE(readAll(m_dir.filePath("Axis.txt")), built);
    }

    // A window deleted while its axis dialog is open ends the wait safely.
    void axisScaleWaitSurvivesTheWindowsDeletion()
    {
        auto* window = new ZOVEZ_P(nullptr, "run", 1, 0, 100);
        const QByteArray built = readAll(m_dir.filePath("Axis.txt"));
        QPointer<ZOVEZ_P> guard(window);
        answerAxisDialog(*m_user, [window](AxisDialog*) {
            window->deleteLater();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        });
        pressScale(window);
        QVERIFY(!guard);
        QCOMPARE(readAll(m_dir.filePath("Axis.txt")), built);
    }

    // The sampled-history band: curve i of N shows when 100 i / N lies in the
    // typed percentage range of the right axis.
    void sampledHistoryBand_data()
    {
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        QTest::addColumn<double>("fromPercent"); // shown: percentages in [from, to]
        QTest::addColumn<double>("toPercent");
        QTest::newRow("lowest tenth") << 0.0 << 10.0 << 0.0 << 10.0;
        QTest::newRow("upper half") << 50.0 << 100.0 << 50.0 << 100.0;
        QTest::newRow("first above second") << 60.0 << 40.0 << 1.0 << 0.0;
    }

    void sampledHistoryBand()
    {
        QFETCH(double, lowest);
        QFETCH(double, highest);
        QFETCH(double, fromPercent);
        QFETCH(double, toPercent);
        PlotSingleTt = 1; // the plot keeps every sampled history
        ZOVEZ_P window(nullptr, "run", 2, 1, 1);
        auto* plot = qobject_cast<ZOVEZ_plotTt*>(window.d_plotTt);
        QVERIFY(plot && plot->NTt > 10);
        const int n = plot->NTt - 1;
        for (bool likelihood : {true, false}) {
            showSampledHistoryBand(plot, likelihood, lowest, highest);
            const auto& curves = likelihood ? plot->d_crvPlotAllL : plot->d_crvPlotAllP;
            for (int i = 1; i <= n; ++i) {
                const double percent = 100.0 * i / n;
                QCOMPARE(curves[i]->plot() == plot, fromPercent <= percent && percent <= toPercent);
            }
        }
        PlotSingleTt = 0;
    }

    // "Set Axes Scales" on the history window with the likelihood-coloured
    // histories shown takes the right axis row as the band; without them,
    // or without single histories, no curve changes.
    void sampledHistoryBandThroughTheAxisDialog()
    {
        PlotSingleTt = 1;
        ZOVEZ_P window(nullptr, "run", 2, 1, 1);
        auto* plot = qobject_cast<ZOVEZ_plotTt*>(window.d_plotTt);
        const int before = plot->itemList(QwtPlotItem::Rtti_PlotCurve).size();
        window.PLOTTED_LIKE = true;
        for (int i = 1; i < plot->NTt; ++i)
            plot->d_crvPlotAllL[i]->attach(plot);
        rescaleWith(*m_user, window, [](AxisDialog* dialog) {
            typeRow(dialog, 3, "0", "10", "2");
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        const int n = plot->NTt - 1;
        int shown = 0;
        for (int i = 1; i <= n; ++i)
            shown += plot->d_crvPlotAllL[i]->plot() == plot;
        QCOMPARE(shown, n / 10);
        QCOMPARE(plot->axisScaleDiv(QwtPlot::yRight).upperBound(), 10.0);

        window.PLOTTED_LIKE = false;
        rescaleWith(*m_user, window, [](AxisDialog* dialog) {
            typeRow(dialog, 3, "0", "100", "20");
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(plot->itemList(QwtPlotItem::Rtti_PlotCurve).size(), before + n / 10);
        PlotSingleTt = 0;
    }

    // OK on the density window maps its colours and colour bar onto the
    // typed probability range.
    void densityRangeFollowsTheRightAxisRow()
    {
        ZOVEZ_P window(nullptr, "run", 5, 1, 0);
        auto* plot = qobject_cast<QSpectrogramPlot*>(window.d_plotSpectro);
        QVERIFY(plot && plot->matrix);
        rescaleWith(*m_user, window, [](AxisDialog* dialog) {
            typeRow(dialog, 3, "0", "0.5", "0.1");
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(plot->m_DataRange.minValue(), 0.0);
        QCOMPARE(plot->m_DataRange.maxValue(), 0.5);
        QCOMPARE(plot->matrix->interval(Qt::ZAxis).maxValue(), 0.5);
        QCOMPARE(plot->axisScaleDiv(QwtPlot::yRight).upperBound(), 0.5);
        QVERIFY(plot->axisWidget(QwtPlot::yRight)->isColorBarEnabled());
    }

    void drawingScaleAdjustments_data()
    {
        QTest::addColumn<QVector<double>>("typed");   // rows 0..3, three values each
        QTest::addColumn<QVector<double>>("shownTop");
        QTest::addColumn<QVector<double>>("adjusted");
        const QVector<double> top{0, 150, 15};
        QTest::newRow("15 time steps become 10") << QVector<double>{0, 150, 10, 0, 150, 15, 0, 100, 0, 0, 0, 0} << top
                                                 << QVector<double>{0, 150, 15, 0, 150, 15, 0, 100, 0, 0, 0, 0};
        QTest::newRow("exactly 10 steps stay") << QVector<double>{0, 150, 15, 0, 150, 15, 0, 100, 5, 0, 0, 0} << top
                                               << QVector<double>{0, 150, 15, 0, 150, 15, 0, 100, 5, 0, 0, 0};
        QTest::newRow("reversed time axis") << QVector<double>{150, 0, 10, 0, 150, 15, 0, 100, 0, 0, 0, 0} << top
                                            << QVector<double>{150, 0, -15, 0, 150, 15, 0, 100, 0, 0, 0, 0};
        QTest::newRow("40 temperature steps") << QVector<double>{0, 150, 15, 0, 150, 15, 0, 200, 5, 0, 0, 0} << top
                                              << QVector<double>{0, 150, 15, 0, 150, 15, 0, 200, 10, 0, 0, 0};
        QTest::newRow("typed X top wins") << QVector<double>{0, 150, 15, 10, 90, 20, 0, 100, 0, 0, 0, 0} << top
                                          << QVector<double>{10, 90, 20, 10, 90, 20, 0, 100, 0, 0, 0, 0};
        QTest::newRow("step 0 kept") << QVector<double>{0, 150, 0, 0, 150, 15, 0, 100, 0, 0, 0, 0} << top
                                     << QVector<double>{0, 150, 0, 0, 150, 15, 0, 100, 0, 0, 0, 0};
    }

    void drawingScaleAdjustments()
    {
        QFETCH(QVector<double>, typed);
        QFETCH(QVector<double>, shownTop);
        QFETCH(QVector<double>, adjusted);
        double values[4][3];
        for (int i = 0; i < 12; ++i)
            values[i / 3][i % 3] = typed[i];
        adjustDrawingScales(values, shownTop.constData());
        QVector<double> result;
        for (int i = 0; i < 12; ++i)
            result << values[i / 3][i % 3];
        QCOMPARE(result, adjusted);
    }

    // The batch export writes one file per plot, the format by the suffix;
    // with the SVG setting a PDF name becomes SVG for single plots.
    void batchExport_data()
    {
        QTest::addColumn<int>("plotit");
        QTest::addColumn<int>("graphicsFormat");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("pdf") << 2 << 0 << "r_MaxLikeTt.pdf" << "r_MaxLikeTt.pdf" << QByteArray("%PDF");
        QTest::newRow("pdf as svg") << 2 << 1 << "r_MaxLikeTt.pdf" << "r_MaxLikeTt.svg" << QByteArray("<?xml");
        QTest::newRow("png") << 1 << 0 << "r_chain.png" << "r_chain.png" << QByteArray("\x89PNG");
        QTest::newRow("luminescence view") << -30 << 0 << "r_osl.pdf" << "r_osl.pdf" << QByteArray("%PDF");
    }

    void batchExport()
    {
        QFETCH(int, plotit);
        QFETCH(int, graphicsFormat);
        QFETCH(QString, given);
        QFETCH(QString, written);
        QFETCH(QByteArray, magic);
        GraphicsFormat = graphicsFormat;
        ZOVEZ_P window(nullptr, "r", plotit, 0, 1);
        window.AutoexportSVG(m_dir.filePath(given));
        QVERIFY(readAll(m_dir.filePath(written)).startsWith(magic));
        if (given != written)
            QVERIFY(!QFile::exists(m_dir.filePath(given)));
    }

    // A monitor gives a PDF of its plots and a JPEG of its grid, whatever
    // the format setting.
    void batchExportOfAMonitor()
    {
        GraphicsFormat = 1;
        ZOVEZ_P window(nullptr, "r", 8, -1, 0);
        window.resize(600, 500);
        window.AutoexportSVG(m_dir.filePath("r_FTKin.pdf"));
        QVERIFY(readAll(m_dir.filePath("r_FTKin.pdf")).startsWith("%PDF"));
        QVERIFY(readAll(m_dir.filePath("r_FTKin.jpg")).startsWith("\xff\xd8"));
    }

    // Unknown formats, windows that export nothing and unwritable places
    // leave no file and never stop the batch.
    void batchExportWritesNothingWhenItCannot()
    {
        ZOVEZ_P chain(nullptr, "r", 1, 0, 1);
        chain.AutoexportSVG(m_dir.filePath("r.xyz"));
        QVERIFY(!QFile::exists(m_dir.filePath("r.xyz")));
        ZOVEZ_P radial(nullptr, "r", -1, -1, -1);
        radial.AutoexportSVG(m_dir.filePath("radial.pdf"));
        QVERIFY(!QFile::exists(m_dir.filePath("radial.pdf")));
        chain.AutoexportSVG(m_dir.filePath("missing/dir/r.pdf"));
        QVERIFY(!QFile::exists(m_dir.filePath("missing/dir/r.pdf")));
    }

    // The save dialog proposes the window's name; a plot is written in the
    // format its name says. The thermal histories and the monitors are
    // written as PDF whatever suffix the user chose, under a name that ends
    // in ".pdf" (with a monitor's JPEG beside it), never as PDF content under
    // a picture's name.
    void interactiveExport_data()
    {
        QTest::addColumn<int>("plotit");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("chain as svg") << 1 << "chain.svg" << "chain.svg" << QByteArray("<?xml");
        QTest::newRow("chain as jpg") << 1 << "chain.jpg" << "chain.jpg" << QByteArray("\xff\xd8");
        QTest::newRow("histories stay pdf") << 2 << "histories.svg" << "histories.svg.pdf" << QByteArray("%PDF");
        QTest::newRow("histories named jpg") << 2 << "histories.jpg" << "histories.jpg.pdf" << QByteArray("%PDF");
        QTest::newRow("histories as pdf") << 2 << "histories.pdf" << "histories.pdf" << QByteArray("%PDF");
        QTest::newRow("offsets as pdf") << 6 << "offsets.pdf" << "offsets.pdf" << QByteArray("%PDF");
        QTest::newRow("monitor named jpg") << 8 << "monitor.jpg" << "monitor.jpg.pdf" << QByteArray("%PDF");
    }

    void interactiveExport()
    {
        QFETCH(int, plotit);
        QFETCH(QString, name);
        QFETCH(QString, written);
        QFETCH(QByteArray, magic);
        GraphicsFormat = 1;
        ZOVEZ_P window(nullptr, "run", plotit, 1, 1);
        ScriptedPrompts user;
        user.answerSaveFile(m_dir.filePath(name));
        window.toolBar->findChild<QToolButton*>("btnSVG")->click();
        const AskedQuestion* asked = user.last("saveFile");
        QVERIFY(asked);
        QCOMPARE(asked->title + "|" + asked->filter + "|" + asked->dir,
                 "Save File as *.svg|Pdf File Format (*.svg)|" + m_dir.filePath("run_.svg"));
        QVERIFY(readAll(m_dir.filePath(written)).startsWith(magic));
        if (written != name)
            QVERIFY(!QFile::exists(m_dir.filePath(name)));
        if (plotit == 8)
            QVERIFY(readAll(m_dir.filePath(name + ".jpg")).startsWith("\xff\xd8"));
    }

    // A file that cannot be written is reported, and the old file is kept.
    void interactiveExportReportsAFailedWrite()
    {
        ZOVEZ_P window(nullptr, "run", 1, 0, 1);
        ScriptedPrompts user;
        user.answerSaveFile(m_dir.filePath("missing/taken.pdf")).answerWarning();
        window.toolBar->findChild<QToolButton*>("btnSVG")->click();
        const QString warning = user.messages().value(0);
        QVERIFY2(warning.startsWith("Corvane|Cannot write file " + m_dir.filePath("missing/taken.pdf") + ":\n"),
                 qPrintable(warning));
    }

    // "Save T(t) to file" / "Save Data to file" copy the plot's export, and
    // replace a file the user chose to overwrite.
    void outputCopiesThePlotsExport_data()
    {
        QTest::addColumn<int>("plotit");
        QTest::addColumn<QString>("exportName");
        QTest::addColumn<QString>("exportStart");
        QTest::newRow("histories") << 2 << "Tt.txt" << "Standard sample  1\n";
        QTest::newRow("predictions") << 3 << "PlotData.txt" << "run Max Post ";
    }

    void outputCopiesThePlotsExport()
    {
        QFETCH(int, plotit);
        QFETCH(QString, exportName);
        QFETCH(QString, exportStart);
        writeFile(m_dir.filePath(exportName), "Reference sample  1\n10 100\n");
        writeFile(m_dir.filePath("saved.txt"), "old contents that are longer than the new\n");
        ZOVEZ_P window(nullptr, "run", plotit, 0, 1);
        // Both plots write their own export of the run as they are built.
        const QByteArray exported = readAll(m_dir.filePath(exportName));
        QVERIFY2(exported.startsWith(exportStart.toUtf8()), exported.left(80).constData());
        ScriptedPrompts user;
        user.answerSaveFile(m_dir.filePath("saved.txt"));
        window.btnOutput->click();
        QCOMPARE(readAll(m_dir.filePath("saved.txt")), exported);
        QCOMPARE(readAll(m_dir.filePath(exportName)), exported);
    }

    // The export file is shared by every window: removed, or written over
    // by another window's plot (of another model, or of a run re-plotted
    // since), it changes nothing of what a window saves, which is the data
    // its own plot shows. A window whose plot shows none says so by its name
    // and asks for no file; the program goes on.
    void outputSavesTheWindowsOwnData_data()
    {
        QTest::addColumn<int>("plotit");
        QTest::addColumn<QString>("exportName");
        QTest::newRow("histories") << 2 << "Tt.txt";
        QTest::newRow("predictions") << 3 << "PlotData.txt";
    }
    void outputSavesTheWindowsOwnData()
    {
        QFETCH(int, plotit);
        QFETCH(QString, exportName);
        ZOVEZ_P first(nullptr, "run", plotit, -1, 1);
        const QByteArray exported = readAll(m_dir.filePath(exportName));
        QVERIFY(!exported.isEmpty());
        ZOVEZ_P second(nullptr, "run", plotit, 1, 1);
        QVERIFY(readAll(m_dir.filePath(exportName)) != exported);
        ScriptedPrompts user;
        user.answerSaveFile(m_dir.filePath("saved.txt"));
        first.btnOutput->click();
        QCOMPARE(readAll(m_dir.filePath("saved.txt")), exported);
        QVERIFY(QFile::remove(m_dir.filePath(exportName)));
        user.answerSaveFile(m_dir.filePath("again.txt"));
        first.btnOutput->click();
        QCOMPARE(readAll(m_dir.filePath("again.txt")), exported);
    }

    void outputReportsAMissingExport()
    {
        QVERIFY(QFile::remove(m_dir.filePath("CorvaneSummary.txt")));
        ZOVEZ_P window(nullptr, "unread", 3, 0, 1); // its plot says the summary is missing
        ScriptedPrompts user;
        user.answerWarning();
        window.btnOutput->click();
        const AskedQuestion* box = user.last("warning");
        const QString warning = box ? box->text : QString();
        QCOMPARE(warning, QString("Nothing to save: the plot of unread shows no data."));
        QCOMPARE(user.count("saveFile"), 0);
        QVERIFY(!QFile::exists(m_dir.filePath("saved.txt")));
    }

    void outputCancelledCopiesNothing()
    {
        writeFile(m_dir.filePath("PlotData.txt"), "data\n");
        ZOVEZ_P window(nullptr, "run", 3, 0, 1);
        const QStringList before = m_dir.entryList(QDir::Files);
        ScriptedPrompts user;
        user.answerSaveFile(QString());
        window.btnOutput->click();
        QCOMPARE(m_dir.entryList(QDir::Files), before);
    }
};

QTEST_MAIN(ZovezPFilesTest)
#include "test_zovez_p_files.moc"
