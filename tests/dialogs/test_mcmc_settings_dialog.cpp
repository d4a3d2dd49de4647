// The MCMC settings dialog: its computed defaults, which input enables OK,
// the policy buttons, the settings file it writes on OK and reads when it is
// built (its own file, the sampler's and one rebuilt from a run file), and
// what happens on Cancel, Escape and bad files.

#include "test_mcmc_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "mcmcdialog.h"
#include "track_mcmc_summary.h"

namespace {

QLineEdit *fieldNamed(MCMCDialog &d, const QString &name)
{
    return d.findChild<QLineEdit *>(name);
}

} // namespace

class McmcSettingsDialogTest : public McmcDialogTestBase
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(startScratch()); }
    void cleanup() { endScratch(); }

    void formWithoutFile()
    {
        MCMCDialog d(nullptr, 1, 500.0, false, dir_->path());
        QCOMPARE(d.windowTitle(), QString("Corvane MCMC parameters"));
        QCOMPARE(chainTexts(d), QStringList({"10000", "10000", "1"}));
        QCOMPARE(rateTexts(d), QStringList({"0", "0", "0", "0", "0", "0", "0", "0"}));
        QCOMPARE(d.FTsigmalineEdit->text(), QString("1"));
        for (QWidget *hidden : {static_cast<QWidget *>(d.TSCALElineEdit), static_cast<QWidget *>(d.OFFSCALElineEdit),
                                static_cast<QWidget *>(d.labelBirth)})
            QVERIFY(hidden->isHidden());
        for (QLineEdit *readout : {d.TempsigmalineEdit_2, d.BirthlineEdit, d.VRsigmalineEdit_1})
            QVERIFY(!readout->isEnabled());
        QVERIFY(okButton(d)->isEnabled());
        QVERIFY(cancelButton(d)->isEnabled());
        // The stores' start values: "Reject proposed", reject complex models on.
        QVERIFY(d.radioButton_2->isChecked());
        QVERIFY(d.radioButtonRejectComplex->isChecked());
        QVERIFY(!d.ThinninglineEdit->toolTip().isEmpty());
        QVERIFY(boxes_->boxes().isEmpty());
        QVERIFY(!QFile::exists(settingsPath()));
    }

    void defaultSteps_data()
    {
        QTest::addColumn<double>("timeMax");
        QTest::addColumn<QString>("priorBox"); // line 2 of "MTdata.txt"; empty: no prior file
        QTest::addColumn<int>("haveAr");
        QTest::addColumn<int>("forwardRun");
        QTest::addColumn<int>("store");
        QTest::addColumn<int>("gradient");
        QTest::addColumn<float>("elevationDiff");
        QTest::addColumn<QStringList>("expected"); // time, temperature, offset, birth temperature, birth offset

        const QStringList plain{"30", "30", "10", "45", "10"};
        QTest::newRow("span 1000 keeps 30") << 1000.0 << "" << 0 << 0 << 0 << 0 << 1.0f << plain;
        QTest::newRow("span 5000") << 5000.0 << "" << 0 << 0 << 0 << 0 << 1.0f
                                   << QStringList{"2.5e+02", "50", "10", "75", "10"};
        QTest::newRow("prior time range 50 caps time") << 500.0 << "200 50 100 100" << 0 << 0 << 0 << 0 << 1.0f
                                                       << QStringList{"20", "30", "10", "45", "10"};
        QTest::newRow("argon takes a tenth of the box") << 5000.0 << "200 50 100 100" << 1 << 0 << 0 << 0 << 1.0f
                                                        << QStringList{"10", "40", "10", "60", "10"};
        QTest::newRow("prior temperature range 40") << 500.0 << "200 100 100 40" << 0 << 0 << 0 << 0 << 1.0f
                                                    << QStringList{"30", "16", "10", "24", "10"};
        QTest::newRow("forward run ignores prior") << 500.0 << "200 50 100 40" << 0 << 1 << 0 << 0 << 1.0f << plain;
        QTest::newRow("short box line ignored") << 500.0 << "200 50" << 0 << 0 << 0 << 0 << 1.0f << plain;
        QTest::newRow("box of no width ignored") << 500.0 << "200 0 100 0" << 1 << 0 << 0 << 0 << 1.0f << plain;
        QTest::newRow("store 20 halves the steps") << 500.0 << "" << 0 << 0 << 20 << 0 << 1.0f
                                                   << QStringList{"15", "15", "5", "22.5", "5"};
        QTest::newRow("gradient below 1 km") << 500.0 << "" << 0 << 0 << 0 << 1 << 0.5f << plain;
        QTest::newRow("gradient 2 km") << 500.0 << "" << 0 << 0 << 0 << 1 << 2.0f
                                       << QStringList{"30", "30", "5.00", "45", "5.00"};
        QTest::newRow("gradient 2.5 km") << 500.0 << "" << 0 << 0 << 0 << 1 << 2.5f
                                         << QStringList{"30", "30", "4.00", "45", "4.00"};
    }

    void defaultSteps()
    {
        QFETCH(double, timeMax);
        QFETCH(QString, priorBox);
        QFETCH(int, haveAr);
        QFETCH(int, forwardRun);
        QFETCH(int, store);
        QFETCH(int, gradient);
        QFETCH(float, elevationDiff);
        QFETCH(QStringList, expected);
        if (!priorBox.isEmpty())
            writeTextFile(dir_->filePath("MTdata.txt"), "7\n" + priorBox.toLatin1() + "\n150 10 80 -10\n");
        HaveAr = haveAr;
        ForwardRun = forwardRun;
        GaussianProposalStore = store;
        Gradient = gradient;
        ElevationDiff = elevationDiff;

        MCMCDialog d(nullptr, 2, timeMax, false, dir_->path());
        const QStringList steps = stepTexts(d);
        QCOMPARE(QStringList({steps[0], steps[1], steps[2], steps[3], steps[4]}), expected);
        QCOMPARE(d.GaussianProposal, store);
        QCOMPARE(d.radioButton->isChecked(), store != 0);
    }

    // OK follows the validators of the eleven editable fields, but only when
    // the selection in one of them changes.
    void okFollowsFieldRules_data()
    {
        QTest::addColumn<int>("nfiles");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("okEnabled");

        QTest::newRow("negative burn-in") << 1 << "BurninlineEdit" << "-1" << false;
        QTest::newRow("largest post-burn-in") << 1 << "PostBurninlineEdit" << "100000000" << true;
        QTest::newRow("post-burn-in beyond range") << 1 << "PostBurninlineEdit" << "100000001" << false;
        QTest::newRow("fixed-history thinning") << 1 << "ThinninglineEdit" << "-2" << true;
        QTest::newRow("forward-run thinning") << 1 << "ThinninglineEdit" << "0" << true;
        QTest::newRow("thinning below -2") << 1 << "ThinninglineEdit" << "-3" << false;
        QTest::newRow("thinning beyond 10000") << 1 << "ThinninglineEdit" << "10001" << false;
        QTest::newRow("negative time step is a mode") << 1 << "TimesigmalineEdit" << "-20" << true;
        QTest::newRow("temperature step beyond 1000") << 1 << "TempsigmalineEdit" << "1000.5" << false;
        QTest::newRow("FT scale -10") << 1 << "FTsigmalineEdit" << "-10" << true;
        QTest::newRow("VR scale beyond 10") << 1 << "VRsigmalineEdit" << "10.5" << false;
        QTest::newRow("one file: offset not checked") << 1 << "OffsetsigmalineEdit" << "-5" << true;
        QTest::newRow("one file: birth offset not checked") << 1 << "OFFSCALElineEdit" << "" << true;
        QTest::newRow("two files: zero offset") << 2 << "OffsetsigmalineEdit" << "0.0" << false;
        QTest::newRow("two files: smallest offset") << 2 << "OffsetsigmalineEdit" << "0.001" << true;
        QTest::newRow("two files: zero birth offset") << 2 << "OFFSCALElineEdit" << "0" << false;
        QTest::newRow("hidden birth temperature checked") << 1 << "TSCALElineEdit" << "abc" << false;
        QTest::newRow("not a number") << 1 << "HesigmalineEdit" << "x" << false;
    }

    void okFollowsFieldRules()
    {
        QFETCH(int, nfiles);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, okEnabled);
        MCMCDialog d(nullptr, nfiles, 500.0, false, dir_->path());
        QLineEdit *edit = fieldNamed(d, field);
        QVERIFY(edit);
        edit->setText(text);
        QVERIFY2(okButton(d)->isEnabled(), "typing alone changes nothing");
        d.BurninlineEdit->selectAll();
        QCOMPARE(okButton(d)->isEnabled(), okEnabled);
    }

    // A burn-in beyond its bound holds OK back with a hint that wraps onto
    // several lines: the room the form keeps for the hint shows it whole,
    // above the window's lower edge.
    void hintOfARefusedBurnInShowsWhole()
    {
        MCMCDialog d(nullptr, 2, 500.0, false, dir_->path());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.BurninlineEdit->selectAll();
        QTest::keyClicks(d.BurninlineEdit, "1e30");
        QCoreApplication::processEvents();
        QVERIFY(!okButton(d)->isEnabled());
        QLabel *hint = d.findChild<QLabel *>("okHint");
        QVERIFY(hint && hint->isVisible());
        QVERIFY2(hint->text().contains("1e30"), qPrintable(hint->text()));
        const QRect shown = QRect(hint->mapTo(&d, QPoint(0, 0)), hint->size());
        QVERIFY2(hint->height() >= hint->heightForWidth(hint->width()),
                 qPrintable(QString("%1 of %2 pixels").arg(hint->height()).arg(hint->heightForWidth(hint->width()))));
        QVERIFY2(shown.bottom() < d.height() && shown.right() < d.width(),
                 qPrintable(QString("hint to %1, window %2").arg(shown.bottom()).arg(d.height())));
    }

    void policyButtonsUpdateTheStoreAtOnce()
    {
        MCMCDialog d(nullptr, 1, 500.0, false, dir_->path());
        d.radioButton->click();
        QCOMPARE(d.GaussianProposal, 1);
        QCOMPARE(GaussianProposalStore, 1);
        d.radioButton_2->click();
        QCOMPARE(d.GaussianProposal, 0);
        QCOMPARE(GaussianProposalStore, 0);
    }

    void okWritesTheFileAndReadsItBack()
    {
        {
            MCMCDialog d(nullptr, 2, 500.0, false, dir_->path());
            d.show();
            d.BurninlineEdit->setText("2500");
            d.PostBurninlineEdit->setText("7500");
            d.ThinninglineEdit->setText("5");
            const QStringList steps{"12", "14.5", "3", "20", "4", "0.5", "0.6", "0.7"};
            QLineEdit *stepFields[] = {d.TimesigmalineEdit, d.TempsigmalineEdit, d.OffsetsigmalineEdit,
                                       d.TSCALElineEdit,    d.OFFSCALElineEdit,  d.FTsigmalineEdit,
                                       d.HesigmalineEdit,   d.VRsigmalineEdit};
            for (int k = 0; k < 8; ++k)
                stepFields[k]->setText(steps[k]);
            // Distinct rates, so that a swapped pair shows.
            QLineEdit *rateFields[] = {d.TempsigmalineEdit_2, d.TimesigmalineEdit_2, d.OffsetsigmalineEdit_2,
                                       d.DeathlineEdit,       d.BirthlineEdit,       d.FTsigmalineEdit_1,
                                       d.HesigmalineEdit_1,   d.VRsigmalineEdit_1};
            for (int k = 0; k < 8; ++k)
                rateFields[k]->setText(QString("0.%1").arg(k + 1));
            d.radioButton->click();
            d.radioButtonRejectComplex->setChecked(false);
            okButton(d)->click();
            QVERIFY(!d.isVisible());
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(d.RejectComplex, 0);
            QCOMPARE(RejectComplexStore, 0);
            QCOMPARE(GaussianProposalStore, 1);
        }
        QCOMPARE(readTextFile(settingsPath()), QByteArray("2500 7500 5 1 0\n"
                                                          "12|14.5|3|20|4|0.5|0.6|0.7|\n"
                                                          "0.1|0.2|0.3|0.4|0.5|0.6|0.7|0.8|\n"));

        // The stores changed on OK; the file must set the buttons by itself.
        GaussianProposalStore = 0;
        RejectComplexStore = 1;
        MCMCDialog again(nullptr, 2, 500.0, false, dir_->path());
        QCOMPARE(chainTexts(again), QStringList({"2500", "7500", "5"}));
        QCOMPARE(stepTexts(again), QStringList({"12", "14.5", "3", "20", "4", "0.5", "0.6", "0.7"}));
        QCOMPARE(rateTexts(again), QStringList({"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8"}));
        QVERIFY(again.radioButton->isChecked());
        QVERIFY(!again.radioButtonRejectComplex->isChecked());
        QCOMPARE(again.GaussianProposal, 1);
        QCOMPARE(GaussianProposalStore, 1);
        QCOMPARE(RejectComplexStore, 0);
        QVERIFY(boxes_->boxes().isEmpty());
    }

    void cancelAndEscapeWriteNothing_data()
    {
        addCancelAndEscapeRows();
    }

    void cancelAndEscapeWriteNothing()
    {
        QFETCH(bool, escape);
        MCMCDialog d(nullptr, 1, 500.0, false, dir_->path());
        d.show();
        d.BurninlineEdit->setText("1234");
        d.radioButtonRejectComplex->setChecked(false);
        cancelOrEscape(d, escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!QFile::exists(settingsPath()));
        // The run still reads the edited fields; the complexity choice waits for OK.
        QCOMPARE(d.BurninlineEdit->text(), QString("1234"));
        QCOMPARE(d.RejectComplex, 1);
        QCOMPARE(RejectComplexStore, 1);
    }

    // The sampler's own writer, as it runs at the end of a chain with one sample.
    void readsTheSamplersFile_data()
    {
        QTest::addColumn<int>("nfiles");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("birthOffset");
        QTest::newRow("one data file") << 1 << "0.0" << "0.0";
        QTest::newRow("two data files") << 2 << "2.0" << "10.0";
        QTest::newRow("no data file") << 0 << "0.000" << "0.000";
    }

    void readsTheSamplersFile()
    {
        QFETCH(int, nfiles);
        QFETCH(QString, offset);
        QFETCH(QString, birthOffset);
        QVERIFY(writeSamplersSettingsFile(settingsPath(), 0.0f));

        MCMCDialog d(nullptr, nfiles, 500.0, false, dir_->path());
        QCOMPARE(chainTexts(d), QStringList({"2000", "5000", "10"}));
        QCOMPARE(stepTexts(d), QStringList({"25.000", "30.000", offset, "-45.000", birthOffset, "0.500", "1.000",
                                            "1.000"}));
        // Temperature first; the never-proposed FT move is "0.000", three decimals.
        QCOMPARE(rateTexts(d), QStringList({"0.2500", "0.3000", "0.0000", "0.1000", "0.1200", "0.000", "0.4000",
                                            "0.0000"}));
        QVERIFY(d.radioButton->isChecked());
        QVERIFY(!d.radioButtonRejectComplex->isChecked());
        QCOMPARE(GaussianProposalStore, 1);
        QCOMPARE(RejectComplexStore, 0);
        QVERIFY(okButton(d)->isEnabled());
        QVERIFY(boxes_->boxes().isEmpty());
    }

    void readsOtherLayouts_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("chain");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("rates");

        QTest::newRow("the last of two groups")
            << fixture("two_groups.txt") << QStringList{"500", "700", "2"}
            << QStringList{"40.000", "35.000", "4.000", "50.000", "9.000", "0.500", "0.700", "0.900"}
            << QStringList{"0.4100", "0.4200", "0.4300", "0.4400", "0.4500", "0.4600", "0.4700", "0.4800"};
        QTest::newRow("rebuilt from a run file")
            << fixture("rebuilt_from_run_file.txt") << QStringList{"1000", "2000", "4"}
            << QStringList{"12.000", "13.000", "3.000", "14.000", "5.000", "0.600", "0.700", "0.800"}
            << QStringList{"0.31000", "0.32000", "0.33000", "0.34000", "0.35000", "0.36000", "0.37000", "0.38000"};
        QTest::newRow("tabs, CRLF, nan offset, empty rates")
            << fixture("crlf_tabs_empty_rates.txt") << QStringList{"100", "200", "3"}
            << QStringList{"9.000", "10.000", "1.000", "15.000", "1.000", "1.000", "1.000", "1.000"}
            << QStringList{"0.2000", "0.1000", "0.0", "0.3000", "0.0", "0.0", "0.0", "0.0"};
        QTest::newRow("two blanks shift the fields")
            << QByteArray("100  200 3 0\n1|2|3|4|5|6|7|8|\n1|2|3|4|5|6|7|8|\n") << QStringList{"100", "", "200"}
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"};
    }

    void readsOtherLayouts()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, chain);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, rates);
        writeTextFile(settingsPath(), content);
        MCMCDialog d(nullptr, 3, 500.0, false, dir_->path());
        QCOMPARE(chainTexts(d), chain);
        QCOMPARE(stepTexts(d), steps);
        QCOMPARE(rateTexts(d), rates);
        QVERIFY(boxes_->boxes().isEmpty());
    }

    // A file that cannot be read is named with its line; the dialog keeps its
    // defaults and the file is left for the user to look at.
    void malformedFileNamesTheLine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("problem");

        const QByteArray good("10 20 1 0 1\n1|2|3|4|5|6|7|8|\n1|2|3|4|5|6|7|8|\n");
        QTest::newRow("empty file") << QByteArray() << "line 1: the file holds no settings";
        QTest::newRow("blank lines only") << QByteArray("\n\n") << "line 1: the file holds no settings";
        QTest::newRow("one line") << QByteArray("10 20 1 0 1\n")
                                  << "line 1: the group of three lines that starts here is incomplete";
        QTest::newRow("group cut short") << good + "10 20 1 0 1\n1|2|3|4|5|6|7|8|\n"
                                         << "line 4: the group of three lines that starts here is incomplete";
        QTest::newRow("short chain line") << QByteArray("10 20 1\n1|2|3|4|5|6|7|8|\n1|2|3|4|5|6|7|8|\n")
                                          << "line 1 has 3 fields separated by single blanks, 5 are needed";
        QTest::newRow("short step line") << QByteArray("10 20 1 0 1\n1|2|3\n1|2|3|4|5|6|7|8|\n")
                                         << "line 2 has 3 fields separated by \"|\", 8 are needed";
        QTest::newRow("short rate line in the second group")
            << good + "10 20 1 0 1\n1|2|3|4|5|6|7|8|\n1|2|3|4|5|6|7\n"
            << "line 6 has 7 fields separated by \"|\", 8 are needed";
        QTest::newRow("NUL byte in the second group") << good + QByteArray("10 2\0" "0 1 0 1\n", 13) + good.mid(12)
                                                      << "line 4: holds a NUL byte: the file is damaged or is not a "
                                                         "text file";
        QTest::newRow("UTF-16") << QByteArray("\xff\xfe" "1\0" "0\0", 6)
                                << "line 1: holds UTF-16 text, which this program does not read: save the file as "
                                   "UTF-8 or plain text";
    }

    void malformedFileNamesTheLine()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        writeTextFile(settingsPath(), content);
        MCMCDialog d(nullptr, 1, 500.0, false, dir_->path());
        QCOMPARE(boxes_->boxes().size(), 1);
        QCOMPARE(boxes_->boxes()[0].title, QString("Corvane"));
        QCOMPARE(boxes_->boxes()[0].text,
                 QString("Cannot read the MCMC settings:\n%1, %2.").arg(settingsPath(), problem));
        QCOMPARE(chainTexts(d), QStringList({"10000", "10000", "1"}));
        QCOMPARE(d.TimesigmalineEdit->text(), QString("30"));
        QVERIFY(okButton(d)->isEnabled());
        QCOMPARE(readTextFile(settingsPath()), content);
    }

    void unopenableFileWarnsAndKeepsDefaults()
    {
        QVERIFY(QDir(dir_->path()).mkdir("MCMC_run.txt"));
        MCMCDialog d(nullptr, 1, 500.0, false, dir_->path());
        QCOMPARE(boxes_->boxes().size(), 1);
        QCOMPARE(boxes_->boxes()[0].title, QString("Corvane"));
        QVERIFY2(boxes_->boxes()[0].text.startsWith(QString("Cannot Open Previous Run file %1:\n").arg(settingsPath())),
                 qPrintable(boxes_->boxes()[0].text));
        QCOMPARE(chainTexts(d), QStringList({"10000", "10000", "1"}));
    }

    // The complexity choice and the stores follow OK even when the file
    // cannot be written, and the user is told; the dialog stays open.
    void unwritableFileIsReported()
    {
        const QString missing = dir_->filePath("no/such/dir");
        MCMCDialog d(nullptr, 1, 500.0, false, missing);
        d.show();
        QVERIFY(boxes_->boxes().isEmpty());
        d.radioButtonRejectComplex->setChecked(false);
        okButton(d)->click();
        QCOMPARE(boxes_->boxes().size(), 1);
        // Not written, the settings stay in the open dialog for another try.
        QVERIFY(d.isVisible());
        QVERIFY(d.result() != QDialog::Accepted);
        QVERIFY2(boxes_->boxes()[0].text.startsWith(QString("Cannot write file %1/MCMC_run.txt:\n").arg(missing)),
                 qPrintable(boxes_->boxes()[0].text));
        QCOMPARE(d.RejectComplex, 0);
        QCOMPARE(RejectComplexStore, 0);
    }
};

QTEST_MAIN(McmcSettingsDialogTest)
#include "test_mcmc_settings_dialog.moc"
