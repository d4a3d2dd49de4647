// Values no rock, track or history can have, given to the windows' readers
// and typed into their fields: each reader refuses its file naming the file
// and the line, before anything of the window changes, and each field either
// does not take the keystrokes or its OK names the field. Before, these
// readers took the values and wrote them into sample or prior files, where
// the run refused them later naming only its working copy, or accepted them.
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sys/stat.h>

#include "../../src/app/ui_plotoptionsdialog.h"
#include "../../src/sheets/ui_lengthsdialog.h"
#include "../../src/sheets/ui_vitrinitedialog.h"
#include "../common/damaged_text.h"
#include "axisdialog.h"
#include "drawn_history_file.h"
#include "lengthsdialog.h"
#include "options_file.h"
#include "plotoptionsdialog.h"
#include "run_file_reader.h"
#include "scratch_session.h"
#include "scripted_prompts.h"
#include "shell_globals.h"
#include "summary_replot.h"
#include "thermalhistorypdialog.h"
#include "vitrinitedialog.h"

using namespace damaged_text;

namespace {

std::string fixture(const char *name)
{
    return readText(std::string(TEST_DATA_DIR) + "/" + name);
}

// The first lines of a file with line `number` (from 1) replaced.
QByteArray withLine(const std::string &text, int number, const std::string &line, int keep = 0)
{
    std::vector<std::string> lines = splitLines(text);
    lines[size_t(number - 1)] = line;
    if (keep > 0) lines.resize(size_t(keep));
    return QByteArray::fromStdString(joinLines(lines));
}

QByteArray summaryWithLine(int number, const std::string &line)
{
    // The header and the prior echo, with the chain reduced to its two marks.
    return withLine(fixture("results/run_profile/CorvaneSummary.txt"), number, line, 19) + "CHAIN 1 1 0\nCHAIN END\n";
}

const char *const kPrior = "2\n100 50 70 70 10 0 0\n10 -0\n1 0 0 0 0\n0\n";
const char *const kWell = "5 6\n2\n0 0\n2000 200\n0\n1\n250 0.45 0.05\n";

} // namespace

class ImpossibleValuesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    ScratchSession session; // the windows' options and settings stay in a scratch home

    // Gives the file at path to `reader` as a user would; the message shown
    // (or the reader's refusal), and whether the window stayed as it was.
    struct Outcome
    {
        QString message;
        bool unchanged = true;
    };

    Outcome readAs(const QString &reader, const QString &path)
    {
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        Outcome out;
        if (reader == "vitrinite well") {
            VitriniteDialog sheet(nullptr, 0, false);
            prompts.answerOpenFile(path);
            sheet.VRfiles();
            out.message = prompts.lastMessage();
            out.unchanged = sheet.FilesDone == 0 && !QFile::exists(dir.filePath("W_VR_0.txt"));
        } else if (reader == "length import") {
            LengthsDialog sheet(nullptr, 0, false, false, false, -1.0f);
            prompts.answerOpenFile(path);
            sheet.HeFTy();
            out.message = prompts.lastMessage();
            out.unchanged = sheet.NLengths == 0;
        } else if (reader == "prior dialog") {
            QTemporaryDir work;
            ThermalHistoryPDialog form(nullptr, 0.0f, 100.0, 1, false, work.path());
            const QString rate = form.findChild<QLineEdit *>("MaxRateEdit")->text();
            prompts.answerOpenFile(path);
            form.OpenFile();
            out.message = prompts.lastMessage();
            out.unchanged = form.findChild<QLineEdit *>("MaxRateEdit")->text() == rate;
        } else if (reader == "run file") {
            ReopenedRun run;
            readRunFile(path, &run, &out.message);
        } else if (reader == "drawn history") {
            DrawnHistory history;
            readDrawnHistory(path, 1000, true, &history, &out.message);
        } else if (reader == "run summary") {
            ReplotSummary summary;
            readReplotSummary(path, &summary, &out.message);
        } else {
            const float before = PlotTimeMax;
            out.unchanged = readOptionsFile(path, &out.message) == OptionsRead::Malformed && PlotTimeMax == before;
        }
        return out;
    }

    // An options file as the program writes it.
    std::string writtenOptions()
    {
        return optionsWithPlotRange("0 500 0 200").toStdString();
    }

    // An options file as the program writes it, its plot range replaced.
    QByteArray optionsWithPlotRange(const QString &range)
    {
        PlotTimeMin = 0;
        PlotTimeMax = 500;
        PlotTempMin = 0;
        PlotTempMax = 200;
        const QString path = dir.filePath("written-options.txt");
        QString error;
        if (!writeOptionsFile(path, &error)) return QByteArray();
        QByteArray text = QByteArray::fromStdString(readText(path.toStdString()));
        return text.replace("\n0 500 0 200\n", "\n" + range.toLatin1() + "\n");
    }

