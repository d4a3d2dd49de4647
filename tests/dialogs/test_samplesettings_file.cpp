// The sample file that the settings dialog assembles from the data sheets'
// working files: the engine's reader must take it with the chosen model,
// kinetic parameter, initial length and data. Also the age-group files, the
// refusals of malformed sheet files, the save and OK protocol, and the update
// of the run's file list after a save under a new name.

#include <QPushButton>
#include <QtTest>
#include <cmath>

#include "../common/damaged_text.h"
#include "mfilesavedialog.h"
#include "run_state.h"
#include "samplesettings_test_support.h"
#include "set_up_fix.h"
#include "shown_fields.h"
#include "user_typing.h"

namespace {

QStringList linesOf(const QByteArray& text)
{
    QStringList lines = QString::fromLocal8Bit(text).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Runs the engine's set-up on the given sample files as a one-run file list.
float readWithEngine(const ScratchWorkDir& work, const QStringList& files)
{
    QByteArray list;
    for (const QString& f : files) list += f.toLocal8Bit() + "\n";
    work.write("TRACKMCMCFILES.txt", list);
    nzr1R = nzr2R = -1;
    QByteArray dir = (work.dir.path() + "/").toLocal8Bit();
    double timeMax = 0;
    int hier = 0;
    return setup(files.size(), &timeMax, &hier, dir.size(), dir.data());
}

// The sheets of a sample with counts, lengths, two He analyses (the first a
// zoned grain with a G2015 damage model) and one vitrinite value.
SampleArgs fullSampleArgs()
{
    SampleArgs a;
    a.KinPar = 0;
    a.KinValue = 1.92f;
    a.KinValueErr = 0.167f;
    a.Projtracks = 1;
    a.NHe = 2;
    a.AlphaDam = 5;
    a.N_VR = 1;
    a.VRConstrain = 1;
    a.VRObserved = 0.85f;
    a.Tmin = 50;
    a.Tmax = 10;
    a.Temin = 100;
    a.Temax = 20;
    a.PTemin = 15;
    a.PTemax = 5;
    return a;
}

// A sample without fission-track data: no summary values, no kinetic value.
SampleArgs withoutFissionTrack()
{
    SampleArgs a;
    a.MaxAge = a.MTL = a.SD = -1;
    a.KinPar = -100;
    a.KinValue = a.KinValueErr = -100;
    return a;
}

void copyFullSheets(const ScratchWorkDir& work)
{
    work.copyFixture("counts.txt", "MCMCCOUNTS.txt");
    work.copyFixture("lengths.txt", "MCMCLENGTHS.txt");
    work.copyFixture("he_zoned_g2015.txt", "MCMCHE.txt");
    work.copyFixture("vr.txt", "MCMCVR.txt");
}

bool saveTo(ThermalHistorySDialog& d, const QString& path)
{
    d.MYSAVE = false;
    d.MyfileName = path;
    return d.saveAs();
}

// Saves a sample with nHe analyses over "kept.txt" where its sheets cannot
// make one: the save is refused with one warning, put in *said, and the
// earlier file is left as it was.
void saveOverKeptIsRefused(const ScratchWorkDir& work, int nHe, QString* said)
{
    work.write("kept.txt", "the user's earlier file\n");
    SampleArgs a;
    a.NHe = nHe;
    ScriptedPrompts user;
    user.answerWarning();
    auto d = a.make();
    QVERIFY(!saveTo(*d, work.path("kept.txt")));
    QVERIFY(!d->FileSaved);
    QCOMPARE(user.messages().size(), 1);
    *said = user.messages()[0];
    QCOMPARE(work.read("kept.txt"), QByteArray("the user's earlier file\n"));
}

// Answers the overwrite prompt that Modified opens: "ok", "saveas" or "cancel".
void answerPrompt(ThermalHistorySDialog& d, const QString& answer)
{
    QTimer::singleShot(0, &d, [&d, answer] {
        auto* prompt = d.findChild<MFileSaveDialog*>();
        QVERIFY(prompt);
        if (answer == "ok") prompt->update();
        else if (answer == "saveas") prompt->Saved();
        else prompt->reject();
    });
}

}  // namespace

class TestSampleSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useProgramLocale(); }
    void cleanup() { freeAllSetupMemory(); Arbel = 0; QUITALL = 0; }

    void assembledFileIsReadByEngine();
    void binnedCountsKeepTheirBins();
    void ageGroupsGetFilesOfTheirOwn();
    void sampleAndAgeGroupsAreWrittenTogetherOrNotAtAll();
    void vitriniteOnlySampleIsReadable();
    void heliumOnlySampleGetsDparDefault();
    void savedKineticParameterIsTheShownOne_data();
    void savedKineticParameterIsTheShownOne();
    void calibrationIsSavedAsTyped_data();
    void calibrationIsSavedAsTyped();
    void typedDparSurvivesLengthsWithoutComposition();
    void projectionFlagKeepsWhatTheTrackRowsHold_data();
    void projectionFlagKeepsWhatTheTrackRowsHold();
    void sampleFileNumbersAreSavedAsWritten_data();
    void sampleFileNumbersAreSavedAsWritten();
    void sampleFileBoxKeepsItsPredepositionalHistory_data();
    void sampleFileBoxKeepsItsPredepositionalHistory();
    void sampleFileRangesAreSavedAsRead_data();
    void sampleFileRangesAreSavedAsRead();
    void boxPastThePresentHoldsTheSaveNamingThePair();
    void countedKindIsSaved_data();
    void countedKindIsSaved();
    void willettWritesMinusTwo();
    void mixedDamageModelsAreWrittenAsMixed_data();
    void mixedDamageModelsAreWrittenAsMixed();
    void heAloneKeepsATypedKineticValue_data();
    void heAloneKeepsATypedKineticValue();
    void saveForReloadNamesTheFileAsItsFilter_data();
    void saveForReloadNamesTheFileAsItsFilter();
    void incompleteBoxIsNamedNotDropped();
    void malformedSheets_data();
    void malformedSheets();
    void unreadableSheetIsRefusedAtOnce_data();
    void unreadableSheetIsRefusedAtOnce();
    void cancelledFileDialogWritesNothing();
    void untitledSampleIsSavedOnlyWhenAgreed_data();
    void untitledSampleIsSavedOnlyWhenAgreed();
    void saveButtonThenOkSavesOnce();
    void fileListAfterSaveAs();
    void overwriteLeavesFileList();
    void promptCancelledOrClosingSavesNothing();
    void unchangedDialogAsksNothing();
    void typedSettingsComeBackAsTheyWereLeft_data();
    void typedSettingsComeBackAsTheyWereLeft();
};

void TestSampleSettingsFile::assembledFileIsReadByEngine()
{
    ScratchWorkDir work;
    copyFullSheets(work);
    auto d = fullSampleArgs().make();
    combo(*d, "AnnealcomboBox")->setCurrentIndex(1);
    d->MySetAnneal(1);  // Ketcham et al 1999
    box(*d, "ResampleLengthcheckBox")->setChecked(true);
    const QString target = work.path("rock.txt");
    QVERIFY(saveTo(*d, target));
    QVERIFY(d->FileSaved);

    // Counts (3 grains, Dpar 2.0 +- 0.2) and lengths (2 tracks, 1.8 +- 0.1) pooled.
    QCOMPARE(edit(*d, "KinParlineEdit")->text(), QString("1.920"));
    QCOMPARE(edit(*d, "KinParErrlineEdit")->text(), QString("0.167"));

    const QStringList lines = linesOf(work.read("rock.txt"));
    QCOMPARE(lines.mid(0, 11), (QStringList{"Rock A", "100 200 1500", "2 2 3 350 1234567 5000",
                                            "100", "0 1.920 0.167", "1 -16.3", "1", "0", "1",
                                            "50.00 10.00 100.00 20.00", "15.00 -5.00"}));
    QCOMPARE(lines.mid(11, 8), (QStringList{"95.2 6.1", "14.50 1.45", "1.900 0.19", "12 30 1.9",
                                            "7 20 2.1", "10 25 2.0", "14.2 30 1.8", "13.1 45"}));
    QVERIFY2(!work.read("rock.txt").contains("MYFileOut"), "no temporary file name leaks");
    QVERIFY(!QFile::exists(work.path("MYFileOut.txt")));

    QVERIFY2(readWithEngine(work, {target}) >= 0, SetupMessage);
    QCOMPARE(annealmodel[0], 100);
    QCOMPARE(kinpar[0], 0);
    QVERIFY(std::fabs(kinetic_par[0] - 1.92) < 1e-6);
    QCOMPARE(setinitiallength[0], 1);
    QVERIFY2(initiallength[0] < 0, "Resample l/l0 makes the reader sample the initial length");
    QVERIFY(std::fabs(std::fabs(initiallength[0]) - 16.3f) < 1e-4);
    QCOMPARE(MN_crystal[0], 3);
    QCOMPARE(MN_obstrack[0], 2);
    QCOMPARE(Projected[0], 1);
    QCOMPARE(UCL[0], 1);
    QCOMPARE(MNHe[0], 2);
    // The zoned grain's G2015 damage parameters came through: without its
    // parameter line the reader refuses the file.
    QVERIFY(MG2015Eb[0][0] > 0);
    QVERIFY(MG2015Eb[1][0] > 0);
    QCOMPARE(NVR[0], 1);
    QVERIFY(std::fabs(MVR[0] - 0.85f) < 1e-6);
    QVERIFY(std::fabs(time_cen_fixed[0][0] - 50) < 1e-4);
    QVERIFY(std::fabs(Present_temp_cen[0] - 15) < 1e-4);
}

