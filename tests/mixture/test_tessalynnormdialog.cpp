// The normal-mixture parameter dialog: its defaults, the OK button that
// follows the validators, the file it writes as the normal sampler reads it,
// the sampler's rewrite loaded back with its acceptance rates, leaving the
// dialog without OK, and damaged files reported by line without losing
// anything.
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

#include "normal_mixture.h"
#include "paramdialog_test_support.h"
#include "tessalynnormdialog.h"

namespace {

QLineEdit *fieldNamed(TessalynNormDialog *d, const QString &name)
{
    auto *field = d->findChild<QLineEdit *>(name);
    if (!field)
        qFatal("no field %s", qPrintable(name));
    return field;
}

// The sampler's own rewrite of a sampled-scale run, with its rates.
void writeSamplerRewrite(const QString &path)
{
    NormSettings s;
    NormDefaultSettings(&s);
    std::strcpy(s.fn, "/data/ages.txt\n");
    s.escale = -1.0;
    s.alpha_min = 0.5;
    s.alpha_max = 2.0;
    s.sig_alpha = 0.05;
    s.sigma_bound = 1;
    s.sigma_min = 2.0;
    s.sigma_max = 40.0;
    s.sigmu = 0.1;
    s.sigl = 0.2;
    s.sigpi = 0.3;
    s.sigm = 0.15;
    s.sigm1 = 0.03;
    s.buin = 200;
    s.post = 400;
    s.thin = 2;
    const double rates[6] = {0.31, 0.52, 0.33, 0.21, 0.45, 0.6};
    QCOMPARE(WriteNormParameterFile(path.toLocal8Bit().constData(), &s, rates), 0);
}

} // namespace

class NormDialogTest : public QObject, ParamFormFixture<TessalynNormDialog>
{
    Q_OBJECT

public:
    NormDialogTest() : ParamFormFixture("normprevious.txt") {}

private:
    TessalynNormDialog *open()
    {
        TessalynNormDialog *d = newForm();
        d->CurrentFile = "/data/ages.txt";
        d->show();
        return d;
    }

private slots:
    void initTestCase() { useProgramLocale(); }
    void init() { beginTest(); }
    void cleanup() { endTest(); }

    void withoutFileOkWritesTheDefaults()
    {
        TessalynNormDialog *d = open();
        QCOMPARE(d->Burnin->text(), QString("5000"));
        QCOMPARE(d->PostBurnin->text(), QString("10000"));
        QCOMPARE(d->Thinning->text(), QString("1"));
        QVERIFY(ok()->isEnabled());
        for (QLineEdit *rate : d->rateFields())
            QVERIFY(!rate->isEnabled());

        QTest::mouseClick(ok(), Qt::LeftButton);
        QVERIFY(d->IOK);
        QVERIFY(!d->ICANCEL);
        QVERIFY(!d->IALPHA);
        QVERIFY(!d->isVisible());
        QCOMPARE(d->SavedParamsFile, paramFile());
        const QStringList expected = {"BAYESNORM", "/data/ages.txt", "1",      "0",      "0",           "0.1 0",
                                      "0.2 0",     "0.3 0",          "0.15 0", "0.03 0", "5000 10000 1"};
        QCOMPARE(fileLines(paramFile()), expected);
    }