private slots:
    void initTestCase()
    {
        session.redirectHomeAndSettings();
        session.freshWorkingDirectory();
    }
    void cleanupTestCase() { session.restoreWorkingDirectory(); }

    void filesAreRefusedAtTheirLine_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("refusal"); // "line N: why", as the message gives it
        const auto well = [](int number, const std::string &line) { return withLine(kWell, number, line); };
        QTest::newRow("well: X of nan") << "vitrinite well" << "W.txt" << well(1, "nan 6")
                                        << "line 1: \"nan\" in the location is not a number";
        QTest::newRow("well: VR error 1e30") << "vitrinite well" << "W.txt" << well(7, "250 0.45 1e30")
                                             << "line 7: the reflectance 0.45 +- 1e+30 %Ro lies past 100 %Ro";
        QTest::newRow("well: top at depth 1e30") << "vitrinite well" << "W.txt" << well(4, "1e30 200")
                                                 << "line 4: the depth 1e+30 m lies beyond 50000 m";
        QTest::newRow("well: temperature error 1e30")
            << "vitrinite well" << "W.txt" << QByteArray("5 6\n2\n0 0\n2000 200\n1\n100 30 1e30\n1\n250 0.45 0.05\n")
            << "line 6: the temperature 30 +- 1e+30 C reaches outside -273.15 to 2000 C";
        QTest::newRow("well: log continued to 2260 C")
            << "vitrinite well" << "W.txt"
            << QByteArray("5 6\n2\n0 0\n49000 200\n2\n0 10 1\n1000 60 1\n1\n45000 0.45 0.05\n")
            << "line 9: the present-day temperature the log gives at depth 45000, 2260";
        const QByteArray lengths = "S\nLength Angle\n14.2 30\n";
        QTest::newRow("HeFTy: length 40") << "length import" << "S.txt" << lengths + "40 30\n"
                                          << "line 4: the track length 40 µm lies outside 0 to 25 µm";
        QTest::newRow("HeFTy: length 1e30") << "length import" << "S.txt" << lengths + "1e30 30\n"
                                            << "line 4: the track length 1e30 µm";
        QTest::newRow("HeFTy: angle nan") << "length import" << "S.txt" << lengths + "13 nan\n"
                                          << "line 4: the c-axis angle \"nan\" is no angle from 0 to 90 degrees";
        QTest::newRow("HeFTy: angle 400") << "length import" << "S.txt" << lengths + "13 400\n"
                                          << "line 4: the c-axis angle \"400\"";
        QTest::newRow("HeFTy: Dpar nan") << "length import" << "S.txt" << QByteArray("S\nLength angle Dpar\n14.2 30 nan\n")
                                         << "line 3: the Dpar \"nan\" is not a number";
        QTest::newRow("HeFTy: Dpar 50") << "length import" << "S.txt" << QByteArray("S\nLength angle Dpar\n14.2 30 50\n")
                                        << "line 3: the Dpar 50 lies outside 0 to 10 um";
        const QByteArray earthChem = "D\nSample Number: AB12\nEtch method: 5.5M\nLength angle a b Dpar\n";
        QTest::newRow("EarthChem: length nan") << "length import" << "x-earthchem.txt" << earthChem + "14 30 0 0 1.6\nnan 30 0 0 1.6\n"
                                               << "line 6: the track length \"nan\" is not a number";
        QTest::newRow("EarthChem: angle 400") << "length import" << "x-earthchem.txt" << earthChem + "14 400 0 0 1.6\n"
                                              << "line 5: the c-axis angle \"400\"";
        QTest::newRow("EarthChem: Dpar -3") << "length import" << "x-earthchem.txt" << earthChem + "14 30 0 0 -3\n"
                                            << "line 5: the Dpar -3 lies outside 0 to 10 um";
        const auto prior = [](const std::string &general) { return withLine(kPrior, 2, general); };
        QTest::newRow("prior: rate -100") << "prior dialog" << "P.txt" << prior("100 50 70 70 -100 0 0")
                                          << "line 2: the general prior line: the largest rate -100 C/Ma must lie from 0";
        QTest::newRow("prior: reheating flag 7") << "prior dialog" << "P.txt" << prior("100 50 70 70 10 7 0")
                                                 << "line 2: the general prior line: the no-reheating flag \"7\" must be 0 or 1";
        QTest::newRow("prior: tolerance -1") << "prior dialog" << "P.txt" << prior("100 50 70 70 10 0 -1")
                                             << "line 2: the general prior line: the rate tolerance -1 C must lie from 0";
        const std::string run = fixture("run/two_samples.run");
        QTest::newRow("run: prior at -600 C") << "run file" << "R.run" << withLine(run, 10, "-600 5")
                                              << "line 10: the present-day line: temperature -600 +- 5 C reaches below";
        QTest::newRow("run: prior rate -100") << "run file" << "R.run" << withLine(run, 8, "120 20 100 50 -100 0 0")
                                              << "line 8: the general prior line: the largest rate -100";
        QTest::newRow("run: history at -600 C")
            << "run file" << "R.run"
            << withLine(run, 6, "2", 6) + "100 -600\n0 10\nTime for run 1 seconds\n"
            << "line 7: the history's temperature -600 C lies outside -273.15 to 2000 C";
        QTest::newRow("drawn history: count line 3 7 99999 -5")
            << "drawn history" << "H.txt" << QByteArray("Reference sample  1\n3 7 99999 -5\n120 110\n80 90\n0 10\n")
            << "line 2 holds the gradient flag \"7\", which should be a whole number from 0 to 1";
        QTest::newRow("drawn history: reference sample 99999")
            << "drawn history" << "H.txt" << QByteArray("3 0 99999 0\n120 110\n80 90\n0 10\n")
            << "line 1 holds the upper reference sample \"99999\"";
        QTest::newRow("summary: present day at -600 C") << "run summary" << "S.txt" << summaryWithLine(11, "-600 5")
                                                        << "line 11: the present-day temperature \"-600\"";
        QTest::newRow("summary: box temperature nan") << "run summary" << "S.txt"
                                                      << summaryWithLine(9, "120 20 nan 50 0")
                                                      << "line 9: the box temperature \"nan\"";
        QTest::newRow("summary: rate -100") << "run summary" << "S.txt"
                                            << summaryWithLine(14, "Max allowable dTdt = -100 No reheating = 0 Rate Tolerance 0")
                                            << "line 14: the largest rate \"-100\"";
        QTest::newRow("options: plot time maximum 1e30") << "options file" << "O.txt"
                                                         << optionsWithPlotRange("0 1e30 0 200")
                                                         << "the plot range of time 0 to 1e30 Ma";
        // A drawn history runs from its oldest point to the present day,
        // one time a point, and has a point.
        QTest::newRow("drawn history: time going back")
            << "drawn history" << "H.txt" << QByteArray("3\n80 90\n120 110\n0 10\n")
            << "line 3 holds the time 120 Ma, older than the 80 Ma of the point before it";
        QTest::newRow("drawn history: two points at one time")
            << "drawn history" << "H.txt" << QByteArray("Reference sample  1\n3\n120 110\n80 90\n80 10\n")
            << "line 5 holds the time 80 Ma of the point before it: two points at one time";
        QTest::newRow("drawn history: no point") << "drawn history" << "H.txt" << QByteArray("0\n")
                                                 << "line 1 should hold the number of points (1 to 1000)";
        QTest::newRow("run: reference samples 99 and -5") << "run file" << "R.run" << withLine(run, 6, "Reference 99 -5")
                                                          << "line 6: the reference sample 99 is none of the run's "
                                                             "samples 0 to 1";
        QTest::newRow("run: reference sample -5") << "run file" << "R.run" << withLine(run, 6, "Reference 1 -5")
                                                  << "line 6: the reference sample -5 is none";
        QTest::newRow("options: time axis 7") << "options file" << "O.txt" << withLine(writtenOptions(), 5, "Time 7")
                                              << "line 5: the time axis direction \"7\" should be 1 or -1";
        QTest::newRow("options: temperature axis 3")
            << "options file" << "O.txt" << withLine(writtenOptions(), 1, "TemperatureScale 3")
            << "line 1: the temperature axis direction \"3\"";
        QTest::newRow("options: reversed temperature range") << "options file" << "O.txt"
                                                             << optionsWithPlotRange("0 500 200 0")
                                                             << "must have each maximum above its minimum";
    }

    void filesAreRefusedAtTheirLine()
    {
        QFETCH(QString, reader);
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(QString, refusal);
        QVERIFY(!text.isEmpty());
        const QString path = dir.filePath(name);
        writeText(path.toStdString(), text.toStdString());
        const Outcome out = readAs(reader, path);
        QVERIFY2(out.message.contains(path) && out.message.contains(refusal), qPrintable(out.message));
        QVERIFY(out.unchanged);
    }

    // An options file cut short is read as far as it goes, and the message
    // names where it ends and which options keep their defaults.
    void optionsFileCutShortIsNamed()
    {
        const QString path = dir.filePath("cut-options.txt");
        writeText(path.toStdString(), withLine(writtenOptions(), 8, "0", 8).toStdString());
        QString message;
        QCOMPARE(readOptionsFile(path, &message), OptionsRead::Read);
        QVERIFY2(message.contains(path + ", line 9: the file ends after 8 of its 16 lines: the options of lines 9 "
                                         "to 16 are not read from it"),
                 qPrintable(message));
    }

    // A pipe given as the options file is refused naming it, not read as an
    // empty (absent) file: its size reads as 0.
    void optionsPipeIsRefused()
    {
        const QString path = dir.filePath("options-pipe");
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        QString message;
        const float before = PlotTimeMax;
        QCOMPARE(readOptionsFile(path, &message), OptionsRead::Unreadable);
        QVERIFY2(message.contains(path), qPrintable(message));
        QCOMPARE(PlotTimeMax, before);
    }

    // Typed into a field, the value stays as typed, and OK names the field,
    // the value and the bound: the prior greys OK with the hint, the plot
    // options keep the dialog open with a warning, the axis dialog names it.
    void fieldsDoNotTakeThem_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("prior: rate -100") << "prior" << "MaxRateEdit" << "-100"
                                          << "To write the prior: Maximum rate \"-100\" is below 0.";
        QTest::newRow("prior: tolerance -1") << "prior" << "lineEditdT" << "-1"
                                             << "To write the prior: Max dT allowed \"-1\" is below 0.";
        QTest::newRow("prior: time mean 50,5")
            << "prior" << "TimeMinlineEdit" << "50,5"
            << "To write the prior: General prior time mean \"50,5\" has a decimal comma: type a decimal point (50.5).";
        QTest::newRow("prior: time mean 4600.01")
            << "prior" << "TimeMinlineEdit" << "4600.01"
            << "To write the prior: General prior time mean \"4600.01\" is above 4600.";
        QTest::newRow("options: plot time maximum 1e30")
            << "options" << "MaxTimelineEdit" << "1e30" << "max Time \"1e30\" is above 4600";
        QTest::newRow("options: plot temperature minimum -600")
            << "options" << "MinTemplineEdit" << "-600" << "min Temp \"-600\" is below -273.15";
        QTest::newRow("axes: interval -5") << "axes" << "YlintlineEdit" << "-5"
                                           << "Interval: -5 is negative; leave it blank for the plot to choose";
    }

    void fieldsDoNotTakeThem()
    {
        QFETCH(QString, form);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QTemporaryDir work;
        bool all[4] = {true, true, true, true};
        std::unique_ptr<QDialog> dialog;
        if (form == "prior")
            dialog.reset(new ThermalHistoryPDialog(nullptr, 0.0f, 100.0, 1, false, work.path()));
        else if (form == "options")
            dialog.reset(new PlotOptionsDialog(nullptr, 1, 0, 0, 0, 1, 0, 0, 0));
        else
            dialog.reset(new AxisDialog(nullptr, 1, all, 0, 100, 20, 0, 100, 20, 200, 0, -50, 0, 1, 0.2));
        QLineEdit *edit = dialog->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), typed);
        QVERIFY(!edit->hasAcceptableInput());
        QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        if (form == "prior") {
            QVERIFY(!ok->isEnabled());
            QCOMPARE(ok->toolTip(), refusal);
            return;
        }
        if (form == "axes") {
            auto *axes = qobject_cast<AxisDialog *>(dialog.get());
            double values[4][3];
            QString problem;
            QVERIFY(!axes->readScales(values, all, &problem));
            QVERIFY2(problem.endsWith(refusal), qPrintable(problem));
            return;
        }
        auto *options = qobject_cast<PlotOptionsDialog *>(dialog.get());
        QVERIFY(options);
        ScriptedPrompts prompts;
        prompts.answerWarning();
        options->show();
        ok->click();
        QCOMPARE(prompts.lastMessage(), "Corvane|" + refusal);
        QVERIFY(!options->OKed && options->isVisible());
    }

    // The axis file's step of a reversed axis (ticks in falling order) is
    // shown as its size, which the interval field takes.
    void reversedAxisShowsItsStepsSize()
    {
        bool all[4] = {true, true, true, true};
        AxisDialog dialog(nullptr, 1, all, 0, 100, 20, 0, 100, 20, 200, 0, -50, 0, 1, 0.2);
        QCOMPARE(dialog.YlintlineEdit->text(), QString("50"));
        double values[4][3];
        QString problem;
        QVERIFY2(dialog.readScales(values, all, &problem), qPrintable(problem));
        QCOMPARE(values[2][2], 50.0);
    }
};

QTEST_MAIN(ImpossibleValuesTest)
#include "test_impossible_values.moc"
