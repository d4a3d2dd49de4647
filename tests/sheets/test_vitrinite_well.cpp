// "Create data files": a vitrinite well file becomes one VR-only sample data
// file per measurement, written byte for byte as the sample reader takes
// it; a well file the sheet cannot use is reported with its line and
// nothing is written.

#include "../../src/sheets/ui_vitrinitedialog.h"
#include "../dialogs/samplesettings_test_support.h"
#include "vitrinitedialog.h"
#include "checked_file.h"
#include "../common/lab_encodings.h"

#include <QClipboard>
#include <QDir>
#include <QtTest>

namespace {

const QByteArray Well = "512 4123456\n"
                        "2\n"
                        "0 0\n"
                        "2000\t200\n"
                        "2\n"
                        "0 10 1\n"
                        "1000  40 2\n"
                        "3\n"
                        "250 0.45 0.05\n"
                        "500 0.6 0.06\n"
                        "1500 1.1 0.1\n";

// A sheet whose kinetic table holds two reactions.
void twoReactions(VitriniteDialog &d)
{
    // The built-in model's rows below the two go first: every row shown is a reaction.
    d.VRTableWidget->setRangeSelected(QTableWidgetSelectionRange(2, 0, VitriniteDialog::MaxReactions - 1, 2), true);
    d.del();
    d.VRTableWidget->clearSelection();
    d.VRTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
    QApplication::clipboard()->setText("150 0.1 1e26\n160 0.2 2e26");
    d.Mypaste();
}

QByteArray sampleFile(const QByteArray &name, const QByteArray &depth, const QByteArray &ages,
                      const QByteArray &temperature, const QByteArray &vr)
{
    return name + "\n512 4123456 " + depth + "\n2 0 0 0 0 0\n105\n0 0.0 0\n1 16.30\n0\n0\n0\n" + ages
           + " 20. 20.\n" + temperature + "\n0.00 0\n0.00 0\n0.00 0\n-1\n" + vr
           + "\n0\n-1.60 3.70 0.00 0.00\n2\n150 0.1 1e26\n160 0.2 2e26\n";
}

} // namespace