    void okFollowsEveryValidatedField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("thinning 0 is below its range") << "Thinning" << "0" << false;
        QTest::newRow("thinning 10000 is its top") << "Thinning" << "10000" << true;
        QTest::newRow("empty burn-in") << "Burnin" << "" << false;
        QTest::newRow("post-burn-in above 10 million") << "PostBurnin" << "10000001" << false;
        QTest::newRow("burn-in that is no number") << "Burnin" << "5e3" << false;
        QTest::newRow("mean proposal above 1") << "MuPropSigma" << "1.5" << false;
        QTest::newRow("mean proposal inside") << "MuPropSigma" << "0.75" << true;
        QTest::newRow("stage 1 proposal up to 10") << "DataPropSigma_1" << "10" << true;
        QTest::newRow("stage 2 proposal negative") << "DataPropSigma_2" << "-0.1" << false;
        QTest::newRow("error scale 0") << "ErrorScaleMin" << "0" << false;
        QTest::newRow("error scale in exponent form") << "ErrorScaleMin" << "1e-08" << true;
        QTest::newRow("too many decimals") << "LambdaPropSigma" << "0.123456" << false;
        QTest::newRow("sigma bound at its top") << "SigmaScaleMax" << "1000000" << true;
        QTest::newRow("error-scale proposal above 100") << "AlphaPropSigma" << "100.5" << false;
    }
    void okFollowsEveryValidatedField()
    {
        QFETCH(QString, field);
        QFETCH(QString, input);
        QFETCH(bool, okEnabled);
        TessalynNormDialog *d = open();
        // A scale sampled between two bounds has a proposal to move it by.
        d->AlphaPropSigma->setText("0.1");
        enter(fieldNamed(d, field), input);
        QCOMPARE(ok()->isEnabled(), okEnabled);
        enter(fieldNamed(d, field), QString());
        QVERIFY(!ok()->isEnabled());
    }

    // A field backspaced empty sends no selection change; OK must still
    // refuse the field, and Enter must not write it.
    void emptiedFieldBlocksOkWithoutSelectionChange()
    {
        TessalynNormDialog *d = open();
        d->Thinning->setFocus();
        d->Thinning->end(false);
        QTest::keyClick(d->Thinning, Qt::Key_Backspace);
        QCOMPARE(d->Thinning->text(), QString());
        QVERIFY(!ok()->isEnabled());
        d->WriteParams();
        QVERIFY(!QFile::exists(paramFile()));
        QVERIFY(d->isVisible());
    }

    void okWritesWhatTheSamplerReads_data()
    {
        QTest::addColumn<QString>("errorMin");
        QTest::addColumn<QString>("errorMax");
        QTest::addColumn<QString>("sigmaMin");
        QTest::addColumn<QString>("sigmaMax");
        QTest::addColumn<bool>("sampled");
        QTest::addColumn<int>("lineCount");
        QTest::newRow("fixed scale, no sigma range") << "1.5" << "1.5" << "0" << "0" << false << 11;
        QTest::newRow("sampled scale and sigma range") << "0.5" << "2" << "1" << "123.456789" << true << 13;
        QTest::newRow("1 and 1.0 are one number") << "1" << "1.0" << "3" << "3.0" << false << 11;
    }
    void okWritesWhatTheSamplerReads()
    {
        QFETCH(QString, errorMin);
        QFETCH(QString, errorMax);
        QFETCH(QString, sigmaMin);
        QFETCH(QString, sigmaMax);
        QFETCH(bool, sampled);
        QFETCH(int, lineCount);
        TessalynNormDialog *d = open();
        d->ErrorScaleMin->setText(errorMin);
        d->ErrorScaleMax->setText(errorMax);
        d->SigmaScaleMin->setText(sigmaMin);
        d->SigmaScaleMax->setText(sigmaMax);
        d->AlphaPropSigma->setText("0.05");
        d->MuPropSigma->setText("0.12345");
        d->Burnin->setText("250");
        d->PostBurnin->setText("750");
        d->Thinning->setText("5");
        QTest::mouseClick(ok(), Qt::LeftButton);
        QVERIFY(d->IOK);
        QCOMPARE(d->IALPHA, sampled);
        QCOMPARE(fileLines(paramFile()).size(), lineCount);

        NormSettings s;
        QVERIFY(readByNormSampler(paramFile(), &s));
        QCOMPARE(QString(s.fn), QString("/data/ages.txt\n"));
        QCOMPARE(s.escale < 0.0, sampled);
        if (sampled) {
            QCOMPARE(s.alpha_min, 0.5);
            QCOMPARE(s.alpha_max, 2.0);
            QCOMPARE(s.sig_alpha, 0.05);
            QCOMPARE(s.sigma_bound, 1);
            QCOMPARE(s.sigma_max, 123.457);  // 6 significant digits
        } else {
            QCOMPARE(float(s.escale), errorMin.toFloat());
        }
        QCOMPARE(s.sigmu, 0.12345);
        QCOMPARE(s.sigl, 0.2);
        QCOMPARE(s.sigm1, 0.03);
        QCOMPARE(s.buin, 250);
        QCOMPARE(s.post, 750);
        QCOMPARE(s.thin, 5);
    }

    void samplerRewriteShowsRatesAndOkWritesThemBack()
    {
        writeSamplerRewrite(paramFile());
        TessalynNormDialog *d = open();
        QCOMPARE(d->ErrorScaleMin->text(), QString("0.5"));
        QCOMPARE(d->ErrorScaleMax->text(), QString("2"));
        QCOMPARE(d->AlphaPropSigma->text(), QString("0.05"));
        QCOMPARE(d->AlphaAccept->text(), QString("0.31"));
        QCOMPARE(d->MuAccept->text(), QString("0.52"));
        QCOMPARE(d->DataPropSigma_4->text(), QString("0.6"));
        QCOMPARE(d->SigmaScaleMax->text(), QString("40"));
        QCOMPARE(d->Burnin->text(), QString("200"));
        QCOMPARE(d->eek[1], QStringList{"-1"});
        QVERIFY(ok()->isEnabled());

        QTest::mouseClick(ok(), Qt::LeftButton);
        const QStringList lines = fileLines(paramFile());
        QCOMPARE(lines.mid(2, 3), (QStringList{"-1.0", "0.5 2", "0.05 0.31"}));
        QCOMPARE(lines.at(7), QString("0.1 0.52"));
        QCOMPARE(lines.at(11), QString("0.03 0.6"));
        QVERIFY(d->IALPHA);
    }

    // Windows line ends and the sigma range (whose line takes the place of
    // slot 3) load as well; slot 3 keeps what an earlier read stored.
    void sigmaRangeLeavesSlotThreeAlone()
    {
        writeText(paramFile(), "BAYESNORM\n/a\n1\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n5000 10000 1\n");
        TessalynNormDialog *d = open();
        QCOMPARE(d->eek[3], QStringList{"0"});
        QFile::remove(paramFile());
        QVERIFY(QFile::copy(dialogFixture("norm_crlf_sampled.txt"), paramFile()));
        d->ParamsFilePrevious();
        QCOMPARE(d->eek[3], QStringList{"0"});
        QCOMPARE(d->SigmaScaleMin->text(), QString("2"));
        QCOMPARE(d->Thinning->text(), QString("2"));
        QCOMPARE(d->eek[1], QStringList{"-1"});
    }

    void differentTextsLockTheDependentFields()
    {
        TessalynNormDialog *d = open();
        d->ErrorScaleMin->setText("1");
        enter(d->ErrorScaleMax, "1.0");
        QVERIFY(d->IALPHA);
        QVERIFY(d->AlphaPropSigma->isEnabled());
        for (QLineEdit *field : d->dependentFields())
            QVERIFY(!field->isEnabled());
        enter(d->AlphaPropSigma, "0.1");
        for (QLineEdit *field : d->dependentFields())
            QVERIFY(field->isEnabled());
        QTest::mouseClick(ok(), Qt::LeftButton);
        QVERIFY(!d->IALPHA);
        QCOMPARE(fileLines(paramFile()).at(2), QString("1"));
    }

    void leavingWithoutOkCancelsAndWritesNothing_data() { addLeavingRows(); }
    void leavingWithoutOkCancelsAndWritesNothing()
    {
        QFETCH(int, how);
        TessalynNormDialog *d = open();
        enter(d->Burnin, "777");
        leaveWithoutOk(d, how);
        expectLeftWithoutWriting(d, paramFile());
    }

    void damagedFileIsNamedByLineAndChangesNothing_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("where");
        QTest::newRow("pair line with one value") << "norm_short_pair.txt" << "line 6: the mean proposal line";
        QTest::newRow("file ends early") << "norm_ends_early.txt" << "line 10: the file ends before";
        QTest::newRow("sampled scale without range") << "norm_sampled_no_range.txt" << "line 4: the file ends";
        QTest::newRow("text after the chain line") << "norm_extra_text.txt" << "line 13: unexpected text";
        QTest::newRow("chain line with two values") << "norm_short_chain.txt" << "line 11: the chain line";
    }
    void damagedFileIsNamedByLineAndChangesNothing()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, where);
        QVERIFY(QFile::copy(dialogFixture(fixture), paramFile()));
        const QByteArray before = readText(paramFile());
        MessageBoxCatcher boxes;
        TessalynNormDialog *d = open();
        expectOneLineFault(boxes, paramFile(), where);
        // The defaults stand, and the load button's read changes no field.
        QCOMPARE(d->Burnin->text(), QString("5000"));
        QCOMPARE(d->MuPropSigma->text(), QString("0.1"));
        enter(d->MuPropSigma, "0.5");
        d->loadParamsFrom(dialogFixture(fixture));
        QCOMPARE(boxes.texts().size(), 2);
        QCOMPARE(d->MuPropSigma->text(), QString("0.5"));
        QVERIFY(noSlotStored(d->eek));
        QCOMPARE(readText(paramFile()), before);
    }

    // A value the form's field would not take is refused with its line, the
    // field and the value, and nothing of the file reaches the form.
    void outOfRangeValueIsRefusedNamingFieldAndValue_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("where");
        const QByteArray moves = "0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n";
        QTest::newRow("burn-in 1e12") << "BAYESNORM\n/a\n1.5\n0\n0\n" + moves + "1e12 9 9\n"
                                      << "line 11: the burn-in \"1e12\" is refused";
        QTest::newRow("thinning 0") << "BAYESNORM\n/a\n1.5\n0\n0\n" + moves + "9 9 0\n"
                                    << "line 11: the thinning \"0\" is refused";
        QTest::newRow("error-scale bound 1e7") << "BAYESNORM\n/a\n-1\n1e7 2\n0.1 0\n0\n0\n" + moves + "9 9 9\n"
                                               << "line 4: the lower error-scale bound \"1e7\" is refused";
        QTest::newRow("-nan stage 2 proposal")
            << QByteArray("BAYESNORM\n/a\n1.5\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n-nan 0\n9 9 9\n")
            << "line 10: the stage 2 data proposal scale \"-nan\" is refused";
    }
    void outOfRangeValueIsRefusedNamingFieldAndValue()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, where);
        writeText(paramFile(), text);
        MessageBoxCatcher boxes;
        TessalynNormDialog *d = open();
        expectOneLineFault(boxes, paramFile(), where);
        QCOMPARE(d->Burnin->text(), QString("5000"));
        QCOMPARE(d->ErrorScaleMin->text(), QString("1.0"));
        QVERIFY(ok()->isEnabled());
        QVERIFY(noSlotStored(d->eek));
    }

    // A sigma range with a bound of 0 is refused at OK, saying why, not
    // only when the run starts; nothing is written.
    void sigmaRangeFromZeroIsRefusedAtOk()
    {
        TessalynNormDialog *d = open();
        enter(d->SigmaScaleMin, "0");
        enter(d->SigmaScaleMax, "50");
        QVERIFY(ok()->isEnabled());
        MessageBoxCatcher boxes;
        QTest::mouseClick(ok(), Qt::LeftButton);
        QCOMPARE(boxes.titles(), QStringList{"Tessalyn"});
        QVERIFY2(boxes.texts().at(0).contains("The sigma range 0 to 50 is refused: both bounds must lie above 0"),
                 qPrintable(boxes.texts().at(0)));
        QVERIFY(!d->IOK);
        QVERIFY(d->isVisible());
        QVERIFY(!QFile::exists(paramFile()));
    }

    void foreignHeaderIsRefused_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("trailing blank") << QByteArray("BAYESNORM ");
        QTest::newRow("skew file") << QByteArray("BAYESSKEW");
        QTest::newRow("empty file") << QByteArray();
    }
    void foreignHeaderIsRefused()
    {
        QFETCH(QByteArray, header);
        const QByteArray text = header.isEmpty() ? QByteArray() : header + "\n/a\n7\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n1 2 3\n";
        writeText(paramFile(), text);
        MessageBoxCatcher boxes;
        TessalynNormDialog *d = open();
        QCOMPARE(boxes.titles(), QStringList{"Tessalyn file has wrong format"});
        QCOMPARE(boxes.texts().at(0), QString("Will not open file %1 as a previous run parameter file").arg(paramFile()));
        QCOMPARE(d->ErrorScaleMin->text(), QString("1.0"));
    }

    void loadButtonReadsAnotherFileAndMarksSampledScale()
    {
        TessalynNormDialog *d = open();
        MessageBoxCatcher boxes;
        d->loadParamsFrom(dialogFixture("norm_crlf_sampled.txt"));
        QVERIFY(boxes.texts().isEmpty());
        QVERIFY(d->IALPHA);
        QCOMPARE(d->ErrorScaleMax->text(), QString("2"));
        QCOMPARE(d->PiAccept->text(), QString("0.21"));
        QCOMPARE(d->SavedParamsFile, paramFile());
        QVERIFY(!QFile::exists(paramFile()));

        d->loadParamsFrom(work->path("missing.txt"));
        QCOMPARE(boxes.titles(), QStringList{"Tessalyn"});
        QVERIFY(boxes.texts().at(0).startsWith("Cannot Open Previous Run file " + work->path("missing.txt")));
    }

    void failedWriteIsReportedAndKeepsTheDialogOpen()
    {
        TessalynNormDialog *d = open();
        MyPath = work->path("no-such-directory/");
        MessageBoxCatcher boxes;
        QTest::mouseClick(ok(), Qt::LeftButton);
        QCOMPARE(boxes.titles(), QStringList{"Tessalyn"});
        QVERIFY(boxes.texts().at(0).startsWith("Cannot write file " + MyPath + "normprevious.txt"));
        QVERIFY(!d->IOK);
        QVERIFY(d->isVisible());
    }
};

QTEST_MAIN(NormDialogTest)
#include "test_tessalynnormdialog.moc"
