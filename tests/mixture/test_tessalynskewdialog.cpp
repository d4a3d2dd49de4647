// The skew-mixture parameter dialog: its defaults, the OK button that follows
// the validators, the priors and ranges it writes as the skew sampler reads
// them, the sampler's rewrite loaded back with its rates, leaving without OK,
// and damaged files reported by line without losing anything.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

#include "paramdialog_test_support.h"
#include "skew_mixture.h"
#include "tessalynskewdialog.h"

namespace {

// The skew sampler's own rewrite of a run with a Poisson prior, light skew,
// a sampled error scale and no sigma range.
void samplerRewrite(const QString &path)
{
    writeSkewSamplerRewrite(path, {true, true, true, 100, false});
}

} // namespace

class SkewDialogTest : public QObject, ParamFormFixture<TessalynSkewDialog>
{
    Q_OBJECT

public:
    SkewDialogTest() : ParamFormFixture("skewprevious.txt") {}

private:
    TessalynSkewDialog *open()
    {
        TessalynSkewDialog *d = newForm();
        d->CurrentFile = "/data/ages.txt";
        return d;
    }

private slots:
    void initTestCase() { useProgramLocale(); }
    void init() { beginTest(); }
    void cleanup() { endTest(); }

    void withoutFileOkWritesTheDefaults()
    {
        TessalynSkewDialog *d = open();
        QVERIFY(d->isVisible());
        QVERIFY(d->isModal());
        QVERIFY(ok()->isEnabled());
        QVERIFY(d->UniformButton->isChecked());
        QVERIFY(d->ModerateSkewCheck->isChecked());
        QVERIFY(!d->MeanPoissonText->isEnabled());
        for (QLineEdit *rate : d->rateFields())
            QVERIFY(!rate->isEnabled());
        QTest::mouseClick(ok(), Qt::LeftButton);
        QVERIFY(d->IOK);
        QVERIFY(!d->ICANCEL);
        QCOMPARE(d->SavedParamsFile, paramFile());
        const QStringList expected = {"BAYESSKEW", "/data/ages.txt", "1",      "1",      "4.5 0",  "33.33 33.33 33.33",
                                      "1",         "0",              "0",      "0.1 0",  "0.2 0",  "0.3 0",
                                      "0.1 0",     "0.15 0",         "0.03 0", "5000 10000 1"};
        QCOMPARE(fileLines(paramFile()), expected);
        QCOMPARE(readBySkewSampler(paramFile()).IPROP, 1);
    }

