// Damaged copies (damaged_text.h) of the files the windows read for a user:
// a run summary given to "Open previous summary file for plotting", count
// files given to "Open count data", HeFTy exports given to the conversion,
// thermal histories given to "Open T(t) file" and prior files given to the
// prior dialog. Each copy is refused with a message naming its file (and
// line), or read whole with every value within the range the programs give
// it: no reader takes a value no sample or history can have, and none ends
// the program. These readers are Qt's, so this test runs in the normal build
// only.
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <string>

#include <sys/stat.h>

#include "../common/damaged_text.h"
#include "../dialogs/samplesettings_test_support.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "countsdialog.h"
#include "countsdialog_import.h"
#include "drawn_history_file.h"
#include "input_limits.h"
#include "mainwindow.h"
#include "monitor_records.h"
#include "zovez_plotpred_summary.h"
#include "zovez_plotpredosl.h"
#include "run_data.h"
#include "run_file_reader.h"
#include "run_state.h"
#include "scratch_session.h"
#include "scripted_prompts.h"
#include "set_up_fix.h"
#include "sheet_plot_support.h"
#include "sheet_table.h"
#include "shell_globals.h"
#include "summary_replot.h"
#include "text_file_bytes.h"
#include "thermalhistoryprior.h"
#include "../../src/sheets/ui_lengthsdialog.h"
#include "../../src/sheets/ui_vitrinitedialog.h"
#include "lengthsdialog.h"
#include "vitrinitedialog.h"

using namespace damaged_text;

namespace {

std::string fixture(const char *name)
{
    return readText(std::string(TEST_DATA_DIR) + "/" + name);
}

bool within(double v, double lo, double hi)
{
    return std::isfinite(v) && v >= lo && v <= hi;
}

bool isTrackCount(double v)
{
    return within(v, 0, MOST_TRACKS_PER_GRAIN) && std::floor(v) == v;
}

// The count files "Open count data" reads: one of each kind, as a user names them.
const struct
{
    const char *name, *fixture;
} kCountFiles[] = {{"S1age", "sheets/S1age"},
                   {"grains.GRA", "sheets/grains.GRA"},
                   {"s-earthchem.txt", "sheets/s-earthchem.txt"},
                   {"la_age.txt", "sheets/la_age.txt"}};

// An external-detector HeFTy export, fields separated by tabs.
const char *const kHeftyExport = "HeFTy sample export\nUpper strat age\t10\nLower strat age\t20\nEtchant\t5.5M\n"
                                 "Method\tTraditional\nZeta\t350\nZeta error\t5\nRho-D\t1000000\nNd\t2000\n"
                                 "Ns\tNi\tArea\tDpar\n10\t25\t100\t0.4\n0\t0\t100\t0.5\n12\t30\t100\t0.5\naLen\n"
                                 "Length\tangle\tx\ty\tDpar\n14.0\t35\t0\t0\t0.4\n13.5\t60\t0\t0\t0.5\n";

} // namespace