void TestSampleSettingsFile::binnedCountsKeepTheirBins()
{
    ScratchWorkDir work;
    work.copyFixture("counts_binned.txt", "MCMCCOUNTS.txt");
    SampleArgs a;
    a.MTL = -1;
    a.SD = -1;
    a.KinPar = 3;
    a.KinValue = 0.8f;
    auto d = a.make();
    box(*d, "DparcheckBox")->setChecked(true);
    box(*d, "ClWtcheckBox")->setChecked(false);
    const QString target = work.path("binned.txt");
    QVERIFY(saveTo(*d, target));
    QVERIFY(d->multi);
    QCOMPARE(edit(*d, "KinParlineEdit")->text(), QString("0.8"));
    QCOMPARE(edit(*d, "KinParErrlineEdit")->text(), QString("-0.22"));
    const QStringList lines = linesOf(work.read("binned.txt"));
    QCOMPARE(lines.mid(4, 5), (QStringList{"-0 0.8 -0.22", "3", "0 0.5", "0.5 1", "1 2"}));

    QVERIFY2(readWithEngine(work, {target}) >= 0, SetupMessage);
    QCOMPARE(NCompBins[0], 3);
    QCOMPARE(MN_crystal[0], 5);
}

void TestSampleSettingsFile::ageGroupsGetFilesOfTheirOwn()
{
    ScratchWorkDir work;
    work.copyFixture("counts_groups.txt", "MCMCCOUNTS.txt");
    SampleArgs a;
    a.MTL = -1;
    a.SD = -1;
    auto d = a.make();
    QVERIFY(saveTo(*d, work.path("Rock.txt")));

    const QStringList first = linesOf(work.read("Rock1.txt"));
    const QStringList second = linesOf(work.read("Rock2.txt"));
    QCOMPARE(first.value(0), QString("Rock G_1"));
    QCOMPARE(first.value(2), QString("0 0 2 350 1234567 5000"));
    QCOMPARE(first.mid(first.size() - 5), (QStringList{"40 4", "0.00 0", "0.000 0", "12 30", "7 20"}));
    QCOMPARE(second.value(2), QString("0 0 3 350 1234567 5000"));
    QCOMPARE(second.mid(second.size() - 6), (QStringList{"80 8", "0.00 0", "0.000 0", "10 25", "3 9", "6 11"}));

    QVERIFY2(readWithEngine(work, {work.path("Rock2.txt")}) >= 0, SetupMessage);
    QCOMPARE(MN_crystal[0], 3);
}

// A group file that cannot be written leaves none of the set: neither the
// sample nor its other groups, and the save is not reported as done.
void TestSampleSettingsFile::sampleAndAgeGroupsAreWrittenTogetherOrNotAtAll()
{
    ScratchWorkDir work;
    work.copyFixture("counts_groups.txt", "MCMCCOUNTS.txt");
    work.write("Rock1.txt", "the user's earlier group\n");
    SampleArgs a;
    a.MTL = -1;
    a.SD = -1;
    auto d = a.make();
    ScriptedPrompts user;
    user.answerQuestion(QMessageBox::Yes);  // replace Rock1.txt
    user.answerWarning();
    WriteFaults broken;
    broken.failOpen = true;
    broken.pathPart = "Rock2.txt";
    SetWriteFaults(broken);
    const bool saved = saveTo(*d, work.path("Rock.txt"));
    ClearWriteFaults();
    QVERIFY(!saved);
    QVERIFY(!d->FileSaved);
    QCOMPARE(user.messages().size(), 1);
    QVERIFY2(user.messages()[0].contains("Rock2.txt"), qPrintable(user.messages()[0]));
    QVERIFY(!QFile::exists(work.path("Rock.txt")));
    QCOMPARE(work.read("Rock1.txt"), QByteArray("the user's earlier group\n"));
    QVERIFY(!QFile::exists(work.path("Rock2.txt")));
}

void TestSampleSettingsFile::vitriniteOnlySampleIsReadable()
{
    ScratchWorkDir work;
    work.copyFixture("vr.txt", "MCMCVR.txt");
    SampleArgs a = withoutFissionTrack();
    a.N_VR = 1;
    a.VRObserved = 0.85f;
    auto d = a.make();
    const QString target = work.path("vr_only.txt");
    QVERIFY(saveTo(*d, target));
    const QStringList lines = linesOf(work.read("vr_only.txt"));
    QCOMPARE(lines.value(0), QString("Rock A"));
    QVERIFY2(lines.contains("-1"), "without He data the vitrinite count stands negated in the He count's place");

    QVERIFY2(readWithEngine(work, {target}) >= 0, SetupMessage);
    QCOMPARE(NVR[0], 1);
    QCOMPARE(MNHe[0], 0);
}

void TestSampleSettingsFile::heliumOnlySampleGetsDparDefault()
{
    ScratchWorkDir work;
    work.copyFixture("he_zoned_g2015.txt", "MCMCHE.txt");
    work.write("MCMCLENGTHS.txt", "\n\n0 0 0 0\n-100.0 -100.0\n");
    SampleArgs a = withoutFissionTrack();
    a.NHe = 2;
    a.AlphaDam = 5;
    auto d = a.make();
    combo(*d, "AnnealcomboBox")->setCurrentIndex(1);
    const QString target = work.path("he_only.txt");
    QVERIFY(saveTo(*d, target));
    const QStringList lines = linesOf(work.read("he_only.txt"));
    QCOMPARE(lines.mid(0, 6), (QStringList{"Rock A", "100 200 1500", "0 0 0 0 0 0", "105", "0 2.000 0.000", "1 16.3"}));
    QVERIFY2(readWithEngine(work, {target}) >= 0, SetupMessage);
    QCOMPARE(MNHe[0], 2);

    // A fixed-length model chosen gives way the same; the form then shows
    // the kinetic fields as the model written takes them.
    combo(*d, "AnnealcomboBox")->setCurrentIndex(3);
    d->MySetAnneal(3);
    QVERIFY(!edit(*d, "KinParlineEdit")->isEnabled());
    QVERIFY(saveTo(*d, target));
    QCOMPARE(linesOf(work.read("he_only.txt")).mid(3, 2), (QStringList{"105", "0 2.000 0.000"}));
    QCOMPARE(combo(*d, "AnnealcomboBox")->currentIndex(), 0);
    for (const char* name : {"KinParlineEdit", "KinParErrlineEdit"}) QVERIFY2(edit(*d, name)->isEnabled(), name);
    QVERIFY(box(*d, "DparcheckBox")->isEnabled() && box(*d, "DparcheckBox")->isChecked());
}

