// The main window's batch conversion of HeFTy exports into sample data
// files: the file and sample names, the lines written for external-detector
// and laser-ablation exports, the central age against the formula written
// out here, and the run set-up reading the files it writes.

#include <QtTest>

// The session helpers bring a message-box catcher of their own; this test
// answers every question through the scripted answerer instead.
#define MessageBoxCatcher TimerMessageBoxCatcher
#include "app_test_support.h"
#undef MessageBoxCatcher
#include "mainwindow.h"
#include "run_state.h"
#include "scripted_prompts.h"
#include "set_up_fix.h"
#include "../common/lab_encodings.h"

#include <cmath>
#include <vector>

namespace {

const double AgeFactor = 6446.414182111201;

QString tabbed(const QStringList &rows)
{
    QStringList out;
    for (const QString &row : rows)
        out << QString(row).replace('|', '\t');
    return out.join('\n') + '\n';
}

// An external-detector export with stratigraphic ages, two grains, three lengths.
const QStringList Traditional = {
    "HeFTy sample export", "Upper strat age|10", "Lower strat age|20", "Etchant|5.5M", "Method|Traditional",
    "Zeta|350", "Zeta error|5", "Rho-D|1000000", "Nd|2000", "Ns|Ni|Area|Dpar", "10|25|100|0.4", "12|30|100|0.5",
    "aLen", "Length|angle|x|y|Dpar", "14.0|35|0|0|0.4", "13.5|60|0|0|0.5", "12.2|20|0|0|0.45"};

// Laser-ablation exports: ages with asymmetric errors; a grain without
// spontaneous tracks. The uranium export gives no kinetic values.
const QStringList Ratio = {
    "LA export", "Etch|5.0M", "Method|LAICPMS Ratio", "Zeta|2.5", "skip", "Ns|Area|Ratio|sRatio|Age|-sAge|+sAge|Cl",
    "20|1e-5|0.1|0.01|80|8|9|0.3", "15|1e-5|0.1|0.01|60|7|7|0.4", "0|1e-5|0.1|0.01|0|15|15|0.5", "aLen",
    "Length|angle|x|y|Cl", "14.1|40|0|0|0.3", "13.2|50|0|0|0.4"};
const QStringList Uppm = {
    "LA export", "Etch|", "Method|LAICPMS-Uppm", "Zeta|2.5", "skip", "Ns|Area|U|sU|Age|-sAge|+sAge",
    "20|1e-5|50|5|80|8|9", "15|1e-5|40|4|60|7|7", "aLen", "Length|angle|x|y", "14.1|40|0|0"};

} // namespace

class CorvaneHeftyTest : public QObject
{
    Q_OBJECT

    ScratchSession session;

    QString write(const QString &name, const QStringList &rows)
    {
        const QString path = session.workPath(name);
        QDir().mkpath(QFileInfo(path).path());
        ScratchSession::writeFile(path, tabbed(rows).toUtf8());
        return path;
    }

    static QStringList outputLines(const QString &path)
    {
        return QString::fromUtf8(ScratchSession::readFile(path)).split('\n', Qt::SkipEmptyParts);
    }

    // replacing: the user agrees to replace the files the conversion's question names.
    void convert(const QStringList &paths, ScriptedPrompts &prompts, int warnings = 0, bool replacing = false)
    {
        MainWindow w;
        prompts.answerOpenFiles(paths);
        if (replacing)
            prompts.answerQuestion(QMessageBox::Yes);
        for (int i = 0; i < warnings; ++i)
            prompts.answerWarning();
        w.ConvertHeFTy();
        QCOMPARE(prompts.last("openFiles")->title, QString("Select one or more Corvane files to open"));
        QCOMPARE(prompts.last("openFiles")->filter, QString("Data file (*)"));
    }

private slots:
    void initTestCase() { session.redirectHomeAndSettings(); }
    void init() { session.freshWorkingDirectory(); }
    void cleanup() { freeAllSetupMemory(); }
    void cleanupTestCase() { session.restoreWorkingDirectory(); }

