// The count working file "MCMCCOUNTS.txt": what OK writes, how the sheet
// reads it back, what the sample assembly reads from it, and bad files.

#include "counts_test_support.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "countsdialog.h"
#include "countsdialog_file.h"
#include "run_state.h"
#include "unsaved_input.h"
#include "shell_globals.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

class TestCountsFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    void writeText(const char *name, const QByteArray &text)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QString readText(const char *name) const
    {
        QFile f(path(name));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(f.readAll());
    }

    void paste(CountsDialog &d, const QString &text)
    {
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        QApplication::clipboard()->setText(text);
        d.Mypaste();
    }

    bool write(CountsDialog &d)
    {
        bool result = false;
        QMetaObject::invokeMethod(&d, "writeFile", Q_RETURN_ARG(bool, result));
        return result;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        MyDir = dir.path();
    }

    void init()
    {
        Marrick = 0;
        REVIEWDATAFILE = 0;
        for (const QString &f : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(f));
    }

    void numberFormats_data()
    {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        QTest::newRow("g plain") << counts_file::formatDefault(1234.5) << "1234.5";
        QTest::newRow("g small") << counts_file::formatDefault(0.0001) << "0.0001";
        QTest::newRow("g large") << counts_file::formatDefault(1234567) << "1.23457e+06";
        QTest::newRow("rho_d at threshold") << counts_file::formatRhoD(100000) << "100000.";
        QTest::newRow("rho_d above threshold") << counts_file::formatRhoD(100001) << "100001.00";
        QTest::newRow("rho_d small") << counts_file::formatRhoD(50000) << "50000.0";
        QTest::newRow("fixed") << counts_file::formatFixed(-0.35) << "-0.350000";
    }

    void numberFormats()
    {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    void writesTwoGrainSample()
    {
        CountsDialog d(nullptr, 0, false);
        fillHeader(d);
        paste(d, "12\t30\t1.5\n8\t20\t1.7");
        d.CentralAgelineEdit->setText("52.1 ± 3.0");
        QVERIFY(write(d));
        const QStringList lines = readText("MCMCCOUNTS.txt").split('\n');
        QCOMPARE(lines, (QStringList{"S1", "10.5 -3 1200", "2 350 1234000 5000", "1.600000 0.141421",
                                     "1", "2 0.000000 0.000000 ", "52.1 ± 3.0", "12 30 1.5", "8 20 1.7", ""}));
        QCOMPARE(d.RunName, QString("S1"));
    }

    // The sample assembly reads the file with normalised fields: line 3
    // gives the grain count, line 4 is the kinetic line (valid when both
    // numbers are at least -10), then the group count, the triples, the
    // central-age line and one line per grain, of which it uses three fields.
    void layoutAsSampleAssemblyReadsIt()
    {
        CountsDialog d(nullptr, 0, false);
        fillHeader(d);
        paste(d, "12\t30\t1.5\n8\t20");
        d.CentralAgelineEdit->setText("40.0");
        QVERIFY(write(d));
        QStringList lines = readText("MCMCCOUNTS.txt").split('\n');
        auto fields = [](const QString &line) { return line.simplified().split(' ', Qt::SkipEmptyParts); };
        const QStringList counts = fields(lines[2]);
        QCOMPARE(counts.value(0).toInt(), 2);
        QCOMPARE(counts.value(1).toFloat(), 350.0f);
        QCOMPARE(counts.value(2).toFloat(), 1234000.0f);
        QCOMPARE(counts.value(3).toFloat(), 5000.0f);
        const QStringList kinetic = fields(lines[3]);
        QVERIFY(kinetic.value(0).toFloat() >= -10 && kinetic.value(1).toFloat() >= -10);
        QVERIFY(!kinetic.value(1).contains('-'));
        const int groups = fields(lines[4]).value(0).toInt();
        QCOMPARE(groups, 1);
        QCOMPARE(fields(lines[5]).value(0).toInt(), 2);
        QCOMPARE(lines[6], QString("40.0"));
        QCOMPARE(fields(lines[7]), (QStringList{"12", "30", "1.5"}));
        // The grain pasted without a composition is saved without one.
        QCOMPARE(fields(lines[8]), (QStringList{"8", "20"}));
    }

    void rowWithoutCompositionEndsWithSpace()
    {
        CountsDialog d(nullptr, 0, false);
        fillHeader(d);
        d.CountsIn = true;
        d.setFormula(0, 0, "12");
        d.setFormula(0, 1, "30");
        d.N_crystals = 1;
        d.RowCount = 1;
        d.ColumnCount = 3;
        QVERIFY(write(d));
        const QStringList lines = readText("MCMCCOUNTS.txt").split('\n');
        QCOMPARE(lines.value(7), QString("12 30 "));

        CountsDialog back(nullptr, 0, true);
        QCOMPARE(back.N_crystals, 1);
        QCOMPARE(back.formula(0, 1), QString("30"));
        QCOMPARE(back.formula(0, 2), QString());
        QCOMPARE(back.KinComp[0], 0.0);
    }

    void readsBackWhatOkWrote()
    {
        {
            CountsDialog d(nullptr, 0, false);
            fillHeader(d);
            paste(d, "12\t30\t1.5\n8\t20\t1.7");
            QVERIFY(write(d));
        }
        CountsDialog d(nullptr, 0, true);
        QCOMPARE(d.SampleID->text(), QString("S1"));
        QCOMPARE(d.Xlocation->text(), QString("10.5"));
        QCOMPARE(d.Zlocation->text(), QString("1200"));
        QCOMPARE(d.zetalineEdit->text(), QString("350"));
        QCOMPARE(d.Rho_dlineEdit->text(), QString("1234000"));
        QCOMPARE(d.NdlineEdit->text(), QString("5000"));
        QCOMPARE(d.N_crystals, 2);
        QCOMPARE(d.RowCount, 2);
        QCOMPARE(d.ColumnCount, 3);
        QCOMPARE(d.formula(1, 0), QString("8"));
        QCOMPARE(d.formula(1, 2), QString("1.7"));
        QCOMPARE(d.KinComp[1], 1.7);
        QVERIFY(d.Composition);
        QCOMPARE(d.label_comp->text(), QString("Average comp. 1.600+0.1414"));
        QCOMPARE(d.ComponentsLabel->text(), QString("Age groups : 1"));
        QVERIFY(!d.NoDataradioButton->isChecked());
        QCOMPARE(d.CountTableWidget->horizontalHeaderItem(1)->text(), QString("Ni"));
        QVERIFY(d.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    }

    // Laser-ablation grains (Ns, age, error, composition) converted to Ni
    // equivalents, with the calibration given or searched: every grain's age
    // and error shown before OK are the ones shown after reopening, for
    // grains with and without spontaneous tracks.
    void laserAblationAgesAndErrorsSurviveReopening_data()
    {
        QTest::addColumn<QString>("zeta");
        QTest::addColumn<QString>("nd");
        QTest::addColumn<QString>("firstError");
        // The sheet's single-grain error of the first grain: Poisson errors of
        // Ns, of its Ni equivalent 68.57 and of Nd, 50.2 x sqrt(1/16 + 1/68.57 + 1/5000).
        QTest::newRow("calibration given") << "350" << "5000" << "13.956";
        QTest::newRow("calibration searched") << "" << "" << QString();
    }

    void laserAblationAgesAndErrorsSurviveReopening()
    {
        QFETCH(QString, zeta);
        QFETCH(QString, nd);
        QFETCH(QString, firstError);
        const int grains = 4;
        QStringList ages, errors;
        {
            CountsDialog d(nullptr, 0, false);
            fillHeader(d);
            d.zetalineEdit->setText(zeta);
            d.NdlineEdit->setText(nd);
            // The user chooses the laser-ablation layout; a pasted block's
            // width never does.
            chooseLaserAblation(d);
            QVERIFY(readsLaserAges(d));
            paste(d, "16\t50.2\t12.8\t1.5\n25\t80.4\t17.1\t1.7\n0\t0\t30.5\t1.6\n7\t21.3\t8.4\t1.2");
            QVERIFY(!d.okHint->text().isEmpty()); // OK waits for the conversion
            QVERIFY(QMetaObject::invokeMethod(&d, "GetNi"));
            QVERIFY(d.NiConverted);
            QCOMPARE(d.N_crystals, grains);
            // The single-grain ages and errors of the counts the file keeps.
            for (int k = 0; k < grains; ++k) {
                ages << QString::number(d.SingleGrainAge[k], 'f', 2);
                errors << QString::number(d.SingleGrainAgeError[k], 'f', 3);
            }
            QVERIFY(write(d));
        }
        CountsDialog back(nullptr, 0, true);
        QCOMPARE(back.N_crystals, grains);
        QStringList agesBack, errorsBack;
        for (int row = 0; row < grains; ++row) {
            agesBack << back.text(row, 3);
            errorsBack << back.text(row, 4);
        }
        QCOMPARE(agesBack, ages);
        QCOMPARE(errorsBack, errors);
        QVERIFY(!errors.contains(QString()));
        if (!firstError.isEmpty())
            QCOMPARE(errors[0], firstError);
    }

    void noDataReadsBackEmpty()
    {
        {
            CountsDialog d(nullptr, 0, false);
            fillHeader(d);
            d.NoDataradioButton->setChecked(true);
            QVERIFY(write(d));
            QVERIFY(d.NODATA);
        }
        const QStringList lines = readText("MCMCCOUNTS.txt").split('\n');
        QCOMPARE(lines, (QStringList{"S1", "10.5 -3 1200", "0 350 1234000 5000",
                                     "-100.000000 -100.000000", "1", "0 0.000000 0.000000 ", ""}));
        CountsDialog d(nullptr, 0, true);
        QCOMPARE(d.N_crystals, 0);
        QVERIFY(d.NoDataradioButton->isChecked());
        QVERIFY(d.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(!d.NODATA); // reading back runs neither NoData nor the writer
    }

    // A sheet filled by reading its working file (a review, a return to
    // it) holds nothing the user typed: moving through it, into the
    // central-age field and across its cells, types nothing. A key typed
    // into a cell does.
    void readSheetHoldsNothingTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("looked at") << "";
        QTest::newRow("a count typed") << "7";
    }

    void readSheetHoldsNothingTyped()
    {
        QFETCH(QString, typed);
        writeText("MCMCCOUNTS.txt", "S\n1 2 3\n2 350 50000.0 5000.000000\n1.500000 0.100000\n1\n2 12.5 0.9 \n"
                                    "12.50\u00b11.00\n4 9 1.4\n6 11 1.6\n");
        CountsDialog d(nullptr, 0, true);
        d.show();
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::mouseClick(d.CentralAgelineEdit, Qt::LeftButton);
        QTableWidget *table = d.CountTableWidget;
        table->setFocus();
        for (int row = 0; row < 2; ++row)
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                              table->visualRect(table->model()->index(row, 0)).center());
        QCoreApplication::processEvents();
        if (!typed.isEmpty()) {
            table->setCurrentCell(2, 0);
            QTest::keyClicks(table, typed);
            QTest::keyClick(table->viewport()->findChild<QLineEdit *>(), Qt::Key_Return);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            QCOMPARE(d.text(2, 0), typed);
        }
        QCOMPARE(unsaved_input::windowsHoldingUnsavedInput().contains(&d), !typed.isEmpty());
    }

    void noCompositionLine()
    {
        writeText("MCMCCOUNTS.txt", "S\n1 2 3\n1 350 50000.0 5000.000000\n-100.0 -100.0\n1\n1 0 0 \n\n4 9\n");
        CountsDialog d(nullptr, 0, true);
        QCOMPARE(d.KinAv, 0.0);
        QCOMPARE(d.KinSD, 0.0);
        QVERIFY(!d.Composition);
        QCOMPARE(d.formula(0, 1), QString("9"));
    }

    void noCompositionWrittenBackAsRead_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("six decimals") << QByteArray("-100.000000 -100.000000");
        QTest::newRow("one decimal") << QByteArray("-100.0 -100.0");
    }

    // A sample without compositions reopened and saved unedited keeps its
    // kinetic line as the file wrote it.
    void noCompositionWrittenBackAsRead()
    {
        QFETCH(QByteArray, line);
        writeText("MCMCCOUNTS.txt", "S\n1 2 3\n2 350 1234000 5000.000000\n" + line
                                        + "\n1\n2 0 0 \n\n12 30\n8 20\n");
        CountsDialog d(nullptr, 0, true);
        QCOMPARE(d.N_crystals, 2);
        QVERIFY(write(d));
        QCOMPARE(readText("MCMCCOUNTS.txt").split('\n').value(3), QString::fromUtf8(line));
    }

    void reviewedGroupsWrittenAsBounds()
    {
        REVIEWDATAFILE = 1;
        {
            CountsDialog d(nullptr, 0, false);
            fillHeader(d);
            paste(d, "5\t10\t1.2\n6\t11\t0.7");
            d.Ncompositions = 2;
            d.compL[0] = 0.5;
            d.compU[0] = 1.0;
            d.compL[1] = 1.0;
            d.compU[1] = 1.5;
            QVERIFY(write(d));
        }
        REVIEWDATAFILE = 0;
        const QStringList lines = readText("MCMCCOUNTS.txt").split('\n');
        QCOMPARE(lines.mid(3, 4), (QStringList{"0.950000 -0.353553", "2", "0.500000 1.000000", "1.000000 1.500000"}));
        QCOMPARE(lines.value(8), QString("5 10 1.2"));
        CountsDialog d(nullptr, 0, true);
        QVERIFY(d.CompBins);
        QCOMPARE(d.Ncompositions, 2);
        QCOMPARE(d.compU[1], 1.5);
        QCOMPARE(d.N_crystals, 2);
    }

    void headerSynchronisedIntoOtherSheets()
    {
        writeText("MCMCHE.txt", "Other\n0 0 0\nhe line 3\nhe line 4\n");
        CountsDialog d(nullptr, 0, false);
        fillHeader(d);
        d.NoDataradioButton->setChecked(true);
        QVERIFY(write(d));
        QCOMPARE(readText("MCMCHE.txt"), QString("S1\n10.5 -3 1200\nhe line 3\nhe line 4\n"));
        QCOMPARE(readText("MCMCVR.txt"), QString("S1\n10.5 -3 1200\n"));
        QCOMPARE(readText("MCMCLENGTHS.txt"), QString("S1\n10.5 -3 1200\n"));
    }

    void unwritableFileWarnsAndKeepsMembers()
    {
        CountsDialog d(nullptr, 0, false);
        fillHeader(d);
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        QApplication::clipboard()->setText("12\t30\n8\t20\n5\t10");
        d.Mypaste();
        MyDir = dir.filePath("no/such/dir");
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        const bool ok = write(d);
        MyDir = dir.path();
        QVERIFY(!ok);
        QVERIFY(user.lastMessage().startsWith("Corvane|Cannot write file "));
        QVERIFY(user.lastMessage().contains("MCMCCOUNTS.txt"));
        QCOMPARE(d.N_crystals, 3);
        QCOMPARE(d.RunName, QString());
    }

    // The sheet opened again on its working file, its OK refused (a value
    // no sample can have), is not left: neither by OK nor by a way back,
    // which the first sheet of a sample does not have.
    void reopenedSheetWithRefusedOkIsNotLeft()
    {
        {
            CountsDialog d(nullptr, 0, false);
            fillHeader(d);
            paste(d, "12\t30\n8\t20");
            QVERIFY(write(d));
        }
        const QString written = readText("MCMCCOUNTS.txt");
        CountsDialog d(nullptr, 0, true);
        QVERIFY(!d.ReturnToPrevious);
        d.zetalineEdit->setText("0.33");
        d.Rho_dlineEdit->setText("2.35");
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        QPushButton *ok = d.buttonBox->button(QDialogButtonBox::Ok);
        ok->setEnabled(true);
        ok->click();
        QVERIFY2(user.lastMessage().contains("the count sheet is not saved"), qPrintable(user.lastMessage()));
        QVERIFY(!d.OKed);
        QVERIFY(!d.ReturnToPrevious);
        QCOMPARE(readText("MCMCCOUNTS.txt"), written);
    }

    // "Allow negative compositions" is the session's choice: the sheet's OK
    // takes the box as the user left it; a sheet thrown away unsaved (a
    // quit or Build New given up) leaves the choice as it was, and the next
    // sheet shows that.
    void negativeCompositionChoiceTakenByOkOnly_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("press");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("after");
        QTest::newRow("first start, cleared, thrown away") << -1 << true << false << -1;
        QTest::newRow("first start, cleared, OK") << -1 << true << true << 0;
        QTest::newRow("first start, left ticked, OK") << -1 << false << true << -1;
        QTest::newRow("refused, ticked, thrown away") << 0 << true << false << 0;
        QTest::newRow("refused, ticked, OK") << 0 << true << true << 1;
    }

    void negativeCompositionChoiceTakenByOkOnly()
    {
        QFETCH(int, before);
        QFETCH(bool, press);
        QFETCH(bool, ok);
        QFETCH(int, after);
        Marrick = before;
        {
            CountsDialog d(nullptr, 0, false);
            QCOMPARE(d.EffClcheckBox->isChecked(), before != 0);
            fillHeader(d);
            paste(d, "12\t30\n8\t20");
            if (press)
                d.EffClcheckBox->click();
            QCOMPARE(d.EffClcheckBox->isChecked(), (before != 0) != press);
            if (ok) {
                d.buttonBox->button(QDialogButtonBox::Ok)->click();
                QVERIFY(d.OKed);
            }
        }
        QCOMPARE(Marrick, after);
        CountsDialog next(nullptr, 0, true);
        QCOMPARE(next.EffClcheckBox->isChecked(), after != 0);
    }

    void malformedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("too many grains") << QByteArray("S\n1 2 3\n600 350 5.0 5.0\n-100.0 -100.0\n1\n0 0 0\n")
                                         << "line 3";
        QTest::newRow("grain count not a number") << QByteArray("S\n1 2 3\nabc 350 5.0 5.0\n") << "line 3";
        QTest::newRow("too many groups")
            << QByteArray("S\n1 2 3\n1 350 5.0 5.0\n1.0 -0.5\n25\n0 1\n") << "line 5";
        QTest::newRow("grains missing")
            << QByteArray("S\n1 2 3\n3 350 5.0 5.0\n-100.0 -100.0\n1\n3 0 0\n10.0\n1 2\n") << "line 9";
        QTest::newRow("bounds missing")
            << QByteArray("S\n1 2 3\n1 350 5.0 5.0\n1.0 -0.5\n3\n0 1\n") << "line 7";
    }

    void malformedFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        writeText("MCMCCOUNTS.txt", content);
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        CountsDialog d(nullptr, 0, true);
        QVERIFY2(user.lastMessage().startsWith("Corvane|Cannot read file " + path("MCMCCOUNTS.txt")), qPrintable(user.lastMessage()));
        QVERIFY2(user.lastMessage().contains(message), qPrintable(user.lastMessage()));
        QCOMPARE(d.N_crystals, 0);
        QCOMPARE(d.SampleID->text(), QString());
        // Nothing is lost: the file is left as it was.
        QCOMPARE(readText("MCMCCOUNTS.txt").toUtf8(), content);
    }

    void headerOnlyFileGivesHeader()
    {
        writeText("MCMCCOUNTS.txt", "Named\n1 2 3\n");
        CountsDialog d(nullptr, 0, true);
        QCOMPARE(d.SampleID->text(), QString("Named"));
        QCOMPARE(d.Ylocation->text(), QString("2"));
        QCOMPARE(d.N_crystals, 0);
    }

    void lengthBinsGainGrainComposition()
    {
        writeText("MCMCLENGTHS.txt", "L\n1 2 3\n10 0\n1.5 -0.2\n2\n1.0 1.5\n1.5 2.0\n13.2\n");
        writeText("MCMCCOUNTS.txt",
                  "L\n1 2 3\n1 350 50000.0 5000.000000\n2.340000 0.000000\n1\n1 0 0 \n\n5 10 2.34\n");
        CountsDialog d(nullptr, 0, true);
        QCOMPARE(d.NbinsL, 3);
        QCOMPARE(d.Ncompositions, 3);
        QCOMPARE(d.compL[2], 2.3000000000000003);
        QCOMPARE(readText("MCMCLENGTHS.txt"),
                 QString("L\n1 2 3\n10 0\n1.5 -0.2\n3\n1 1.5\n1.5 2\n2.3 2.4\n13.2\n"));
        QCOMPARE(d.NArraySize[2], 1);
    }

    void compositionBoundsForm()
    {
        writeText("MCMCCOUNTS.txt", "S\n1 2 3\n2 350 50000.0 5000.000000\n1.000000 -0.500000\n2\n0.5 1.0\n1.0 "
                                    "1.5\n\n5 10 1.2\n6 11 0.7\n");
        CountsDialog d(nullptr, 0, true);
        QVERIFY(d.CompBins);
        QCOMPARE(d.LastDone, 1);
        QCOMPARE(d.Ncompositions, 2);
        QCOMPARE(d.KinSD, 0.5);
        QCOMPARE(d.ComponentsLabel->text(), QString("Compositional age groups : 2"));
        // Two groups: the grains are sorted by composition on loading.
        QCOMPARE(d.formula(0, 2), QString("0.7"));
        QCOMPARE(d.NArraySize[0], 1);
        QCOMPARE(d.NArraySize[1], 1);
        QVERIFY(d.label_10->isHidden());
    }
};

QTEST_MAIN(TestCountsFile)
#include "test_counts_file.moc"
