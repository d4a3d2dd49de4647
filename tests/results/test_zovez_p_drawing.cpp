// The history drawing window as the user meets it: a results window of
// plot code 0 whose plot takes up an earlier history, follows clicks, drags
// and double clicks on its canvas, edits the lowest sample's offsets, and
// whose Run, Save, Open and Stop buttons write, read and signal histories.

#include <QTemporaryDir>
#include <QtTest>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>

#include "scripted_prompts.h"
#include "test_zovez_p_support.h"
#include <QRegularExpression>

#include "track_mcmc_fix.h"
#include "zovez_plottt_draw.h"

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A two-point history whose line 3 holds a value no history can have.
QVector<QPair<const char *, QByteArray>> impossiblePoints()
{
    return {{"nan time", "2\n50 100\nnan 40\n"},
            {"inf temperature", "2\n50 100\n10 inf\n"},
            {"negative time", "2\n50 100\n-10 40\n"},
            {"-500 C", "2\n50 100\n10 -500\n"},
            {"1e300 Ma", "2\n50 100\n1e300 40\n"},
            {"hexadecimal temperature", "2\n50 100\n10 0x40\n"},
            {"offset 1e9 C", "2\n50 100\n10 40 1e9\n"},
            {"NUL byte", QByteArray("2\n50 100\n10 4\0" "0\n", 16)}};
}

bool writeText(const QString& path, const QByteArray& text)
{
    QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

double rounded(double v)
{
    return std::floor(v * 100 + 0.5) * 0.01;
}

} // namespace

class DrawingWindowTest : public QObject
{
    Q_OBJECT

    QScopedPointer<QTemporaryDir> dir;

    QString path(const QString& name) const { return dir->path() + '/' + name; }

    // A drawing window for `samples` samples, laid out on screen.
    ZOVEZ_P* newWindow(int samples = 1)
    {
        auto* window = new ZOVEZ_P(nullptr, "Corvane", 0, samples, 1);
        window->resize(700, 500);
        window->show();
        QApplication::sendPostedEvents();
        window->drawingPlot()->replot();
        return window;
    }