    void okFollowsEveryValidatedField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("weight above 100") << "NegativeSkewText" << "100.5" << false;
        QTest::newRow("weight 0") << "PositiveSkewText" << "0" << true;
        QTest::newRow("empty symmetrical weight") << "SymmetricalText" << "" << false;
        QTest::newRow("skew proposal up to 100") << "NuPropSigma" << "100" << true;
        QTest::newRow("stage 1 proposal above 1") << "DataPropSigma_1" << "1.5" << false;
        QTest::newRow("empty truncation proposal") << "TrPropSigma" << "" << false;
        // Its field takes 0, but a Max below Min is refused at OK.
        QTest::newRow("error scale max 0 is below Min") << "ErrorScaleMax" << "0" << false;
        QTest::newRow("error scale min may not") << "ErrorScaleMin" << "0" << false;
        QTest::newRow("thinning 0") << "Thinning" << "0" << false;
        QTest::newRow("burn-in above 10 million") << "Burnin" << "20000000" << false;
        QTest::newRow("sigma bound negative") << "SigmaScaleMin" << "-1" << false;
        // The Poisson mean takes no part in the OK rule.
        QTest::newRow("empty Poisson mean") << "MeanPoissonText" << "" << true;
    }
    void okFollowsEveryValidatedField()
    {
        QFETCH(QString, field);
        QFETCH(QString, input);
        QFETCH(bool, okEnabled);
        TessalynSkewDialog *d = open();
        enter(d->findChild<QLineEdit *>(field), input);
        QCOMPARE(ok()->isEnabled(), okEnabled);
    }

    void okWritesWhatTheSamplerReads()
    {
        TessalynSkewDialog *d = open();
        QTest::mouseClick(d->PoissonButton, Qt::LeftButton);
        QVERIFY(d->MeanPoissonText->isEnabled());
        enter(d->MeanPoissonText, "7");
        d->TrPropSigma->setText("2.5");
        d->NegativeSkewText->setText("10");
        d->SymmetricalText->setText("20");
        d->PositiveSkewText->setText("70");
        d->ErrorScaleMin->setText("2");
        d->ErrorScaleMax->setText("5");
        d->AlphaPropSigma->setText("0.25");
        d->SigmaScaleMin->setText("1.5");
        d->SigmaScaleMax->setText("50");
        d->NuPropSigma->setText("0.45");
        enter(d->Thinning, "3");
        QTest::mouseClick(ok(), Qt::LeftButton);
        QVERIFY(d->IOK);
        QVERIFY(d->IALPHA);
        const QStringList lines = fileLines(paramFile());
        QCOMPARE(lines.mid(2, 8), (QStringList{"2", "7", "1", "2.5 0", "10 20 70", "-1.0", "2 5", "0.25 0"}));

        const SkewParams p = readBySkewSampler(paramFile());
        QCOMPARE(p.KPROP, 2);
        QCOMPARE(p.varphi, 7.0);
        QCOMPARE(p.IPROP, 1);
        QCOMPARE(p.sigtr, 2.5);
        QVERIFY(p.escale < 0);
        QCOMPARE(p.sig_alpha, 0.25);
        QCOMPARE(p.SIGMA_BOUND, 1);
        QCOMPARE(p.sigma_min, 1.5);
        QCOMPARE(p.sigma_max, 50.0);
        QCOMPARE(p.signu, 0.45);
        QCOMPARE(p.ithin, 3);
        QCOMPARE(p.BUIN, 5000);
    }

    void priorChoicesReachTheFile_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("priorLines");
        QTest::newRow("both skew boxes unchecked") << 0 << QStringList{"1", "2", "33.33 33.33 33.33"};
        QTest::newRow("heavy skew") << 1 << QStringList{"1", "2", "33.33 33.33 33.33"};
        QTest::newRow("Poisson with a mean of 3") << 2 << QStringList{"2", "3", "1", "4.5 0"};
    }
    void priorChoicesReachTheFile()
    {
        QFETCH(int, choice);
        QFETCH(QStringList, priorLines);
        TessalynSkewDialog *d = open();
        if (choice == 0) {
            QTest::mouseClick(d->ModerateSkewCheck, Qt::LeftButton);
        } else if (choice == 1) {
            QTest::mouseClick(d->HeavySkewCheck, Qt::LeftButton);
            QVERIFY(!d->ModerateSkewCheck->isChecked());
        } else {
            QTest::mouseClick(d->PoissonButton, Qt::LeftButton);
            enter(d->MeanPoissonText, "3");
        }
        QTest::mouseClick(ok(), Qt::LeftButton);
        QCOMPARE(fileLines(paramFile()).mid(2, priorLines.size()), priorLines);
    }

    void samplerRewriteShowsRatesAndOkWritesThemBack()
    {
        samplerRewrite(paramFile());
        TessalynSkewDialog *d = open();
        QVERIFY(d->PoissonButton->isChecked());
        QCOMPARE(d->MeanPoissonText->text(), QString("6"));
        QVERIFY(!d->MeanPoissonText->isEnabled());
        QVERIFY(d->ModerateSkewCheck->isChecked());
        QCOMPARE(d->TrAccept->text(), QString("0.11"));
        QCOMPARE(d->ErrorScaleMin->text(), QString("2"));
        QCOMPARE(d->ErrorScaleMax->text(), QString("5"));
        QCOMPARE(d->AlphaAccept->text(), QString("0.22"));
        QCOMPARE(d->NuAccept->text(), QString("0.66"));
        QCOMPARE(d->NegativeSkewText->text(), QString("20"));
        QCOMPARE(d->Thinning->text(), QString("4"));
        QCOMPARE(d->eek[SkewErrorScaleSlot], QStringList{"-1"});

        QTest::mouseClick(ok(), Qt::LeftButton);
        const QStringList lines = fileLines(paramFile());
        QCOMPARE(lines.at(5), QString("2.5 0.11"));
        QCOMPARE(lines.mid(7, 3), (QStringList{"-1.0", "2 5", "0.2 0.22"}));
        QCOMPARE(lines.at(15), QString("0.4 0.66"));
        const SkewParams p = readBySkewSampler(paramFile());
        QCOMPARE(p.varphi, 6.0);
        QCOMPARE(p.MAX, 200);
    }

    void uniformFileBlanksThePoissonMean()
    {
        writeText(paramFile(), "BAYESSKEW\n/a\n1\n2\n1 2 3\n1.5\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.1 0\n0.15 0\n0.03 0\n9 9 9\n");
        TessalynSkewDialog *d = open();
        QVERIFY(d->UniformButton->isChecked());
        QVERIFY(d->HeavySkewCheck->isChecked());
        QVERIFY(!d->ModerateSkewCheck->isChecked());
        QCOMPARE(d->MeanPoissonText->text(), QString(" "));
        QCOMPARE(d->ErrorScaleMax->text(), QString("1.5"));
        QCOMPARE(d->AlphaPropSigma->text(), QString("0.0"));
    }

    void differentTextsLockTheCoupledFields()
    {
        TessalynSkewDialog *d = open();
        d->ErrorScaleMin->setText("1");
        enter(d->ErrorScaleMax, "1.0");
        QVERIFY(d->IALPHA);
        for (QLineEdit *field : d->coupledFields())
            QVERIFY(!field->isEnabled());
        enter(d->AlphaPropSigma, "0.3");
        for (QLineEdit *field : d->coupledFields())
            QVERIFY(field->isEnabled());
        QTest::mouseClick(ok(), Qt::LeftButton);
        QVERIFY(!d->IALPHA);
        QCOMPARE(fileLines(paramFile()).at(6), QString("1"));
    }

    void leavingWithoutOkCancelsAndWritesNothing_data() { addLeavingRows(); }
    void leavingWithoutOkCancelsAndWritesNothing()
    {
        QFETCH(int, how);
        TessalynSkewDialog *d = open();
        leaveWithoutOk(d, how);
        expectLeftWithoutWriting(d, paramFile());
    }

    void damagedFileIsNamedByLineAndChangesNothing_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("where");
        QTest::newRow("weights line with two values") << "skew_short_weights.txt" << "line 6: the skew weights line";
        QTest::newRow("Poisson prior without mean") << "skew_poisson_no_mean.txt" << "line 4: the file ends before the Poisson mean";
        QTest::newRow("no chain line") << "skew_ends_before_chain.txt" << "line 17: the file ends before the chain line";
        QTest::newRow("text after the chain line") << "skew_extra_text.txt" << "line 16: unexpected text";
    }
    void damagedFileIsNamedByLineAndChangesNothing()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, where);
        QVERIFY(QFile::copy(dialogFixture(fixture), paramFile()));
        const QByteArray before = readText(paramFile());
        MessageBoxCatcher boxes;
        TessalynSkewDialog *d = open();
        expectOneLineFault(boxes, paramFile(), where);
        QCOMPARE(d->TrPropSigma->text(), QString("4.5"));
        QVERIFY(d->UniformButton->isChecked());
        enter(d->Burnin, "42");
        d->loadParamsFrom(dialogFixture(fixture));
        QCOMPARE(boxes.texts().size(), 2);
        QCOMPARE(d->Burnin->text(), QString("42"));
        QVERIFY(noSlotStored(d->eek));
        QCOMPARE(readText(paramFile()), before);
    }

    // A value the form's field would not take is refused with its line, the
    // field and the value, and nothing of the file reaches the form.
    void outOfRangeValueIsRefusedNamingFieldAndValue_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("where");
        const QByteArray priors = "BAYESSKEW\n/a\n1\n2\n1 2 3\n";
        const QByteArray scale = "1.5\n";
        const QByteArray sigma = "0\n0\n";
        const QByteArray moves = "0.1 0\n0.2 0\n0.3 0\n0.1 0\n0.15 0\n0.03 0\n";
        QTest::newRow("burn-in 1e12") << priors + scale + sigma + moves + "1e12 9 9\n"
                                      << "line 15: the burn-in \"1e12\" is refused: a whole number from 0 to 10000000";
        QTest::newRow("thinning 0") << priors + scale + sigma + moves + "9 9 0\n"
                                    << "line 15: the thinning \"0\" is refused: a whole number from 1 to 10000";
        QTest::newRow("post-burn-in -400") << priors + scale + sigma + moves + "9 -400 9\n"
                                           << "line 15: the post-burn-in \"-400\" is refused";
        QTest::newRow("error scale 1e7") << priors + "1e7\n" + sigma + moves + "9 9 9\n"
                                         << "line 6: the error scale \"1e7\" is refused: a number from 1e-08 to 1e+06";
        QTest::newRow("-nan proposal scale") << priors + scale + sigma + "-nan 0\n" + moves.mid(6) + "9 9 9\n"
                                             << "line 9: the mean proposal scale \"-nan\" is refused";
        QTest::newRow("nan acceptance rate")
            << priors + scale + sigma + "0.1 nan\n" + moves.mid(6) + "9 9 9\n"
            << "line 9: the mean proposal's acceptance rate \"nan\" is refused: an acceptance rate from 0 to 1";
        QTest::newRow("skew weight 500") << "BAYESSKEW\n/a\n1\n2\n1 500 3\n" + scale + sigma + moves + "9 9 9\n"
                                         << "line 5: the symmetrical weight \"500\" is refused";
        QTest::newRow("Poisson mean 1e9") << "BAYESSKEW\n/a\n2\n1e9\n2\n1 2 3\n" + scale + sigma + moves + "9 9 9\n"
                                          << "line 4: the Poisson mean \"1e9\" is refused: a number from 0.001 to 50";
        QTest::newRow("lower sigma bound -3") << priors + scale + "1\n-3 50\n" + moves + "9 9 9\n"
                                              << "line 8: the lower sigma bound \"-3\" is refused";
    }
    void outOfRangeValueIsRefusedNamingFieldAndValue()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, where);
        writeText(paramFile(), text);
        MessageBoxCatcher boxes;
        TessalynSkewDialog *d = open();
        expectOneLineFault(boxes, paramFile(), where);
        QCOMPARE(d->Burnin->text(), QString("5000"));
        QVERIFY(d->UniformButton->isChecked());
        QVERIFY(ok()->isEnabled());
        enter(d->Burnin, "42");
        writeText(work->path("other.txt"), text);
        d->loadParamsFrom(work->path("other.txt"));
        QCOMPARE(boxes.texts().size(), 2);
        QVERIFY2(boxes.texts().at(1).contains(where), qPrintable(boxes.texts().at(1)));
        QCOMPARE(d->Burnin->text(), QString("42"));
        QVERIFY(noSlotStored(d->eek));
    }

    // The mean of the Poisson prior need not be whole: typed as 4.5 it is
    // written and read back as 4.5, and the sampler takes it.
    void poissonMeanTakesADecimal()
    {
        TessalynSkewDialog *d = open();
        QTest::mouseClick(d->PoissonButton, Qt::LeftButton);
        d->MeanPoissonText->clear();
        QTest::keyClicks(d->MeanPoissonText, "4.5");
        QCOMPARE(d->MeanPoissonText->text(), QString("4.5"));
        QVERIFY(ok()->isEnabled());
        QTest::mouseClick(ok(), Qt::LeftButton);
        QVERIFY(d->IOK);
        QCOMPARE(fileLines(paramFile()).mid(2, 2), (QStringList{"2", "4.5"}));
        QCOMPARE(readBySkewSampler(paramFile()).varphi, 4.5);
        form.reset();
        TessalynSkewDialog *again = open();
        QVERIFY(again->PoissonButton->isChecked());
        QCOMPARE(again->MeanPoissonText->text(), QString("4.5"));
    }

    // With the Poisson prior chosen, a mean the sampler refuses greys OK.
    void poissonMeanOutsideTheSamplersRangeGreysOk_data()
    {
        QTest::addColumn<QString>("mean");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("0") << "0" << false;
        QTest::newRow("51 components") << "51" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("50") << "50" << true;
        QTest::newRow("0.5") << "0.5" << true;
    }
    void poissonMeanOutsideTheSamplersRangeGreysOk()
    {
        QFETCH(QString, mean);
        QFETCH(bool, okEnabled);
        TessalynSkewDialog *d = open();
        QTest::mouseClick(d->PoissonButton, Qt::LeftButton);
        enter(d->MeanPoissonText, mean);
        QCOMPARE(ok()->isEnabled(), okEnabled);
    }

    // A sigma range with a bound of 0 is refused at OK, saying why, and
    // nothing is written; equal bounds (no range) are written.
    void sigmaRangeFromZeroIsRefusedAtOk()
    {
        TessalynSkewDialog *d = open();
        enter(d->SigmaScaleMin, "0");
        enter(d->SigmaScaleMax, "50");
        MessageBoxCatcher boxes;
        QTest::mouseClick(ok(), Qt::LeftButton);
        QCOMPARE(boxes.titles(), QStringList{"Tessalyn"});
        QVERIFY2(boxes.texts().at(0).contains("The sigma range 0 to 50 is refused: both bounds must lie above 0"),
                 qPrintable(boxes.texts().at(0)));
        QVERIFY(!d->IOK);
        QVERIFY(!QFile::exists(paramFile()));
        enter(d->SigmaScaleMin, "50");
        QTest::mouseClick(ok(), Qt::LeftButton);
        QVERIFY(d->IOK);
        QCOMPARE(boxes.texts().size(), 1);
    }

    void foreignHeaderIsRefused()
    {
        QVERIFY(QFile::copy(dialogFixture("norm_crlf_sampled.txt"), paramFile()));
        MessageBoxCatcher boxes;
        TessalynSkewDialog *d = open();
        QCOMPARE(boxes.titles(), QStringList{"Tessalyn file has wrong format for SKEW"});
        QCOMPARE(boxes.texts().at(0), QString("Will not open file %1: as a previous run parameter file").arg(paramFile()));
        QCOMPARE(d->Burnin->text(), QString("5000"));
    }

    void loadButtonSetsTheErrorScaleFlagBothWays()
    {
        samplerRewrite(work->path("sampled.txt"));
        TessalynSkewDialog *d = open();
        d->loadParamsFrom(work->path("sampled.txt"));
        QVERIFY(d->IALPHA);
        writeText(work->path("fixed.txt"), "BAYESSKEW\n/a\n1\n2\n1 2 3\n1.5\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.1 0\n0.15 0\n0.03 0\n9 9 9\n");
        d->loadParamsFrom(work->path("fixed.txt"));
        QVERIFY(!d->IALPHA);
        QVERIFY(!QFile::exists(paramFile()));
    }
};

QTEST_MAIN(SkewDialogTest)
#include "test_tessalynskewdialog.moc"