    void externalDetectorExportBecomesASampleFile()
    {
        const QString in = write("data.old/S12.txt", Traditional);
        ScriptedPrompts prompts;
        convert({in}, prompts);
        const QStringList lines = outputLines(session.workPath("data.old/S12Corvane.txt"));
        // Central age of the two grains by the random-effects model; with
        // these counts the dispersion vanishes, so it is the pooled age.
        const double b = 7.75625e-11 * 350 * 1e6;
        const double pooled = AgeFactor * std::log(1 + b * 22.0 / 55.0);
        const QStringList head = {"S12_EDM", "0.0 0.0 0.0", "1 3 2 350 1e+06 2000", "105"};
        QCOMPARE(lines.mid(0, 4), head);
        // Kinetic values of grains and lengths together, SD over n.
        const double k[] = {0.4, 0.5, 0.4, 0.5, 0.45};
        double mean = 0, var = 0;
        for (double v : k)
            mean += v / 5;
        for (double v : k)
            var += (v - mean) * (v - mean) / 5;
        QCOMPARE(lines[4], QString::asprintf("0 %g %g", mean, std::sqrt(var)));
        QCOMPARE(lines.mid(5, 5), (QStringList{"1 16.3", "1", "0", "0", "15 5 20.0 20.0"}));
        const QStringList age = lines[10].split(' ');
        QVERIFY2(std::fabs(age[0].toDouble() - pooled) < 0.05, qPrintable(lines[10]));
        const double lm = (14.0 + 13.5 + 12.2) / 3;
        const double lsd = std::sqrt((std::pow(14.0 - lm, 2) + std::pow(13.5 - lm, 2) + std::pow(12.2 - lm, 2)) / 2);
        QCOMPARE(lines[11], QString::asprintf("%g %g", lm, 0.1 * lm));
        QCOMPARE(lines[12], QString::asprintf("%g %g", lsd, 0.1 * lsd));
        QCOMPARE(lines.mid(13), (QStringList{"10 25 0.4", "12 30 0.5", "14 35 0.4", "13.5 60 0.5", "12.2 20 0.45"}));
        QVERIFY(prompts.asked.size() == 1);
    }

    // A blank line before or among the grain rows hides no grain.
    void blankLinesAmongGrainRowsKeepEveryGrain_data()
    {
        QTest::addColumn<int>("at");
        QTest::newRow("before the first grain") << 10;
        QTest::newRow("between the grains") << 11;
    }

    void blankLinesAmongGrainRowsKeepEveryGrain()
    {
        QFETCH(int, at);
        QStringList rows = Traditional;
        rows.insert(at, "");
        const QString in = write("blank/S12.txt", rows);
        ScriptedPrompts prompts;
        convert({in}, prompts);
        const QStringList lines = outputLines(session.workPath("blank/S12Corvane.txt"));
        QCOMPARE(lines.value(2), QString("1 3 2 350 1e+06 2000"));
        QCOMPARE(lines.mid(13, 2), (QStringList{"10 25 0.4", "12 30 0.5"}));
    }