// The count sheet's zeta and rho-d go into the sample as typed, so that a
// review shows them as they were left (251.700 was saved 251.7).
void TestSampleSettingsFile::calibrationIsSavedAsTyped_data()
{
    QTest::addColumn<QByteArray>("sheetLine");
    QTest::addColumn<QString>("sampleLine");
    QTest::newRow("trailing zeros") << QByteArray("1 251.700 998750.00 05000") << "0 0 1 251.700 998750.00 5000";
    QTest::newRow("exponent") << QByteArray("1 3.5e2 1.2345e6 5000") << "0 0 1 3.5e2 1.2345e6 5000";
    QTest::newRow("a file written padded") << QByteArray("1 350.0 1234000.0 5000.000000")
                                           << "0 0 1 350.0 1234000.0 5000";
}

void TestSampleSettingsFile::calibrationIsSavedAsTyped()
{
    QFETCH(QByteArray, sheetLine);
    QFETCH(QString, sampleLine);
    ScratchWorkDir work;
    work.write("MCMCCOUNTS.txt", "Rock A\n100 200 1500\n" + sheetLine + "\n0 0.0 0.0\n1\n1 95.2 0.0\n95.2 6.1\n12 30 1.6\n");
    work.copyFixture("vr.txt", "MCMCVR.txt");
    SampleArgs a;
    a.MTL = a.SD = -1;
    a.N_VR = 1;
    a.VRObserved = 0.85f;
    auto d = a.make();
    QVERIFY(saveTo(*d, work.path("sample.txt")));
    QCOMPARE(linesOf(work.read("sample.txt")).value(2), sampleLine);
}

void TestSampleSettingsFile::savedKineticParameterIsTheShownOne_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("err");
    QTest::addColumn<QByteArray>("sheetKinetic");
    QTest::addColumn<QString>("kineticLine");

    QTest::newRow("composition without its parameter") << -1 << 1.6f << 0.1f << QByteArray("1.600 0.100")
                                                       << "0 1.600 0.100";
    QTest::newRow("no composition") << -1 << -100.0f << -100.0f << QByteArray("-100.0 -100.0") << "3 0.040 0.000";
    QTest::newRow("composition 0 without its parameter") << -1 << 0.0f << 0.0f << QByteArray("-100.0 -100.0")
                                                         << "3 0.040 0.000";
    QTest::newRow("Cl wt %") << 3 << 0.5f << 0.05f << QByteArray("0.5 0.05") << "3 0.5 0.05";
}

// A vitrinite sample with one counted grain: the parameter whose box the
// dialog shows ticked before the save is the one the file records, and the
// box stays the one ticked.
void TestSampleSettingsFile::savedKineticParameterIsTheShownOne()
{
    QFETCH(int, code);
    QFETCH(float, value);
    QFETCH(float, err);
    QFETCH(QByteArray, sheetKinetic);
    QFETCH(QString, kineticLine);
    ScratchWorkDir work;
    work.write("MCMCCOUNTS.txt", "Rock A\n100 200 1500\n1 350 1234567 5000\n" + sheetKinetic +
                                     "\n1\n1 95.2 0.0\n95.2 6.1\n12 30 1.6\n");
    work.copyFixture("vr.txt", "MCMCVR.txt");
    SampleArgs a;
    a.MTL = a.SD = -1;
    a.KinPar = code;
    a.KinValue = value;
    a.KinValueErr = err;
    a.N_VR = 1;
    a.VRObserved = 0.85f;
    auto d = a.make();
    const QList<QCheckBox*> boxes{box(*d, "DparcheckBox"), box(*d, "ClApcheckBox"), box(*d, "OHApcheckBox"),
                                  box(*d, "ClWtcheckBox"), box(*d, "Rmr0checkBox"), box(*d, "EffClcheckBox")};
    const auto tickedCodes = [&boxes] {
        QList<int> ticked;
        for (int c = 0; c < boxes.size(); ++c)
            if (boxes[c]->isChecked()) ticked << c;
        return ticked;
    };
    const QList<int> shown = tickedCodes();
    QVERIFY(saveTo(*d, work.path("sample.txt")));
    const QStringList lines = linesOf(work.read("sample.txt"));
    QCOMPARE(lines.value(4), kineticLine);
    QCOMPARE(shown, QList<int>{kineticLine.section(' ', 0, 0).toInt()});
    QCOMPARE(tickedCodes(), shown);
    QVERIFY2(readWithEngine(work, {work.path("sample.txt")}) >= 0, SetupMessage);
}

// A sample file read into the dialog, opened or under review, is saved with
// its numbers as the file writes them while the user changes none: its
// kinetic line, initial length and present day.
void TestSampleSettingsFile::sampleFileNumbersAreSavedAsWritten_data()
{
    QTest::addColumn<bool>("reviewed");
    QTest::addColumn<QByteArray>("kinetic");
    QTest::addColumn<QByteArray>("presentDay");
    for (const bool reviewed : {false, true}) {
        const char* way = reviewed ? "reviewed" : "opened";
        QTest::addRow("%s, Cl wt %%", way) << reviewed << QByteArray("3 0.123456 0.02") << QByteArray("15.25 -10");
        QTest::addRow("%s, rmr0", way) << reviewed << QByteArray("4 0.8347 0.0123") << QByteArray("-5 -0");
        QTest::addRow("%s, a present-day range", way) << reviewed << QByteArray("0 2.1 0.2") << QByteArray("12.5 4");
    }
}

void TestSampleSettingsFile::sampleFileNumbersAreSavedAsWritten()
{
    QFETCH(bool, reviewed);
    QFETCH(QByteArray, kinetic);
    QFETCH(QByteArray, presentDay);
    const QByteArray grainComposition = kinetic.split(' ').value(1);
    ScratchWorkDir work;
    work.write("MCMCCOUNTS.txt", "Rock A\n100 200 1500\n1 350 1234567 5000\n-100.0 -100.0\n1\n1 95.2 0.0\n"
                                 "95.2 6.1\n12 30 " + grainComposition + "\n");
    const QByteArray sample = "Rock A\n100 200 1500\n1 0 1 350 1234567 5000\n105\n" + kinetic + "\n1 16.25\n1\n0\n1\n" +
                              presentDay + "\n95.2 6.1\n0 0\n0 0\n12 30 " + grainComposition + "\n";
    work.write("sample.txt", sample);
    QVERIFY2(readWithEngine(work, {work.path("sample.txt")}) >= 0, SetupMessage);
    const QStringList fields = QString::fromLatin1(kinetic).split(' ');
    SampleArgs a;
    a.MTL = a.SD = -1;
    // A review gives the dialog the run's summary of the file (numbers in
    // single precision) and then the file itself.
    a.KinPar = fields[0].toInt();
    a.KinValue = fields[1].toFloat();
    a.KinValueErr = fields[2].toFloat();
    a.INPUTDATA = reviewed;
    a.MFileName = reviewed ? QStringLiteral("Rock A") : work.path("sample.txt");
    ScriptedPrompts user;
    if (reviewed) user.answerSaveFile(work.path("saved.txt"));
    auto d = a.make();
    if (reviewed) QVERIFY(d->showReviewedFile(work.path("sample.txt")));
    d->show();
    button(*d, "SavepushButton")->click();
    QVERIFY(d->SAVEed && d->FileSaved);
    const QStringList lines = linesOf(work.read(reviewed ? "saved.txt" : "sample.txt"));
    QCOMPARE(lines.value(4), QString::fromLatin1(kinetic));
    QCOMPARE(lines.value(5), QString("1 16.25"));
    QCOMPARE(lines.value(9), QString::fromLatin1(presentDay));
}

// A box read from a sample file shows its time without the sign that says
// whether the sample has a predepositional history; the box says so, and a
// save writes the line back as the file has it.
void TestSampleSettingsFile::sampleFileBoxKeepsItsPredepositionalHistory_data()
{
    QTest::addColumn<QByteArray>("boxLine");
    QTest::addColumn<bool>("predep");
    QTest::newRow("without predepositional history") << QByteArray("-100 -20 80 10") << false;
    QTest::newRow("with predepositional history") << QByteArray("100 20 80 10") << true;
}

