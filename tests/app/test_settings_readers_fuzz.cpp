// Damaged copies of the run file, the options file and the MCMC settings file
// (damaged_text.h), read as the main window reads them. Each copy is refused
// with a message that starts with its file's name, or read whole: a run
// file's settings then lie within the settings dialog's ranges and the
// options are finite numbers. These readers are Qt's, so this test runs in
// the normal build only; the engine's and Tessalyn's readers have fuzz tests
// of their own that also run under the sanitizers.
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <string>

#include <sys/stat.h>

#include "../common/damaged_text.h"
#include "drawn_history_file.h"
#include "mcmc_settings_file.h"
#include "options_file.h"
#include "run_data.h"
#include "run_file_reader.h"
#include "sheet_table.h"
#include "thermalhistoryprior.h"
#include "shell_globals.h"
#include "track_mcmc_fix.h" // MinHeErrorScale, MaxHeErrorScale

using namespace damaged_text;

namespace {

std::string fixture(const char *name)
{
    return readText(std::string(TEST_DATA_DIR) + "/" + name);
}

// Sound options: every line of the layout.
const char *const kOptions = "TemperatureScale 1\nPlotScale 1\nBinary 0\nGraphics 0\nTime 1\n150 150\n"
                             "Helvetica/16/0/75\n1\n/home/user/data\n1 100\n0 100 0 150\n0\n0\n1\n1\n0\n";

} // namespace

class SettingsReadersFuzz : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString write(const char *name, const std::string &text)
    {
        const QString path = dir.filePath(name);
        writeText(path.toStdString(), text);
        return path;
    }