    // Three exports in one folder become three sample files that the run
    // set-up reads.
    void aFolderOfExportsIsReadByTheRunSetUp()
    {
        const QStringList inputs = {write("batch/S12.txt", Traditional), write("batch/L1.csv", Ratio),
                                    write("batch/L2", Uppm)};
        ScriptedPrompts prompts;
        convert(inputs, prompts);
        const QStringList outputs = {session.workPath("batch/S12Corvane.txt"), session.workPath("batch/L1Corvane.txt"),
                                     session.workPath("batch/L2Corvane.txt")};
        QCOMPARE(outputLines(outputs[1]).value(0), QString("L1_LAICPMS_Ratio"));
        QCOMPARE(outputLines(outputs[2]).value(0), QString("L2_LAICPMS_Uppm"));
        // Etchant: "5.0M" and an empty field both give 1.
        QCOMPARE(outputLines(outputs[1]).value(8), QString("1"));
        QCOMPARE(outputLines(outputs[2]).value(8), QString("1"));
        // The uranium export names no kinetic type: the ratio export's Cl holds on.
        QCOMPARE(outputLines(outputs[2]).value(4).split(' ').value(0), QString("3"));

        ScratchSession::writeFile(session.workPath("TRACKMCMCFILES.txt"), (outputs.join('\n') + '\n').toUtf8());
        double timeMax = 0;
        int hier = 0;
        QByteArray directory = (session.workPath() + '/').toLocal8Bit();
        QVERIFY2(setup(3, &timeMax, &hier, directory.size(), directory.data()) >= 0, SetupMessage);
        QCOMPARE(MN_crystal[0], 2);
        QCOMPARE(MN_crystal[1], 3);
        QCOMPARE(MN_crystal[2], 2);
        QCOMPARE(MN_obstrack[1], 2);
        QCOMPARE(kinpar[1], 3);
        // The laser-ablation grains' equivalent counts give back their ages.
        for (int i = 0; i < 2; ++i) {
            const double age = AgeFactor * std::log(1 + 7.75625e-11 * Mzeta[1] * Mrho_d[1] * MNs[1][i] / MNi[1][i]);
            QVERIFY2(std::fabs(age - (i == 0 ? 80 : 60)) < 0.01 * age, qPrintable(QString::number(age)));
        }
        QVERIFY2(MFT_age[1] > 0 && MFT_age[1] < 80, qPrintable(QString::number(MFT_age[1])));
        for (int set = 0; set < 3; ++set)
            QVERIFY(MFT_age[set] > 0 && MFTage_error[set] > 0);
    }

    void theSameExportConvertsTheSameTwice()
    {
        const QString in = write("L1.txt", Ratio);
        ScriptedPrompts prompts;
        convert({in}, prompts);
        const QByteArray first = ScratchSession::readFile(session.workPath("L1Corvane.txt"));
        convert({in}, prompts);
        QCOMPARE(ScratchSession::readFile(session.workPath("L1Corvane.txt")), first);
    }

    void anUnreadableFileEndsTheRun()
    {
        const QString first = write("A.txt", Traditional), third = write("C.txt", Traditional);
        const QString missing = session.workPath("B.txt");
        ScriptedPrompts prompts;
        convert({first, missing, third}, prompts, 1);
        QVERIFY(QFile::exists(session.workPath("ACorvane.txt")));
        QVERIFY(!QFile::exists(session.workPath("CCorvane.txt")));
        QVERIFY(prompts.lastMessage().startsWith("Corvane|Cannot read file " + missing + ":\n"));
    }

