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

#include "axisdialog.h"
#include "scripted_prompts.h"
#include "test_zovez_p_support.h"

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

// Presses "Set Axes Scales" and, once the axis dialog is up, lets act fill
// and close it; returns when the window's wait has ended.
void rescaleWith(ZOVEZ_P& window, std::function<void(AxisDialog*)> act)
{
    QTimer::singleShot(0, [&window, act] {
        QTRY_VERIFY(window.myAxisDialog);
        act(window.myAxisDialog);
    });
    window.toolBar->findChild<QToolButton*>("btnScale")->click();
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

private slots:
    void init()
    {
        resetWindowGlobals();
        m_scratch.reset(new QTemporaryDir);
        QVERIFY(m_scratch->isValid());
        m_dir = QDir(m_scratch->path());
        MyDir = MyPath = m_dir.path();
        currDir = m_dir.path();
        TmpPath = m_dir.path();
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
        QStringList shown;
        bool xTopEnabled = true;
        rescaleWith(window, [&](AxisDialog* dialog) {
            shown << dialog->XbminlineEdit->text() << dialog->XbmaxlineEdit->text() << dialog->XbintlineEdit->text()
                  << dialog->YrmaxlineEdit->text();
            xTopEnabled = dialog->XtminlineEdit->isEnabled();
            typeRow(dialog, 0, "100", "1.5e+06", "500000");
            typeRow(dialog, 2, "-150", "-0.025", "abc");
            typeRow(dialog, 3, "1", "9", "2");
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(shown, (QStringList{"0", "1000", "250", "20"}));
        QVERIFY(!xTopEnabled);
        QVERIFY(!window.myAxisDialog);
        QCOMPARE(readAll(m_dir.filePath("Axis.txt")),
                 QByteArray("0|100|1.5e+06|500000|\n1|0|0|0|\n2|-150|-0.025|0|\n3|1|9|2|\n"));
        QCOMPARE(plot->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 100.0);
        QCOMPARE(plot->axisScaleDiv(QwtPlot::xBottom).upperBound(), 1.5e6);
        QCOMPARE(plot->axisScaleDiv(QwtPlot::yLeft).lowerBound(), -150.0);
        QCOMPARE(plot->axisScaleDiv(QwtPlot::yRight).upperBound(), 9.0);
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
        writeFile(m_dir.filePath("Axis.txt"), before);
        ZOVEZ_P window(nullptr, "run", 6, 1, 1);
        QwtPlot* plot = window.shownPlot();
        plot->setAxisScale(QwtPlot::xBottom, 0, 100, 20);
        rescaleWith(window, [how](AxisDialog* dialog) {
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
        rescaleWith(window, [](AxisDialog* dialog) {
            typeRow(dialog, 0, "5", "6", "1");
            QUITALL = 1;
        });
        QVERIFY(!QFile::exists(m_dir.filePath("Axis.txt")));
    }

    // A window deleted while its axis dialog is open ends the wait safely.
    void axisScaleWaitSurvivesTheWindowsDeletion()
    {
        auto* window = new ZOVEZ_P(nullptr, "run", 1, 0, 100);
        QPointer<ZOVEZ_P> guard(window);
        QTimer::singleShot(0, [window] {
            QTRY_VERIFY(window->myAxisDialog);
            window->deleteLater();
        });
        window->toolBar->findChild<QToolButton*>("btnScale")->click();
        QVERIFY(!guard);
        QVERIFY(!QFile::exists(m_dir.filePath("Axis.txt")));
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

    // The save dialog proposes the window's name; the thermal histories are
    // written as PDF whatever suffix the user chose.
    void interactiveExport_data()
    {
        QTest::addColumn<int>("plotit");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("chain as svg") << 1 << "chain.svg" << QByteArray("<?xml");
        QTest::newRow("histories stay pdf") << 2 << "histories.svg" << QByteArray("%PDF");
        QTest::newRow("offsets as pdf") << 6 << "offsets.pdf" << QByteArray("%PDF");
    }

    void interactiveExport()
    {
        QFETCH(int, plotit);
        QFETCH(QString, name);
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
        QVERIFY(readAll(m_dir.filePath(name)).startsWith(magic));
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
        QTest::newRow("histories") << 2 << "Tt.txt";
        QTest::newRow("predictions") << 3 << "PlotData.txt";
    }

    void outputCopiesThePlotsExport()
    {
        QFETCH(int, plotit);
        QFETCH(QString, exportName);
        writeFile(m_dir.filePath(exportName), "Reference sample  1\n10 100\n");
        writeFile(m_dir.filePath("saved.txt"), "old contents that are longer than the new\n");
        ZOVEZ_P window(nullptr, "run", plotit, 0, 1);
        ScriptedPrompts user;
        user.answerSaveFile(m_dir.filePath("saved.txt"));
        window.btnOutput->click();
        QCOMPARE(readAll(m_dir.filePath("saved.txt")), QByteArray("Reference sample  1\n10 100\n"));
        QCOMPARE(readAll(m_dir.filePath(exportName)), QByteArray("Reference sample  1\n10 100\n"));
    }

    // A missing export is reported by name; the program goes on.
    void outputReportsAMissingExport()
    {
        ZOVEZ_P window(nullptr, "run", 2, 0, 1);
        ScriptedPrompts user;
        user.answerSaveFile(m_dir.filePath("saved.txt")).answerWarning();
        window.btnOutput->click();
        const AskedQuestion* box = user.last("warning");
        const QString warning = box ? box->text : QString();
        QVERIFY2(warning.startsWith("Cannot read file " + m_dir.filePath("Tt.txt") + ":\n"), qPrintable(warning));
        QVERIFY(!QFile::exists(m_dir.filePath("saved.txt")));
    }

    void outputCancelledCopiesNothing()
    {
        writeFile(m_dir.filePath("PlotData.txt"), "data\n");
        ZOVEZ_P window(nullptr, "run", 3, 0, 1);
        ScriptedPrompts user;
        user.answerSaveFile(QString());
        window.btnOutput->click();
        QCOMPARE(m_dir.entryList(QDir::Files), QStringList{"PlotData.txt"});
    }
};

QTEST_MAIN(ZovezPFilesTest)
#include "test_zovez_p_files.moc"