void TestSampleSettingsFile::sampleFileBoxKeepsItsPredepositionalHistory()
{
    QFETCH(QByteArray, boxLine);
    ScratchWorkDir work;
    work.write("MCMCCOUNTS.txt", "Rock A\n100 200 1500\n1 350 1234567 5000\n-100.0 -100.0\n1\n1 95.2 0.0\n"
                                 "95.2 6.1\n12 30 2.1\n");
    work.write("sample.txt", "Rock A\n100 200 1500\n2 0 1 350 1234567 5000\n105\n0 2.1 0.2\n1 16.25\n1\n0\n1\n" +
                                 boxLine + "\n15.25 -10\n95.2 6.1\n0 0\n0 0\n12 30 2.1\n");
    QVERIFY2(readWithEngine(work, {work.path("sample.txt")}) >= 0, SetupMessage);
    SampleArgs a;
    a.MTL = a.SD = -1;
    a.INPUTDATA = false;
    a.MFileName = work.path("sample.txt");
    ScriptedPrompts user;
    auto d = a.make();
    d->show();
    QCOMPARE(edit(*d, "TimeMinlineEdit")->text(), QString("100"));
    QTEST(box(*d, "PreDepcheckBox")->isChecked(), "predep");
    button(*d, "SavepushButton")->click();
    QVERIFY(d->SAVEed && d->FileSaved);
    const QStringList lines = linesOf(work.read("sample.txt"));
    QCOMPARE(lines.value(9), QString::fromLatin1(boxLine));
    QCOMPARE(lines.value(10), QString("15.25 -10"));
}

namespace {

// A sample of one counted grain whose constraint lines are `constraints`,
// with the count sheet that built it.
void writeSampleWithConstraints(const ScratchWorkDir& work, const QStringList& constraints)
{
    work.write("MCMCCOUNTS.txt", "Rock A\n100 200 1500\n1 350 1234567 5000\n-100.0 -100.0\n1\n1 95.2 0.0\n"
                                 "95.2 6.1\n12 30 2.1\n");
    work.write("sample.txt", "Rock A\n100 200 1500\n" + QByteArray::number(constraints.size()) +
                                 " 0 1 350 1234567 5000\n105\n0 2.1 0.2\n1 16.25\n1\n0\n1\n" +
                                 (constraints.join('\n') + "\n").toLatin1() + "95.2 6.1\n0 0\n0 0\n12 30 2.1\n");
}

// The dialog for the sample file, opened or under review as the main window
// builds it: a review passes the run's summary of the file (in single
// precision) and then reads the file itself.
std::unique_ptr<ThermalHistorySDialog> dialogForSample(const ScratchWorkDir& work, const QStringList& constraints,
                                                       bool reviewed)
{
    SampleArgs a;
    a.MTL = a.SD = -1;
    a.INPUTDATA = reviewed;
    a.MFileName = reviewed ? QStringLiteral("Rock A") : work.path("sample.txt");
    for (const QString& line : constraints) {
        const QStringList f = line.split(' ');
        if (f.size() == 4) {
            a.Tmin = f[0].toFloat(), a.Tmax = f[1].toFloat(), a.Temin = f[2].toFloat(), a.Temax = f[3].toFloat();
        } else {
            a.PTemin = f[0].toFloat(), a.PTemax = f[1].toFloat();
        }
    }
    auto d = a.make();
    if (reviewed && !d->showReviewedFile(work.path("sample.txt"))) return nullptr;
    d->show();
    QApplication::setActiveWindow(d.get());
    return d;
}

const char* const kConstraintFields[] = {"TimeMinlineEdit",  "TimeMaxlineEdit",  "TempMinlineEdit",
                                         "TempMaxlineEdit",  "PTempMinlineEdit", "PTempMaxlineEdit"};

QStringList constraintTexts(const ThermalHistorySDialog& d)
{
    QStringList texts;
    for (const char* name : kConstraintFields) texts << edit(d, name)->text();
    return texts;
}

QString okHintText(const ThermalHistorySDialog& d)
{
    const QLabel* hint = d.findChild<QLabel*>("okHint");
    return hint && hint->isVisible() ? hint->text() : QString();
}

}  // namespace

// A sample file's constraint lines, opened or under review, are shown and
// saved as the file writes them, digits and signs, however the user passes
// over the fields with the mouse and Tab: a temperature and its range may
// reach below 0 C (a cold surface), as the run reads them.
void TestSampleSettingsFile::sampleFileRangesAreSavedAsRead_data()
{
    QTest::addColumn<bool>("reviewed");
    QTest::addColumn<QStringList>("constraints");
    QTest::addColumn<QStringList>("shown");  // time, its range, temperature, its range; present day, its range
    for (const bool reviewed : {false, true}) {
        const char* way = reviewed ? "reviewed" : "opened";
        QTest::addRow("%s, box and present day past their means", way)
            << reviewed << QStringList{"15 5 10.0 20.0", "5 10"}
            << QStringList{"15", "5", "10.0", "20.0", "5", "10"};
        QTest::addRow("%s, box without predepositional history, fixed present day", way)
            << reviewed << QStringList{"-15 -5 10.0 20.0", "5 -10"}
            << QStringList{"15", "5", "10.0", "20.0", "5", "10"};
        QTest::addRow("%s, box alone, below-zero temperature", way)
            << reviewed << QStringList{"40 20 -2 30"} << QStringList{"40", "20", "-2", "30", "", ""};
        QTest::addRow("%s, present-day range alone", way)
            << reviewed << QStringList{"5 10"} << QStringList{"", "", "", "", "5", "10"};
        QTest::addRow("%s, fixed present day alone", way)
            << reviewed << QStringList{"5 -10.5"} << QStringList{"", "", "", "", "5", "10.5"};
        QTest::addRow("%s, below-zero present day with a range", way)
            << reviewed << QStringList{"-5 10"} << QStringList{"", "", "", "", "-5", "10"};
    }
}

void TestSampleSettingsFile::sampleFileRangesAreSavedAsRead()
{
    QFETCH(bool, reviewed);
    QFETCH(QStringList, constraints);
    QFETCH(QStringList, shown);
    ScratchWorkDir work;
    writeSampleWithConstraints(work, constraints);
    QVERIFY2(readWithEngine(work, {work.path("sample.txt")}) >= 0, SetupMessage);
    freeAllSetupMemory();
    ScriptedPrompts user;
    auto d = dialogForSample(work, constraints, reviewed);
    QVERIFY(d);
    QCOMPARE(constraintTexts(*d), shown);
    // Focus and Tab pass over every field: nothing is typed, nothing moves.
    for (const char* name : kConstraintFields) {
        QTest::mouseClick(edit(*d, name), Qt::LeftButton);
        QTest::keyClick(edit(*d, name), Qt::Key_Tab);
    }
    QCOMPARE(constraintTexts(*d), shown);
    QVERIFY2(button(*d, "SavepushButton")->isEnabled(), qPrintable(okHintText(*d)));
    if (reviewed) user.answerSaveFile(work.path("saved.txt"));
    button(*d, "SavepushButton")->click();
    QVERIFY(d->SAVEed && d->FileSaved);
    const QString saved = work.path(reviewed ? "saved.txt" : "sample.txt");
    const QStringList lines = linesOf(work.read(reviewed ? "saved.txt" : "sample.txt"));
    QCOMPARE(lines.value(2).section(' ', 0, 0), QString::number(constraints.size()));
    QCOMPARE(lines.mid(9, constraints.size()), constraints);
    QVERIFY2(readWithEngine(work, {saved}) >= 0, SetupMessage);
}