class WindowReadersFuzz : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    ScratchSession session; // the main window's options and settings stay in a scratch home

    QString write(const QString &name, const std::string &text)
    {
        const QString path = dir.filePath(name);
        writeText(path.toStdString(), text);
        return path;
    }

    static QString shown(const std::string &text, const QString &said)
    {
        return QString::fromStdString(text) + "\n-> " + said;
    }

    // The main window's conversion of one export: true when it wrote out
    // (removed first); its message, if any, in prompts.
    static bool convertsInto(const QString &path, const QString &out, ScriptedPrompts &prompts)
    {
        QFile::remove(out);
        prompts.acceptUnscriptedMessages = true;
        prompts.answerOpenFiles({path});
        MainWindow w;
        w.ConvertHeFTy();
        return QFile::exists(out);
    }

    // One row per reader and kind of file put in its place.
    static void addReaderRows(std::initializer_list<const char *> readers, std::initializer_list<const char *> kinds)
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("kind");
        for (const char *reader : readers) {
            for (const char *kind : kinds)
                QTest::newRow(qPrintable(QString("%1, %2").arg(reader, kind))) << reader << kind;
        }
    }

    struct Outcome
    {
        bool read;
        QString message; // the refusal as the window shows it
    };
    using Reader = std::function<Outcome(const QString &)>;
    struct WindowReader
    {
        const char *name;
        std::string original;
        Reader read;
    };

    // Each window reader with its sound fixture, saved under its name.
    static std::vector<WindowReader> windowReaders()
    {
        const std::vector<std::string> summaryLines = splitLines(fixture("results/run_profile/CorvaneSummary.txt"));
        const std::string summary = joinLines(std::vector<std::string>(summaryLines.begin(), summaryLines.begin() + 19))
                                    + "CHAIN 1 1 0\nCHAIN END\n";
        const Reader countImport = [](const QString &path) {
            const QByteArray bytes = QByteArray::fromStdString(readText(path.toStdString()));
            QString problem;
            QStringList lines;
            if (!decodeOutsideText(bytes, &lines, &problem)) return Outcome{false, path + ", " + problem};
            const int kind = count_import::kindOf(path);
            const count_import::Result r = count_import::parse(lines, kind, path);
            return Outcome{r.refusal.isEmpty(), path + ", " + r.refusal};
        };
        return {
            {"CorvaneSummary.txt", summary,
             [](const QString &path) {
                 ReplotSummary s;
                 QString problem;
                 return Outcome{readReplotSummary(path, &s, &problem), problem};
             }},
            {"S1age", fixture("sheets/S1age"), countImport},
            {"grains.GRA", fixture("sheets/grains.GRA"), countImport},
            {"s-earthchem.txt", fixture("sheets/s-earthchem.txt"), countImport},
            {"la_age.txt", fixture("sheets/la_age.txt"), countImport},
            {"history.txt", "Reference sample  1\n4 0 1 0\n120 110 20\n80 90 15\n40 60 10\n0 10 5\n",
             [](const QString &path) {
                 DrawnHistory h;
                 QString problem;
                 return Outcome{readDrawnHistory(path, 1000, true, &h, &problem), problem};
             }},
            {"MTdata.txt", fixture("prior_dialog/hand_written.txt"),
             [](const QString &path) {
                 PriorFileContents contents;
                 QString problem;
                 const PriorRead read = readPriorFile(path, contents, &problem);
                 return Outcome{read == PriorRead::Loaded, path + ", " + problem};
             }},
            {"case.run", fixture("run/two_samples.run"),
             [](const QString &path) {
                 ReopenedRun run;
                 QString problem;
                 return Outcome{readRunFile(path, &run, &problem), problem};
             }},
        };
    }

