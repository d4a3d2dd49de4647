// On a desktop whose locale writes decimal commas (German, French, ...) the
// example grain file opens, a normal and a skew-t run go through and their
// outputs, the exported components and the rewritten parameter files are
// saved byte for byte as under the C locale.
#include <QAction>
#include <QtTest>

#include "locale_runs.h"
#include "mainwindow.h"
#include "mix_random.h"
#include "normal_mixture.h"
#include "scripted_prompts.h"
#include "tessalyn_test_support.h"

namespace {

const char *const kShortNormalParams = "BAYESNORM\ngrains.txt\n1\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n20 40 2\n";
const char *const kShortSkewParams =
    "BAYESSKEW\ngrains.txt\n1\n2\n33.33 33.33 33.33\n1.0\n0\n0\n0.035 0\n0.2 0\n0.4 0\n0.45 0\n"
    "1.0 0\n0.2 0\n20 40 2\n";

} // namespace

// A child run: both mixtures on the example, then File > Exit, which saves
// each run's outputs beside the data file.
class TessalynLocaleRun : public QObject, MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { isolate(); }

    void openRunAndSaveTheExample()
    {
        QVERIFY(noteChildLocale());
        openWindow();
        window->show();
        QDir(work->path()).mkdir("data");
        const QString data = work->path("data/grains.txt");
        QVERIFY(QFile::copy(QString(EXAMPLES_DIR) + "/tessalyn_grain_ages.txt", data));
        writeText(work->path("normprevious.txt"), kShortNormalParams);
        writeText(work->path("skewprevious.txt"), kShortSkewParams);
        sgenrand(4357);
        ScriptedPrompts prompts;
        QVERIFY(window->loadFile(data));
        window->MixNormalAction->trigger();
        window->MixRunAction->trigger();
        QCOMPARE(NormRunStatus, int(NORM_RUN_COMPLETED));
        window->MixSkewAction->trigger();
        window->MixRunAction->trigger();
        QCOMPARE(ICANCEL, 0);
        window->exitAction->trigger();
        QVERIFY(!window->isVisible());
        QCOMPARE(prompts.count("warning"), 0);
        QVERIFY(QFile::exists(work->path("data/grainsMP_1.corvane")));
        // The parameter files as the runs rewrote them, with the data.
        for (const char *name : {"normprevious.txt", "skewprevious.txt"})
            QVERIFY(QFile::copy(work->path(name), work->path(QString("data/") + name)));
        QVERIFY(keepForComparison(work->path(), "data"));
        closeWindow();
    }
};

class TessalynLocaleTest : public QObject
{
    Q_OBJECT

private slots:
    void exampleRunsAndSavesTheSameUnderDecimalCommaLocales() { compareSavedFilesAcrossLocales(); }
};

LOCALE_TEST_MAIN(TessalynLocaleTest, TessalynLocaleRun)
#include "test_tessalyn_locale.moc"