// A box whose time range passes its time would date the deposition after
// the present: the run's reader refuses such a file naming its line, and a
// dialog given one holds the save and OK back naming the pair, never cutting
// the range.
void TestSampleSettingsFile::boxPastThePresentHoldsTheSaveNamingThePair()
{
    ScratchWorkDir work;
    const QStringList constraints{"5 15 80 10", "12 2"};
    writeSampleWithConstraints(work, constraints);
    QVERIFY(readWithEngine(work, {work.path("sample.txt")}) < 0);
    QVERIFY2(QString(SetupMessage).contains("sample.txt, line 10: constraint time 5 +- 15 Ma reaches past the present"),
             SetupMessage);
    freeAllSetupMemory();
    for (const bool reviewed : {false, true}) {
        ScriptedPrompts user;  // the save asks for no file name
        auto d = dialogForSample(work, constraints, reviewed);
        QVERIFY(d);
        QCOMPARE(constraintTexts(*d), (QStringList{"5", "15", "80", "10", "12", "2"}));
        QVERIFY(!button(*d, "SavepushButton")->isEnabled());
        QVERIFY(!buttons(*d, "buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());
        QVERIFY2(okHintText(*d).contains(
                     "Constrained point time range \"15\" is larger than Constrained point time mean \"5\""),
                 qPrintable(okHintText(*d)));
        button(*d, "SavepushButton")->click();
        QVERIFY(!d->SAVEed);
        QVERIFY(!QFile::exists(work.path("saved.txt")));
        QVERIFY(work.read("sample.txt").contains("\n5 15 80 10\n"));
    }
}

// Lengths measured without a composition leave "0 0" as their sheet's
// kinetic line: the Dpar typed in the dialog is what the file must carry.
void TestSampleSettingsFile::typedDparSurvivesLengthsWithoutComposition()
{
    ScratchWorkDir work;
    work.write("MCMCLENGTHS.txt", "Rock A\n100 200 1500\n2 1 0 1\n0 0\n14.2 30\n13.1 45\n");
    SampleArgs a;
    a.KinPar = 0;
    a.Projtracks = 1; // the sheet's lengths carry their c-axis angles
    auto d = a.make();
    combo(*d, "AnnealcomboBox")->setCurrentIndex(0);
    edit(*d, "KinParlineEdit")->setText("1.75");
    edit(*d, "KinParErrlineEdit")->setText("0.1");
    QVERIFY(saveTo(*d, work.path("typed.txt")));
    QCOMPARE(edit(*d, "KinParlineEdit")->text(), QString("1.75"));
    QCOMPARE(edit(*d, "KinParErrlineEdit")->text(), QString("0.1"));
    const QStringList lines = linesOf(work.read("typed.txt"));
    QVERIFY2(lines.size() > 4, qPrintable(lines.join('|')));
    QCOMPARE(lines.at(4), QString("0 1.75 0.1"));
}

void TestSampleSettingsFile::projectionFlagKeepsWhatTheTrackRowsHold_data()
{
    QTest::addColumn<int>("given");   // the length sheet's flag
    QTest::addColumn<int>("clicks");  // on "Projected lengths"
    QTest::addColumn<int>("saved");
    QTest::newRow("angles, projected") << 1 << 0 << 1;
    QTest::newRow("angles, projection turned off") << 1 << 1 << -1;
    QTest::newRow("angles, projection turned off and on") << 1 << 2 << 1;
    QTest::newRow("angles, projection turned on") << -1 << 1 << 1;
    QTest::newRow("already projected") << 2 << 0 << 2;
    QTest::newRow("already projected, turned off") << 2 << 1 << 0;
    QTest::newRow("already projected, turned off and on") << 2 << 2 << 2;
}

// The projection box turns the projection on or off, never what a track
// row's second field is: lengths without angles (their second field a
// composition) keep a flag without angles, those with angles one with them.
void TestSampleSettingsFile::projectionFlagKeepsWhatTheTrackRowsHold()
{
    QFETCH(int, given);
    QFETCH(int, clicks);
    QFETCH(int, saved);
    ScratchWorkDir work;
    const bool angles = given != 2;
    work.write("MCMCLENGTHS.txt", "Rock A\n100 200 1500\n2 " + QByteArray::number(given) + " 0 1\n-100.0 -100.0\n"
                                      + (angles ? "14.2 30\n13.1 45\n" : "14.2\n13.1\n"));
    SampleArgs a;
    a.Projtracks = given;
    auto d = a.make();
    for (int i = 0; i < clicks; ++i)
        box(*d, "ProjectedLengthscheckBox")->click();
    QVERIFY(saveTo(*d, work.path("projected.txt")));
    const QStringList lines = linesOf(work.read("projected.txt"));
    QVERIFY2(lines.size() > 6, qPrintable(lines.join('|')));
    QCOMPARE(lines.at(6).toInt(), saved);
    QCOMPARE(box(*d, "ProjectedLengthscheckBox")->isChecked(), saved > 0);
}

void TestSampleSettingsFile::countedKindIsSaved_data()
{
    QTest::addColumn<int>("code");          // the count sheet's kind, as the main window passes it
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("err");
    QTest::addColumn<QByteArray>("sheetKinetic");
    QTest::addColumn<QString>("typed");     // typed into the value field; empty: nothing
    QTest::addColumn<QString>("kineticLine");

    const QByteArray bins = "\n2\n0.000000 6.000000\n6.000000 11.000000";
    QTest::newRow("Dpar 4.2 to 4.8") << -1 << 4.5f << 0.223607f << QByteArray("4.500000 0.223607") << QString()
                                     << "0 4.500000 0.223607";
    QTest::newRow("Dpar 1, 3, 5, 8, 10 in two groups") << -1 << 5.4f << 3.646917f << QByteArray("5.400000 -3.646917") + bins
                                                       << QString() << "-0 5.400000 -3.646917";
    QTest::newRow("Dpar 1.5 in two groups") << -1 << 1.5f << 0.5f << QByteArray("1.500000 -0.500000") + bins << QString()
                                            << "-0 1.500000 -0.500000";
    QTest::newRow("imported Cl, no sheet open") << -100 << -100.0f << -100.0f << QByteArray("4.500000 0.223607 3")
                                                << QString() << "3 4.500000 0.223607";
    QTest::newRow("imported Dpar, no sheet open") << -100 << -100.0f << -100.0f << QByteArray("0.500000 0.100000 0")
                                                  << QString() << "0 0.500000 0.100000";
    QTest::newRow("typed over the counted") << -1 << 4.5f << 0.223607f << QByteArray("4.500000 0.223607") << "2.5"
                                            << "0 2.5 0.224";
}

// The kind the count sheet's grains carry (named by an import, or Dpar when
// none was named) is the one saved whatever their mean; the value saved is
// the one the dialog shows, as typed when the user typed one.
void TestSampleSettingsFile::countedKindIsSaved()
{
    QFETCH(int, code);
    QFETCH(float, value);
    QFETCH(float, err);
    QFETCH(QByteArray, sheetKinetic);
    QFETCH(QString, typed);
    QFETCH(QString, kineticLine);
    ScratchWorkDir work;
    work.write("MCMCCOUNTS.txt", "Rock A\n100 200 1500\n1 350 1234567 5000\n" + sheetKinetic +
                                     (sheetKinetic.contains('\n') ? "" : "\n1\n1 95.2 0.0") + "\n95.2 6.1\n12 30 4.5\n");
    SampleArgs a;
    a.MTL = a.SD = -1;
    a.KinPar = code;
    a.KinValue = value;
    a.KinValueErr = err;
    auto d = a.make();
    if (!typed.isEmpty()) edit(*d, "KinParlineEdit")->setText(typed);
    QVERIFY(saveTo(*d, work.path("sample.txt")));
    const QStringList lines = linesOf(work.read("sample.txt"));
    QCOMPARE(lines.value(4), kineticLine);
    const int savedCode = std::abs(kineticLine.section(' ', 0, 0).toInt());
    QCOMPARE(box(*d, savedCode == 3 ? "ClWtcheckBox" : "DparcheckBox")->isChecked(), true);
    QVERIFY2(readWithEngine(work, {work.path("sample.txt")}) >= 0, SetupMessage);
    QCOMPARE(kinpar[0], savedCode);
}

void TestSampleSettingsFile::willettWritesMinusTwo()
{
    ScratchWorkDir work;
    copyFullSheets(work);
    Arbel = 1;
    auto d = fullSampleArgs().make();
    QVERIFY(saveTo(*d, work.path("willett.txt")));
    const QStringList lines = linesOf(work.read("willett.txt"));
    const int count = lines.indexOf("2", 19);
    QVERIFY(count > 0);
    QCOMPARE(lines.value(count + 1), QString("-2"));
    QVERIFY2(lines.contains("A 20 0.005 138000 5 2 10"), "analysis damage codes are copied unchanged");
}

// A sample whose analyses name different damage models is shown and written
// with the sample code 7 ("Mixed"), whatever model the He sheet showed last; the
// analyses keep their own codes. One model (a G2015 grain with Eb fixed and
// one with Eb sampled are one model) keeps the sample's code.
void TestSampleSettingsFile::mixedDamageModelsAreWrittenAsMixed_data()
{
    QTest::addColumn<QString>("second");   // the second analysis's mineral and G2015 lines
    QTest::addColumn<int>("shown");        // the He sheet's last model
    QTest::addColumn<QString>("written");  // the sample's damage line
    QTest::newRow("Flowers and G2015") << "A 20 3e-07 100000 -4 2 0\n2.4e-07 30 13 0.225 -5451 20 40\n" << 4 << "7";
    QTest::newRow("Flowers and Willett") << "A 20 6.0714e-5 122300 -2 2 0\n" << 2 << "7";
    QTest::newRow("Flowers twice") << "A 20 0.005 138000 2 2 0\n" << 2 << "2";
}
void TestSampleSettingsFile::mixedDamageModelsAreWrittenAsMixed()
{
    ScratchWorkDir work;
    QFETCH(QString, second);
    QFETCH(int, shown);
    QFETCH(QString, written);
    work.write("MCMCHE.txt", "Rock A\n100 200 1500\n2\n0 20 30 50 -60 3 60 0 0\nA 20 0.005 138000 2 2 10\n"
                             "0 20 30 50 -60 3 60 0 0\n" + second.toLocal8Bit());
    work.write("MCMCLENGTHS.txt", "\n\n0 0 0 0\n-100.0 -100.0\n");
    SampleArgs a = withoutFissionTrack();
    a.NHe = 2;
    a.AlphaDam = shown;
    auto d = a.make();
    QCOMPARE(combo(*d, "RadDamcomboBox")->currentIndex(), written.toInt()); // shown so from the start
    QVERIFY(saveTo(*d, work.path("he.txt")));
    const QStringList lines = linesOf(work.read("he.txt"));
    const int count = lines.indexOf("2", 9);
    QVERIFY(count > 0);
    QCOMPARE(lines.value(count + 1), written);
    QCOMPARE(combo(*d, "RadDamcomboBox")->currentIndex(), written.toInt());
    QVERIFY(lines.contains("A 20 0.005 138000 2 2 10"));
    QVERIFY2(readWithEngine(work, {work.path("he.txt")}) >= 0, SetupMessage);
    QCOMPARE(HeRaddamSample[0], written.toInt());
    QCOMPARE(MRaddam[0][0], 2);
}

// He analyses alone under a damage model: with no kinetic value given the
// sample is saved with Dpar 2 and no error; a value and kind typed in the
// dialog are saved as typed, not replaced unasked.
void TestSampleSettingsFile::heAloneKeepsATypedKineticValue_data()
{
    QTest::addColumn<QString>("typed");    // empty: nothing typed
    QTest::addColumn<QString>("kinetic");  // the file's kinetic line
    QTest::newRow("nothing typed") << "" << "0 2.000 0.000";
    QTest::newRow("Cl typed") << "0.35" << "3 0.35 0.05";
}
void TestSampleSettingsFile::heAloneKeepsATypedKineticValue()
{
    QFETCH(QString, typed);
    QFETCH(QString, kinetic);
    ScratchWorkDir work;
    work.write("MCMCHE.txt", "Rock A\n100 200 1500\n1\n0 20 30 50 -60 3 60 0 0\nA 20 0.005 138000 2 2 10\n");
    work.write("MCMCLENGTHS.txt", "\n\n0 0 0 0\n-100.0 -100.0\n");
    SampleArgs a = withoutFissionTrack();
    a.NHe = 1;
    a.AlphaDam = 2;
    auto d = a.make();
    d->show();
    if (!typed.isEmpty()) {
        QCheckBox* cl = box(*d, "ClWtcheckBox");
        QTest::mouseClick(cl, Qt::LeftButton, {}, QPoint(6, cl->height() / 2));
        QVERIFY(cl->isChecked());
        retype(edit(*d, "KinParlineEdit"), typed);
        retype(edit(*d, "KinParErrlineEdit"), "0.05");
    }
    QVERIFY(saveTo(*d, work.path("he.txt")));
    const QStringList lines = linesOf(work.read("he.txt"));
    QCOMPARE(lines.value(4), kinetic);
    if (!typed.isEmpty()) QCOMPARE(edit(*d, "KinParlineEdit")->text(), typed);
    QVERIFY2(readWithEngine(work, {work.path("he.txt")}) >= 0, SetupMessage);
}

// "Save data for reload" offers text files only: a name chosen without
// ".txt" is saved with it, and a file of that name is replaced only when the
// user says so (the chooser asked about the name typed).
void TestSampleSettingsFile::saveForReloadNamesTheFileAsItsFilter_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<bool>("existing");  // a file of the saved name is there before
    QTest::addColumn<int>("answer");     // to the question whether to replace it
    QTest::newRow("no suffix") << "site" << "site.txt" << false << 0;
    QTest::newRow("upper case suffix") << "site.TXT" << "site.TXT" << false << 0;
    QTest::newRow("another suffix") << "site.dat" << "site.dat.txt" << false << 0;
    QTest::newRow("replaced when agreed") << "site" << "site.txt" << true << int(QMessageBox::Yes);
    QTest::newRow("kept when not") << "site" << "site.txt" << true << int(QMessageBox::No);
}
void TestSampleSettingsFile::saveForReloadNamesTheFileAsItsFilter()
{
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QFETCH(bool, existing);
    QFETCH(int, answer);
    ScratchWorkDir work;
    copyFullSheets(work);
    const QString path = work.path(saved);
    if (existing) work.write(saved, "the user's earlier file\n");
    ScriptedPrompts user;
    user.answerSaveFile(work.path(chosen));
    if (existing) user.answerQuestion(QMessageBox::StandardButton(answer));
    auto d = fullSampleArgs().make();
    const bool written = !existing || answer == QMessageBox::Yes;
    QCOMPARE(d->saveAs(), written);
    QCOMPARE(user.count("question"), existing ? 1 : 0);
    if (existing)
        QVERIFY2(user.lastMessage("question").contains("These files exist and will be replaced:\n  " + path + "\n"),
                 qPrintable(user.lastMessage("question")));
    if (written) {
        QCOMPARE(d->MyfileName, path);
        QCOMPARE(linesOf(work.read(saved)).value(0), QString("Rock A"));
    } else {
        QCOMPARE(work.read(saved), QByteArray("the user's earlier file\n"));
    }
    QVERIFY(!QFile::exists(work.path("site")));
}

// A box with a field left empty is no line the file can hold: whatever way
// the save is reached, it is refused naming that field, and nothing is
// written; the box emptied whole but still ticked asks for a line too; emptied
// and unticked, the sample is saved without its line.
void TestSampleSettingsFile::incompleteBoxIsNamedNotDropped()
{
    ScratchWorkDir work;
    copyFullSheets(work);
    auto d = fullSampleArgs().make();
    edit(*d, "TempMaxlineEdit")->clear();  // the box stays on, one field empty
    const QString target = work.path("partial.txt");
    ScriptedPrompts user;
    user.answerWarning();
    QVERIFY(!saveTo(*d, target));
    QVERIFY(!QFile::exists(target));
    QVERIFY2(user.lastMessage().contains("fill in Constrained point temperature range"), qPrintable(user.lastMessage()));
    for (const char* field : {"TimeMinlineEdit", "TimeMaxlineEdit", "TempMinlineEdit"})
        edit(*d, field)->clear();
    user.answerWarning();
    QVERIFY(!saveTo(*d, target));
    QVERIFY(!QFile::exists(target));
    QVERIFY2(user.lastMessage().contains("or untick \"Constrained point\""), qPrintable(user.lastMessage()));
    QCheckBox* row = box(*d, "ConstraincheckBox");
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(6, row->height() / 2));
    QVERIFY(!row->isChecked());
    QVERIFY(saveTo(*d, target));
    QVERIFY(linesOf(work.read("partial.txt")).value(2).startsWith("1 "));
    QVERIFY2(readWithEngine(work, {target}) >= 0, SetupMessage);
}

