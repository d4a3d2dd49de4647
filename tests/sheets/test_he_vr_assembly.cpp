// The whole road of (U-Th-Sm)/He and vitrinite data: three apatite analyses
// (one zoned, one broken) and one vitrinite value typed into the sheets, the
// sample data file assembled by the sample settings dialog, that file read
// by the engine's set-up into the same analyses, and a short run that
// scores them.

#include "../../src/sheets/ui_vitrinitedialog.h"
#include "../../src/sheets/ui_hedialog.h"
#include "../../src/sheets/ui_heg2015dialog.h"
#include "../../src/sheets/ui_hezoneddialog.h"
#include "../dialogs/samplesettings_test_support.h"
#include "he_test_support.h"
#include "hediff.h"
#include "prior_file.h"
#include "run_state.h"
#include "set_up_fix.h"
#include "track_mcmc_fix.h"
#include "vitrinitedialog.h"

#include <QtTest>
#include <cmath>

namespace {

// Fields of an analysis record in the run state (MHe_obs[analysis][field][set]).
enum { FieldHe = 0, FieldU = 1, FieldTh = 2, FieldAge = 3, FieldErr = 4, FieldRadius = 5, FieldSm = 11 };

// The analyses as the user types them: He, U, Th, Sm, age, error, length, width, thickness.
const QStringList Zoned = {"8", "100", "50", "10", "45.6", "2.3", "45.5", "", ""};
const QStringList Broken = {"0", "20", "40", "5", "30.2", "1.5", "120", "60", "50"};
const QStringList Plain = {"3200", "15", "25", "3", "", "", "70", "", ""};

const char *const BoxPrior = "3\n120 20 100 50 100 0 0\n40 30 60 40\n10 5\n";

struct TypedAnalysis
{
    float he, u, th, sm, age, err, length, width, thickness;
    double eject; // microns
};

TypedAnalysis onSheet(const HeDialog &d)
{
    return {d.HeNcclineEdit->text().toFloat(),      d.UlineEdit->text().toFloat(),
            d.ThlineEdit->text().toFloat(),         d.SmlineEdit->text().toFloat(),
            d.HeAgelineEdit->text().toFloat(),      d.HeAgeErrorlineEdit->text().toFloat(),
            d.HeLengthlineEdit->text().toFloat(),   d.HeWidthlineEdit->text().toFloat(),
            d.HeThicknesslineEdit->text().toFloat(), d.HeEjectlineEdit->text().toDouble()};
}

void fillZones(HeDialog &d)
{
    HeZonedDialog *z = d.MyHeZonedDialog;
    const QStringList rows[3] = {{"0", "100", "50", "10"}, {"22.75", "60", "30", "5"}, {"45.5", "40", "20", "2"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            z->setFormula(r, c, rows[r][c]);
    z->buttonBox->button(QDialogButtonBox::Ok)->click();
}

} // namespace

class TestHeVrAssembly : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useProgramLocale(); }
    void init() { resetHeliumGlobals(); }
    void cleanup()
    {
        CloseRunOutputFiles();
        freeAllSetupMemory();
        GEN_SYNTHETIC = 0;
        OUTPUT3 = 0;
        ndata_sets = 0;
        Arbel = 0;
    }