private slots:
    void initTestCase()
    {
        session.redirectHomeAndSettings();
        session.freshWorkingDirectory();
    }
    void cleanupTestCase() { session.restoreWorkingDirectory(); }

    // A named pipe, a device and a folder given where a file belongs are
    // refused at once, saying what they are: before, these readers blocked on
    // the pipe until something wrote into it (forever, for a user) and read
    // /dev/zero until memory ran out.
    void specialFilesAreRefusedAtOnce_data()
    {
        addReaderRows({"count import", "HeFTy conversion", "run summary", "step heating", "luminescence summary",
                       "run list rename", "predictions plot", "model summary plot", "luminescence plot"},
                      {"pipe", "device", "folder"});
    }

    void specialFilesAreRefusedAtOnce()
    {
        QFETCH(QString, reader);
        QFETCH(QString, kind);
        QTemporaryDir scratch;
        // The run list is named by its folder: its TRACKMCMCFILES.txt is the special file.
        const QString path = scratch.filePath(reader == "run list rename" ? "TRACKMCMCFILES.txt" : "special");
        QVERIFY(makeSpecialFile(QFile::encodeName(path).toStdString(), kind.toStdString()));
        const QString expected = specialFileRefusal(kind.toStdString());
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        QString problem;
        QVector<int> counts;
        bool read = true;
        if (reader == "count import") {
            CountsDialog sheet(nullptr, 0, false);
            read = sheet.importCountFile(path);
            problem = prompts.lastMessage();
        } else if (reader == "HeFTy conversion") {
            prompts.answerOpenFiles({path});
            MainWindow w;
            w.ConvertHeFTy();
            read = !prompts.lastMessage().startsWith("Corvane|Cannot read file " + path);
            problem = prompts.lastMessage();
        } else if (reader == "run summary") {
            ReplotSummary summary;
            read = readReplotSummary(path, &summary, &problem);
        } else if (reader == "step heating") {
            bool binary = false;
            read = scanStepHeatingFile(path, StepHeatingKind::He43, 2, true, &counts, &binary, &problem);
        } else if (reader == "luminescence summary") {
            read = scanLuminescenceSummary(path, 2, &counts, &problem);
        } else if (reader == "run list rename") {
            read = renameInRunFileList(scratch.path(), "a.txt", "b.txt", &problem);
        } else if (reader == "predictions plot") {
            problem = monitor::readPredictions(path, false, true, 0, nullptr).problem;
            read = problem.isEmpty();
        } else if (reader == "model summary plot") {
            predsum::ModelBlocks blocks;
            predsum::ReadError error;
            read = predsum::readModel(path, predsum::Model::MaxLikelihood, &blocks, &error);
            problem = error.message();
        } else {
            predplot::LuminescenceSummary summary;
            read = predplot::readLuminescence(path, 0, 0, &summary, &problem);
        }
        QVERIFY(!read);
        QVERIFY2(problem.contains(path) && problem.contains(expected), qPrintable(problem));
    }

    // The sheets' working files and the plots' hand-off file, read again
    // while a sheet or plot is open: a pipe or a NUL byte in their place is
    // refused at once and left as it stands. Before, the sheets
    // waited on the pipe for a writer, took a name holding a NUL and wrote
    // the damaged lines back under a new header.
    void workingFileReadersRefuseWhatIsNoText_data()
    {
        addReaderRows({"sheet title", "header update", "plot hand-off"}, {"pipe", "NUL"});
    }

    void workingFileReadersRefuseWhatIsNoText()
    {
        QFETCH(QString, reader);
        QFETCH(QString, kind);
        QTemporaryDir scratch;
        const QString path = scratch.filePath(reader == "plot hand-off" ? "Radial.txt" : "MCMCCOUNTS.txt");
        const std::string damaged("Rock\0S\n1 2 3\n5 350 1234567 5000\n", 32);
        if (kind == "NUL")
            writeText(path.toStdString(), damaged);
        else
            QVERIFY(makeSpecialFile(QFile::encodeName(path).toStdString(), kind.toStdString()));
        bool read = true;
        if (reader == "sheet title") {
            sheet::SheetTitle title;
            read = sheet::readSheetTitle({path}, &title);
        } else if (reader == "header update") {
            sheet::synchroniseHeader(path, "Renamed\n4 5 6\n");
            read = false;
        } else {
            const QString before = MyPath;
            MyPath = scratch.path();
            QFile file;
            read = sheetplot::openHandOffFile(&file);
            MyPath = before;
        }
        QVERIFY(!read);
        QCOMPARE(QFileInfo(path).isFile(), kind == "NUL");
        if (kind == "NUL")
            QCOMPARE(readText(path.toStdString()), damaged);
    }

    // The run list's sample renamed by the sample settings' "Save as": the
    // list is read as the run reads it (blank lines passed over, bytes that
    // are no text refused) and replaced only by a whole new copy. Before, the
    // dialog split the bytes itself and wrote a NUL-damaged list back as it
    // found it.
    void runListRenameReadsTheListAsTheRunDoes_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QByteArray>("renamed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("renamed") << QByteArray("/d/a.txt\n/d/old.txt\n") << QByteArray("/d/a.txt\n/d/new.txt\n")
                                 << "";
        QTest::newRow("blank line, CR LF, byte-order mark")
            << QByteArray("\xEF\xBB\xBF/d/old.txt\r\n\r\n/d/a.txt\r\n") << QByteArray("/d/new.txt\n/d/a.txt\n") << "";
        QTest::newRow("NUL") << QByteArray("/d/a.txt\n/d/o\0ld.txt\n", 21) << QByteArray()
                             << "TRACKMCMCFILES.txt, line 2: holds a NUL byte";
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE/\0d\0\n\0", 8) << QByteArray() << "holds UTF-16 text";
    }

    void runListRenameReadsTheListAsTheRunDoes()
    {
        QFETCH(QByteArray, list);
        QFETCH(QByteArray, renamed);
        QFETCH(QString, refusal);
        QTemporaryDir scratch;
        const QString path = runFileListPath(scratch.path());
        writeText(path.toStdString(), list.toStdString());
        QString problem;
        const bool done = renameInRunFileList(scratch.path(), "/d/old.txt", "/d/new.txt", &problem);
        QCOMPARE(done, refusal.isEmpty());
        QVERIFY2(problem.contains(refusal), qPrintable(problem));
        const QByteArray after = QByteArray::fromStdString(readText(path.toStdString()));
        QCOMPARE(after, done ? renamed : list);
    }

    void damagedSummariesAreRefusedOrWithinTheirRanges()
    {
        // The header and the prior echo, which the reader checks, with the
        // chain reduced to its two marks.
        const std::vector<std::string> lines = splitLines(fixture("results/run_profile/CorvaneSummary.txt"));
        const std::string original =
            joinLines(std::vector<std::string>(lines.begin(), lines.begin() + 19)) + "CHAIN 1 1 0\nCHAIN END\n";
        Stream rng(4242);
        int refused = 0;
        for (int k = 0; k < 150; k++) {
            const std::string text = mutate(original, rng, 0);
            const QString path = write("CorvaneSummary.txt", text);
            ReplotSummary s;
            QString problem;
            if (!readReplotSummary(path, &s, &problem)) {
                QVERIFY2(problem.startsWith(path + ", line "), qPrintable(shown(text, problem)));
                refused++;
                continue;
            }
            QVERIFY2(s.samples.size() >= 1 && s.samples.size() <= MAXSETS, qPrintable(shown(text, "")));
            for (const ReplotSample &sample : s.samples) {
                QVERIFY2(sample.nHe >= 0 && sample.nHe <= MAXHE && std::isfinite(sample.kinValueErr) &&
                             std::isfinite(sample.depth) && (sample.dummy == 0 || sample.dummy == 1),
                         qPrintable(shown(text, "")));
            }
            bool counted = false;
            const int points = s.priorLines.value(0).toInt(&counted);
            QVERIFY2(counted && points >= 2 && points <= 100000, qPrintable(shown(text, s.priorLines.value(0))));
            if (s.hasReference)
                QVERIFY2(s.nzr1 >= 0 && s.nzr1 < s.samples.size() && s.nzr2 >= 0 && s.nzr2 < s.samples.size(),
                         qPrintable(shown(text, "")));
            QVERIFY(s.nHypsometry >= 0 && s.nHypsometry <= MAXHYPSO);
        }
        QVERIFY2(refused >= 20, qPrintable(QString::number(refused)));
    }

    // Copies damaged byte by byte, blind to each file's layout (a bit
    // flipped, a byte lost, the file cut short, a NUL, "nan" or a huge number
    // put anywhere, a line doubled), given to each window reader with its
    // sound fixture: none may crash or throw; each copy is read or refused
    // naming its file and a line.
    void byteDamagedFilesAreReadOrRefusedAtALine()
    {
        const std::vector<WindowReader> readers = windowReaders();
        const QRegularExpression atALine(QStringLiteral("line \\d+"));
        Stream rng(4242);
        for (const auto &reader : readers) {
            int refused = 0;
            for (int k = 0; k < 150; k++) {
                const std::string text = damageBytes(reader.original, rng);
                const QString path = write(reader.name, text);
                Outcome outcome{false, QString()};
                try {
                    outcome = reader.read(path);
                } catch (const std::exception &e) {
                    QFAIL(qPrintable(shown(text, QString("escaped: ") + e.what())));
                }
                if (outcome.read) continue;
                refused++;
                // A file cut to nothing has no line to name.
                QVERIFY2(outcome.message.contains(path) && (text.empty() || atALine.match(outcome.message).hasMatch()),
                         qPrintable(shown(text, outcome.message)));
            }
            QVERIFY2(refused >= 30, qPrintable(QString("%1: %2 refused").arg(reader.name).arg(refused)));
        }
    }

    // Lone carriage returns as line ends and a line of 2 MB, given to every
    // window reader: each is refused at once naming the file and the line
    // where the damage starts (before, the readers read the 2 MB line whole,
    // some for seconds). Files of other programs (the count imports) take a
    // lone CR as a line end, as old Mac OS programs wrote them, and read.
    void loneCarriageReturnsAndOverlongLinesAreRefusedAtTheirLine()
    {
        Stream rng(1717);
        const QStringList outsideFiles{"S1age", "grains.GRA", "s-earthchem.txt", "la_age.txt"};
        for (const WindowReader &reader : windowReaders()) {
            for (int k = 0; k < 6; k++) {
                int line = 0;
                const std::string text = damageLineEnds(reader.original, rng, &line);
                const QString path = write(reader.name, text);
                const Outcome outcome = reader.read(path);
                const QString said = QString("%1 -> %2").arg(line).arg(outcome.message.left(300));
                if (outsideFiles.contains(reader.name) && text.find('\r') != std::string::npos) {
                    QVERIFY2(outcome.read, qPrintable(said));
                    continue;
                }
                QVERIFY2(!outcome.read && outcome.message.contains(path)
                             && outcome.message.contains(QString("line %1: ").arg(line)),
                         qPrintable(said));
            }
        }
    }

    // The count files are read as "Open count data" reads them: the bytes
    // checked, then the cleaned lines parsed.
    void damagedCountFilesAreRefusedOrHoldTrackCounts()
    {
        const auto &files = kCountFiles;
        Stream rng(5151);
        int refused = 0;
        for (int k = 0; k < 200; k++) {
            const auto &file = files[k % 4];
            const std::string text = mutate(fixture(file.fixture), rng, 0);
            const QString path = write(file.name, text);
            const QByteArray bytes = QByteArray::fromStdString(text);
            QString problem;
            QStringList lines;
            if (!decodeOutsideText(bytes, &lines, &problem)) {
                QVERIFY2(problem.startsWith("line "), qPrintable(shown(text, problem)));
                refused++;
                continue;
            }
            const int kind = count_import::kindOf(path);
            const count_import::Result r = count_import::parse(lines, kind, path);
            if (!r.refusal.isEmpty()) {
                // A refusal names a line of the file, or says it has none.
                QVERIFY2(lines.isEmpty() ? r.refusal.startsWith("the file has no lines") : r.refusal.startsWith("line "),
                         qPrintable(shown(text, r.refusal)));
                refused++;
                continue;
            }
            if (r.hasCalibration)
                QVERIFY2(within(r.zeta, 1e-300, 1e300) && within(r.rhoD, 1e-300, 1e300) && within(r.nd, 0, 1e300),
                         qPrintable(shown(text, QString("%1 %2 %3").arg(r.zeta).arg(r.rhoD).arg(r.nd))));
            for (const count_import::Grain &g : r.grains) {
                QVERIFY2(isTrackCount(g.ns), qPrintable(shown(text, QString::number(g.ns))));
                if (!g.laserAblation)
                    QVERIFY2(isTrackCount(g.ni), qPrintable(shown(text, QString::number(g.ni))));
                QVERIFY2(std::isfinite(g.composition), qPrintable(shown(text, g.compositionText)));
            }
        }
        QVERIFY2(refused >= 30, qPrintable(QString::number(refused)));
    }

    // The conversion writes a sample file only from an export it reads
    // whole: no "nan" or "inf" in it, whole counts, lengths within 0 to 25 um.
    void damagedHeftyExportsAreNamedOrConvertedSoundly()
    {
        Stream rng(6262);
        int converted = 0;
        for (int k = 0; k < 60; k++) {
            const std::string text = mutate(kHeftyExport, rng, 0);
            const QString path = write("S.txt", text);
            const QString out = dir.filePath("SCorvane.txt");
            ScriptedPrompts prompts;
            if (!convertsInto(path, out, prompts)) {
                QVERIFY2(prompts.lastMessage().contains(path + ": "), qPrintable(shown(text, prompts.lastMessage())));
                continue;
            }
            converted++;
            const std::string written = readText(out.toStdString());
            size_t at = 0;
            QVERIFY2(!holdsNotANumber(written, &at), qPrintable(shown(text, QString::fromStdString(written))));
            const QStringList lines = QString::fromStdString(written).split('\n', Qt::SkipEmptyParts);
            const QStringList counts = lines.value(2).split(' ');
            const int lengths = counts.value(1).toInt(), grains = counts.value(2).toInt();
            const int first = lines.size() - lengths - grains;
            for (int i = first; i < first + grains; ++i) {
                const QStringList f = lines.value(i).split(' ');
                QVERIFY2(isTrackCount(f.value(0).toDouble()) && isTrackCount(f.value(1).toDouble()),
                         qPrintable(shown(text, lines.value(i))));
            }
            for (int i = first + grains; i < lines.size(); ++i)
                QVERIFY2(within(lines[i].split(' ').value(0).toDouble(), 1e-30, LONGEST_TRACK_UM),
                         qPrintable(shown(text, lines[i])));
        }
        QVERIFY2(converted >= 5, qPrintable(QString::number(converted)));
    }

    // Count files with values no sample has (zeta 1e30, Nd 0, a Dpar of 50,
    // an area of 1e30 ...), taken the whole road a user takes: "Open count
    // data", the sheet's OK, "Save" in the sample settings. Each is refused
    // at its line when it is opened (or, for what the sheet's own conversion
    // makes of it, at its OK naming the field), or the sample file saved from
    // it is one the run reads. Before, the import took them and the save wrote
    // files the run refused (or read as ages of inf and nan).
    void impossibleCountValuesAreRefusedOrSavedAsTheRunReadsThem()
    {
        const auto &files = kCountFiles;
        Stream rng(9191);
        int refused = 0, sheetRefused = 0, saved = 0;
        for (int k = 0; k < 80; k++) {
            const auto &file = files[k % 4];
            const std::string text = withImpossibleValues(fixture(file.fixture), rng, 1);
            ScratchWorkDir work;
            const QString path = work.path(file.name);
            writeText(path.toStdString(), text);
            ScriptedPrompts prompts;
            prompts.acceptUnscriptedMessages = true;
            bool written = false;
            {
                CountsDialog sheet(nullptr, 0, false);
                if (!sheet.importCountFile(path)) {
                    QVERIFY2(prompts.lastMessage().contains(path + ", line "),
                             qPrintable(shown(text, prompts.lastMessage())));
                    refused++;
                    continue;
                }
                // A place the file does not give, the user types (the
                // sheet's OK and the sample save wait for the whole place).
                for (QLineEdit *place : {sheet.Xlocation, sheet.Ylocation, sheet.Zlocation})
                    if (place->text().trimmed().isEmpty())
                        place->setText("100");
                QMetaObject::invokeMethod(&sheet, "writeFile", Q_RETURN_ARG(bool, written));
            }
            // What only the sheet's own conversion makes (the equivalent
            // counts of laser-ablation ages) its OK refuses, naming the field.
            if (!written) {
                QVERIFY2(QRegularExpression("^Corvane\\|(row \\d+, (Ns|Ni|Comp|ICPMS Age \\(Ma\\)|Age Error \\(Ma\\))|zeta|rho-d|Nd)")
                             .match(prompts.lastMessage())
                             .hasMatch(),
                         qPrintable(shown(text, prompts.lastMessage())));
                sheetRefused++;
                continue;
            }
            SampleArgs args;
            auto d = args.make();
            // An export's stratigraphic ages fill the box's time only: the
            // save waits for its temperature, which the user gives here.
            if (!edit(*d, "TimeMinlineEdit")->text().isEmpty())
                for (const char *field : {"TempMinlineEdit", "TempMaxlineEdit"})
                    if (edit(*d, field)->text().isEmpty())
                        edit(*d, field)->setText("20");
            d->MYSAVE = false;
            const QString target = work.path("sample.txt");
            d->MyfileName = target;
            QVERIFY2(d->saveAs(), qPrintable(shown(text, prompts.lastMessage())));
            const std::string sample = readText(target.toStdString());
            QVERIFY2(SampleTextRefusal(sample, "sample.txt").empty(),
                     qPrintable(shown(text, QString::fromStdString(SampleTextRefusal(sample, "sample.txt")))));
            saved++;
        }
        qInfo("count files: %d refused at a line, %d at the sheet's OK, %d saved", refused, sheetRefused, saved);
        QVERIFY2(refused >= 20 && saved >= 5, qPrintable(QString("%1 refused, %2 saved").arg(refused).arg(saved)));
    }

    // The conversion of exports with such values: each is named by the
    // export's rules (at its line, or the part of the export it lacks), or
    // converted into a sample file the run reads.
    void impossibleHeftyValuesAreNamedOrConvertedAsTheRunReadsThem()
    {
        Stream rng(9292);
        int converted = 0, named = 0;
        for (int k = 0; k < 60; k++) {
            const std::string text = withImpossibleValues(kHeftyExport, rng, 1);
            const QString path = write("S.txt", text);
            const QString out = dir.filePath("SCorvane.txt");
            ScriptedPrompts prompts;
            if (!convertsInto(path, out, prompts)) {
                // Named by the export's own rules, not only by the run's reader of the result.
                QVERIFY2(prompts.lastMessage().contains(path + ": ")
                             && !prompts.lastMessage().contains("would be refused"),
                         qPrintable(shown(text, prompts.lastMessage())));
                named++;
                continue;
            }
            const std::string written = readText(out.toStdString());
            const std::string refusal = SampleTextRefusal(written, out.toStdString());
            QVERIFY2(refusal.empty(), qPrintable(shown(text, QString::fromStdString(refusal))));
            converted++;
        }
        qInfo("HeFTy exports: %d named, %d converted", named, converted);
        QVERIFY2(named >= 20 && converted >= 5, qPrintable(QString("%1 named, %2 converted").arg(named).arg(converted)));
    }

    void damagedHistoriesAreRefusedOrWithinTheirLimits()
    {
        const std::string original = "Reference sample  1\n4 0 1 0\n120 110 20\n80 90 15\n40 60 10\n0 10 5\n";
        Stream rng(7373);
        int refused = 0;
        for (int k = 0; k < 150; k++) {
            const std::string text = mutate(original, rng, 0);
            const QString path = write("history.txt", text);
            DrawnHistory h;
            QString problem;
            if (!readDrawnHistory(path, 1000, true, &h, &problem)) {
                QVERIFY2(problem.contains(path) && problem.contains("line "), qPrintable(shown(text, problem)));
                refused++;
                continue;
            }
            for (int i = 0; i < h.time.size(); ++i)
                QVERIFY2(within(h.time[i], 0, OLDEST_TIME_MA) &&
                             within(h.temperature[i], LOWEST_TEMPERATURE_C, HIGHEST_TEMPERATURE_C) &&
                             within(h.offset[i], -WIDEST_OFFSET_C, WIDEST_OFFSET_C),
                         qPrintable(shown(text, "")));
        }
        QVERIFY2(refused >= 20, qPrintable(QString::number(refused)));
    }

    void damagedPriorFilesAreRefusedOrWithinTheSamplersLimits()
    {
        const std::string original = fixture("prior_dialog/hand_written.txt");
        Stream rng(8484);
        int refused = 0;
        for (int k = 0; k < 150; k++) {
            const std::string text = mutate(original, rng, 0);
            const QString path = write("MTdata.txt", text);
            PriorFileContents contents;
            QString error;
            const PriorRead read = readPriorFile(path, contents, &error);
            if (read != PriorRead::Loaded) {
                QVERIFY2(read == PriorRead::Malformed && error.startsWith("line "), qPrintable(shown(text, error)));
                refused++;
                continue;
            }
            QVector<QStringList> boxes = contents.boxes;
            boxes.prepend(contents.general);
            for (const QStringList &b : boxes) {
                const double t = b[0].toDouble(), dt = b[1].toDouble(), T = b[2].toDouble(), dT = b[3].toDouble();
                QVERIFY2(t >= 0 && !TimeBoxReachesBeyondTheEarth(t, dt) && !TemperatureBoxReachesBelowZeroKelvin(T, dT) &&
                             !TemperatureBoxReachesTooHot(T, dT),
                         qPrintable(shown(text, b.join(' '))));
            }
        }
        QVERIFY2(refused >= 20, qPrintable(QString::number(refused)));
    }

    // Finite values that no rock, track or history can have
    // (damaged_text.h's kImpossibleValues), put into one or two fields of
    // each reader's sound file: every copy is refused naming its file and a
    // line, or read with every value within the limits of input_limits.h.
    void finiteImpossibleValuesAreRefusedOrWithinLimits()
    {
        struct Judged
        {
            bool read;
            QString message; // the refusal as the window shows it
            QString outside; // a value read although outside its limits; empty when none
        };
        using Judge = std::function<Judged(const QString &)>;
        const auto temperatureFits = [](double T, double dT) {
            return !TemperatureBoxReachesBelowZeroKelvin(T, dT) && !TemperatureBoxReachesTooHot(T, dT);
        };
        const Judge prior = [&](const QString &path) {
            PriorFileContents contents;
            QString problem;
            if (readPriorFile(path, contents, &problem) != PriorRead::Loaded) return Judged{false, path + ", " + problem, {}};
            const QStringList &g = contents.general;
            const bool rateFits = g.size() < 6 || (PriorRateFits(g[4].toDouble()) && NoReheatingFlagFits(g[5].toLong())
                                                   && (g.size() < 7 || PriorRateToleranceFits(g[6].toDouble())));
            QVector<QStringList> boxes = contents.boxes;
            boxes.prepend(g);
            bool boxesFit = temperatureFits(contents.presentDay[0].toDouble(), contents.presentDay[1].toDouble());
            for (const QStringList &b : boxes) boxesFit = boxesFit && temperatureFits(b[2].toDouble(), b[3].toDouble());
            return Judged{true, {}, rateFits && boxesFit ? QString() : g.join(' ')};
        };
        const Judge runFile = [](const QString &path) {
            ReopenedRun run;
            QString problem;
            if (!readRunFile(path, &run, &problem)) return Judged{false, problem, {}};
            // The prior a reopened run writes is one the prior dialog (and the sampler) takes.
            PriorFileContents contents;
            QString why;
            return Judged{true, {}, run.priorLines.isEmpty() || parsePriorLines(run.priorLines, 1, contents, &why) ? QString() : why};
        };
        const Judge history = [](const QString &path) {
            DrawnHistory h;
            QString problem;
            if (!readDrawnHistory(path, 1000, true, &h, &problem)) return Judged{false, problem, {}};
            const QStringList &c = h.countFields;
            const bool countFits = c.size() < 4 || (within(c[1].toDouble(), 0, 1) && within(c[2].toDouble(), 0, MAXSETS - 1)
                                                    && within(c[3].toDouble(), 0, MAXSETS - 1));
            return Judged{true, {}, countFits ? QString() : c.join(' ')};
        };
        const Judge summary = [&](const QString &path) {
            ReplotSummary s;
            QString problem;
            if (!readReplotSummary(path, &s, &problem)) return Judged{false, problem, {}};
            // The echoed boxes, then the present day, become the plots' prior.
            const int boxes = s.priorLines.value(0).toInt() - 1;
            for (int i = 1; i <= boxes + 1 && i < s.priorLines.size(); ++i) {
                const QStringList f = s.priorLines[i].split(' ');
                const bool fits = i <= boxes ? temperatureFits(f.value(2).toDouble(), f.value(3).toDouble())
                                                   && !TimeBoxReachesBeyondTheEarth(f.value(0).toDouble(), f.value(1).toDouble())
                                             : temperatureFits(f.value(0).toDouble(), f.value(1).toDouble());
                if (!fits) return Judged{true, {}, s.priorLines[i]};
            }
            return Judged{true, {}, QString()};
        };
        const Judge well = [&](const QString &path) {
            for (const QString &old : QDir(dir.path()).entryList({"W_VR_*"})) QFile::remove(dir.filePath(old));
            ScriptedPrompts prompts;
            prompts.acceptUnscriptedMessages = true;
            prompts.answerOpenFile(path);
            VitriniteDialog sheet(nullptr, 0, false);
            sheet.VRfiles();
            if (sheet.FilesDone == 0) return Judged{false, prompts.lastMessage(), {}};
            // Each sample file: X, Y and elevation; deposition box; present
            // day; the reflectance after the "-1" line.
            for (int i = 0; i < sheet.FilesDone; ++i) {
                const QStringList lines = QString::fromStdString(readText(dir.filePath(QString("W_VR_%1.txt").arg(i)).toStdString())).split('\n');
                const QStringList place = lines.value(1).split(' '), box = lines.value(9).split(' '),
                                  now = lines.value(10).split(' '), vr = lines.value(lines.indexOf("-1") + 1).split(' ');
                const bool fits = within(place.value(0).toDouble(), -LARGEST_STORED_VALUE, LARGEST_STORED_VALUE)
                                  && within(place.value(1).toDouble(), -LARGEST_STORED_VALUE, LARGEST_STORED_VALUE)
                                  && within(place.value(2).toDouble(), -DEEPEST_SAMPLE_M, DEEPEST_SAMPLE_M)
                                  && within(box.value(0).toDouble(), 0, OLDEST_TIME_MA)
                                  && (now.size() != 2 || temperatureFits(now[0].toDouble(), now[1].toDouble()))
                                  && within(std::fabs(vr.value(0).toDouble()), 0, HIGHEST_REFLECTANCE)
                                  && within(std::fabs(vr.value(1).toDouble()), 0, HIGHEST_REFLECTANCE);
                if (!fits) return Judged{true, {}, lines.mid(1, 16).join(" | ")};
            }
            return Judged{true, {}, QString()};
        };
        const Judge lengths = [](const QString &path) {
            ScriptedPrompts prompts;
            prompts.acceptUnscriptedMessages = true;
            prompts.answerOpenFile(path);
            LengthsDialog sheet(nullptr, 0, false, false, false, -1.0f);
            sheet.HeFTy();
            if (sheet.NLengths == 0) return Judged{false, prompts.lastMessage(), {}};
            for (int j = 0; j < sheet.NLengths; ++j)
                if (!within(sheet.Length[j], 1e-30, LONGEST_TRACK_UM) || !within(sheet.Angle[j], 0, LARGEST_C_AXIS_ANGLE)
                    || !within(sheet.KinComp[j], -1, 10))
                    return Judged{true, {}, QString("%1 %2 %3").arg(sheet.Length[j]).arg(sheet.Angle[j]).arg(sheet.KinComp[j])};
            return Judged{true, {}, QString()};
        };
        const std::vector<std::string> summaryLines = splitLines(fixture("results/run_profile/CorvaneSummary.txt"));
        const struct
        {
            const char *name;
            std::string original;
            size_t firstLine; // lines before it are free text
            Judge judge;
        } readers[] = {
            {"MTdata.txt", fixture("prior_dialog/hand_written.txt"), 0, prior},
            {"case.run", fixture("run/two_samples.run"), 5, runFile},
            {"history.txt", "Reference sample  1\n4 0 1 0\n120 110 20\n80 90 15\n40 60 10\n0 10 5\n", 1, history},
            {"CorvaneSummary.txt",
             joinLines(std::vector<std::string>(summaryLines.begin(), summaryLines.begin() + 19)) + "CHAIN 1 1 0\nCHAIN END\n",
             7, summary},
            {"W.txt", "5 6\n2\n0 0\n2000 200\n2\n0 10 1\n1000 40 2\n2\n250 0.45 0.05\n500 0.6 0.06\n", 0, well},
            {"S.txt", "S\nLength angle Dpar\n14.2 30 1.9\n12.0 60 2.1\n13.1 45 1.7\n", 2, lengths},
            {"x-earthchem.txt", "D\nSample Number: AB12\nEtch method: 5.5M\nLength angle a b Dpar\n14.0 30 0 0 1.6\n13.0 40 0 0 1.8\n",
             4, lengths},
        };
        const QRegularExpression atALine(QStringLiteral("line \\d+"));
        Stream rng(9595);
        for (const auto &reader : readers) {
            int refused = 0;
            for (int k = 0; k < 80; k++) {
                std::string text = withImpossibleValue(reader.original, rng, reader.firstLine);
                if (rng.below(2) == 0) text = withImpossibleValue(text, rng, reader.firstLine);
                const QString path = write(reader.name, text);
                const Judged judged = reader.judge(path);
                QVERIFY2(judged.outside.isEmpty(), qPrintable(shown(text, "read: " + judged.outside)));
                if (judged.read) continue;
                refused++;
                QVERIFY2(judged.message.contains(path) && atALine.match(judged.message).hasMatch(),
                         qPrintable(shown(text, judged.message)));
            }
            QVERIFY2(refused >= 20, qPrintable(QString("%1: %2 refused").arg(reader.name).arg(refused)));
        }
    }
};

QTEST_MAIN(WindowReadersFuzz)
#include "test_window_readers_fuzz.moc"