void TestSampleSettingsFile::malformedSheets_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("count rows missing") << "MCMCCOUNTS.txt"
        << QByteArray("Rock S\n1 2 3\n5 350 1234567 5000\n2.0 0.2\n1\n5 0 0\n80 5\n12 30\n7 20\n")
        << "MCMCCOUNTS.txt, line 10: the file ends after 2 of its 5 data rows";
    QTest::newRow("too many bins") << "MCMCCOUNTS.txt"
        << QByteArray("Rock S\n1 2 3\n5 350 1234567 5000\n0.8 -0.2\n21\n")
        << "MCMCCOUNTS.txt, line 5: 21 composition bins, at most 20";
    QTest::newRow("grain count not a number") << "MCMCCOUNTS.txt"
        << QByteArray("Rock S\n1 2 3\nfive 350 1234567 5000\n")
        << "MCMCCOUNTS.txt, line 3: \"five\" is not a number of counted grains";
    QTest::newRow("age groups past the grains") << "MCMCCOUNTS.txt"
        << QByteArray("Rock S\n1 2 3\n2 350 1234567 5000\n-100 -100\n2\n1 40 4 9 80 8\n")
        << "MCMCCOUNTS.txt, line 6: age group 2 ends at grain 9 of 2";
    QTest::newRow("zoning rows past capacity") << "MCMCHE.txt"
        << QByteArray("Rock S\n1 2 3\n0\n10 20 30 5 45 2 120 80 80\n15\n")
        << "MCMCHE.txt, line 5: 15 zoning rows, at most 14";
    QTest::newRow("He sheet missing") << ""
        << QByteArray()
        << "MCMCHE.txt, line 4: the file ends before an analysis line";
}

