// The thermal-history prior dialog: its defaults, input checks and the prior
// file it writes, read back by the sampler's own reader, and files read back
// into the dialog.
#include <QtTest>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "offsetdialog.h"
#include "scripted_prompts.h"
#include "thermalhistorypdialog.h"
#include "thermalhistoryprior.h"

#include "prior_file.h"
#include "run_state.h"
#include "track_mcmc_fix.h"

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(TEST_DATA_DIR "/prior_dialog/") + name;
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

void writeText(const QString &path, const QString &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

} // namespace

class ThermalHistoryPDialogTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;
    QByteArray enginePrefix;
    char *savedMyfoo = nullptr;

    QString priorPath() const { return dir->path() + "/MTdata.txt"; }

    std::unique_ptr<ThermalHistoryPDialog> makeDialog(int nfiles, float maxAge = 0.0f, double timeMaxTt = 100.0)
    {
        return std::make_unique<ThermalHistoryPDialog>(nullptr, maxAge, timeMaxTt, nfiles, false, dir->path());
    }

    template <class W>
    static W *child(QWidget *d, const char *name)
    {
        W *w = d->findChild<W *>(QString::fromLatin1(name));
        if (!w) qFatal("no widget %s", name);
        return w;
    }
    static QLineEdit *edit(QWidget *d, const char *name) { return child<QLineEdit>(d, name); }
    static QLabel *label(QWidget *d, const char *name) { return child<QLabel>(d, name); }
    static QCheckBox *box(QWidget *d, const char *name) { return child<QCheckBox>(d, name); }
    static QPushButton *okButton(QWidget *d)
    {
        return child<QDialogButtonBox>(d, "buttonBox")->button(QDialogButtonBox::Ok);
    }
    static QString boxSuffix(int k) { return k == 1 ? QString() : QStringLiteral("_%1").arg(k); }
    static QLineEdit *boxField(QWidget *d, const char *stem, int k)
    {
        return edit(d, (QByteArray(stem) + boxSuffix(k).toLatin1()).constData());
    }
    static QCheckBox *boxCheck(QWidget *d, int k)
    {
        return box(d, (QByteArray("ConstraincheckBox") + boxSuffix(k).toLatin1()).constData());
    }

    // Types into a field as a user would and leaves it with Return.
    static void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    static void fillBox(QWidget *d, int k, const QStringList &values)
    {
        type(boxField(d, "TimeMinClineEdit", k), values[0]);
        type(boxField(d, "TimeMaxClineEdit", k), values[1]);
        type(boxField(d, "TempMinClineEdit", k), values[2]);
        type(boxField(d, "TempMaxClineEdit", k), values[3]);
    }

    void readWithEngine(int dataSets)
    {
        ndata_sets = dataSets;
        QCOMPARE(Get_TTData(), 0);
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        enginePrefix = QFile::encodeName(dir->path() + "/");
        enginePrefix.append('\0');
        savedMyfoo = myfoo;
        myfoo = enginePrefix.data();
        Gradient = 0;
        NTIME_MIN = 1;
        FixPresTemp = 1;
        DeltaT = -1;
        dTdz = -1;
        ElevationDiff = 1;
        ElevationDiffModel = 1;
        StratTimeMax = 0;
        TmaxVR = 0;
        HaveAr = HaveKAr = He43MDD = HaveFTZr = HaveOSLData = HaveFT = HaveHe = HaveHeZr = 0;
        RateTolerance = 0;
        MaxdTdt = 0;
    }

    void cleanup()
    {
        myfoo = savedMyfoo;
        ndata_sets = 0;
        ReleasePriorArrays();
        dir.reset();
    }

    // ---- Defaults from the data of the last check ---------------------------

    void defaultBoxesFollowTheData_data()
    {
        QTest::addColumn<QVector<int>>("flags");  // Ar, KAr, He43MDD, FTZr, OSL, FT, He, HeZr
        QTest::addColumn<float>("tmaxVR");
        QTest::addColumn<double>("timeMaxTt");
        QTest::addColumn<double>("stratTimeMax");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("temperature");

        const QVector<int> none(8, 0);
        QTest::newRow("nothing checked yet") << none << 0.0f << 0.0 << 0.0 << "1.00" << "70";
        QTest::newRow("apatite tracks") << QVector<int>{0, 0, 0, 0, 0, 1, 0, 0} << 0.0f << 123.456 << 0.0 << "123.46"
                                        << "70";
        QTest::newRow("luminescence alone") << QVector<int>{0, 0, 0, 0, 1, 0, 0, 0} << 0.0f << 10.0 << 0.0 << "0.5"
                                            << "50";
        QTest::newRow("luminescence with tracks") << QVector<int>{0, 0, 0, 0, 1, 1, 0, 0} << 0.0f << 10.0 << 0.0
                                                  << "10.00" << "70";
        QTest::newRow("argon") << QVector<int>{1, 0, 0, 0, 0, 0, 0, 0} << 0.0f << 100.0 << 0.0 << "100.00" << "400";
        QTest::newRow("helium multi-domain") << QVector<int>{1, 0, 1, 0, 0, 0, 0, 0} << 0.0f << 100.0 << 0.0
                                             << "100.00" << "100";
        QTest::newRow("K-Ar ages") << QVector<int>{0, 1, 0, 0, 0, 0, 0, 0} << 0.0f << 100.0 << 0.0 << "100.00"
                                   << "400";
        QTest::newRow("span above 1000 Ma") << none << 0.0f << 1200.0 << 0.0 << "1200.00" << "400";
        QTest::newRow("vitrinite 180") << none << 180.0f << 100.0 << 0.0 << "100.00" << "90";
        QTest::newRow("vitrinite 140") << none << 140.0f << 100.0 << 0.0 << "100.00" << "70";
        QTest::newRow("zircon tracks, vitrinite 500") << QVector<int>{0, 0, 0, 1, 0, 0, 0, 0} << 500.0f << 100.0
                                                      << 0.0 << "100.00" << "250";
        QTest::newRow("zircon tracks, vitrinite 400") << QVector<int>{0, 0, 0, 1, 0, 0, 0, 0} << 400.0f << 100.0
                                                      << 0.0 << "100.00" << "200";
        QTest::newRow("zircon helium") << QVector<int>{0, 0, 0, 0, 0, 0, 0, 1} << 0.0f << 100.0 << 0.0 << "100.00"
                                       << "100";
        QTest::newRow("stratigraphic age widens the box") << none << 0.0f << 100.0 << 300.0 << "150.00" << "70";
        QTest::newRow("negative span becomes 1") << none << 0.0f << -5.0 << 0.0 << "1.00" << "70";
    }

    void defaultBoxesFollowTheData()
    {
        QFETCH(QVector<int>, flags);
        QFETCH(float, tmaxVR);
        QFETCH(double, timeMaxTt);
        QFETCH(double, stratTimeMax);
        HaveAr = flags[0];
        HaveKAr = flags[1];
        He43MDD = flags[2];
        HaveFTZr = flags[3];
        HaveOSLData = flags[4];
        HaveFT = flags[5];
        HaveHe = flags[6];
        HaveHeZr = flags[7];
        TmaxVR = tmaxVR;
        StratTimeMax = stratTimeMax;
        auto d = makeDialog(1, 0.0f, timeMaxTt);
        QFETCH(QString, time);
        QFETCH(QString, temperature);
        QCOMPARE(edit(d.get(), "TimeMinlineEdit")->text(), time);
        QCOMPARE(edit(d.get(), "TimeMaxlineEdit")->text(), time);
        QCOMPARE(edit(d.get(), "TempMinlineEdit")->text(), temperature);
        QCOMPARE(edit(d.get(), "TempMaxlineEdit")->text(), temperature);
        QCOMPARE(edit(d.get(), "MaxRateEdit")->text(), QString("1000"));
        QVERIFY(okButton(d.get())->isEnabled());
    }

    void openedBeforeAnyDataCheck()
    {
        // The run state as the original program starts it: no profile, no
        // present-day temperature from the samples.
        FixPresTemp = 0;
        DeltaT = 0;
        dTdz = 0;
        ElevationDiffModel = 0;
        auto d = makeDialog(0);
        QWidget *w = d.get();
        QCOMPARE(label(w, "MaxAgeLabel")->text(), QString("Oldest Age in profile = 0.0 Ma"));
        QVERIFY(label(w, "OldestStratAge")->isHidden());
        QCOMPARE(edit(w, "PTempMinlineEdit")->text(), QString("10"));
        QCOMPARE(edit(w, "PTempMaxlineEdit")->text(), QString("10"));
        QVERIFY(!edit(w, "PTempMinlineEdit")->isEnabled());
        QVERIFY(!edit(w, "PTempMaxlineEdit")->isEnabled());
        const char *fields[] = {"OffsetMeanlineEdit", "OffsetRangelineEdit", "POffsetMeanlineEdit",
                                "POffsetRangelineEdit"};
        const char *expected[] = {"0.00", "0.00", "0.00", "0"};
        for (int k = 0; k < 4; k++) {
            QCOMPARE(edit(w, fields[k])->text(), QString(expected[k]));
            QVERIFY(!edit(w, fields[k])->isEnabled());
        }
        QCOMPARE(label(w, "label_23")->text(), QString("0.000"));
        QCOMPARE(label(w, "label_24")->text(), QString("0.000"));
        QCOMPARE(label(w, "label_25")->text(), QString("0.000"));
        QCOMPARE(label(w, "label_26")->text(), QString("0"));
        QVERIFY(okButton(w)->isEnabled());
        QCOMPARE(d->iOffsetVary, 1);
        QCOMPARE(d->Ntime, 2);
        QVERIFY(!d->isConstrained);
        QCOMPARE(edit(w, "lineEditdT")->text(), QString("FH"));
        QVERIFY(edit(w, "lineEditdT")->isHidden());
        QVERIFY(child<QSpinBox>(w, "NumberTtspinBox")->isHidden());
        QCOMPARE(d->windowTitle(), QString("Corvane General Thermal History"));
    }

    void oneDataFileHidesTheOffsets()
    {
        auto d = makeDialog(1);
        QWidget *w = d.get();
        for (const char *name : {"OffsetMeanlineEdit", "OffsetRangelineEdit", "POffsetMeanlineEdit",
                                 "POffsetRangelineEdit"}) {
            QCOMPARE(edit(w, name)->text(), QString("0"));
            QVERIFY(!edit(w, name)->isEnabled());
        }
        QVERIFY(!box(w, "OffsetcheckBox")->isEnabled());
        for (const char *name : {"label_23", "label_24", "label_25", "label_26", "label_27", "label_28"})
            QVERIFY(label(w, name)->isHidden());
        QCOMPARE(label(w, "label_30")->text(), QString("Elevation difference = "));
    }

    void profileOffsetsDefaultFromTheGradient_data()
    {
        QTest::addColumn<int>("gradientMode");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::newRow("offset mode") << 0 << "25.50" << "30.000";
        QTest::newRow("gradient mode") << 1 << "30.00" << "25.500";
    }

    void profileOffsetsDefaultFromTheGradient()
    {
        // Samples that fix no present-day temperature: the set-up's offset is
        // 30 deg C/km over the reference samples' 0.85 km.
        QFETCH(int, gradientMode);
        Gradient = gradientMode;
        ElevationDiffModel = 0.85f;
        ElevationDiff = 1.2345f;
        DeltaT = 30 * 0.85f;
        auto d = makeDialog(3);
        QWidget *w = d.get();
        QFETCH(QString, field);
        QFETCH(QString, label);
        const char *fields[] = {"OffsetMeanlineEdit", "OffsetRangelineEdit", "POffsetMeanlineEdit",
                                "POffsetRangelineEdit"};
        const char *labels[] = {"label_23", "label_24", "label_25", "label_26"};
        for (int k = 0; k < 4; k++) {
            QCOMPARE(edit(w, fields[k])->text(), field);
            QCOMPARE(this->label(w, labels[k])->text(), label);
        }
        QCOMPARE(this->label(w, "label_30")->text(), QString("Elevation difference = 1230.0 m 850.0 m "));
        QCOMPARE(this->label(w, "label_14")->text(),
                 gradientMode ? QString("Gradient (°C/km)") : QString("Temp. Offset (°C)"));
    }

    // Samples that fix no present-day temperature leave the set-up's offset at
    // -1 and the prior's present-day temperature sampled (FixPresTemp 1): the
    // offsets start from 30 +- 10 deg C/km over the reference samples' 1.4 km,
    // the present-day offset sampled too. Without height between the
    // reference samples there is no offset to draw: the fields stay disabled.
    void profileWithoutPresentDayTemperaturesOffersTheGradient_data()
    {
        QTest::addColumn<int>("gradientMode");
        QTest::addColumn<float>("elevationDiff");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("offset mode") << 0 << 1.4f << QStringList{"42.00", "14.00", "42.00", "14.00"}
                                     << QStringList{"30", "10", "30", "10"} << true;
        QTest::newRow("gradient mode") << 1 << 1.4f << QStringList{"30", "10", "30", "10"}
                                       << QStringList{"42.00", "14.00", "42.00", "14.00"} << true;
        QTest::newRow("reference samples at one height")
            << 0 << 0.0f << QStringList{"0.0", "0.0", "0.0", "0.0"}
            << QStringList{"0.000", "0.000", "0.000", "0.000"} << false;
    }

    void profileWithoutPresentDayTemperaturesOffersTheGradient()
    {
        QFETCH(int, gradientMode);
        QFETCH(float, elevationDiff);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, labels);
        QFETCH(bool, enabled);
        Gradient = gradientMode;
        FixPresTemp = 1;
        DeltaT = -1;
        dTdz = -1;
        ElevationDiff = 1.7f;
        ElevationDiffModel = elevationDiff;
        auto d = makeDialog(5);
        QWidget *w = d.get();
        const char *names[] = {"OffsetMeanlineEdit", "OffsetRangelineEdit", "POffsetMeanlineEdit",
                               "POffsetRangelineEdit"};
        const char *labelNames[] = {"label_23", "label_24", "label_25", "label_26"};
        for (int k = 0; k < 4; k++) {
            QCOMPARE(edit(w, names[k])->text(), fields[k]);
            QCOMPARE(edit(w, names[k])->isEnabled(), enabled);
            QCOMPARE(label(w, labelNames[k])->text(), labels[k]);
        }
        if (!enabled) return;
        QVERIFY(okButton(w)->isEnabled());
        d->WriteParams();
        PriorFileContents written;
        QString error;
        QVERIFY2(readPriorFile(priorPath(), written, &error) == PriorRead::Loaded, qPrintable(error));
        QCOMPARE(written.offsets.mid(1), fields);
    }

    // A profile whose reference samples stand at one elevation has no
    // offset between them: whatever the present-day temperatures or a prior
    // file give, the dialog shows the offsets as 0, offers no notice and
    // writes offsets the sampler holds at 0 (it then proposes no offset move).
    void profileAtOneHeightSamplesNoOffset_data()
    {
        QTest::addColumn<float>("deltaT");
        QTest::addColumn<int>("fixPresTemp");
        QTest::addColumn<QString>("priorFile");
        QTest::newRow("present temperatures 5 and 10 C") << 5.0f << 0 << "";
        QTest::newRow("equal present temperatures") << 0.0f << 0 << "";
        QTest::newRow("no present temperature, prior's own sampled") << -1.0f << 1 << "";
        QTest::newRow("no present temperature, each sample's own") << -1.0f << 0 << "";
        QTest::newRow("a prior file with offsets") << -1.0f << 1 << "hand_written.txt";
        QTest::newRow("a prior file with zero offsets") << -1.0f << 1 << "zero_offset_profile.txt";
    }

    void profileAtOneHeightSamplesNoOffset()
    {
        QFETCH(float, deltaT);
        QFETCH(int, fixPresTemp);
        QFETCH(QString, priorFile);
        DeltaT = deltaT;
        FixPresTemp = fixPresTemp;
        ElevationDiff = ElevationDiffModel = 0;
        if (!priorFile.isEmpty()) QVERIFY(QFile::copy(fixture(priorFile), priorPath()));
        auto d = makeDialog(2);
        QWidget *w = d.get();
        QCOMPARE(label(w, "label_30")->text(), QString("Elevation difference = 0.0 m 0.0 m "));
        for (const char *name : {"OffsetMeanlineEdit", "OffsetRangelineEdit", "POffsetMeanlineEdit",
                                 "POffsetRangelineEdit"}) {
            QCOMPARE(edit(w, name)->text(), QString("0.0"));
            QVERIFY(!edit(w, name)->isEnabled());
            QVERIFY(!edit(w, name)->toolTip().isEmpty());
        }
        QVERIFY(!box(w, "OffsetcheckBox")->isChecked());
        QVERIFY(!box(w, "OffsetcheckBox")->isEnabled());
        QCOMPARE(d->iOffsetVary, 1);
        QVERIFY(!d->MyOffsetDialog);
        QVERIFY(okButton(w)->isEnabled());

        okButton(w)->click();
        QVERIFY(okButton(w)->isEnabled());
        const QStringList lines = readText(priorPath()).split('\n');
        QCOMPARE(lines.value(lines.size() - 3), QString("1 0.0 0.0 0.0 0.0"));
        readWithEngine(2);
        QCOMPARE(offmin, 0.0f);
        QCOMPARE(offmax, 0.0f);
        QCOMPARE(poffmin, 0.0f);
        QCOMPARE(poffmax, 0.0f);
        QCOMPARE(joffset, 1);
    }

    void agesAreShown()
    {
        StratTimeMax = 300;
        auto d = makeDialog(1, 12.34f);
        QCOMPARE(label(d.get(), "MaxAgeLabel")->text(), QString("Oldest Age in profile = 12.3 Ma"));
        QCOMPARE(label(d.get(), "OldestStratAge")->text(), QString("Oldest Strat Age = 300.0 Ma"));
        QVERIFY(!label(d.get(), "OldestStratAge")->isHidden());
    }

    // ---- Writing: the sampler reads what the dialog shows ---------------------

    void okWritesWhatTheSamplerReads()
    {
        Gradient = 1;
        ElevationDiffModel = 2;
        DeltaT = 20;
        auto d = makeDialog(2);
        QWidget *w = d.get();
        d->show();
        type(edit(w, "TimeMinlineEdit"), "200");
        type(edit(w, "TimeMaxlineEdit"), "100");
        type(edit(w, "TempMinlineEdit"), "100");
        type(edit(w, "TempMaxlineEdit"), "90");
        type(edit(w, "MaxRateEdit"), "5");  // shows the tolerance field
        QVERIFY(!edit(w, "lineEditdT")->isHidden());
        type(edit(w, "lineEditdT"), "2.50");
        child<QRadioButton>(w, "NoReheatingradioButton")->setChecked(true);
        fillBox(w, 1, {"150", "10", "80", "10"});
        fillBox(w, 3, {"60", "20", "40", "15"});
        type(edit(w, "PTempMinlineEdit"), "12");
        type(edit(w, "PTempMaxlineEdit"), "0");
        type(edit(w, "OffsetMeanlineEdit"), "20");
        type(edit(w, "OffsetRangelineEdit"), "10");
        type(edit(w, "POffsetMeanlineEdit"), "5");
        type(edit(w, "POffsetRangelineEdit"), "2");
        QTest::mouseClick(box(w, "OffsetcheckBox"), Qt::LeftButton);
        QCOMPARE(d->iOffsetVary, 0);
        QCOMPARE(d->Ntime, 4);
        QVERIFY(okButton(w)->isEnabled());

        QTest::mouseClick(okButton(w), Qt::LeftButton);
        QVERIFY(d->isHidden());
        QCOMPARE(readText(priorPath()), QString("4\n200 100 100 90 5 1 2.5\n150 10 80 -10\n60 20 40 -15\n"
                                                "12 -0\n0 20 10 5 2\n1\n"));
        QCOMPARE(RateTolerance, 2.5f);

        readWithEngine(2);
        QCOMPARE(ntime, 3);
        const double expected[4][4] = {{200, 100, 100, 90}, {150, 10, 80, -10}, {60, 20, 40, -15}, {0, 0, 12, 0}};
        for (int i = 0; i <= 3; i++) {
            QCOMPARE(timee[i], expected[i][0]);
            QCOMPARE(etime[i], expected[i][1]);
            QCOMPARE(temp[i], expected[i][2]);
            QCOMPARE(etemp[i], expected[i][3]);
        }
        QCOMPARE(rnfixed, 3);  // both boxes and the marked present day
        QCOMPARE(rtemp_err_fixed[0], 10.0f);
        QCOMPARE(MaxdTdt, 5.0);
        QCOMPARE(NoReheat, 1);
        QCOMPARE(RateTolerance, 2.5f);
        QCOMPARE(joffset, 0);
        QCOMPARE(offmin, 10.0f);
        QCOMPARE(offmax, 30.0f);
        QCOMPARE(poffmin, 3.0f);
        QCOMPARE(poffmax, 7.0f);
    }

    void countMatchesTheCheckedBoxes_data()
    {
        QTest::addColumn<int>("boxes");
        QTest::addColumn<int>("lines");
        QTest::newRow("none") << 0 << 5;
        QTest::newRow("two") << 2 << 7;
        QTest::newRow("all five") << 5 << 10;
    }

    void countMatchesTheCheckedBoxes()
    {
        QFETCH(int, boxes);
        auto d = makeDialog(1);
        for (int k = 1; k <= boxes; k++) {
            const QString t = QString::number(100 - 15 * k);
            fillBox(d.get(), k, {t, "5", "50", "5"});
        }
        QCOMPARE(d->Ntime, 2 + boxes);
        d->WriteParams();
        const QStringList written = readText(priorPath()).split('\n', Qt::SkipEmptyParts);
        QFETCH(int, lines);
        QCOMPARE(written.size(), lines);
        QCOMPARE(written.first(), QString::number(2 + boxes));
        QCOMPARE(written.at(3 + boxes), QString("1 0.0 0.0 0.0 0.0"));  // one file: no offsets
        readWithEngine(1);
        QCOMPARE(ntime, 1 + boxes);
        QCOMPARE(rnfixed, boxes);  // the present day (10 +- 10) stays free
    }

    void rangesAreMarkedForTheSampler_data()
    {
        QTest::addColumn<QString>("boxRange");
        QTest::addColumn<QString>("presentMean");
        QTest::addColumn<QString>("presentRange");
        QTest::addColumn<QString>("boxLine");
        QTest::addColumn<QString>("presentLine");
        QTest::addColumn<float>("presentHalfWidth");
        QTest::newRow("zero ranges") << "0" << "10" << "0" << "50 5 40 -0" << "10 -0" << 0.0f;
        QTest::newRow("free present day") << "10" << "10" << "5" << "50 5 40 -10" << "10 5" << 5.0f;
        QTest::newRow("tiny present range") << "2.5" << "10" << "0.0005" << "50 5 40 -2.5" << "10 -0.0005"
                                            << -0.0005f;
        QTest::newRow("negative present mean") << "1" << "-5" << "0" << "50 5 40 -1" << "-5 -0" << 0.0f;
        // A negative range typed by the user keeps a single minus sign.
        QTest::newRow("negative ranges typed") << "-10" << "10" << "-5" << "50 5 40 -10" << "10 -5" << -5.0f;
    }

    void rangesAreMarkedForTheSampler()
    {
        QFETCH(QString, boxRange);
        QFETCH(QString, presentMean);
        QFETCH(QString, presentRange);
        auto d = makeDialog(1);
        fillBox(d.get(), 1, {"50", "5", "40", boxRange});
        edit(d.get(), "PTempMinlineEdit")->setText(presentMean);
        edit(d.get(), "PTempMaxlineEdit")->setText(presentRange);
        d->WriteParams();
        const QStringList lines = readText(priorPath()).split('\n');
        QFETCH(QString, boxLine);
        QFETCH(QString, presentLine);
        QCOMPARE(lines.at(2), boxLine);
        QCOMPARE(lines.at(3), presentLine);
        readWithEngine(1);
        QFETCH(float, presentHalfWidth);
        QCOMPARE(float(etemp[2]), presentHalfWidth);
        QCOMPARE(temp[2], presentMean.toDouble());
        QVERIFY(etemp[1] <= 0);  // the box is a fixed entry
    }

    void toleranceIsWrittenAsANumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("trailing zero") << "2.50" << "2.5";
        QTest::newRow("empty") << "" << "0";
        QTest::newRow("as constructed") << "FH" << "0";
        QTest::newRow("many digits") << "1.23456789" << "1.23457";
    }

    void toleranceIsWrittenAsANumber()
    {
        auto d = makeDialog(1);
        QFETCH(QString, typed);
        edit(d.get(), "lineEditdT")->setText(typed);
        d->WriteParams();
        QFETCH(QString, written);
        QCOMPARE(readText(priorPath()).split('\n').at(1).split(' ').last(), written);
        QCOMPARE(RateTolerance, written.toFloat());
    }

    void cancelAndEscapeWriteNothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }

    void cancelAndEscapeWriteNothing()
    {
        QFETCH(bool, escape);
        auto d = makeDialog(1);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        if (escape)
            QTest::keyClick(d.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(child<QDialogButtonBox>(d.get(), "buttonBox")->button(QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        QVERIFY(d->isHidden());
        QVERIFY(!QFile::exists(priorPath()));
    }

    void writeFailureIsReported()
    {
        writeText(dir->path() + "/plain", "x");
        auto d = makeDialog(1);
        d->TFilename = dir->path() + "/plain/MTdata.txt";
        ScriptedPrompts user;
        user.answerWarning();
        d->WriteParams();
        QCOMPARE(user.count("warning"), 1);
        const QString text = user.last("warning")->text;
        QVERIFY2(text.startsWith("Cannot write file " + QDir::toNativeSeparators(d->TFilename) + ":\n"),
                 qPrintable(text));
    }

    // OK closes the dialog only once the prior is written: the typed values
    // stay in their fields for another try.
    void okThatCannotWriteKeepsTheDialogOpen()
    {
        writeText(dir->path() + "/plain", "x");
        auto d = makeDialog(1);
        d->TFilename = dir->path() + "/plain/MTdata.txt";
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QPushButton *ok = child<QDialogButtonBox>(d.get(), "buttonBox")->button(QDialogButtonBox::Ok);
        QVERIFY(ok->isEnabled());
        ScriptedPrompts user;
        user.answerWarning();
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(user.count("warning"), 1);
        QVERIFY(d->isVisible());
        QVERIFY(d->result() != QDialog::Accepted);
    }

    void minimumPointsFollowTheHiddenSpinBox()
    {
        NTIME_MIN = 4;
        auto d = makeDialog(1);
        auto *spin = child<QSpinBox>(d.get(), "NumberTtspinBox");
        QCOMPARE(spin->value(), 4);
        spin->setValue(6);
        QCOMPARE(NTIME_MIN, 6);
        NTIME_MIN = 1;
        d->WriteParams();
        QCOMPARE(NTIME_MIN, 6);
    }

    void zeroOffsetOnWriteDisablesOk()
    {
        DeltaT = -1;
        auto d = makeDialog(2);
        edit(d.get(), "OffsetMeanlineEdit")->setText("0");
        d->WriteParams();
        QVERIFY(!okButton(d.get())->isEnabled());
        QVERIFY(QFile::exists(priorPath()));
    }

    // ---- Reading ------------------------------------------------------------

    void handWrittenFileFillsTheDialog()
    {
        Gradient = 0;
        ElevationDiffModel = 2;
        QFile::copy(fixture("hand_written.txt"), priorPath());
        auto d = makeDialog(2);
        QWidget *w = d.get();
        QCOMPARE(d->Ntime, 5);
        QVERIFY(d->isConstrained);
        QCOMPARE(edit(w, "TimeMinlineEdit")->text(), QString("250"));
        QCOMPARE(edit(w, "TimeMaxlineEdit")->text(), QString("125"));
        QCOMPARE(edit(w, "TempMinlineEdit")->text(), QString("100"));
        QCOMPARE(edit(w, "TempMaxlineEdit")->text(), QString("100"));
        QCOMPARE(edit(w, "MaxRateEdit")->text(), QString("8.5"));
        QCOMPARE(MaxdTdt, 8.5);
        QVERIFY(child<QRadioButton>(w, "NoReheatingradioButton")->isChecked());
        QCOMPARE(RateTolerance, 2.5f);
        QCOMPARE(edit(w, "lineEditdT")->text(), QString("2.5"));
        QVERIFY(!edit(w, "lineEditdT")->isHidden());
        const char *ranges[] = {"10.0", "5.5", "0.0"};
        for (int k = 1; k <= 3; k++) {
            QVERIFY(boxCheck(w, k)->isChecked());
            QCOMPARE(boxField(w, "TempMaxClineEdit", k)->text(), QString(ranges[k - 1]));
        }
        QCOMPARE(boxField(w, "TimeMinClineEdit", 2)->text(), QString("120"));
        for (int k = 4; k <= 5; k++) {
            QVERIFY(!boxCheck(w, k)->isChecked());
            QVERIFY(boxField(w, "TimeMinClineEdit", k)->text().isEmpty());
        }
        QCOMPARE(edit(w, "PTempMinlineEdit")->text(), QString("12.5"));
        QCOMPARE(edit(w, "PTempMaxlineEdit")->text(), QString("0"));
        QCOMPARE(d->iOffsetVary, 0);
        QVERIFY(box(w, "OffsetcheckBox")->isChecked());
        QCOMPARE(edit(w, "OffsetMeanlineEdit")->text(), QString("12"));
        QCOMPARE(label(w, "label_23")->text(), QString("6.000"));
        QVERIFY(okButton(w)->isEnabled());
        QVERIFY(!d->MyOffsetDialog);

        // Written back, the sampler reads the same prior.
        d->WriteParams();
        QCOMPARE(readText(priorPath()),
                 QString("5\n250 125 100 100 8.5 1 2.5\n150 10 80 -10.0\n120 5 60 -5.5\n100 10 50 -0.0\n"
                         "12.5 -0\n0 12 4 6 2\n0\n"));
        readWithEngine(2);
        QCOMPARE(ntime, 4);
        QCOMPARE(etemp[2], -5.5);
        QCOMPARE(offmin, 8.0f);
    }

    void olderLayoutKeepsRateDefaults()
    {
        QFile::copy(fixture("older_layout.txt"), priorPath());
        RateTolerance = 3;
        auto d = makeDialog(1);
        QCOMPARE(edit(d.get(), "MaxRateEdit")->text(), QString("1000"));
        QVERIFY(!child<QRadioButton>(d.get(), "NoReheatingradioButton")->isChecked());
        QCOMPARE(RateTolerance, 0.0f);
        QCOMPARE(edit(d.get(), "TempMaxlineEdit")->text(), QString("70"));
        // OK rewrites it in the full layout the sampler needs.
        d->WriteParams();
        QCOMPARE(readText(priorPath()).split('\n').at(1), QString("100 50 70 70 1000 0 0"));
    }

    void offsetsAreShownInTheCurrentMode_data()
    {
        QTest::addColumn<int>("gradientNow");
        QTest::addColumn<float>("elevation");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        // File offsets: mean 10.
        QTest::newRow("gradient, same") << 1 << 2.0f << 1 << "10" << "20.000" << true;
        QTest::newRow("gradient, file in offsets") << 1 << 2.0f << 0 << "5.000" << "10.000" << true;
        QTest::newRow("offset, same") << 0 << 2.0f << 0 << "10" << "5.000" << true;
        QTest::newRow("offset, file in gradients") << 0 << 2.0f << 1 << "20.000" << "10.000" << true;
        // Samples at one height have no offset between them, whatever the file says.
        QTest::newRow("offset, no elevation, same") << 0 << 0.0f << 0 << "0.0" << "0.000" << false;
        QTest::newRow("offset, no elevation, other") << 0 << 0.0f << 1 << "0.0" << "0.000" << false;
        QTest::newRow("gradient, no elevation, other") << 1 << 0.0f << 0 << "0.0" << "0.000" << false;
    }

    void offsetsAreShownInTheCurrentMode()
    {
        QFETCH(int, gradientNow);
        QFETCH(float, elevation);
        QFETCH(int, fileMode);
        Gradient = gradientNow;
        ElevationDiffModel = elevation;
        QString text = readText(fixture("offsets_in_offset_mode.txt"));
        text.replace(QRegularExpression("\n0\n$"), QString("\n%1\n").arg(fileMode));
        writeText(priorPath(), text);
        auto d = makeDialog(2);
        QFETCH(QString, field);
        QFETCH(QString, label);
        QFETCH(bool, enabled);
        QCOMPARE(edit(d.get(), "OffsetMeanlineEdit")->text(), field);
        QCOMPARE(this->label(d.get(), "label_23")->text(), label);
        QCOMPARE(edit(d.get(), "OffsetMeanlineEdit")->isEnabled(), enabled);
    }

    void readingWithOneDataFileClearsTheOffsets()
    {
        QFile::copy(fixture("hand_written.txt"), priorPath());
        auto d = makeDialog(1);
        for (const char *name : {"OffsetMeanlineEdit", "OffsetRangelineEdit", "POffsetMeanlineEdit",
                                 "POffsetRangelineEdit"}) {
            QCOMPARE(edit(d.get(), name)->text(), QString("0.0"));
            QVERIFY(!edit(d.get(), name)->isEnabled());
        }
        QCOMPARE(d->iOffsetVary, 1);
        QVERIFY(!box(d.get(), "OffsetcheckBox")->isChecked());
        QVERIFY(!box(d.get(), "OffsetcheckBox")->isEnabled());
    }

    void fixedPresentDayDisablesItsFields()
    {
        FixPresTemp = 0;
        QFile::copy(fixture("hand_written.txt"), priorPath());
        auto d = makeDialog(2);
        QCOMPARE(edit(d.get(), "POffsetRangelineEdit")->text(), QString("0.0"));
        for (const char *name : {"POffsetMeanlineEdit", "POffsetRangelineEdit", "PTempMinlineEdit",
                                 "PTempMaxlineEdit"})
            QVERIFY(!edit(d.get(), name)->isEnabled());
    }

    void zeroOffsetInAProfilePutsUpTheNotice()
    {
        QFile::copy(fixture("zero_offset_profile.txt"), priorPath());
        auto d = makeDialog(2);
        QVERIFY(d->MyOffsetDialog);
        QCOMPARE(d->MyOffsetDialog->parent(), d.get());
        QVERIFY(d->MyOffsetDialog->isVisible());
        QVERIFY(!okButton(d.get())->isEnabled());
        // The next check after an edit judges the fields again.
        type(edit(d.get(), "OffsetMeanlineEdit"), "5");
        QVERIFY(okButton(d.get())->isEnabled());
    }

    void malformedFileIsReportedAndChangesNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("where");
        QTest::newRow("count past five boxes") << "count_past_boxes.txt" << "line 1:";
        QTest::newRow("general line of five fields") << "general_five_fields.txt" << "line 2:";
        QTest::newRow("count promises a missing box") << "missing_box_line.txt" << "line 4:";
        QTest::newRow("letter in a number") << "not_a_number.txt" << "line 2:";
        QTest::newRow("file ends early") << "no_offset_line.txt" << "line 4:";
    }

    void malformedFileIsReportedAndChangesNothing()
    {
        auto d = makeDialog(2);
        QWidget *w = d.get();
        fillBox(w, 2, {"50", "5", "40", "5"});
        const QString timeBefore = edit(w, "TimeMinlineEdit")->text();
        QCOMPARE(d->Ntime, 3);
        QFETCH(QString, file);
        QFETCH(QString, where);
        d->TFilename = fixture(file);
        ScriptedPrompts user;
        user.answerWarning();
        d->ParamsFilePrevious();
        QCOMPARE(user.count("warning"), 1);
        const QString text = user.last("warning")->text;
        QVERIFY2(text.startsWith("Cannot read file " + QDir::toNativeSeparators(fixture(file)) + ":\n" + where),
                 qPrintable(text));
        QCOMPARE(edit(w, "TimeMinlineEdit")->text(), timeBefore);
        QCOMPARE(d->Ntime, 3);
        QVERIFY(boxCheck(w, 2)->isChecked());
        QCOMPARE(boxField(w, "TempMaxClineEdit", 2)->text(), QString("5"));
    }

    // Boxes the sampler would refuse (its limits: absolute zero to 2000 C,
    // 0 Ma to the age of the Earth, offsets no wider than that span) are
    // refused at their line before any field changes, not later by the run.
    void impossibleBoxesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("says");
        const QByteArray tail = "10 5\n1 0.0 0.0 0.0 0.0\n0\n";
        QTest::newRow("general box at -600 C") << "2\n100 50 -600 10 1000 0 0\n" + tail
                                               << "line 2: the general prior line: temperature -600 +- 10 C reaches "
                                                  "below absolute zero";
        QTest::newRow("constraint box at -600 C")
            << "3\n100 50 70 70 1000 0 0\n50 5 -600 -10\n" + tail << "line 3: constraint line 1: temperature -600";
        QTest::newRow("box range past 2000 C")
            << "3\n100 50 70 70 1000 0 0\n50 5 80 -5000\n" + tail << "line 3: constraint line 1: temperature 80 +- 5000 C";
        QTest::newRow("negative time") << "3\n100 50 70 70 1000 0 0\n-50 5 80 -10\n" + tail
                                       << "line 3: constraint line 1: time -50 Ma is negative";
        QTest::newRow("time past the age of the Earth") << "2\n5000 50 70 70 1000 0 0\n" + tail
                                                        << "line 2: the general prior line: time 5000 +- 50 Ma";
        QTest::newRow("present day at -600 C") << QByteArray("2\n100 50 70 70 1000 0 0\n-600 5\n1 0 0 0 0\n0\n")
                                               << "line 3: the present-day line: temperature -600";
        QTest::newRow("offset of 1e6 C") << QByteArray("2\n100 50 70 70 1000 0 0\n10 5\n1 1e6 0 0 0\n0\n")
                                         << "line 4: the offset line: offset 1e+06 +- 0 C is wider";
        QTest::newRow("nan temperature") << "2\n100 50 nan 70 1000 0 0\n" + tail << "line 2: \"nan\"";
        QTest::newRow("hexadecimal time") << "2\n0x10 50 70 70 1000 0 0\n" + tail << "line 2: \"0x10\"";
        // The NUL cut 70 C to 7 C without a word.
        QTest::newRow("NUL in a temperature") << QByteArray("2\n100 50 7\0" "0 70 1000 0 0\n", 25) + tail
                                              << "line 2: holds a NUL byte";
    }

    void impossibleBoxesAreRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, says);
        auto d = makeDialog(2);
        QWidget *w = d.get();
        fillBox(w, 2, {"50", "5", "40", "5"});
        const QString timeBefore = edit(w, "TimeMinlineEdit")->text();
        const QString path = dir->path() + "/impossible.txt";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        d->TFilename = path;
        ScriptedPrompts user;
        user.answerWarning();
        d->ParamsFilePrevious();
        const QString message = user.last("warning")->text;
        QVERIFY2(message.startsWith("Cannot read file " + QDir::toNativeSeparators(path) + ":\n" + says),
                 qPrintable(message));
        QCOMPARE(edit(w, "TimeMinlineEdit")->text(), timeBefore);
        QCOMPARE(d->Ntime, 3);
        QCOMPARE(boxField(w, "TempMaxClineEdit", 2)->text(), QString("5"));
    }

    void missingFileIsReported()
    {
        auto d = makeDialog(1);
        d->TFilename = dir->path() + "/nothing.txt";
        ScriptedPrompts user;
        user.answerWarning();
        d->ParamsFilePrevious();
        QCOMPARE(user.count("warning"), 1);
        const QString text = user.last("warning")->text;
        QVERIFY2(text.startsWith("Cannot Open Previous Run file " +
                                        QDir::toNativeSeparators(d->TFilename) + ":\n"),
                 qPrintable(text));
        QCOMPARE(d->Ntime, 2);
    }

    // ---- Input checks --------------------------------------------------------

    void generalTimeRangeStaysWithinTheMean()
    {
        auto d = makeDialog(1);
        type(edit(d.get(), "TimeMinlineEdit"), "100");
        type(edit(d.get(), "TimeMaxlineEdit"), "120");
        // A typed range stays; OK names the pair.
        QCOMPARE(edit(d.get(), "TimeMaxlineEdit")->text(), QString("120"));
        QVERIFY(!okButton(d.get())->isEnabled());
        QVERIFY(okButton(d.get())->toolTip().contains(
            "General prior time range \"120\" is larger than General prior time mean \"100\""));
        // A range the program put there is cut when a field is left.
        edit(d.get(), "TimeMaxlineEdit")->setText("130");
        emit edit(d.get(), "TimeMinlineEdit")->editingFinished();
        QCOMPARE(edit(d.get(), "TimeMaxlineEdit")->text(), QString("100"));
    }

    void fillingABoxChecksItOnce_data()
    {
        QTest::addColumn<int>("k");
        QTest::newRow("box 3") << 3;
        QTest::newRow("box 5, checked on selection") << 5;
    }

    void fillingABoxChecksItOnce()
    {
        QFETCH(int, k);
        auto d = makeDialog(1);
        QWidget *w = d.get();
        fillBox(w, k, {"40", "5", "30", "5"});
        QVERIFY(boxCheck(w, k)->isChecked());
        QCOMPARE(d->Ntime, 3);
        QVERIFY(d->isConstrained);
        type(boxField(w, "TimeMaxClineEdit", k), "6");
        QCOMPARE(d->Ntime, 3);
    }

    void boxFiveTemperatureMeanChecksOnSelection()
    {
        auto d = makeDialog(1);
        QWidget *w = d.get();
        const char *stems[] = {"TimeMinClineEdit", "TimeMaxClineEdit", "TempMinClineEdit", "TempMaxClineEdit"};
        const char *values[] = {"40", "5", "30", "5"};
        for (int i = 0; i < 4; i++) boxField(w, stems[i], 5)->setText(values[i]);
        QLineEdit *mean = boxField(w, "TempMinClineEdit", 5);
        emit mean->editingFinished();
        QVERIFY(!boxCheck(w, 5)->isChecked());
        mean->selectAll();
        QVERIFY(boxCheck(w, 5)->isChecked());
        QCOMPARE(d->Ntime, 3);
    }

    void uncheckingABoxEmptiesIt()
    {
        auto d = makeDialog(1);
        QWidget *w = d.get();
        d->show();
        fillBox(w, 2, {"40", "5", "30", "5"});
        QCOMPARE(d->Ntime, 3);
        QTest::mouseClick(boxCheck(w, 2), Qt::LeftButton);
        QCOMPARE(d->Ntime, 2);
        QVERIFY(!d->isConstrained);
        for (const char *stem : {"TimeMinClineEdit", "TimeMaxClineEdit", "TempMinClineEdit", "TempMaxClineEdit"})
            QVERIFY(boxField(w, stem, 2)->text().isEmpty());
        QVERIFY(okButton(w)->isEnabled());
        // Checked again with empty fields: counted, but nothing to write yet.
        QTest::mouseClick(boxCheck(w, 2), Qt::LeftButton);
        QCOMPARE(d->Ntime, 3);
        QVERIFY(!okButton(w)->isEnabled());
    }

    void okNeedsAcceptableFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("nfiles");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all acceptable") << "TimeMinlineEdit" << "100" << 2 << true;
        QTest::newRow("empty temperature mean") << "TempMinlineEdit" << "" << 2 << false;
        QTest::newRow("empty present-day range") << "PTempMaxlineEdit" << "" << 1 << false;
        QTest::newRow("empty box 1 range while constrained") << "TempMaxClineEdit" << "" << 1 << false;
        QTest::newRow("empty offset, profile") << "OffsetRangelineEdit" << "" << 2 << false;
        QTest::newRow("empty offset, one file") << "OffsetRangelineEdit" << "" << 1 << true;
        QTest::newRow("default out of range") << "TimeMinlineEdit" << "6000" << 1 << false;
    }

    void okNeedsAcceptableFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, nfiles);
        DeltaT = 10;
        auto d = makeDialog(nfiles);
        QWidget *w = d.get();
        fillBox(w, 1, {"40", "5", "30", "5"});
        edit(w, field.toLatin1().constData())->setText(text);
        d->MytextChanged();
        QFETCH(bool, enabled);
        QCOMPARE(okButton(w)->isEnabled(), enabled);
    }

    void offsetRangeStaysWithinItsMean()
    {
        Gradient = 1;
        ElevationDiffModel = 2;
        DeltaT = 10;
        auto d = makeDialog(2);
        QWidget *w = d.get();
        type(edit(w, "OffsetMeanlineEdit"), "5");
        edit(w, "OffsetRangelineEdit")->setText("8");
        emit edit(w, "OffsetMeanlineEdit")->editingFinished();
        QCOMPARE(edit(w, "OffsetRangelineEdit")->text(), QString("5"));
        QCOMPARE(label(w, "label_23")->text(), QString("10.000"));
        QCOMPARE(label(w, "label_24")->text(), QString("10.000"));
        // A typed range stays as typed; OK names the pair.
        type(edit(w, "OffsetRangelineEdit"), "8");
        QCOMPARE(edit(w, "OffsetRangelineEdit")->text(), QString("8"));
        QCOMPARE(label(w, "label_24")->text(), QString("16.000"));
        QVERIFY(!okButton(w)->isEnabled());
        QVERIFY(okButton(w)->toolTip().contains("Offset range \"8\" is larger than Offset mean \"5\""));
    }

    void rateEditingShowsTheTolerance()
    {
        RateTolerance = 4;
        auto d = makeDialog(1);
        type(edit(d.get(), "MaxRateEdit"), "50");
        QCOMPARE(edit(d.get(), "lineEditdT")->text(), QString("0.0"));
        QVERIFY(!edit(d.get(), "lineEditdT")->isHidden());
        QCOMPARE(RateTolerance, 0.0f);
    }

    void offsetCheckBoxSetsTheSwitch()
    {
        auto d = makeDialog(2);
        d->show();
        QTest::mouseClick(box(d.get(), "OffsetcheckBox"), Qt::LeftButton);
        QCOMPARE(d->iOffsetVary, 0);
        QTest::mouseClick(box(d.get(), "OffsetcheckBox"), Qt::LeftButton);
        QCOMPARE(d->iOffsetVary, 1);
    }

    // ---- Save and Open ------------------------------------------------------

    void saveWritesTheCopyAndTheWorkingFile()
    {
        auto d = makeDialog(1);
        type(edit(d.get(), "TempMinlineEdit"), "55");
        const QString copy = dir->path() + "/kept.txt";
        ScriptedPrompts user;
        user.answerSaveFile(copy);
        QTest::mouseClick(child<QPushButton>(d.get(), "SaveButton"), Qt::LeftButton);
        QCOMPARE(user.count("saveFile"), 1);
        QVERIFY(QFile::exists(copy));
        QCOMPARE(readText(copy), readText(priorPath()));
        QCOMPARE(d->TFilename, priorPath());
    }

    void cancelledSaveStillRewritesTheWorkingFile()
    {
        auto d = makeDialog(1);
        ScriptedPrompts user;
        user.answerSaveFile(QString());
        d->SaveFile();
        QCOMPARE(user.count("saveFile"), 1);
        QVERIFY(QFile::exists(priorPath()));
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"MTdata.txt"});
    }

    // The evaluation of a drawn history (and a summary of one opened for
    // plotting) leaves that history where the prior is kept: the dialog
    // starts from its defaults with OK usable, and says why without naming
    // the program's working file.
    void noPriorInTheWorkingFolderGivesTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("says");
        QTest::newRow("drawn history") << QByteArray("3\n100 120\n50 60\n0 10\n") << "drawn thermal history";
        QTest::newRow("drawn history of a profile")
            << QByteArray("2\n100 120 5.5\n0 10 2\n") << "drawn thermal history";
        QTest::newRow("summary's listing of a drawn history")
            << QByteArray("3\n100.000000 0.000000 120.000000 0.000000 0.000000\n50.000000 0.000000 60.000000 "
                          "0.000000 0.000000\n10.000000 0.000000\nMax allowable dTdt = 10.000000 No reheating = 0 "
                          "Rate Tolerance 0.000000\n")
            << "drawn thermal history";
        QTest::newRow("damaged prior") << QByteArray("3\n120 20 100 50 10\n") << "cannot be read (line 2: ";
    }

    void noPriorInTheWorkingFolderGivesTheDefaults()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, says);
        const auto defaults = makeDialog(1);
        writeText(priorPath(), QString::fromLatin1(text));
        ScriptedPrompts user;
        user.answerInformation();
        const auto d = makeDialog(1);
        QCOMPARE(user.count("warning"), 0);
        QCOMPARE(user.count("information"), 1);
        const QString told = user.last("information")->text;
        QVERIFY2(told.contains(says) && told.contains("default prior"), qPrintable(told));
        QVERIFY2(!told.contains("MTdata") && !told.contains(dir->path()), qPrintable(told));
        for (const char *field : {"TimeMinlineEdit", "TimeMaxlineEdit", "TempMinlineEdit", "TempMaxlineEdit",
                                  "MaxRateEdit", "PTempMinlineEdit", "PTempMaxlineEdit"})
            QCOMPARE(edit(d.get(), field)->text(), edit(defaults.get(), field)->text());
        QVERIFY(okButton(d.get())->isEnabled());
    }

    void openLoadsAFileWithoutWritingTheWorkingFile()
    {
        auto d = makeDialog(2);
        // Boxes beyond the file's are cleared, so the count matches again.
        fillBox(d.get(), 4, {"40", "5", "30", "5"});
        fillBox(d.get(), 5, {"20", "5", "20", "5"});
        ScriptedPrompts user;
        user.answerOpenFile(fixture("hand_written.txt"));
        QTest::mouseClick(child<QPushButton>(d.get(), "OpenButton"), Qt::LeftButton);
        QCOMPARE(user.count("openFile"), 1);
        QCOMPARE(d->Ntime, 5);
        for (int k = 4; k <= 5; k++) {
            QVERIFY(!boxCheck(d.get(), k)->isChecked());
            QVERIFY(boxField(d.get(), "TempMaxClineEdit", k)->text().isEmpty());
        }
        QCOMPARE(edit(d.get(), "TimeMinlineEdit")->text(), QString("250"));
        QCOMPARE(d->TFilename, priorPath());
        QVERIFY(!QFile::exists(priorPath()));
    }
};

QTEST_MAIN(ThermalHistoryPDialogTest)
#include "test_thermalhistorypdialog.moc"