    static QPoint pixelOf(ZOVEZ_plotTtDraw* p, double t, double T)
    {
        return QPoint(qRound(p->transform(QwtPlot::xBottom, t)), qRound(p->transform(QwtPlot::yLeft, T)));
    }
    // The data position that a click at `pixel` stands for.
    static QPointF dataOf(ZOVEZ_plotTtDraw* p, const QPoint& pixel)
    {
        return QPointF(rounded(p->invTransform(QwtPlot::xBottom, pixel.x())),
                       rounded(p->invTransform(QwtPlot::yLeft, pixel.y())));
    }
    static void click(ZOVEZ_plotTtDraw* p, const QPoint& pixel)
    {
        QTest::mousePress(p->canvas(), Qt::LeftButton, Qt::NoModifier, pixel);
        QTest::mouseRelease(p->canvas(), Qt::LeftButton, Qt::NoModifier, pixel);
    }
    static void doubleClick(ZOVEZ_plotTtDraw* p, const QPoint& pixel)
    {
        click(p, pixel);
        QMouseEvent event(QEvent::MouseButtonDblClick, pixel, p->canvas()->mapToGlobal(pixel), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(p->canvas(), &event);
        QTest::mouseRelease(p->canvas(), Qt::LeftButton, Qt::NoModifier, pixel);
    }
    static void drag(ZOVEZ_plotTtDraw* p, const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(p->canvas(), Qt::LeftButton, Qt::NoModifier, from);
        for (const QPoint& at : {from + QPoint(1, 0), from + (to - from) / 2, to}) {
            QMouseEvent move(QEvent::MouseMove, at, p->canvas()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(p->canvas(), &move);
        }
        QTest::mouseRelease(p->canvas(), Qt::LeftButton, Qt::NoModifier, to);
    }

    static void setHistory(ZOVEZ_plotTtDraw* p, const QVector<QVector<double>>& points, bool offsets = false)
    {
        p->npoints = points.size();
        p->OffsetDone = offsets;
        for (int k = 1; k <= points.size(); ++k) {
            p->timep[k] = points[k - 1][0];
            p->temperaturep[k] = points[k - 1][1];
            p->offset[k] = offsets ? points[k - 1][2] : 0.0;
            p->temperatureo[k] = p->temperaturep[k] + p->offset[k];
        }
        p->timep[0] = p->timep[1];
        p->temperaturep[0] = p->temperaturep[1];
    }

    static QVector<double> times(const ZOVEZ_plotTtDraw* p)
    {
        QVector<double> out;
        for (int k = 1; k <= p->npoints; ++k)
            out << p->timep[k];
        return out;
    }

private slots:
    void init()
    {
        dir.reset(new QTemporaryDir);
        QVERIFY(dir->isValid());
        MyDir = MyPath = TmpPath = currDir = dir->path();
        QDir::setCurrent(dir->path());
        resetWindowGlobals();
        PlotTscale = Plottimescale = 1;
        TimeMaxForward = 150;
        TempMaxForward = 150;
        HaveAr = 0;
        Gradient = 0;
        ElevationDiff = 0.5f;
        MyFontName = "Helvetica";
        MyFontSize = 10;
        MyFontWeight = 50;
        for (int s = 0; s < MAXSETS; ++s) {
            time_cen_fixed[s][0] = time_err_fixed[s][0] = 0;
            temp_cen_fixed[s][0] = temp_err_fixed[s][0] = 0;
            Depth[s] = -100.0f * s;
        }
    }
    void cleanup() { dir.reset(); }

    // ---- Construction -------------------------------------------------------------

    void anEmptyWindowWaitsWithItsAxisFiles()
    {
        QScopedPointer<ZOVEZ_P> window(newWindow());
        ZOVEZ_plotTtDraw* p = window->drawingPlot();
        QVERIFY(p);
        QCOMPARE(p->npoints, 0);
        QCOMPARE(p->isave, 0);
        QVERIFY(!p->previous);
        QVERIFY(!p->Offset);
        QCOMPARE(p->xmin, 150.0);
        QCOMPARE(p->ymin, 150.0);
        QCOMPARE(p->ymax, 0.0);
        QCOMPARE(p->tolx, 150.0 / 40);
        const QByteArray axis = readAll(path("Axis.txt"));
        QVERIFY(axis.startsWith("0|150|0|"));
        QVERIFY(axis.contains("\n2|157.5|0|"));
        QCOMPARE(readAll(path("Axis1.txt")), axis);
    }

    void anEarlierHistoryIsTakenUp_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("offsetDone");
        QTest::addColumn<double>("constantOffset");
        QTest::addColumn<double>("lowestFirst"); // temperatureo[1]
        QTest::addColumn<double>("coldEnd");
        QTest::newRow("two points") << 1 << QByteArray("2\n50 100\n10 40\n") << 2 << false << -1.0 << 100.0 << 0.0;
        QTest::newRow("offset ignored for one sample")
            << 1 << QByteArray("2\n50\t100 20\n10 40 20\n") << 2 << false << -1.0 << 100.0 << 0.0;
        QTest::newRow("equal offsets of a profile")
            << 2 << QByteArray("2\n50 100 20\n10 40 20\n") << 2 << true << -1.0 << 120.0 << 0.0;
        QTest::newRow("varying offsets") << 3 << QByteArray("3\n50 100 10\n30 60 30\n10 40 30\n") << 3 << true
                                         << 30.0 << 110.0 << 0.0;
        QTest::newRow("below freezing") << 1 << QByteArray("1\n20 -10\n") << 1 << false << -1.0 << -10.0 << -10.5;
        QTest::newRow("no points") << 1 << QByteArray("0\n") << 0 << false << -1.0 << 0.0 << 0.0;
    }

    void anEarlierHistoryIsTakenUp()
    {
        QFETCH(int, samples);
        QFETCH(QByteArray, file);
        QFETCH(int, points);
        QFETCH(bool, offsetDone);
        QFETCH(double, constantOffset);
        QFETCH(double, lowestFirst);
        QFETCH(double, coldEnd);
        QVERIFY(writeText(path("MTdata1.txt"), file));
        QScopedPointer<ZOVEZ_P> window(newWindow(samples));
        ZOVEZ_plotTtDraw* p = window->drawingPlot();
        QCOMPARE(p->npoints, points);
        QVERIFY(p->previous);
        QCOMPARE(p->isave, 1);
        QCOMPARE(p->OffsetDone, offsetDone);
        QCOMPARE(p->ConstOffset, !offsetDone);
        QCOMPARE(p->ConstantOffset, constantOffset);
        QCOMPARE(p->temperatureo[1], lowestFirst);
        QCOMPARE(p->coldEnd(), coldEnd);
        QCOMPARE(int(p->d_crv1->dataSize()), points + 1);
        if (points > 0) {
            QCOMPARE(p->timep[0], p->timep[1]);
            QCOMPARE(p->temperaturep[0], p->temperaturep[1]);
        }
    }

    void theAxesReachEveryConstraint_data()
    {
        QTest::addColumn<float>("timeMax");
        QTest::addColumn<int>("haveAr");
        QTest::addColumn<double>("olderEnd");
        QTest::addColumn<double>("hotEnd");
        QTest::newRow("constraint beyond the default") << 110.0f << 0 << 130.0 << 150.0;
        QTest::newRow("default beyond the constraint") << 150.0f << 0 << 150.0 << 150.0;
        QTest::newRow("argon data") << 150.0f << 1 << 150.0 << 500.0;
    }

    void theAxesReachEveryConstraint()
    {
        QFETCH(float, timeMax);
        QFETCH(int, haveAr);
        QFETCH(double, olderEnd);
        QFETCH(double, hotEnd);
        TimeMaxForward = timeMax;
        HaveAr = haveAr;
        time_cen_fixed[0][0] = 100;
        time_err_fixed[0][0] = 20;
        temp_cen_fixed[0][0] = 60;
        temp_err_fixed[0][0] = 10;
        QScopedPointer<ZOVEZ_P> window(newWindow());
        ZOVEZ_plotTtDraw* p = window->drawingPlot();
        QCOMPARE(p->xmin, olderEnd);
        QCOMPARE(p->hotEnd(), hotEnd);
        QCOMPARE(p->StratigraphicAge, 1);
        QVERIFY(p->s_box[0]);
        QCOMPARE(int(p->s_box[0]->dataSize()), 5);
        QCOMPARE(p->s_box[0]->sample(0), QPointF(120, 50));
        QCOMPARE(p->s_box[0]->sample(2), QPointF(80, 70));
    }

    // A history file that cannot be used is named with its line, and the
    // window starts empty.
    void aMalformedEarlierHistoryIsRefused_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("line");
        QTest::newRow("no count") << QByteArray("three\n50 100\n") << 1;
        QTest::newRow("not a number") << QByteArray("3\n50 100\n10 x\n0 10\n") << 3;
        QTest::newRow("one number") << QByteArray("2\n50 100\n10\n") << 3;
        QTest::newRow("cut short") << QByteArray("3\n50 100\n10 40\n") << 4;
        QTest::newRow("too many points") << QByteArray("5000\n") << 1;
        // Values no history can hold: the plot's axes would be built from them.
        for (const auto &bad : impossiblePoints())
            QTest::newRow(bad.first) << bad.second << 3;
    }