void TestSampleSettingsFile::malformedSheets()
{
    QFETCH(QString, sheet);
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    ScratchWorkDir work;
    work.copyFixture("counts.txt", "MCMCCOUNTS.txt");
    if (!sheet.isEmpty()) work.write(sheet, text);
    QString said;
    saveOverKeptIsRefused(work, 1, &said);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(said, "Corvane|" + work.path(message.section(',', 0, 0)) + "," + message.section(',', 1));
}

// A sheet's working file that is a pipe, a folder or holds a NUL byte is
// refused when the sample is assembled, saying why, and nothing is written:
// before, the dialog waited on the pipe for a writer and took the NUL as part
// of a value.
void TestSampleSettingsFile::unreadableSheetIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("pipe") << "pipe" << damaged_text::specialFileRefusal("pipe");
    QTest::newRow("folder") << "folder" << damaged_text::specialFileRefusal("folder");
    QTest::newRow("NUL") << "NUL" << "line 3: holds a NUL byte";
}

void TestSampleSettingsFile::unreadableSheetIsRefusedAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    ScratchWorkDir work;
    const QString sheet = work.path("MCMCCOUNTS.txt");
    if (kind == "NUL")
        work.write("MCMCCOUNTS.txt", QByteArray("Rock S\n1 2 3\n5 350 12\0 5000\n", 28));
    else
        QVERIFY(damaged_text::makeSpecialFile(QFile::encodeName(sheet).toStdString(), kind.toStdString()));
    QString said;
    saveOverKeptIsRefused(work, 0, &said);
    if (QTest::currentTestFailed()) return;
    QVERIFY2(said.startsWith("Corvane|Cannot read file " + sheet + ":\n") && said.contains(why), qPrintable(said));
}

void TestSampleSettingsFile::cancelledFileDialogWritesNothing()
{
    ScratchWorkDir work;
    copyFullSheets(work);
    ScriptedPrompts user;
    user.answerSaveFile(QString());
    auto d = fullSampleArgs().make();
    const QStringList before = QDir(work.dir.path()).entryList(QDir::Files);
    QVERIFY(d->MYSAVE);
    QVERIFY(!d->saveAs());
    QCOMPARE(user.count("saveFile"), 1);
    QCOMPARE(QDir(work.dir.path()).entryList(QDir::Files), before);
    QVERIFY(!d->SAVEed);
}

// Sheets that leave the sample's name empty: "Save data for reload" says so
// and writes the file only when the user agrees. A sample without its place
// is no sample the run reads: it is refused at once, naming the sheet's
// line and the fields.
void TestSampleSettingsFile::untitledSampleIsSavedOnlyWhenAgreed_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("place");
    QTest::addColumn<QString>("missing");  // what the question names; empty: no question
    QTest::addColumn<bool>("agreed");
    QTest::addColumn<QString>("refusal");  // the warning instead of a question
    const QString noPlace = "line 2: the sample's place has no X, Y, Z: enter it on the data sheets";
    QTest::newRow("no name, not saved") << QByteArray("") << QByteArray("100 200 1500") << "no sample name" << false
                                        << QString();
    QTest::newRow("no name, saved") << QByteArray(" ") << QByteArray("100 200 1500") << "no sample name" << true
                                    << QString();
    QTest::newRow("no place, refused") << QByteArray("Rock A") << QByteArray(" ") << QString() << false << noPlace;
    QTest::newRow("neither, refused") << QByteArray(" ") << QByteArray("") << QString() << false << noPlace;
    QTest::newRow("both given") << QByteArray("Rock A") << QByteArray("100 200 1500") << QString() << true
                                << QString();
}

void TestSampleSettingsFile::untitledSampleIsSavedOnlyWhenAgreed()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, place);
    QFETCH(QString, missing);
    QFETCH(bool, agreed);
    QFETCH(QString, refusal);
    ScratchWorkDir work;
    copyFullSheets(work);
    for (const char* sheet : {"MCMCCOUNTS.txt", "MCMCLENGTHS.txt", "MCMCHE.txt", "MCMCVR.txt"}) {
        QList<QByteArray> lines = work.read(sheet).split('\n');
        lines[0] = name;
        lines[1] = place;
        work.write(sheet, lines.join('\n'));
    }
    ScriptedPrompts user;
    user.answerSaveFile(work.path("chosen.txt"));
    if (!missing.isEmpty()) user.answerQuestion(agreed ? QMessageBox::Yes : QMessageBox::No);
    if (!refusal.isEmpty()) user.answerWarning();
    auto d = fullSampleArgs().make();
    d->show();
    button(*d, "SavepushButton")->click();
    if (!missing.isEmpty())
        QVERIFY2(user.lastMessage("question").contains(missing), qPrintable(user.lastMessage("question")));
    if (!refusal.isEmpty())
        QVERIFY2(user.lastMessage().contains(refusal), qPrintable(user.lastMessage()));
    QCOMPARE(d->SAVEed, agreed);
    QCOMPARE(QFile::exists(work.path("chosen.txt")), agreed);
    if (agreed) QCOMPARE(linesOf(work.read("chosen.txt")).mid(0, 2), QStringList({name, place}));
}