    void aFileThatIsNoExportIsNamedAndLeftAlone_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QByteArray>("bytes"); // the file as it stands, when not empty
        QTest::addColumn<QString>("reason");
        QTest::newRow("no etchant line") << QStringList{"x|1", "y", "z"} << QByteArray() << "no line naming the etchant";
        QStringList noALen = Traditional.mid(0, 12);
        QTest::newRow("no aLen line") << noALen << QByteArray() << "no line \"aLen\"";
        QStringList shortRow = Ratio;
        shortRow[7] = "15|1e-5|0.1|0.01";
        QTest::newRow("a short grain row") << shortRow << QByteArray()
                                           << "line 8: 4 fields, where the column header on line 6 has 8";
        // Values no sample has, and bytes that are no text.
        QTest::newRow("fields separated by |") << QStringList() << (Traditional.join('\n') + '\n').toUtf8()
                                               << "no line holds a tab; HeFTy exports separate their fields by tabs "
                                                  "(a spreadsheet's CSV of one by semicolons or commas";
        QTest::newRow("NUL byte in a count")
            << QStringList() << tabbed(Traditional).toUtf8().replace("12\t30", QByteArray("12\t3\0" "0", 5))
            << "line 12: holds a NUL byte";
        const struct
        {
            const char *name;
            const QStringList &rows;
            int row;
            const char *text, *reason;
        } values[] = {
            {"nan zeta", Traditional, 5, "Zeta|nan", "line 6: zeta \"nan\" is not a decimal number"},
            {"zeta 0", Traditional, 5, "Zeta|0", "line 6: zeta 0 is not above 0"},
            {"negative rho-d", Traditional, 7, "Rho-D|-1000000", "line 8: rho-d -1000000 is not above 0"},
            {"hexadecimal Nd", Traditional, 8, "Nd|0x10", "line 9: Nd \"0x10\" is not a decimal number"},
            {"stratigraphic age inf", Traditional, 1, "Upper strat age|inf", "line 2: stratigraphic age (Ma) \"inf\""},
            {"negative Ns", Traditional, 10, "-10|25|100|0.4", "line 11: track count -10 lies outside 0 to 100000"},
            {"fractional Ni", Traditional, 11, "12|30.5|100|0.5", "line 12: track count 30.5 is not a whole number"},
            {"Ni with a point between thousands", Traditional, 11, "12|1.000|100|0.5",
             "line 12: track count \"1.000\" is written with a point between thousands"},
            {"1e30 tracks", Traditional, 11, "12|1e30|100|0.5", "line 12: track count 1e30 lies outside"},
            {"nan kinetic value", Traditional, 10, "10|25|100|nan", "line 11: kinetic value (Dpar, um) \"nan\""},
            // Finite values no count has; the run would refuse the sample file.
            {"Dpar 50", Traditional, 10, "10|25|100|50", "line 11: kinetic value (Dpar, um) 50 lies outside 0 to 10"},
            {"Dpar -1", Traditional, 11, "12|30|100|-1", "line 12: kinetic value (Dpar, um) -1 lies outside 0 to 10"},
            {"track Dpar 50", Traditional, 15, "13.5|60|0|0|50", "line 16: kinetic value (Dpar, um) 50 lies outside"},
            {"zeta 1e30", Traditional, 5, "Zeta|1e30", "line 6: zeta 1e30 is above 10000, more than any count has"},
            {"zeta 1e308", Traditional, 5, "Zeta|1e308", "line 6: zeta 1e308 is above 10000"},
            {"rho-d 1e30", Traditional, 7, "Rho-D|1e30", "line 8: rho-d 1e30 is above 1e+08"},
            {"Nd 0", Traditional, 8, "Nd|0", "line 9: Nd 0 is below 1"},
            {"Nd 0.5", Traditional, 8, "Nd|0.5", "line 9: Nd 0.5 is below 1"},
            {"grain of 100,001 tracks", Traditional, 11, "50001|50000|100|0.5",
             "line 12: track counts 50001 + 50000 are above 100000 tracks"},
            {"negative track length", Traditional, 14, "-14.0|35|0|0|0.4",
             "line 15: track length (um) -14.0 lies outside 0 to 25"},
            {"c-axis angle 100", Traditional, 15, "13.5|100|0|0|0.5", "line 16: c-axis angle (degrees) 100 lies outside"},
            {"laser age inf", Ratio, 6, "20|1e-5|0.1|0.01|inf|8|9|0.3", "line 7: age (Ma) \"inf\""},
            {"negative laser age error", Ratio, 7, "15|1e-5|0.1|0.01|60|-7|7|0.4", "line 8: age error (Ma) -7 lies outside"},
            // Lines that were skipped: a short first grain row left a sample
            // of no grains, a track of one field was dropped.
            {"a short first grain row", Traditional, 10, "10|25|0.4",
             "line 11: 3 fields, where the column header on line 10 has 4"},
            {"a short later grain row", Traditional, 11, "12|30|0.5",
             "line 12: 3 fields, where the column header on line 10 has 4"},
            {"a short first laser row", Ratio, 6, "20|1e-5|0.1", "line 7: 3 fields, where the column header on line 6 has 8"},
            {"a track of one field", Traditional, 15, "13.5", "line 16: 1 field, where the column header on line 14 has 5"},
            // A track line of its length and angle alone under a header of
            // five columns: its angle was read as a kinetic value.
            {"a track of length and angle alone", Traditional, 15, "13.5|0.6",
             "line 16: 2 fields, where the column header on line 14 has 5"},
        };
        for (const auto &v : values) {
            QStringList rows = v.rows;
            rows[v.row] = v.text;
            QTest::newRow(v.name) << rows << QByteArray() << v.reason;
        }
    }

    void aFileThatIsNoExportIsNamedAndLeftAlone()
    {
        QFETCH(QStringList, rows);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QString in = session.workPath("X.txt");
        if (bytes.isEmpty())
            in = write("X.txt", rows);
        else
            ScratchSession::writeFile(in, bytes);
        ScratchSession::writeFile(session.workPath("XCorvane.txt"), "kept\n");
        ScriptedPrompts prompts;
        convert({in}, prompts, 1);
        QVERIFY2(prompts.lastMessage().contains(in + ": " + reason), qPrintable(prompts.lastMessage()));
        QCOMPARE(ScratchSession::readFile(session.workPath("XCorvane.txt")), QByteArray("kept\n"));
    }

    // An export's column is what its header names, never where it stands:
    // each grain's and track's values, and the kinetic value written for it
    // and taken into the sample's mean, come from the columns named so; a
    // column of no known name is passed over and named once; a row of
    // another width than its header, or a header without a needed column,
    // refuses the export naming the line.
    void columnsAreWhatTheHeaderNames_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("kineticLine"); // line 5 written
        QTest::addColumn<QStringList>("dataLines"); // the grains and tracks written
        QTest::addColumn<QString>("said");           // the refusal, or the columns named as not read
        const auto with = [](QStringList rows, std::initializer_list<std::pair<int, const char *>> changes) {
            for (const auto &c : changes)
                rows[c.first] = c.second;
            return rows;
        };
        const QString traditionalKinetic = "0 0.45 0.0447214"; // 0.4, 0.5, 0.4, 0.5, 0.45
        const QStringList traditionalData{"10 25 0.4", "12 30 0.5", "14 35 0.4", "13.5 60 0.5", "12.2 20 0.45"};
        QTest::newRow("tracks of length, angle and Dpar")
            << with(Traditional, {{13, "Length|angle|Dpar"}, {14, "14.0|35|0.4"}, {15, "13.5|60|0.5"}, {16, "12.2|20|0.45"}})
            << traditionalKinetic << traditionalData << QString();
        QTest::newRow("Ni before Ns") << with(Traditional, {{9, "Ni|Ns|Area|Dpar"}, {10, "25|10|100|0.4"}, {11, "30|12|100|0.5"}})
                                      << traditionalKinetic << traditionalData << QString();
        QTest::newRow("Dpar before Area")
            << with(Traditional, {{9, "Ns|Ni|Dpar|Area"}, {10, "10|25|0.4|100"}, {11, "12|30|0.5|100"}})
            << traditionalKinetic << traditionalData << QString();
        QTest::newRow("Cl (wt%) of grains and tracks")
            << with(Traditional, {{9, "Ns|Ni|Area|Cl (wt%)"}, {13, "Length|angle|x|y|Cl(wt%)"}})
            << "3 0.45 0.0447214" << traditionalData << QString();
        QTest::newRow("a grain column of no known name")
            << with(Traditional, {{9, "Ns|Ni|Grain|Dpar"}, {10, "10|25|G1|0.4"}, {11, "12|30|G2|0.5"}})
            << traditionalKinetic << traditionalData << "line 10: the column \"Grain\" is not read";
        QTest::newRow("a track row wider than its header")
            << with(Traditional, {{15, "13.5|60|0|0|1.5|9.9"}}) << QString() << QStringList()
            << "line 16: 6 fields, where the column header on line 14 has 5 (Length, angle, x, y, Dpar)";
        QTest::newRow("a laser row without its Dpar")
            << with(Ratio, {{6, "20|1e-5|0.1|0.01|80|8|9"}}) << QString() << QStringList()
            << "line 7: 7 fields, where the column header on line 6 has 8";
        QTest::newRow("tracks of another kinetic value than the grains")
            << with(Traditional, {{13, "Length|angle|x|y|Cl"}}) << QString() << QStringList()
            << "line 14: the tracks give Cl where the grains (line 10) give Dpar: a sample has one kind of kinetic value";
        QTest::newRow("a track header without an angle")
            << with(Traditional, {{13, "Length|x|y|Dpar"}}) << QString() << QStringList()
            << "line 14: the column header \"Length x y Dpar\" names no c-axis angle column";
        QTest::newRow("a laser header without the age's error above")
            << with(Ratio, {{5, "Ns|Area|Ratio|sRatio|Age|-sAge|Err|Cl"}}) << QString() << QStringList()
            << "line 6: the column header \"Ns Area Ratio sRatio Age -sAge Err Cl\" names no age error above column";
    }

    void columnsAreWhatTheHeaderNames()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, dataLines);
        QFETCH(QString, said);
        const QString in = write("N.txt", rows);
        ScratchSession::writeFile(session.workPath("NCorvane.txt"), "kept\n");
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        convert({in}, prompts, 0, !dataLines.isEmpty());
        QCOMPARE(prompts.count("warning") + prompts.count("information"), said.isEmpty() ? 0 : 1);
        if (dataLines.isEmpty()) {
            QVERIFY2(prompts.lastMessage().contains(in + ": " + said), qPrintable(prompts.lastMessage()));
            QCOMPARE(ScratchSession::readFile(session.workPath("NCorvane.txt")), QByteArray("kept\n"));
            return;
        }
        const QStringList lines = outputLines(session.workPath("NCorvane.txt"));
        QTEST(lines.value(4), "kineticLine");
        QCOMPARE(QStringList(lines.mid(13)), dataLines);
        QCOMPARE(prompts.lastMessage("information"),
                 said.isEmpty() ? QString()
                                : "Convert HeFTy to Corvane data file(s)|Converted without these columns:\n" + in + ", "
                                      + said + ": no column of that name is read here");
    }

    // An export is read in the encoding and spelling it was saved in: the
    // grain and track headers saved by Excel on Windows (µ and ° a byte
    // each), in UTF-16 or with old Mac OS line ends, and the spellings labs
    // give their columns. Before, these were converted without their angles
    // or kinetic values ("Converted without these columns"), or refused.
    void headerSpellingsAndEncodings_data()
    {
        QTest::addColumn<QString>("encoding"); // as lab_encodings.h names it, and the line ends
        QTest::addColumn<QString>("grains");   // the grain table's header ('|' a tab)
        QTest::addColumn<QString>("tracks");   // the track table's header
        QTest::addColumn<QString>("kineticLine");
        QTest::addColumn<QString>("refusal");
        const auto read = [](const char *name, const char *encoding, const char *grains, const char *tracks,
                             const char *kinetic) {
            QTest::newRow(name) << encoding << QString::fromUtf8(grains) << QString::fromUtf8(tracks) << kinetic
                                << QString();
        };
        read("Windows-1252", "Windows-1252 CRLF", "Ns|Ni|Area|Dpar (µm)", "Length|C-axis angle (°)|x|y|Dpar (µm)",
             "0 0.45 0.0447214");
        read("UTF-16LE", "UTF-16LE CRLF", "Ns|Ni|Area|Dpar (µm)", "Length (µm)|C-axis angle (°)|x|y|Dpar (µm)",
             "0 0.45 0.0447214");
        read("UTF-16BE", "UTF-16BE LF", "Ns|Ni|Area|Dpar", "Length|angle|x|y|Dpar", "0 0.45 0.0447214");
        read("UTF-8 with its mark, old Mac OS line ends", "UTF-8 BOM CR", "Ns|Ni|Area|Mean Dpar (µm)",
             "Length|Angle to c-axis|x|y|Dpar mean", "0 0.45 0.0447214");
        read("Cl spellings", "UTF-8 LF", "#Ns|#Ni|Area|Cl [wt%]", "Length|Theta|x|y|wt% Cl", "3 0.45 0.0447214");
        read("effective Cl spellings", "UTF-8 LF", "Ns (tracks)|Ni (tracks)|Area|e-Cl", "Length|angle|x|y|Cl eff",
             "5 0.45 0.0447214");
        QTest::newRow("angle in radians") << "UTF-8 LF" << "Ns|Ni|Area|Dpar" << "Length|angle (rad)|x|y|Dpar"
                                          << QString()
                                          << "line 14: the column \"angle (rad)\" holds its c-axis angle in rad";
        QTest::newRow("Dpar in nm") << "UTF-8 LF" << "Ns|Ni|Area|Dpar (nm)" << "Length|angle|x|y|Dpar" << QString()
                                    << "line 10: the column \"Dpar (nm)\" holds its kinetic value in nm";
    }

    void headerSpellingsAndEncodings()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, grains);
        QFETCH(QString, tracks);
        QFETCH(QString, kineticLine);
        QFETCH(QString, refusal);
        QStringList rows = Traditional;
        rows[9] = grains;
        rows[13] = tracks;
        const QString in = session.workPath("L.txt");
        const int blank = int(encoding.lastIndexOf(' '));
        ScratchSession::writeFile(in, savedAs(tabbed(rows), encoding.left(blank), encoding.mid(blank + 1)));
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        convert({in}, prompts);
        if (!refusal.isEmpty()) {
            QVERIFY2(prompts.lastMessage().contains(in + ": " + refusal), qPrintable(prompts.lastMessage()));
            QVERIFY(!QFile::exists(session.workPath("LCorvane.txt")));
            return;
        }
        QCOMPARE(prompts.count("warning") + prompts.count("information"), 0); // nothing passed over
        const QStringList lines = outputLines(session.workPath("LCorvane.txt"));
        QCOMPARE(lines.value(4), kineticLine);
        QCOMPARE(QStringList(lines.mid(13)),
                 (QStringList{"10 25 0.4", "12 30 0.5", "14 35 0.4", "13.5 60 0.5", "12.2 20 0.45"}));
    }

    // A spreadsheet's CSV of an export is read by its separator:
    // semicolons (beside decimal commas, as a German desktop saves it) or
    // commas; where its rows break the export's rules, the refusal names
    // the separator. Before, each was refused as holding no tab.
    void separatedBySemicolonsOrCommas_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("decimalCommas"); // in the grain and track rows
        QTest::addColumn<QString>("refusal");    // empty: converted as the tab-separated export
        QTest::newRow("semicolons and decimal commas") << ";" << true << QString();
        QTest::newRow("semicolons") << ";" << false << QString();
        QTest::newRow("commas") << "," << false << QString();
        QTest::newRow("commas beside decimal commas")
            << "," << true
            << "line 11: 5 fields, where the column header on line 10 has 4 (Ns, Ni, Area, Dpar): a grain row gives "
               "one field for each (read as a file whose fields are separated by commas, where a comma cannot "
               "stand for a decimal point)";
    }

    void separatedBySemicolonsOrCommas()
    {
        QFETCH(QString, separator);
        QFETCH(bool, decimalCommas);
        QFETCH(QString, refusal);
        QStringList rows = Traditional;
        for (int i : {10, 11, 14, 15, 16})
            if (decimalCommas)
                rows[i].replace('.', ',');
        for (QString &row : rows)
            row.replace('|', separator);
        const QString in = session.workPath("C.txt");
        ScratchSession::writeFile(in, (rows.join('\n') + '\n').toUtf8());
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        convert({in}, prompts);
        if (!refusal.isEmpty()) {
            QVERIFY2(prompts.lastMessage().contains(in + ": " + refusal), qPrintable(prompts.lastMessage()));
            QVERIFY(!QFile::exists(session.workPath("CCorvane.txt")));
            return;
        }
        QCOMPARE(prompts.count("warning") + prompts.count("information"), 0);
        const QStringList lines = outputLines(session.workPath("CCorvane.txt"));
        QCOMPARE(lines.value(4), QString("0 0.45 0.0447214"));
        QCOMPARE(QStringList(lines.mid(13)),
                 (QStringList{"10 25 0.4", "12 30 0.5", "14 35 0.4", "13.5 60 0.5", "12.2 20 0.45"}));
    }

    // A kinetic cell left empty is no value: the grain or track is written
    // without one (the sample file's reader takes the field as optional) and
    // stays out of the sample's mean, which is 0 0 when nothing gives one.
    void anEmptyKineticCellIsNoValue_data()
    {
        QTest::addColumn<QList<int>>("emptied"); // rows of Traditional whose kinetic cell is emptied
        QTest::addColumn<QString>("kineticLine");
        QTest::addColumn<QStringList>("dataLines");
        // The mean and SD over n, as the converter writes the kinetic line.
        const auto kineticLine = [](const std::vector<double> &values) {
            double mean = 0, var = 0;
            for (double v : values)
                mean += v / values.size();
            for (double v : values)
                var += (v - mean) * (v - mean) / values.size();
            return QString::asprintf("0 %g %g", mean, std::sqrt(var));
        };
        QTest::newRow("one grain") << QList<int>{10} << kineticLine({0.5, 0.4, 0.5, 0.45})
                                   << QStringList{"10 25", "12 30 0.5", "14 35 0.4", "13.5 60 0.5", "12.2 20 0.45"};
        QTest::newRow("one track") << QList<int>{15} << kineticLine({0.4, 0.5, 0.4, 0.45})
                                   << QStringList{"10 25 0.4", "12 30 0.5", "14 35 0.4", "13.5 60", "12.2 20 0.45"};
        QTest::newRow("every grain and track") << QList<int>{10, 11, 14, 15, 16} << QString("0 0 0")
                                               << QStringList{"10 25", "12 30", "14 35", "13.5 60", "12.2 20"};
    }

    void anEmptyKineticCellIsNoValue()
    {
        QFETCH(QList<int>, emptied);
        QStringList rows = Traditional;
        for (int row : emptied)
            rows[row] = rows[row].left(rows[row].lastIndexOf('|') + 1);
        const QString in = write("K.txt", rows);
        ScriptedPrompts prompts;
        convert({in}, prompts);
        const QStringList lines = outputLines(session.workPath("KCorvane.txt"));
        QTEST(lines.value(4), "kineticLine");
        QFETCH(QStringList, dataLines);
        QCOMPARE(QStringList(lines.mid(13)), dataLines);
        QCOMPARE(lines.value(2), QString("1 3 2 350 1e+06 2000"));
    }

    // A sample file holds at most 500 grains: an export of more is named
    // with the line of the first grain too many, and nothing is written (a
    // cut set would date the sample from part of its grains without a word).
    void moreGrainsThanASampleFileHoldsWritesNothing()
    {
        QStringList many = Traditional.mid(0, 10);
        for (int i = 0; i < 603; ++i)
            many << QString("%1|%2|100|0.4").arg(10 + i % 7).arg(25 + i % 5);
        many << Traditional.mid(12);
        const QString in = write("M.txt", many);
        ScriptedPrompts prompts;
        convert({in}, prompts, 1);
        QVERIFY2(prompts.lastMessage().contains(
                     in + ": line 511: grain 501, but a sample file holds at most 500 grains; nothing is written"),
                 qPrintable(prompts.lastMessage()));
        QVERIFY(!QFile::exists(session.workPath("MCorvane.txt")));
    }

    // A grain that shows no track (young samples) is written as read and
    // left out of the central age, as the count sheet and the run leave it
    // out; the conversion goes on.
    void aGrainWithoutTracksIsLeftOutOfTheCentralAge()
    {
        QStringList young = Traditional;
        young.insert(11, "0|0|100|0.5");
        ScriptedPrompts prompts;
        convert({write("Y.txt", young), write("P.txt", Traditional)}, prompts);
        const QStringList y = outputLines(session.workPath("YCorvane.txt"));
        const QStringList p = outputLines(session.workPath("PCorvane.txt"));
        QCOMPARE(y.value(2), QString("1 3 3 350 1e+06 2000"));
        QCOMPARE(y.value(10), p.value(10));
        QVERIFY(y.contains("0 0 0.5"));
    }

    void centralAgeOfOneGrainIsItsAge()
    {
        double ns[] = {10}, ni[] = {20};
        float err = 0, pChi = 0;
        const float age = MainWindow::GetCentral_age(ns, ni, 1, 2000, 350, 1e6, &err, &pChi);
        const double want = AgeFactor * std::log(1 + 7.75625e-11 * 350 * 1e6 * 0.5);
        QVERIFY(std::fabs(age - want) < 1e-3);
        QVERIFY(std::fabs(err - want * std::sqrt(1 / 10.0 + 1 / 20.0 + 1 / 2000.0)) < 1e-3);
        QCOMPARE(pChi, 1.0f);
    }
};

QTEST_MAIN(CorvaneHeftyTest)
#include "test_corvane_hefty.moc"