    void typedAnalysesReachTheRunAndAreScored()
    {
        ScratchWorkDir work;

        // ---- The helium sheet: three apatite grains --------------------------------------
        TypedAnalysis typed[3];
        auto he = freshSheet();
        fillHeader(*he, "Rock HV");
        type(*he, Zoned);
        whenWaiting(*he, fillZones);
        he->ZonedcheckBox->click();
        QVERIFY(he->Zoned);
        typed[0] = onSheet(*he);
        he->SavepushButton->click();

        he->SpherecomboBox->setCurrentIndex(3); // 1T fragment: a broken grain
        emit he->SpherecomboBox->activated(3);
        type(*he, Broken);
        typed[1] = onSheet(*he);
        he->SavepushButton->click();

        he->SpherecomboBox->setCurrentIndex(0);
        emit he->SpherecomboBox->activated(0);
        type(*he, Plain);
        he->AgecheckBox->click(); // "Calculate Age (uncorrected)"
        QVERIFY(!he->HeAgelineEdit->text().isEmpty());
        typed[2] = onSheet(*he);
        QVERIFY2(showsAgeWithin(he->HeAgelineEdit->text(), Calc_Age(15, 25, 3200, 3)), qPrintable(he->HeAgelineEdit->text()));
        ok(*he)->click();
        QVERIFY(he->OKed);
        QCOMPARE(he->NHe, 3);
        const HeZonedDialog *zones = he->MyHeZonedDialog;

        // ---- The vitrinite sheet: one calibrating value ----------------------------------
        VitriniteDialog vr(nullptr, 1, false);
        QCOMPARE(vr.SampleID->text(), QString("Rock HV"));
        vr.VR_lineEdit->setText("0.85");
        vr.ERR_lineEdit->setText("0.05");
        vr.VR_lineEdit->selectAll();
        vr.CalibratecheckBox->click();
        vr.buttonBox->button(QDialogButtonBox::Ok)->click();
        QVERIFY(vr.OKed);
        QCOMPARE(vr.N_VR, 1);

        // ---- The sample settings dialog assembles the sample file --------------------------
        SampleArgs args;
        args.MFileName = "Rock HV";
        args.NHe = he->NHe;
        args.N_VR = vr.N_VR;
        auto settings = args.make();
        settings->MYSAVE = false;
        const QString target = work.path("rockhv.txt");
        settings->MyfileName = target;
        QVERIFY(settings->saveAs());

        // ---- The engine reads the same analyses -------------------------------------------
        work.write("TRACKMCMCFILES.txt", target.toLocal8Bit() + "\n");
        work.write("MTdata.txt", BoxPrior);
        nzr1R = nzr2R = -1;
        QByteArray dir = (work.dir.path() + "/").toLocal8Bit();
        double timeMax = 0;
        int hier = 0;
        QVERIFY2(setup(1, &timeMax, &hier, dir.size(), dir.data()) >= 0, SetupMessage);
        QCOMPARE(MNHe[0], 3);
        QCOMPARE(HeRaddamSample[0], 0);
        for (int a = 0; a < 3; ++a) {
            const TypedAnalysis &t = typed[a];
            QCOMPARE(MHe_obs[a][FieldHe][0], t.he);
            QCOMPARE(MHe_obs[a][FieldU][0], t.u);
            QCOMPARE(MHe_obs[a][FieldTh][0], t.th);
            QCOMPARE(MHe_obs[a][FieldSm][0], t.sm);
            QCOMPARE(MHe_obs[a][FieldAge][0], t.age);
            QCOMPARE(MHe_obs[a][FieldErr][0], t.err);
            QCOMPARE(HeMineral[a][0], 0);   // apatite
            QCOMPARE(HeMineralP[a][0], 2);  // sphere
            QCOMPARE(MRaddam[a][0], 0);
            QCOMPARE(MDo[a][0], 0.005f);
            QCOMPARE(MEa[a][0], 138000.0f);
            QCOMPARE(MHe_eject[a][0], float(t.eject * 1e-6));
            QCOMPARE(MySampleHe[a][0], 0);
        }
        // The zoned grain: its radius and the zone profile of the zoned-grain sheet.
        QCOMPARE(MHe_obs[0][FieldRadius][0], 45.5f);
        QCOMPARE(M_IsZoned[0], 3);
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(Z_R_zonedInput[0][k], double(zones->R[k]));
            QCOMPARE(Z_USpatialInput[0][k], double(zones->U[k]));
            QCOMPARE(Z_ThSpatialInput[0][k], double(zones->Th[k]));
            QCOMPARE(Z_SmSpatialInput[0][k], double(zones->Sm[k]));
        }
        QCOMPARE(He43Moves[0], 5); // "Do not vary zoning"
        // The broken grain: a 1T fragment of the typed size.
        QCOMPARE(BrokenCrystal[0][1], 1);
        QCOMPARE(BrokenCrystalSize[0][1][0], typed[1].length);
        QCOMPARE(BrokenCrystalSize[0][1][1], typed[1].width);
        QCOMPARE(BrokenCrystalSize[0][1][2], typed[1].thickness);
        QCOMPARE(BrokenCrystal[0][2], 0);
        QCOMPARE(MHe_obs[2][FieldRadius][0], 70.0f);
        // The vitrinite value with the EasyRo kinetics.
        QCOMPARE(NVR[0], 1);
        QCOMPARE(MVR[0], 0.85f);
        QCOMPARE(MVRErr[0], 0.05f);
        QCOMPARE(MVRconstrain[0], 1);
        QCOMPARE((QList<float>{MVRa[0], MVRb[0], MVRc[0], MVRd[0]}), (QList<float>{-1.6f, 3.7f, 0.0f, 0.0f}));
        QCOMPARE(MNVR_E[0], 20);
        for (int k = 0; k < 20; ++k) {
            QCOMPARE(MVREa[k][0], vr.formula(k, 0).toDouble());
            QCOMPARE(MVRF[k][0], vr.formula(k, 1).toDouble());
            QCOMPARE(MVRA[k][0], vr.formula(k, 2).toDouble());
        }

        // ---- A short run scores them ---------------------------------------------------
        trackmcmc(0, 0, 4, 6, 2, 2.0f, 5.0f, 5.0f, 10.0f, 3.0f, 0.1f, 0.1f, 0.1f, 1, 0);
        CloseRunOutputFiles();
        const QString summary = QString::fromLocal8Bit(work.read("CorvaneSummary.txt"));
        QVERIFY(summary.contains("He = 3 "));
        QVERIFY(summary.count("HeR = ") >= 3);
        const QStringList heLines = summary.split('\n').filter("HeR = ");
        QVERIFY(!heLines.isEmpty());
        for (const QString &line : heLines.mid(0, 3)) {
            const double predicted = line.section(' ', 6, 6).toDouble();
            QVERIFY2(predicted > 0 && std::isfinite(predicted), qPrintable(line));
        }
        const QStringList vrLines = summary.split('\n').filter(QRegularExpression("^VR = "));
        QVERIFY(!vrLines.isEmpty());
        QVERIFY2(vrLines.first().section(' ', 3, 3) == "0.850", qPrintable(vrLines.first()));
        QVERIFY(!summary.contains(QRegularExpression("\\b-?(nan|inf)\\b")));
    }
};

QTEST_MAIN(TestHeVrAssembly)
#include "test_he_vr_assembly.moc"