void TestSampleSettingsFile::saveButtonThenOkSavesOnce()
{
    ScratchWorkDir work;
    copyFullSheets(work);
    ScriptedPrompts user;
    user.answerSaveFile(work.path("chosen.txt"));
    auto d = fullSampleArgs().make();
    d->show();
    button(*d, "SavepushButton")->click();
    QVERIFY(d->SAVEed);
    QCOMPARE(d->MyfileName, work.path("chosen.txt"));
    QVERIFY(QFile::exists(work.path("chosen.txt")));

    QFile::remove(work.path("chosen.txt"));
    buttons(*d, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QVERIFY(d->OKed);
    QVERIFY2(!QFile::exists(work.path("chosen.txt")), "OK after a save assembles nothing again");
    QCOMPARE(user.count("saveFile"), 1);
}

namespace {

// A sample opened from a run: its file exists and is the second of three in
// the run's file list.
struct OpenedSample
{
    ScratchWorkDir work;
    QString file;
    std::unique_ptr<ThermalHistorySDialog> dialog;

    OpenedSample()
    {
        copyFullSheets(work);
        file = work.path("site 2.txt");
        auto maker = fullSampleArgs().make();
        saveTo(*maker, file);
        work.write("TRACKMCMCFILES.txt", (work.path("site 1.txt") + "\n" + file + "\n" +
                                          work.path("site 3.txt") + "\n" + file + "\n").toLocal8Bit());
        SampleArgs a = fullSampleArgs();
        a.MFileName = file;
        a.INPUTDATA = false;
        a.NFile = 4;
        dialog = a.make();
    }
};

}  // namespace

void TestSampleSettingsFile::fileListAfterSaveAs()
{
    OpenedSample s;
    s.dialog->MyRadDam(5);
    ScriptedPrompts user;
    user.answerSaveFile(s.work.path("site 2b.txt"));
    answerPrompt(*s.dialog, "saveas");
    s.dialog->Modified();
    QVERIFY(QFile::exists(s.work.path("site 2b.txt")));
    QCOMPARE(linesOf(s.work.read("TRACKMCMCFILES.txt")),
             (QStringList{s.work.path("site 1.txt"), s.work.path("site 2b.txt"),
                          s.work.path("site 3.txt"), s.work.path("site 2b.txt")}));
    QVERIFY(!QFile::exists(s.work.path("TRACKMCMCFILES.tmp")));
    QVERIFY(s.dialog->SAVEed);
    QCOMPARE(s.dialog->MyFile, s.file);

    // The rewritten list is what the engine reads.
    s.work.write("TRACKMCMCFILES.txt", (s.work.path("site 2b.txt") + "\n").toLocal8Bit());
    QVERIFY2(readWithEngine(s.work, {s.work.path("site 2b.txt")}) >= 0, SetupMessage);
}

void TestSampleSettingsFile::overwriteLeavesFileList()
{
    OpenedSample s;
    const QByteArray list = s.work.read("TRACKMCMCFILES.txt");
    combo(*s.dialog, "AnnealcomboBox")->setCurrentIndex(2);
    s.dialog->MySetAnneal(2);
    ScriptedPrompts user;
    answerPrompt(*s.dialog, "ok");
    s.dialog->Modified();
    QCOMPARE(user.count("saveFile"), 0);
    QCOMPARE(linesOf(s.work.read("site 2.txt")).value(3), QString("102"));
    // Laslett's model does not project lengths; the rows keep their angles,
    // which the projection code -1 says (0 would read "13.1 45" as a
    // composition of 45).
    QCOMPARE(linesOf(s.work.read("site 2.txt")).value(6), QString("-1"));
    QCOMPARE(s.work.read("TRACKMCMCFILES.txt"), list);
}

void TestSampleSettingsFile::promptCancelledOrClosingSavesNothing()
{
    OpenedSample s;
    const QByteArray before = s.work.read("site 2.txt");
    combo(*s.dialog, "AnnealcomboBox")->setCurrentIndex(2);
    s.dialog->MySetAnneal(2);
    answerPrompt(*s.dialog, "cancel");
    s.dialog->show();
    // OK runs Modified and then the button's own save check: neither saves.
    buttons(*s.dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QVERIFY(s.dialog->OKed);
    QVERIFY(!s.dialog->SAVEed);
    QCOMPARE(s.work.read("site 2.txt"), before);

    OpenedSample closing;
    closing.dialog->MyRadDam(5);
    QUITALL = 1;
    closing.dialog->Modified();
    QCOMPARE(closing.work.read("site 2.txt"), before);
}

void TestSampleSettingsFile::unchangedDialogAsksNothing()
{
    OpenedSample s;
    QVERIFY2(!s.dialog->CHANGED, "filling the form from the file is no change");
    s.dialog->Modified();
    QVERIFY(!s.dialog->MyMFileSaveDialog);
}

// Every annealing model of the list, each with seeds that type different
// values and leave different boxes ticked.
void TestSampleSettingsFile::typedSettingsComeBackAsTheyWereLeft_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<quint32>("seed");
    const char* const models[] = {"Ketcham 2007", "Ketcham 1999", "Laslett 1987", "Tagami 1998",
                                  "Yamada long term", "Yamada short term"};
    for (int model = 0; model < 6; ++model)
        for (quint32 seed = 1; seed <= 6; ++seed)
            QTest::addRow("%s, seed %u", models[model], seed) << model << seed;
}

// Seeded settings typed as the user types them (an annealing model, a
// kinetic parameter with its value and error, the initial length, a
// constraint box and the present day, each number with the figures typed),
// saved, and the saved sample's settings shown again as a review shows
// them: every field, box and list shows what was left. A field the model
// does not take is greyed; what the user typed into a field that is not
// greyed is saved and comes back.
void TestSampleSettingsFile::typedSettingsComeBackAsTheyWereLeft()
{
    QFETCH(int, model);
    QFETCH(quint32, seed);
    ScratchWorkDir work;
    work.copyFixture("counts.txt", "MCMCCOUNTS.txt");
    work.write("MCMCLENGTHS.txt", "Rock A\n100 200 1500\n2 -1 0 1\n2.05 0.07\n14.1 30 2.1\n13.2 40 2.0\n");
    std::mt19937 random(seed);
    const SampleArgs a;
    ShownFields left;
    {
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        auto d = a.make();
        d->show();
        QApplication::setActiveWindow(d.get());
        const auto typeOver = [](QLineEdit* field, const QString& text) {
            retype(field, text);
            emit field->editingFinished();
        };
        QComboBox* anneal = combo(*d, "AnnealcomboBox");
        anneal->setCurrentIndex(model);
        emit anneal->activated(model);
        // The sheets' grains and tracks give Dpar: the value typed is one.
        if (edit(*d, "KinParlineEdit")->isEnabled()) {
            typeOver(edit(*d, "KinParlineEdit"), typedNumber(random, 0.5, 3, 1 + seed % 4));
            typeOver(edit(*d, "KinParErrlineEdit"), typedNumber(random, 0.01, 0.09, 2 + seed % 2));
        }
        // Ketcham et al. (1999) works the initial length out, or takes the
        // one typed.
        if (box(*d, "CalcInitialLengthcheckBox")->isEnabled() && seed % 4 == 3)
            box(*d, "CalcInitialLengthcheckBox")->click();
        if (edit(*d, "InitialLengthlineEdit")->isEnabled())
            typeOver(edit(*d, "InitialLengthlineEdit"),
                     model >= 3 ? typedNumber(random, 10.5, 12.5, 1 + seed % 3)
                                : typedNumber(random, 15.5, 17.5, 1 + seed % 3));
        if (seed % 3 != 0) {
            box(*d, "ConstraincheckBox")->click();
            typeOver(edit(*d, "TimeMinlineEdit"), typedNumber(random, 50, 120, seed % 3));
            typeOver(edit(*d, "TimeMaxlineEdit"), typedNumber(random, 5, 20, 1 + seed % 2));
            typeOver(edit(*d, "TempMinlineEdit"), typedNumber(random, 60, 120, 1));
            typeOver(edit(*d, "TempMaxlineEdit"), typedNumber(random, 5, 30, seed % 2));
            if (seed % 2)
                box(*d, "PreDepcheckBox")->click();
        }
        if (seed % 3 != 1) {
            box(*d, "PTempConstraincheckBox")->click();
            typeOver(edit(*d, "PTempMinlineEdit"), typedNumber(random, 0, 25, 1 + seed % 2));
            typeOver(edit(*d, "PTempMaxlineEdit"), typedNumber(random, 1, 10, seed % 3));
        }
        left = shownFields(d.get());
        user.answerSaveFile(work.path("saved.txt"));
        button(*d, "SavepushButton")->click();
        QVERIFY2(d->SAVEed && d->FileSaved, qPrintable(user.messages().join('\n')));
    }
    SampleArgs reviewed = a;
    reviewed.INPUTDATA = true;
    auto back = reviewed.make();
    QVERIFY(back->showReviewedFile(work.path("saved.txt")));
    const QString differences = shownDifferences(left, shownFields(back.get()));
    QVERIFY2(differences.isEmpty(), qPrintable(differences + "\nsaved:\n" + work.read("saved.txt")));
}

QTEST_MAIN(TestSampleSettingsFile)
#include "test_samplesettings_file.moc"