class TestVitriniteWell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useProgramLocale(); }

    void wellBecomesOneSampleFilePerDepth()
    {
        ScratchWorkDir work;
        const QString wells = work.path("wells");
        QDir().mkpath(wells);
        QFile well(wells + "/W1.txt");
        well.open(QIODevice::WriteOnly);
        well.write(Well);
        well.close();
        // An earlier file of the same name is replaced.
        QFile old(wells + "/W1_VR_0.txt");
        old.open(QIODevice::WriteOnly);
        old.write("old\n");
        old.close();

        VitriniteDialog d(nullptr, 0, false);
        twoReactions(d);
        ScriptedPrompts prompts;
        prompts.answerOpenFile(wells + "/W1.txt");
        prompts.answerQuestion(QMessageBox::Yes);
        const QString workingFolder = MyDir;
        d.VRfileradioButton->click();
        QCOMPARE(prompts.asked.value(0).title, QString("Open VR well data file"));
        QCOMPARE(prompts.asked.value(0).filter, QString("VR well data file (*)"));
        QCOMPARE(prompts.asked.value(1).text, "These files exist and will be replaced:\n  " + wells
                                                  + "/W1_VR_0.txt\n\nCreate the 3 VR only data files?");
        QCOMPARE(d.FilesDone, 3);
        QVERIFY(d.OKed);
        // The working folder is the user's choice: splitting a well elsewhere
        // does not move the session's runs and clean-up there.
        QCOMPARE(MyDir, workingFolder);
        QVERIFY(MyDir != wells);

        QCOMPARE(work.read("wells/W1_VR_0.txt"),
                 sampleFile("W1_VR_0", "-250.00", "25 1.25", "17.5 -1.25", "0.45 0.05"));
        QCOMPARE(work.read("wells/W1_VR_1.txt"), sampleFile("W1_VR_1", "-500.00", "50 2.5", "25 -1.5", "0.6 0.06"));
        QCOMPARE(work.read("wells/W1_VR_2.txt"),
                 sampleFile("W1_VR_2", "-1500.00", "150 7.5", "55 -2.23607", "1.1 0.1"));
    }

    // A well file saved on another desktop is read alike: UTF-8 with its
    // mark, Windows-1252, UTF-16 with its mark, CR LF or old Mac OS line
    // ends. Before, UTF-16 and lone CRs were refused.
    void wellSavedOnAnyDesktopReadsAlike_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("lineEnds");
        QTest::newRow("UTF-8 with its mark, CR LF") << "UTF-8 BOM" << "CRLF";
        QTest::newRow("Windows-1252, CR LF") << "Windows-1252" << "CRLF";
        QTest::newRow("UTF-16LE, CR LF") << "UTF-16LE" << "CRLF";
        QTest::newRow("UTF-16BE") << "UTF-16BE" << "LF";
        QTest::newRow("old Mac OS line ends") << "UTF-8" << "CR";
    }

    void wellSavedOnAnyDesktopReadsAlike()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, lineEnds);
        ScratchWorkDir work;
        work.write("W2.txt", savedAs(QString::fromUtf8(Well), encoding, lineEnds));
        VitriniteDialog d(nullptr, 0, false);
        twoReactions(d);
        ScriptedPrompts prompts;
        prompts.answerOpenFile(work.path("W2.txt"));
        d.VRfileradioButton->click();
        QVERIFY2(d.FilesDone == 3, qPrintable(prompts.lastMessage()));
        QCOMPARE(work.read("W2_VR_2.txt"), sampleFile("W2_VR_2", "-1500.00", "150 7.5", "55 -2.23607", "1.1 0.1"));
    }

    // Earlier sample files are replaced only after the user agreed, files of
    // an earlier, longer well are named, and the new set is written all
    // together or not at all.
    void earlierSampleFilesAreReplacedOnlyAllTogetherAndAfterAsking_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("fullPart");  // a file whose writing fails, or none
        QTest::addColumn<bool>("atRename");     // it fails taking its target's place, not on a full disk
        QTest::addColumn<bool>("replaced");
        QTest::newRow("answered No") << int(QMessageBox::No) << QString() << false << false;
        QTest::newRow("disk full at the second file") << int(QMessageBox::Yes) << QString("W1_VR_1") << false
                                                      << false;
        QTest::newRow("second file cannot take its place") << int(QMessageBox::Yes) << QString("W1_VR_1") << true
                                                           << false;
        QTest::newRow("answered Yes") << int(QMessageBox::Yes) << QString() << false << true;
    }
    void earlierSampleFilesAreReplacedOnlyAllTogetherAndAfterAsking()
    {
        QFETCH(int, answer);
        QFETCH(QString, fullPart);
        QFETCH(bool, atRename);
        QFETCH(bool, replaced);
        ScratchWorkDir work;
        work.write("W1.txt", Well);
        const QStringList earlier = {"W1_VR_0.txt", "W1_VR_1.txt", "W1_VR_2.txt", "W1_VR_3.txt", "W1_VR_4.txt"};
        for (const QString &name : earlier)
            work.write(name, "earlier " + name.toUtf8());
        QFile::setPermissions(work.path("W1_VR_2.txt"), QFile::ReadOwner);

        VitriniteDialog d(nullptr, 0, false);
        twoReactions(d);
        ScriptedPrompts prompts;
        prompts.answerOpenFile(work.path("W1.txt"));
        prompts.answerQuestion(QMessageBox::StandardButton(answer));
        if (!fullPart.isEmpty())
            prompts.answerWarning();
        WriteFaults full;
        full.diskSpace = atRename ? -1 : 0;
        full.failRename = atRename;
        full.pathPart = fullPart.toStdString();
        if (!fullPart.isEmpty())
            SetWriteFaults(full);
        d.VRfiles();
        ClearWriteFaults();
        QFile::setPermissions(work.path("W1_VR_2.txt"), QFile::ReadOwner | QFile::WriteOwner);

        const QString question = prompts.last("question")->text;
        QVERIFY2(question.contains(work.path("W1_VR_0.txt") + "\n") && question.contains(work.path("W1_VR_1.txt"))
                     && question.contains(work.path("W1_VR_2.txt") + " (write-protected)"),
                 qPrintable(question));
        QVERIFY2(question.contains("not part of the new set") && question.contains(work.path("W1_VR_3.txt"))
                     && question.contains(work.path("W1_VR_4.txt")),
                 qPrintable(question));
        if (!fullPart.isEmpty())
            QVERIFY2(prompts.lastMessage().contains("Cannot write file " + work.path("W1_VR_1.txt")),
                     qPrintable(prompts.lastMessage()));
        QCOMPARE(d.OKed, replaced);
        QCOMPARE(d.FilesDone, replaced ? 3 : 0);
        for (const QString &name : earlier) {
            const bool isNew = replaced && !name.contains("_3") && !name.contains("_4");
            QVERIFY2(work.read(name).startsWith(isNew ? "W1_VR_" : "earlier "), qPrintable(name));
        }
        // Neither a new file nor an earlier one kept aside is left behind.
        QCOMPARE(QDir(work.dir.path()).entryList({"W1*"}, QDir::Files | QDir::Hidden).size(), 1 + earlier.size());
    }

    void wellWithoutTemperaturesAndWithCalibration()
    {
        ScratchWorkDir work;
        // Blank lines at the end of the file are no measurement.
        work.write("W2", "5 6\n2\n0 0\n2000 200\n0\n1\n250 0.45 0.05\n\n  \n");
        VitriniteDialog d(nullptr, 0, false);
        twoReactions(d);
        d.CalibratecheckBox->click();
        d.a_lineEdit->setText("-1.2"); // taken from the field, "VR = exp(a + bF)" or not
        ScriptedPrompts prompts;
        prompts.answerOpenFile(work.path("W2"));
        d.VRfiles();
        QCOMPARE(d.FilesDone, 1);
        QCOMPARE(work.read("W2_VR_0.txt"), QByteArray("W2_VR_0\n5 6 -250.00\n1 0 0 0 0 0\n105\n0 0.0 0\n1 16.30\n0\n0\n0\n"
                                                      "25 1.25 20. 20.\n0.00 0\n0.00 0\n0.00 0\n-1\n0.45 0.05\n1\n"
                                                      "-1.2 3.70 0.00 0.00\n2\n150 0.1 1e26\n160 0.2 2e26\n"));
    }

    void folderWithPointKeepsTheFilesBesideTheWell()
    {
        ScratchWorkDir work;
        QDir().mkpath(work.path("v1.2"));
        work.write("v1.2/W3", "5 6\n2\n0 0\n2000 200\n0\n1\n250 0.45 0.05\n");
        VitriniteDialog d(nullptr, 0, false);
        ScriptedPrompts prompts;
        prompts.answerOpenFile(work.path("v1.2/W3"));
        d.VRfiles();
        QVERIFY(QFile::exists(work.path("v1.2/W3_VR_0.txt")));
        QVERIFY(work.read("v1.2/W3_VR_0.txt").startsWith("W3_VR_0\n"));
    }

    void cancelledChooserChangesNothing()
    {
        ScratchWorkDir work;
        const QString before = MyDir;
        VitriniteDialog d(nullptr, 0, false);
        ScriptedPrompts prompts;
        prompts.answerOpenFile(QString());
        d.VRfiles();
        QVERIFY(d.CANCELLED);
        QCOMPARE(d.FilesDone, 0);
        QCOMPARE(MyDir, before);
    }

    void unusableWellIsReportedWithItsLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("fault");
        QTest::newRow("empty") << QByteArray() << "line 1: the file is empty";
        QTest::newRow("count no number") << QByteArray("5 6\ntwo\n") << "line 2: \"two\" is not a number of stratigraphic tops";
        QTest::newRow("top without age") << QByteArray("5 6\n2\n0 0\n2000\n") << "line 4: 2 values expected for a stratigraphic top (depth, age)";
        QTest::newRow("file ends early") << QByteArray("5 6\n2\n0 0\n2000 200\n0\n2\n250 0.4 0.05\n")
                                         << "line 8: the file ends before this VR sample (depth, VR, error)";
        QTest::newRow("VR nan") << QByteArray("5 6\n2\n0 0\n2000 200\n0\n1\n250 nan 0.05\n")
                                << "line 7: \"nan\" is not a number";
        QTest::newRow("depth inf") << QByteArray("5 6\n2\n0 0\ninf 200\n0\n1\n250 0.4 0.05\n")
                                   << "line 4: \"inf\" is not a number";
        QTest::newRow("temperature 1e400") << QByteArray("5 6\n2\n0 0\n2000 200\n1\n100 1e400 2\n1\n250 0.4 0.05\n")
                                           << "line 6: \"1e400\" is not a number";
        QTest::newRow("error 0x10") << QByteArray("5 6\n2\n0 0\n2000 200\n0\n1\n250 0.4 0x10\n")
                                    << "line 7: \"0x10\" is not a number";
        // Lone carriage returns end lines, as old Mac OS programs wrote them.
        QTest::newRow("lone carriage returns") << QByteArray("5 6\r2\r0 0\r2000 200\r0\r")
                                               << "line 6: the file ends before the number of VR samples";
        // Every line is read or the file is refused: a measurement past the
        // count announced, or a value past a line's own, was dropped without a word.
        QTest::newRow("a measurement past the count") << QByteArray("5 6\n2\n0 0\n2000 200\n0\n3\n250 0.4 0.05\n"
                                                                    "500 0.6 0.06\n1500 1.1 0.1\n1800 1.3 0.1\n")
                                                      << "line 10: a line past the 3 VR samples announced on line 6";
        QTest::newRow("a measurement past the count, after a blank line")
            << QByteArray("5 6\n2\n0 0\n2000 200\n0\n1\n250 0.4 0.05\n\n500 0.6 0.06\n")
            << "line 9: a line past the 1 VR samples announced on line 6";
        QTest::newRow("a VR sample of four values") << QByteArray("5 6\n2\n0 0\n2000 200\n0\n1\n250 0.4 0.05 0.7\n")
                                                    << "line 7: 4 values, where a VR sample (depth, VR, error) gives 3";
        QTest::newRow("a top of three values") << QByteArray("5 6\n2\n0 0 5\n2000 200\n0\n1\n250 0.4 0.05\n")
                                               << "line 3: 3 values, where a stratigraphic top (depth, age) gives 2";
        QTest::newRow("a temperature point of four values")
            << QByteArray("5 6\n2\n0 0\n2000 200\n1\n0 10 1 3\n1\n250 0.4 0.05\n")
            << "line 6: 4 values, where a temperature point (depth, temperature, error) gives 3";
        QTest::newRow("a count line of two values") << QByteArray("5 6\n2 5\n0 0\n2000 200\n0\n1\n250 0.4 0.05\n")
                                                    << "line 2: \"2 5\" is not a number of stratigraphic tops";
        // A well without a measurement makes no sample file: refused as a
        // file of no rows is. Before, it was taken without a word.
        QTest::newRow("no VR sample") << QByteArray("5 6\n2\n0 0\n2000 200\n0\n0\n")
                                      << "line 6: 0 VR samples: the file holds no measurement to make a sample file of";
        QTest::newRow("no VR sample, with temperatures")
            << QByteArray("5 6\n2\n0 0\n2000 200\n1\n0 10 1\n0\n")
            << "line 7: 0 VR samples: the file holds no measurement to make a sample file of";
        QTest::newRow("sample below the tops") << QByteArray("5 6\n2\n0 0\n2000 200\n0\n2\n250 0.4 0.05\n2500 1 0.1\n")
                                               << "line 8: the sample at depth 2500 lies outside the dated tops; "
                                                  "its depositional age cannot be interpolated";
    }
    void unusableWellIsReportedWithItsLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, fault);
        ScratchWorkDir work;
        work.write("W4.txt", text);
        const QString before = MyDir;
        VitriniteDialog d(nullptr, 0, false);
        ScriptedPrompts prompts;
        prompts.answerOpenFile(work.path("W4.txt")).answerWarning();
        d.VRfiles();
        QCOMPARE(prompts.lastMessage(), QString("Corvane|Cannot read file %1:\n%2.").arg(work.path("W4.txt"), fault));
        QCOMPARE(d.FilesDone, 0);
        QVERIFY(!d.OKed && !d.CANCELLED);
        QCOMPARE(MyDir, before);
        QVERIFY(!QFile::exists(work.path("W4_VR_0.txt")));
    }
};

QTEST_MAIN(TestVitriniteWell)
#include "test_vitrinite_well.moc"