private slots:
    void damagedRunFilesAreRefusedOrWithinTheDialogsRanges()
    {
        const std::string originals[] = {fixture("run/one_sample.run"), fixture("run/two_samples.run")};
        Stream rng(6060);
        int refused = 0;
        for (int k = 0; k < 120; k++) {
            const std::string text = mutate(originals[k % 2], rng, 0);
            const QString path = write("case.run", text);
            ReopenedRun run;
            QString problem;
            if (!readRunFile(path, &run, &problem)) {
                QVERIFY2(problem.startsWith(path + ", line ") || problem.startsWith("Cannot read file " + path),
                         qPrintable(QString::fromStdString(text) + "\n-> " + problem));
                refused++;
                continue;
            }
            QCOMPARE(run.settings.size(), 22);
            for (int f = 0; f < run.settings.size(); ++f) {
                bool ok = false;
                const double v = run.settings.at(f).toDouble(&ok);
                QVERIFY2(ok && std::isfinite(v) && std::fabs(v) <= 1e8, qPrintable(run.settings.join(' ')));
            }
            QVERIFY(run.settings.at(0).toDouble() >= 0 && run.settings.at(2).toDouble() <= 10000);
        }
        QVERIFY(refused >= 20 && refused <= 100);
    }

    void damagedOptionsFilesAreRefusedOrFinite()
    {
        Stream rng(7070);
        for (int k = 0; k < 80; k++) {
            const std::string text = mutate(kOptions, rng, 0);
            const QString path = write("options.txt", text);
            QString message;
            const OptionsRead read = readOptionsFile(path, &message);
            if (read == OptionsRead::Malformed) {
                QVERIFY2(message.startsWith("Corvane options file " + path + ", line "), qPrintable(message));
                continue;
            }
            for (float v : {TimeMaxForward, TempMaxForward, MinHeErrorScale, MaxHeErrorScale, PlotTimeMin,
                            PlotTimeMax, PlotTempMin, PlotTempMax})
                QVERIFY2(std::isfinite(v), qPrintable(QString::fromStdString(text)));
        }
    }

    // Values no window can work with are refused naming the line; the
    // options in force stay as they were (before, a font of 2000 points left
    // an empty grey window, and the others were taken silently).
    void impossibleOptionsAreRefusedNamingTheLine_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("why");
        QTest::newRow("font of 2000 points") << 7 << "Helvetica/2000/0/75" << "the font size 2000 must lie from 4 to 72 points";
        QTest::newRow("negative font size") << 7 << "Helvetica/-3/0/75" << "the font size -3";
        QTest::newRow("font weight 500") << 7 << "Helvetica/16/0/500" << "the font weight 500 must lie from 0 to 99";
        QTest::newRow("forward temperature 1e30") << 6 << "150 1e30" << "temperature maximum 1e+30";
        QTest::newRow("forward time beyond the Earth") << 6 << "5000 150" << "time maximum 5000";
        QTest::newRow("error scale minimum above maximum") << 10 << "50 10" << "maximum 10 lies below its minimum 50";
        QTest::newRow("negative error scale maximum") << 10 << "1 -5" << "maximum -5 lies below";
        QTest::newRow("plot time maximum below minimum") << 11 << "100 50 0 150" << "each maximum above its minimum";
        QTest::newRow("plot temperature maximum below minimum") << 11 << "0 100 200 150" << "each maximum";
    }

    void impossibleOptionsAreRefusedNamingTheLine()
    {
        QFETCH(int, line);
        QFETCH(QString, text);
        QFETCH(QString, why);
        QStringList lines = QString::fromLatin1(kOptions).split('\n');
        lines[line - 1] = text;
        const QString path = write("options.txt", lines.join('\n').toStdString());
        MyFontSize = 11;
        MinHeErrorScale = 2;
        MaxHeErrorScale = 20;
        TempMaxForward = 140;
        PlotTimeMax = -1;
        QString message;
        QCOMPARE(readOptionsFile(path, &message), OptionsRead::Malformed);
        QVERIFY2(message.startsWith(QString("Corvane options file %1, line %2: ").arg(path).arg(line)) &&
                     message.contains(why),
                 qPrintable(message));
        QCOMPARE(MyFontSize, 11);
        QCOMPARE(MinHeErrorScale, 2.0f);
        QCOMPARE(MaxHeErrorScale, 20.0f);
        QCOMPARE(TempMaxForward, 140.0f);
        QCOMPARE(PlotTimeMax, -1.0f);
    }

    // A named pipe, a device and a folder given where a file belongs are
    // refused at once, saying what they are. Before, every reader blocked on
    // the pipe until something wrote into it (forever, for a user), buffered
    // /dev/zero without end, or read a folder as an empty file.
    void specialFilesAreRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("kind");
        for (const char *reader : {"run file", "MCMC settings", "run list", "sheet working file", "prior file",
                                   "drawn history", "options"}) {
            QTest::newRow(qPrintable(QString("%1, pipe").arg(reader))) << reader << "pipe";
            QTest::newRow(qPrintable(QString("%1, device").arg(reader))) << reader << "device";
            QTest::newRow(qPrintable(QString("%1, folder").arg(reader))) << reader << "folder";
        }
    }

    void specialFilesAreRefusedAtOnce()
    {
        QFETCH(QString, reader);
        QFETCH(QString, kind);
        QTemporaryDir scratch;
        // The run list is read from a folder: its TRACKMCMCFILES.txt is the special file.
        const QString path = reader == "run list" ? scratch.filePath("TRACKMCMCFILES.txt") : scratch.filePath("special");
        QVERIFY(makeSpecialFile(QFile::encodeName(path).toStdString(), kind.toStdString()));
        const QString expected = specialFileRefusal(kind.toStdString());
        QString problem;
        bool read = true;
        if (reader == "run file") {
            ReopenedRun run;
            read = readRunFile(path, &run, &problem);
        } else if (reader == "MCMC settings") {
            const McmcSettingsRead r = readMcmcSettingsFile(path);
            read = r.status == McmcSettingsRead::Read;
            problem = r.problem;
        } else if (reader == "run list") {
            QStringList paths;
            read = readRunFileList(scratch.path(), &paths, &problem);
        } else if (reader == "sheet working file") {
            QStringList lines;
            read = sheet::readLines(path, &lines, &problem) != sheet::Reading::Unreadable;
        } else if (reader == "prior file") {
            PriorFileContents contents;
            read = readPriorFile(path, contents, &problem) != PriorRead::OpenFailed;
        } else if (reader == "drawn history") {
            DrawnHistory history;
            read = readDrawnHistory(path, 100, false, &history, &problem);
        } else {
            // A pipe and a device show a size of 0 as an empty file does, but
            // are no options file: they are refused naming them, not taken
            // for an absent file.
            read = readOptionsFile(path, &problem) != OptionsRead::Unreadable;
        }
        QVERIFY(!read);
        QVERIFY2(problem.contains(expected), qPrintable(problem));
    }

    void damagedMcmcSettingsFilesAreRefusedNamingTheFile()
    {
        const std::string originals[] = {fixture("mcmc_settings/two_groups.txt"),
                                         fixture("mcmc_settings/crlf_tabs_empty_rates.txt")};
        Stream rng(8080);
        int refused = 0;
        for (int k = 0; k < 80; k++) {
            const QString path = write("MCMC_run.txt", mutate(originals[k % 2], rng, 0));
            const McmcSettingsRead read = readMcmcSettingsFile(path);
            if (read.status != McmcSettingsRead::Malformed) continue;
            QVERIFY2(read.problem.startsWith(path + ", line "), qPrintable(read.problem));
            refused++;
        }
        QVERIFY(refused >= 5);
    }
};

QTEST_MAIN(SettingsReadersFuzz)
#include "test_settings_readers_fuzz.moc"