    void aMalformedEarlierHistoryIsRefused()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, line);
        QVERIFY(writeText(path("MTdata1.txt"), file));
        ScriptedPrompts prompts;
        prompts.answerWarning();
        QScopedPointer<ZOVEZ_P> window(newWindow());
        ZOVEZ_plotTtDraw* p = window->drawingPlot();
        QVERIFY(prompts.asked.last().text.contains(path("MTdata1.txt")));
        QVERIFY2(prompts.asked.last().text.contains(QRegularExpression(QString("line %1[ :]").arg(line))),
                 qPrintable(prompts.asked.last().text));
        QCOMPARE(p->npoints, 0);
        QCOMPARE(p->isave, 0);
        QVERIFY(!p->previous);
    }

    // ---- Editing with the mouse ------------------------------------------------------

    void clicksAddPointsInTimeOrder()
    {
        QScopedPointer<ZOVEZ_P> window(newWindow());
        ZOVEZ_plotTtDraw* p = window->drawingPlot();
        const QPoint clicks[] = {pixelOf(p, 20, 40), pixelOf(p, 120, 110), pixelOf(p, 60, 80)};
        for (const QPoint& pixel : clicks)
            click(p, pixel);
        QCOMPARE(p->npoints, 3);
        const QPointF oldest = dataOf(p, clicks[1]);
        const QPointF middle = dataOf(p, clicks[2]);
        const QPointF youngest = dataOf(p, clicks[0]);
        QCOMPARE(times(p), (QVector<double>{oldest.x(), middle.x(), youngest.x()}));
        QCOMPARE(p->temperaturep[1], oldest.y());
        QCOMPARE(p->temperaturep[3], youngest.y());
        QCOMPARE(p->timep[0], p->timep[1]);
        QCOMPARE(int(p->d_crv1->dataSize()), 4);
        QVERIFY(readAll(path("Axis.txt")).startsWith("0|"));
    }

    // A click within a fortieth of both axes of a point selects it, and the
    // double click deletes it.
    void doubleClicksDeleteTheSelectedPoint()
    {
        QScopedPointer<ZOVEZ_P> window(newWindow());
        ZOVEZ_plotTtDraw* p = window->drawingPlot();
        for (const QPoint& pixel : {pixelOf(p, 120, 110), pixelOf(p, 60, 80), pixelOf(p, 20, 40)})
            click(p, pixel);
        const QVector<double> before = times(p);
        doubleClick(p, pixelOf(p, 60, 80));
        QCOMPARE(p->npoints, 2);
        QCOMPARE(times(p), (QVector<double>{before[0], before[2]}));
        QVERIFY(!p->dblclick);

        click(p, pixelOf(p, 60, 81));
        QCOMPARE(p->npoints, 3);
        doubleClick(p, pixelOf(p, 20, 40));
        QCOMPARE(p->npoints, 2);
        QCOMPARE(times(p).last(), p->timep[2]);
        QVERIFY(qAbs(p->timep[2] - 60) < 1);
    }

    void aDoubleClickOnAnEmptyDrawingKeepsTheCountAtZero()
    {
        QScopedPointer<ZOVEZ_P> window(newWindow());
        ZOVEZ_plotTtDraw* p = window->drawingPlot();
        const QPoint pixel = pixelOf(p, 60, 80);
        QMouseEvent event(QEvent::MouseButtonDblClick, pixel, p->canvas()->mapToGlobal(pixel), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(p->canvas(), &event);
        QCOMPARE(p->npoints, 0);
        QCOMPARE(int(p->d_crv1->dataSize()), 0);
    }

    void aDragMovesTheCaughtPoint()
    {
        QScopedPointer<ZOVEZ_P> window(newWindow());
        ZOVEZ_plotTtDraw* p = window->drawingPlot();
        for (const QPoint& pixel : {pixelOf(p, 120, 110), pixelOf(p, 60, 80), pixelOf(p, 20, 40)})
            click(p, pixel);
        const QPoint to = pixelOf(p, 90, 30);
        drag(p, pixelOf(p, 20, 40), to);
        QCOMPARE(p->npoints, 3);
        QCOMPARE(p->timep[2], dataOf(p, to).x());
        QCOMPARE(p->temperaturep[2], dataOf(p, to).y());
        QCOMPARE(p->m_lastPoint, QPoint(-1000, -1000));
    }

    // "Edit Hot": the first drag fixes one offset for every point, later
    // clicks set the offset of the point nearest in time.
    void offsetEditsSetTheLowestSample()
    {
        QScopedPointer<ZOVEZ_P> window(newWindow(3));
        ZOVEZ_plotTtDraw* p = window->drawingPlot();
        for (const QPoint& pixel : {pixelOf(p, 120, 100), pixelOf(p, 60, 70), pixelOf(p, 20, 30)})
            click(p, pixel);
        QVERIFY(QMetaObject::invokeMethod(window.data(), "myOffsetHot"));
        QVERIFY(p->Offset && p->OffsetDone && p->firstpoint);

        const QPoint from = pixelOf(p, 60, 90);
        drag(p, from, pixelOf(p, 60, 95));
        const double fixed = p->ConstantOffset;
        QVERIFY2(fixed > 15 && fixed < 35, qPrintable(QString::number(fixed)));
        QVERIFY(!p->ConstOffset);
        for (int i = 0; i <= p->npoints; ++i) {
            QCOMPARE(p->offset[i], fixed);
            QCOMPARE(p->temperatureo[i], p->temperaturep[i] + fixed);
        }
        QCOMPARE(int(p->d_crv2->dataSize()), 4);
        QCOMPARE(int(p->d_crv[1]->dataSize()), 4);

        // 20 C colder than the youngest point's reference gives +20.
        const QPoint colder = pixelOf(p, p->timep[3], p->temperaturep[3] - 20);
        drag(p, colder, colder);
        QCOMPARE(p->offset[3], std::fabs(p->temperaturep[3] - dataOf(p, colder).y()));
        QCOMPARE(p->ConstantOffset, fixed);

        QVERIFY(QMetaObject::invokeMethod(window.data(), "myOffsetCold"));
        QVERIFY(!p->Offset);
        QVERIFY(p->OffsetDone);
    }

    // A release before any offset was read out (a click, no drag) fixes no
    // constant offset and changes no point.
    void aClickWithoutAReadingFixesNoOffset()
    {
        QScopedPointer<ZOVEZ_P> window(newWindow(2));
        ZOVEZ_plotTtDraw* p = window->drawingPlot();
        for (const QPoint& pixel : {pixelOf(p, 120, 100), pixelOf(p, 20, 30)})
            click(p, pixel);
        QVERIFY(QMetaObject::invokeMethod(window.data(), "myOffsetHot"));
        click(p, pixelOf(p, 60, 90));
        QCOMPARE(p->ConstantOffset, -1.0);
        QVERIFY(p->ConstOffset);
        QCOMPARE(p->npoints, 2);
        QCOMPARE(p->offset[1], 0.0);
        QCOMPARE(p->offset[2], 0.0);
    }

    void aPointAddedBetweenTwoTakesTheMeanOffset()
    {
        QVERIFY(writeText(path("MTdata1.txt"), "2\n100 100 10\n20 40 30\n"));
        QScopedPointer<ZOVEZ_P> window(newWindow(2));
        ZOVEZ_plotTtDraw* p = window->drawingPlot();
        p->Offset = false;
        click(p, pixelOf(p, 60, 70));
        QCOMPARE(p->npoints, 3);
        QCOMPARE(p->offset[2], 20.0);
        QCOMPARE(p->temperatureo[2], p->temperaturep[2] + 20);
    }

    // ---- Read-out ------------------------------------------------------------------

    void theReadOutShowsTheOffsetUnderThePointer()
    {
        QVERIFY(writeText(path("MTdata1.txt"), "2\n100 100\n20 40\n"));
        QScopedPointer<ZOVEZ_P> window(newWindow(2));
        ZOVEZ_plotTtDraw* p = window->drawingPlot();
        const QPoint pixel = pixelOf(p, 100, 120);
        const QPointF at = dataOf(p, pixel);
        QCOMPARE(window->readoutText(pixel), QString::asprintf("Time (Ma) =%lg Temperature (C) =%g ", at.x(), at.y()));
        p->Offset = true;
        const double offset = at.y() - 100;
        QCOMPARE(window->readoutText(pixel),
                 QString::asprintf("Time (Ma) =%lg Temperature (C) =%g Offset (C) = %g Gradient (C/km) = %g", at.x(),
                                   at.y(), offset, offset / 0.5f));
        p->Offset = false;
        const QPoint outside(p->canvas()->width() + 50, -50);
        QCOMPARE(window->readoutText(outside), QString("Time (Ma) =0 Temperature (C) =0 "));
    }

    // ---- Run, Save, Open, Stop --------------------------------------------------------------

    void runWritesTheHistoryToThePresent_data()
    {
        QTest::addColumn<bool>("offsets");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("reference only") << false << QByteArray("3\n50 12.339999999999999858\n5 20\n0 20\n");
        QTest::newRow("with offsets") << true << QByteArray("3\n50 12.339999999999999858 10\n5 20 15\n0 20 15\n");
    }

    void runWritesTheHistoryToThePresent()
    {
        QFETCH(bool, offsets);
        QFETCH(QByteArray, written);
        QScopedPointer<ZOVEZ_P> window(newWindow(2));
        ZOVEZ_plotTtDraw* p = window->drawingPlot();
        testing_setHistory(p, offsets);
        QVERIFY(QMetaObject::invokeMethod(window.data(), "mystop"));
        QCOMPARE(readAll(path("MTdata1.txt")), written);
        QCOMPARE(p->npoints, 3);
        QCOMPARE(p->isave, 1);
        QCOMPARE(window->isave, 1);
        QCOMPARE(window->Max_Age, 50.0);
        // Pressed again, the history ends at the present already.
        p->isave = 0;
        QVERIFY(QMetaObject::invokeMethod(window.data(), "mystop"));
        QCOMPARE(readAll(path("MTdata1.txt")), written);
        QCOMPARE(p->isave, 1);
    }

    // A history that cannot be written is reported and nothing is run.
    void runThatCannotWriteSignalsNothing()
    {
        QScopedPointer<ZOVEZ_P> window(newWindow());
        ZOVEZ_plotTtDraw* p = window->drawingPlot();
        testing_setHistory(p, false);
        QVERIFY(QDir(dir->path()).mkdir("MTdata1.txt"));
        ScriptedPrompts prompts;
        prompts.answerWarning();
        QVERIFY(QMetaObject::invokeMethod(window.data(), "mystop"));
        QVERIFY(prompts.asked.last().text.contains(path("MTdata1.txt")));
        QCOMPARE(p->isave, 0);
        QCOMPARE(window->isave, 0);
    }

    void saveWritesSixDigitsToTheChosenFile()
    {
        QScopedPointer<ZOVEZ_P> window(newWindow());
        ZOVEZ_plotTtDraw* p = window->drawingPlot();
        testing_setHistory(p, false);
        QVERIFY(writeText(path("MTdata.txt"), "the prior\n"));
        ScriptedPrompts prompts;
        prompts.answerSaveFile(path("mine.txt"));
        QVERIFY(QMetaObject::invokeMethod(window.data(), "mysave"));
        QCOMPARE(readAll(path("mine.txt")), QByteArray("3\n50 12.34\n5 20\n0 20\n"));
        QCOMPARE(prompts.asked.first().title, QString("Save Output"));
        QCOMPARE(readAll(path("MTdata.txt")), QByteArray("the prior\n"));
        QCOMPARE(p->isave, 0);
    }

    void openTakesASavedHistory_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("nzr1");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("lastOffset");
        QTest::newRow("sample header and reference samples")
            << 1 << QByteArray("Reference sample  2\n4 0 2 0\n100 120\n60 80\n30 50\n0 20\n") << 4 << 2 << 132.0
            << 0.0 << 0.0;
        QTest::newRow("count only, below freezing")
            << 1 << QByteArray("2\n100 120 5\n0 -10 5\n") << 2 << 7 << 132.0 << -11.0 << 0.0;
        QTest::newRow("gradient offsets of a profile")
            << 2 << QByteArray("2\n100 120 -0.5\n0 10 -0.5\n") << 2 << 7 << 242.0 << 0.0 << 100.0;
    }

    void openTakesASavedHistory()
    {
        QFETCH(int, samples);
        QFETCH(QByteArray, file);
        QFETCH(int, points);
        QFETCH(int, nzr1);
        QFETCH(double, bottom);
        QFETCH(double, top);
        QFETCH(double, lastOffset);
        ::nzr1 = 7;
        Gradient = 1;
        QVERIFY(writeText(path("saved.txt"), file));
        QVERIFY(writeText(path("MTdata.txt"), "the prior\n"));
        QScopedPointer<ZOVEZ_P> window(newWindow(samples));
        ZOVEZ_plotTtDraw* p = window->drawingPlot();
        p->zmax = 200;
        p->isave = 1;
        ScriptedPrompts prompts;
        prompts.answerOpenFile(path("saved.txt"));
        QVERIFY(QMetaObject::invokeMethod(window.data(), "myopen"));
        QCOMPARE(p->npoints, points);
        QCOMPARE(Gradient, 0);
        QCOMPARE(::nzr1, nzr1);
        QCOMPARE(p->timep[1], 100.0);
        QCOMPARE(p->offset[points], lastOffset);
        QCOMPARE(p->isave, 0);
        const QwtScaleDiv& y = p->axisScaleDiv(QwtPlot::yLeft);
        QCOMPARE(y.lowerBound(), bottom);
        QCOMPARE(y.upperBound(), top);
        QCOMPARE(p->ymin, bottom);
        QVERIFY(readAll(path("Axis.txt")).contains(QString("\n2|%1|%2|").arg(bottom).arg(top).toLatin1()));
        QCOMPARE(readAll(path("MTdata.txt")), QByteArray("the prior\n"));
        QCOMPARE(readAll(path("MTdata1.txt")), file);
    }

    // "Open T(t) file" refuses a history the run would refuse, naming the
    // user's file and line (not the working copy, at Run), and keeps the
    // drawing and the working copies as they were.
    void openRefusesAMalformedHistory_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("a word for a temperature") << QByteArray("3\n100 120\n60 warm\n0 20\n");
        for (const auto &bad : impossiblePoints())
            QTest::newRow(bad.first) << bad.second;
    }

    void openRefusesAMalformedHistory()
    {
        QFETCH(QByteArray, file);
        QScopedPointer<ZOVEZ_P> window(newWindow());
        ZOVEZ_plotTtDraw* p = window->drawingPlot();
        testing_setHistory(p, false);
        QVERIFY(writeText(path("bad.txt"), file));
        ScriptedPrompts prompts;
        prompts.answerOpenFile(path("bad.txt")).answerWarning();
        QVERIFY(QMetaObject::invokeMethod(window.data(), "myopen"));
        QVERIFY(prompts.asked.last().text.contains(path("bad.txt")));
        QVERIFY2(prompts.asked.last().text.contains(QRegularExpression("line 3[ :]")),
                 qPrintable(prompts.asked.last().text));
        QCOMPARE(p->npoints, 2);
        QCOMPARE(p->temperaturep[1], 12.34);
        QVERIFY(!QFile::exists(path("MTdata1.txt")));
    }

    void stopSignalsTheEnd()
    {
        QScopedPointer<ZOVEZ_P> window(newWindow());
        QVERIFY(QMetaObject::invokeMethod(window.data(), "myquit"));
        QCOMPARE(window->drawingPlot()->isave, 2);
        QCOMPARE(window->isave, 2);
    }

private:
    void testing_setHistory(ZOVEZ_plotTtDraw* p, bool offsets)
    {
        setHistory(p, {{50, 12.34, 10}, {5, 20, 15}}, offsets);
    }
};

QTEST_MAIN(DrawingWindowTest)
#include "test_zovez_p_drawing.moc"
