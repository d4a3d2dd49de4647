// Lengths entering the length sheet from outside its cells: the paste (with
// angles or compositions, or a 20-class histogram turned into lengths), the
// import of HeFTy and EarthChem length files, the binned length file with
// its notice and its merge with the count sheet's grains, and the check of
// the count sheet's composition groups.

#include "text_reading.h"
#include "../../src/sheets/ui_lengthsdialog.h"
#include "../../src/sheets/ui_nomtlsd.h"
#include "cell.h"
#include "countsdialog_globals.h"
#include "lengthsdialog.h"
#include "myagecompplot.h"
#include "nomtlsd.h"
#include "run_state.h"
#include "scripted_prompts.h"
#include "shell_globals.h"
#include "zovez_p.h"
#include "../common/lab_encodings.h"

#include <QClipboard>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <memory>

namespace {

std::unique_ptr<LengthsDialog> newSheet(float countsKin = -1.0f, bool multiComp = false, bool compCounts = false)
{
    return std::make_unique<LengthsDialog>(nullptr, 0, false, multiComp, compCounts, countsKin);
}

void paste(LengthsDialog &d, const QString &text, int row = 0, int column = 0)
{
    d.LengthTableWidget->clearSelection();
    d.LengthTableWidget->setRangeSelected(QTableWidgetSelectionRange(row, column, row, column), true);
    QApplication::clipboard()->setText(text);
    d.Mypaste();
}

void writeText(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

double meanOf(const double *x, int n)
{
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += x[i];
    return s / n;
}

double sdOf(const double *x, int n)
{
    const double m = meanOf(x, n);
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += (x[i] - m) * (x[i] - m);
    return std::sqrt(s / (n - 1));
}

QString lines(int n, const std::function<QString(int)> &line)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << line(i);
    return out.join('\n') + '\n';
}

// Acknowledges every binned-length notice the sheet shows, counting them:
// whenever the sheet's waiting loop turns, a shown notice gets its OK.
class NoticeAnswerer
{
public:
    explicit NoticeAnswerer(LengthsDialog &d)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, &d] {
            NoMTLSD *notice = d.MyNoMTLSD;
            if (!notice || notice->isOKed)
                return;
            texts << notice->label1->text();
            notice->OKpushButton->click();
        });
        timer.start(0);
    }
    QStringList texts;

private:
    QTimer timer;
};

// The count sheet's working file: header, counts and composition lines, the
// group count with its groups, the central age, then grains "Ns Ni comp".
// A count sheet's working file: its grains ("Ns Ni composition") and its
// composition groups.
void writeCountsFile(const QStringList &groups, const QStringList &grains)
{
    QStringList out{"S1", "0 0 0", QString("%1 340 1300000 4000").arg(grains.size()), "1.5 -0.5",
                    QString::number(groups.size())};
    out << groups << "50.0" << grains;
    writeText(MyDir + "/MCMCCOUNTS.txt", out.join('\n') + '\n');
}

} // namespace

class LengthsInputTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Opens bytes as a HeFTy length file in a new sheet: read as the one
    // track shown (length angle composition) and the kind, or refused with
    // the refusal and no track.
    void checkTrackImport(const QByteArray &bytes, const QString &track, int kinPar, const QString &refusal)
    {
        const QString path = dir.path() + "/lab.txt";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        auto d = newSheet();
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        prompts.answerOpenFile(path);
        d->HeFTy();
        if (track.isEmpty()) {
            QVERIFY2(prompts.lastMessage().startsWith("Corvane|Cannot read file " + path + ":\n" + refusal),
                     qPrintable(prompts.lastMessage()));
            QCOMPARE(d->NLengths, 0);
            return;
        }
        QCOMPARE(prompts.count("warning") + prompts.count("information"), 0); // no column passed over
        QCOMPARE(d->NLengths, 1);
        QCOMPARE(d->formula(0, 0) + " " + d->formula(0, 1) + " " + d->formula(0, 2), track);
        QVERIFY(d->Angles);
        QCOMPARE(d->Composition, kinPar >= 0);
        if (kinPar >= 0)
            QCOMPARE(d->KinPar, kinPar);
    }

private slots:
    void init()
    {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        QDir::setCurrent(dir.path());
        MyDir = MyPath = dir.path();
        Marrick = 0;
        QUITALL = 0;
        FileOpened = 0;
        InUCL = 1;
    }

    void pasteFillsTracks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("tracks");
        QTest::addColumn<bool>("angles");
        QTest::addColumn<QStringList>("firstRow"); // texts of columns 0 to 2 of the first pasted row
        QTest::addColumn<QString>("compLabel");
        QTest::newRow("line feeds") << "14.2\t35\n12.1\t60\n" << 0 << 2 << true << QStringList{"14.2", "35", ""}
                                    << QString();
        QTest::newRow("carriage returns and line feeds")
            << "14.2\t35\r\n12.1\t60\r\n" << 0 << 2 << true << QStringList{"14.2", "35", ""} << QString();
        QTest::newRow("decimal commas") << "14,2 37,5" << 0 << 1 << true << QStringList{"14.2", "37.5", ""}
                                        << QString();
        QTest::newRow("second column below 10 degrees: compositions")
            << lines(30, [](int i) { return QString("%1\t%2").arg(12 + 0.1 * i).arg(1.5 + 0.02 * i); }) << 0 << 30
            << false << QStringList{"12", "", "1.5"} << "Average comp. 1.790+0.1761";
        QTest::newRow("a blank line keeps its row, and is no track") << "14\t30\n\n12\t40\n" << 0 << 2 << true
                                                    << QStringList{"14", "30", ""} << QString();
    }

    void pasteFillsTracks()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(int, tracks);
        QFETCH(bool, angles);
        QFETCH(QStringList, firstRow);
        QFETCH(QString, compLabel);
        auto d = newSheet();
        paste(*d, text, row);
        QCOMPARE(d->NLengths, tracks);
        QCOMPARE(d->Angles, angles);
        QCOMPARE(d->NoLengths->text(), QString("No. of lengths %1").arg(tracks));
        QStringList got;
        for (int c = 0; c < 3; ++c)
            got << d->formula(row, c);
        QCOMPARE(got, firstRow);
        QCOMPARE(d->label_comp->text(), compLabel);
        if (!angles && !compLabel.isEmpty())
            QCOMPARE(d->LengthTableWidget->columnCount(), 3);
    }

    void pasteStatisticsOfFiftyTracks()
    {
        auto d = newSheet();
        paste(*d, lines(50, [](int i) { return QString("%1\t%2").arg(10 + 0.1 * i).arg(20 + i); }));
        QCOMPARE(d->NLengths, 50);
        QVERIFY(d->Angles);
        QCOMPARE(d->MTLlineEdit->text(), QString::number(meanOf(d->Length, 50), 'f', 3));
        QCOMPARE(d->SDlineEdit->text(), QString::number(sdOf(d->Length, 50), 'f', 3));
    }

    void pasteBelowRowsContinuesTheirStatistics()
    {
        auto d = newSheet();
        paste(*d, "10\n11\n12\n13\n14\n");
        paste(*d, lines(10, [](int i) { return QString::number(15 + i); }).chopped(1), 5);
        QVERIFY(d->LengthTableWidget->rowCount() >= 16);
        QCOMPARE(d->formula(15, 0), QString());
        QCOMPARE(d->NLengths, 15);
        QCOMPARE(d->MTL, float(17.0));
        QVERIFY(std::fabs(d->SD - sdOf(d->Length, 15)) < 1e-4);
    }

    void pasteTakesTheCountSheetsComposition()
    {
        auto d = newSheet(2.1f);
        paste(*d, "14\n13\n");
        QCOMPARE(d->label_comp->text(), QString("Average comp from counts 2.100"));
        // The tracks' own compositions stay blank: only the summary is the count sheet's.
        QCOMPARE(d->formula(0, 2), QString());
        QCOMPARE(d->KinAv, double(2.1f));
        QVERIFY(d->Composition);
    }

    void pasteKeepsTheCapacityAndSaysSo()
    {
        auto d = newSheet();
        ScriptedPrompts prompts;
        prompts.answerWarning();
        paste(*d, lines(2001, [](int i) { return QString::number(10 + (i % 50) * 0.1); }));
        QCOMPARE(d->NLengths, int(LengthsDialog::MaxLengths));
        QVERIFY(prompts.lastMessage().contains("2000 kept, 1 pasted lines left out"));
    }

    // A block wider than the sheet's three columns keeps each track's
    // length, angle and composition; the fields past them are named as left
    // out, and the projected column holds none of them.
    void pasteOneColumnTooWideSaysSo()
    {
        auto d = newSheet();
        ScriptedPrompts prompts;
        prompts.answerInformation();
        paste(*d, "14\t30\t1.8\t99\n13\t40\t1.7\t98\n");
        QCOMPARE(d->NLengths, 2);
        QCOMPARE(d->formula(1, 2), QString("1.7"));
        QCOMPARE(d->formula(0, 3), QString());
        QVERIFY2(prompts.lastMessage("information").contains("2 pasted value(s)"),
                 qPrintable(prompts.lastMessage("information")));
    }

    void pastedHistogramBecomesLengths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mtl");
        QTest::addColumn<QString>("sd");
        QTest::addColumn<bool>("notice");
        const int counts[20] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 6, 9, 12, 10, 8, 5, 3, 1, 0, 0};
        const QString twoColumns = lines(20, [&](int b) { return QString("%1\t%2").arg(b + 1).arg(counts[b]); });
        const QString blankSeparated = lines(20, [&](int b) { return QString("%1 %2").arg(b + 1).arg(counts[b]); });
        QTest::newRow("class numbers and counts") << twoColumns << "12.7" << "2.19" << false;
        QTest::newRow("class numbers and counts, blank-separated") << blankSeparated << "12.7" << "2.19" << false;
        QTest::newRow("without MTL and SD: the notice, one draw") << twoColumns << "" << "" << true;
    }

    void pastedHistogramBecomesLengths()
    {
        QFETCH(QString, text);
        QFETCH(QString, mtl);
        QFETCH(QString, sd);
        QFETCH(bool, notice);
        QVector<double> first;
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto d = newSheet();
            d->MTLlineEdit->setText(mtl);
            d->SDlineEdit->setText(sd);
            NoticeAnswerer answerer(*d);
            paste(*d, text);
            QCOMPARE(answerer.texts, notice ? QStringList{"You have not entered the MTL and SD values"}
                                            : QStringList{});
            QVERIFY(!d->MyNoMTLSD);
            QCOMPARE(d->NLengths, 61);
            QCOMPARE(d->LengthTableWidget->rowCount(), 61);
            QCOMPARE(d->formula(0, 1), QString());
            // Class 7-8 holds the first drawn length.
            QVERIFY(d->Length[0] >= 7.0 && d->Length[0] <= 8.0);
            if (!notice) {
                // The draw kept is within 0.01 and 0.005 of the targets; the
                // lengths shown are rounded to 0.01.
                QVERIFY(std::fabs(meanOf(d->Length, 61) - 12.7) < 0.015);
                QVERIFY(std::fabs(sdOf(d->Length, 61) - 2.19) < 0.01);
                QCOMPARE(d->MTLlineEdit->text().left(4), QString("12.7"));
            }
            QVector<double> drawn(d->Length, d->Length + 61);
            if (attempt == 0)
                first = drawn;
            else
                QCOMPARE(drawn, first); // a repeated paste draws the same lengths
        }
    }

    void pastedLengthsSetMtlAndSd_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("typed before the paste") << true;
        QTest::newRow("not typed") << false;
    }

    // A single column of lengths pasted into a sheet without tracks makes MTL
    // and SD the lengths' mean and spread, which the working file holds: a
    // target typed for a histogram does not stay as though it were saved.
    void pastedLengthsSetMtlAndSd()
    {
        QFETCH(bool, typed);
        auto d = newSheet();
        if (typed) {
            QTest::keyClicks(d->MTLlineEdit, "14.2");
            QTest::keyClicks(d->SDlineEdit, "1.1");
        }
        paste(*d, "13.1\n14.5\n12.9\n");
        QCOMPARE(d->NLengths, 3);
        QCOMPARE(d->MTLlineEdit->text(), QString::number((13.1 + 14.5 + 12.9) / 3, 'f', 3));
        QCOMPARE(d->SDlineEdit->text(), QString::number(sdOf(d->Length, 3), 'f', 3));
    }

    void closingTheNoticeEndsItsWait_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("window frame") << false;
    }

    // The notice only informs: closed without OK, the one draw is still taken.
    void closingTheNoticeEndsItsWait()
    {
        QFETCH(bool, escape);
        auto d = newSheet();
        QTimer::singleShot(0, d.get(), [&d, escape] {
            QVERIFY(d->MyNoMTLSD);
            if (escape)
                QTest::keyClick(d->MyNoMTLSD, Qt::Key_Escape);
            else
                d->MyNoMTLSD->close();
        });
        paste(*d, lines(20, [](int b) { return QString("%1\t%2").arg(b + 1).arg(b == 10 ? 5 : 0); }));
        QCOMPARE(d->NLengths, 5);
        for (int t = 0; t < 5; ++t)
            QVERIFY(d->Length[t] >= 10.0 && d->Length[t] <= 11.0);
    }

    void quittingWhileTheNoticeWaitsEndsThePaste()
    {
        auto d = newSheet();
        QTimer::singleShot(0, d.get(), [] { QUITALL = 1; });
        paste(*d, lines(20, [](int b) { return QString("%1\t%2").arg(b + 1).arg(b == 10 ? 5 : 0); }));
        // The finishing steps never ran: no statistics shown, no lengths drawn.
        QCOMPARE(d->MTLlineEdit->text(), QString());
        QCOMPARE(d->formula(10, 1), QString("5"));
        QUITALL = 0;
    }

    void importReadsOutsideLengthFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("tracks");
        QTest::addColumn<int>("kinPar");
        QTest::addColumn<bool>("angles");
        QTest::addColumn<bool>("composition");
        QTest::addColumn<QStringList>("firstRow");
        QTest::addColumn<QString>("compLabel");
        QTest::addColumn<int>("marrick"); // "Allow negative compositions": -1 as the first start sets it
        const QString hefty = "Sample S9\nsome line\nLength\tangle\tDpar\n14.2\t35\t1.9\n12.0\t60\t2.1\n";
        QTest::newRow("HeFTy: length, angle and Dpar")
            << "S9.txt" << hefty << 2 << 0 << true << true << QStringList{"14.2", "35", "1.9"}
            << "Average comp. 2.000+0.1414" << 0;
        QTest::newRow("HeFTy: lengths and Cl (wt %)")
            << "S9.txt" << "Sample\nLength Cl(wt%)\n14.2 0.4\n12.0 0.6\n" << 2 << 3 << false << true
            << QStringList{"14.2", "", "0.4"} << "Average comp. 0.500+0.1414" << 0;
        QTest::newRow("HeFTy: a column of no known name after Dpar")
            << "S9.txt" << "S\nlength angle Dpar note\n14.2 35 1.9 gr3\n" << 1 << 0 << true << true
            << QStringList{"14.2", "35", "1.9"} << "Average comp. 1.900+0.0000" << 0;
        QTest::newRow("HeFTy: a position after Dpar")
            << "S9.txt" << "S\nlength angle Dpar x\n14.2 35 1.9 0.8\n" << 1 << 0 << true << true
            << QStringList{"14.2", "35", "1.9"} << "Average comp. 1.900+0.0000" << 0;
        QTest::newRow("decimal commas read as points")
            << "S9.txt" << "S\nLength\tangle\tDpar\n14,2\t35\t1,9\n" << 1 << 0 << true << true
            << QStringList{"14.2", "35", "1.9"} << "Average comp. 1.900+0.0000" << 0;
        QTest::newRow("a lower-case .gra file is HeFTy")
            << "S9.gra" << hefty << 2 << 0 << true << true << QStringList{"14.2", "35", "1.9"}
            << "Average comp. 2.000+0.1414" << 0;
        QTest::newRow("EarthChem with Dpar")
            << "S9-earthchem.txt"
            << "Download\nSample Number: AB12 x\nEtch method: 5.5M HNO3\nLength angle x y Dpar\n"
               "14.0 30 0 0 1.6\n13.0 40 0 0 1.8\n%Ro\n9 9\n"
            << 2 << 0 << true << true << QStringList{"14.0", "30", "1.6"} << "Average comp. 1.700+0.1414" << 0;
        // The header names the composition column's kind, whatever the option
        // allowing negative compositions says: a header naming none gives no
        // compositions.
        QTest::newRow("HeFTy Dpar heading, negative compositions allowed")
            << "S9.txt" << hefty << 2 << 0 << true << true << QStringList{"14.2", "35", "1.9"}
            << "Average comp. 2.000+0.1414" << -1;
        QTest::newRow("HeFTy Cl(wt%) heading, negative compositions allowed")
            << "S9.txt" << "S\nLength\tangle\tCl(wt%)\n14.2\t35\t0.4\n12.0\t60\t0.6\n" << 2 << 3 << true << true
            << QStringList{"14.2", "35", "0.4"} << "Average comp. 0.500+0.1414" << 1;
        QTest::newRow("HeFTy effective Cl heading, negative compositions allowed")
            << "S9.txt" << "S\nlength angle eCl\n14.2 35 0.4\n12.0 60 -0.2\n" << 2 << 5 << true << true
            << QStringList{"14.2", "35", "0.4"} << "Average comp. 0.100+0.4243" << 1;
        QTest::newRow("HeFTy heading naming no kind, negative compositions allowed")
            << "S9.txt" << "S\nlength angle x\n14.2 35 0.4\n12.0 60 -0.2\n" << 2 << -1 << true << false
            << QStringList{"14.2", "35", ""} << "" << 1;
        // Tracks without a composition (an empty cell between tabs) add
        // nothing to the compositions' mean and spread: both are those of the
        // compositions given.
        QTest::newRow("HeFTy: a track without its Dpar")
            << "S9.txt" << "S\nLength\tangle\tDpar\n14.2\t35\t1.9\n13.0\t40\t\n12.0\t60\t2.1\n" << 3 << 0 << true
            << true << QStringList{"14.2", "35", "1.9"} << "Average comp. 2.000+0.1414" << 0;
        QTest::newRow("HeFTy: a length without its Cl (wt %)")
            << "S9.txt" << "S\nLength\tCl(wt%)\n13.0\t\n14.2\t0.4\n12.0\t0.6\n" << 3 << 3 << false << true
            << QStringList{"13.0", "", ""} << "Average comp. 0.500+0.1414" << 0;
        QTest::newRow("EarthChem: a track without its Dpar")
            << "S9-earthchem.txt"
            << "Download\nSample Number: AB12 x\nEtch method: 5.5M HNO3\nLength angle x y Dpar\n"
               "14.0 30 0 0 1.6\n13.5\t35\t\t\t\n13.0 40 0 0 1.8\n%Ro\n9 9\n"
            << 3 << 0 << true << true << QStringList{"14.0", "30", "1.6"} << "Average comp. 1.700+0.1414" << 0;
    }

    void importReadsOutsideLengthFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(int, tracks);
        QFETCH(int, kinPar);
        QFETCH(bool, angles);
        QFETCH(bool, composition);
        QFETCH(QStringList, firstRow);
        QFETCH(QString, compLabel);
        const QString path = dir.path() + "/" + name;
        writeText(path, content);
        QFETCH(int, marrick);
        Marrick = marrick;
        auto d = newSheet();
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true; // a column of no known name is named once
        prompts.answerOpenFile(path);
        d->HeFTy();
        QCOMPARE(prompts.last("openFile")->title, QString("Select a length file to open"));
        QCOMPARE(prompts.count("warning"), 0);
        QCOMPARE(d->NLengths, tracks);
        QCOMPARE(d->KinPar, kinPar);
        QCOMPARE(d->Angles, angles);
        QCOMPARE(d->Composition, composition);
        QStringList got;
        for (int c = 0; c < 3; ++c)
            got << d->formula(0, c);
        QCOMPARE(got, firstRow);
        QCOMPARE(d->label_comp->text(), compLabel);
        QCOMPARE(d->NoLengths->text(), QString("No. of lengths %1").arg(tracks));
        QCOMPARE(d->Xlocation->text(), QString("0.0"));
        QCOMPARE(d->LengthTableWidget->rowCount(), tracks);
        QVERIFY(QFile::exists(dir.path() + "/Corvfile.txt"));
    }

    // A length file's column is what its header names, never where it
    // stands: each track's length, angle and composition come from the
    // columns named so, the composition's kind from its column's name; a
    // column of no known name is passed over and named once; a row of
    // another width than its header, a header naming a column twice or two
    // compositions refuse the file naming the line.
    void columnsAreWhatTheHeaderNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("header");  // '|' stands for a tab
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("tracks"); // as the sheet shows them: length angle composition
        QTest::addColumn<int>("kinPar");
        QTest::addColumn<QString>("said");       // the refusal, or the columns named as not read
        QTest::newRow("Dpar before A") << "S.txt" << "Length|angle|Dpar|A" << QStringList{"14.2|30|1.9|3.3"}
                                       << QStringList{"14.2 30 1.9"} << 0 << QString();
        QTest::newRow("x and y before Dpar") << "S.txt" << "Length|angle|x|y|Dpar" << QStringList{"14.2|30|0|0|1.9"}
                                             << QStringList{"14.2 30 1.9"} << 0 << QString();
        QTest::newRow("Dpar before x and y") << "S.txt" << "Length|angle|Dpar|x|y" << QStringList{"14.2|30|1.9|0|0"}
                                             << QStringList{"14.2 30 1.9"} << 0 << QString();
        QTest::newRow("seven columns") << "S.txt" << "Grain|Length|angle|x|y|A|Dpar"
                                       << QStringList{"G1|14.2|30|0|0|3.3|1.9"} << QStringList{"14.2 30 1.9"} << 0
                                       << "line 2: the column \"Grain\" is not read";
        QTest::newRow("angle first") << "S.txt" << "angle|Length|Cl(wt%)" << QStringList{"30|14.2|0.6"}
                                     << QStringList{"14.2 30 0.6"} << 3 << QString();
        QTest::newRow("a column name of two words") << "S.txt" << "Length|angle|Cl (wt%)" << QStringList{"14.2|30|0.6"}
                                                    << QStringList{"14.2 30 0.6"} << 3 << QString();
        QTest::newRow("no composition column") << "S.txt" << "Length|angle" << QStringList{"14.2|30"}
                                               << QStringList{"14.2 30 "} << -1 << QString();
        QTest::newRow("effective Cl") << "S.txt" << "Length angle effective Cl" << QStringList{"14.2 30 -0.3"}
                                      << QStringList{"14.2 30 -0.3"} << 5 << QString();
        QTest::newRow("EarthChem Dpar before the angle")
            << "S-earthchem.txt" << "Length Dpar angle" << QStringList{"14.2 1.9 30"} << QStringList{"14.2 30 1.9"}
            << 0 << QString();
        QTest::newRow("a row wider than its header")
            << "S.txt" << "Length angle Dpar" << QStringList{"14.2 30 1.9", "13.5 60 1.5 9.9"} << QStringList() << 0
            << "line 4: 4 fields, where the column header on line 2 has 3 (Length, angle, Dpar)";
        QTest::newRow("a row narrower than its header")
            << "S.txt" << "Length|angle|Dpar" << QStringList{"14.2|30"} << QStringList() << 0
            << "line 3: 2 fields, where the column header on line 2 has 3";
        QTest::newRow("EarthChem row narrower than its header")
            << "S-earthchem.txt" << "Length angle x y Dpar" << QStringList{"14.0 30 0 0 1.6", "13.5 35"}
            << QStringList() << 0 << "line 6: 2 fields, where the column header on line 4 has 5";
        QTest::newRow("angle twice") << "S.txt" << "Length angle angle" << QStringList{"14.2 30 1.9"} << QStringList()
                                     << 0 << "line 2: the column header names \"angle\" twice (columns 2 and 3)";
        QTest::newRow("Dpar and Cl") << "S.txt" << "Length angle Dpar Cl(wt%)" << QStringList{"14.2 30 1.9 0.6"}
                                     << QStringList() << 0
                                     << "line 2: the column header names \"Dpar\" and \"Cl(wt%)\", two columns of "
                                        "one kinetic value: a track row has one";
    }

    void columnsAreWhatTheHeaderNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, header);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, tracks);
        QFETCH(int, kinPar);
        QFETCH(QString, said);
        const bool earthChem = name.contains("-earthchem");
        QString text = earthChem ? "Download\nSample Number: AB12 x\nEtch method: 5.5M HNO3\n" : "Sample S\n";
        text += QString(header).replace('|', '\t') + "\n";
        for (const QString &row : rows)
            text += QString(row).replace('|', '\t') + "\n";
        const QString path = dir.path() + "/" + name;
        writeText(path, text);
        // Over a sheet holding three tracks with angles and Cl: nothing of them stays.
        writeText(dir.path() + "/before.txt", "B\nLength angle Cl\n10 10 1\n11 11 1\n12 12 1\n");
        auto d = newSheet();
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        prompts.answerOpenFile(dir.path() + "/before.txt").answerOpenFile(path);
        if (!tracks.isEmpty())
            prompts.answerQuestion(QMessageBox::Yes); // the tracks held are replaced
        d->HeFTy();
        QCOMPARE(d->NLengths, 3);
        d->KinPar = -1;
        d->HeFTy();
        if (tracks.isEmpty()) {
            QVERIFY2(prompts.lastMessage().startsWith("Corvane|Cannot read file " + path + ":\n" + said),
                     qPrintable(prompts.lastMessage()));
            QCOMPARE(d->NLengths, 3);
            QCOMPARE(d->formula(2, 2), QString("1"));
            return;
        }
        QCOMPARE(prompts.count("warning"), 0);
        QCOMPARE(d->NLengths, tracks.size());
        QStringList shown;
        for (int r = 0; r < tracks.size(); ++r)
            shown << d->formula(r, 0) + " " + d->formula(r, 1) + " " + d->formula(r, 2);
        QCOMPARE(shown, tracks);
        QCOMPARE(d->KinPar, kinPar);
        QCOMPARE(d->Composition, kinPar >= 0);
        QCOMPARE(prompts.lastMessage("information"),
                 said.isEmpty() ? QString() : "Corvane|" + path + ", " + said + ": no column of that name is read here");
    }

    // A lab's length file is read in the encoding and spelling the lab
    // wrote. Before, a header saved by Excel on Windows ("C-axis angle (°)"
    // with ° a single byte), and the spellings below, loaded the tracks
    // without their angles or compositions (the column "not read"), and a
    // UTF-16 file was refused. A name that looks like a column read here but
    // is none refuses the file naming it.
    void headerSpellingsAndEncodings_data()
    {
        QTest::addColumn<QString>("encoding"); // as lab_encodings.h names it, and the line ends
        QTest::addColumn<QString>("header");   // '|' stands for a tab
        QTest::addColumn<QString>("track");    // as the sheet shows it (length angle composition), or empty
        QTest::addColumn<int>("kinPar");
        QTest::addColumn<QString>("refusal");
        const auto read = [](const char *name, const char *encoding, const char *header, int kinPar) {
            QTest::newRow(name) << encoding << QString::fromUtf8(header)
                                << (kinPar >= 0 ? "14.2 30 1.9" : "14.2 30 ") << kinPar << QString();
        };
        const auto refused = [](const char *name, const char *header, const char *refusal) {
            QTest::newRow(name) << "UTF-8 LF" << QString::fromUtf8(header) << QString() << 0
                                << QString::fromUtf8(refusal);
        };
        read("C-axis angle (°) in Windows-1252", "Windows-1252 CRLF", "Length|C-axis angle (°)|Dpar (µm)", 0);
        read("C-axis angle (°) in UTF-8", "UTF-8 LF", "Length|C-axis angle (°)|Dpar (µm)", 0);
        read("UTF-16LE", "UTF-16LE CRLF", "Length (µm)|C-axis angle (°)|Dpar (µm)", 0);
        read("UTF-16BE", "UTF-16BE LF", "Length|angle|Dpar", 0);
        read("old Mac OS line ends", "Windows-1252 CR", "Length|C-axis angle (°)|Dpar (µm)", 0);
        read("blank-separated in Windows-1252", "Windows-1252 LF", "Length C-axis angle (°) Dpar (µm)", 0);
        read("Angle to c-axis", "UTF-8 LF", "Length|Angle to c-axis|Dpar", 0);
        read("Theta", "UTF-8 LF", "Length|Theta", -1);
        read("θ", "UTF-16LE LF", "Length|θ", -1);
        read("Mean Dpar (µm)", "UTF-8 LF", "Length|angle|Mean Dpar (µm)", 0);
        read("Dpar_um", "UTF-8 LF", "Length|angle|Dpar_um", 0);
        read("Cl [wt%]", "UTF-8 LF", "Length|angle|Cl [wt%]", 3);
        read("wt% Cl", "UTF-8 LF", "Length|angle|wt% Cl", 3);
        read("e-Cl", "UTF-8 LF", "Length|angle|e-Cl", 5);
        // Spellings that were passed over with a notice, the compositions lost.
        read("%Cl", "UTF-8 LF", "Length|angle|%Cl", 3);
        read("Clwt", "UTF-8 LF", "Length|angle|Clwt", 3);
        read("Dp", "UTF-8 LF", "Length|angle|Dp", 0);
        read("Etch pit", "UTF-8 LF", "Length|angle|Etch pit", 0);
        read("Etch pit diameter", "UTF-8 LF", "Length|angle|Etch pit diameter", 0);
        read("Etch pit diam.", "UTF-8 LF", "Length|angle|Etch pit diam.", 0);
        read("blank-separated Etch pit diameter", "UTF-8 LF", "Length angle Etch pit diameter", 0);
        refused("Lc", "Lc|angle|Dpar",
                "line 2: the column \"Lc\" holds c-axis projected lengths, not the measured lengths read here");
        refused("angle in radians", "Length|angle (rad)|Dpar",
                "line 2: the column \"angle (rad)\" holds its c-axis angle in rad, a unit not read here: a "
                "c-axis angle column is named angle, c-axis angle, Angle to c-axis, Theta");
        // A known column in a unit not read is refused naming it, whatever
        // the column's spelling. Before, "Dp (nm)" and "%Cl (ppm)" were passed
        // over with a notice and their values lost.
        refused("Dp in nm", "Length|angle|Dp (nm)",
                "line 2: the column \"Dp (nm)\" holds its kinetic value in nm, a unit not read here");
        refused("blank-separated Dp in nm", "Length angle Dp (nm)",
                "line 2: the column \"Dp (nm)\" holds its kinetic value in nm, a unit not read here");
        refused("%Cl in ppm", "Length|angle|%Cl (ppm)",
                "line 2: the column \"%Cl (ppm)\" holds its kinetic value in ppm, a unit not read here");
        refused("length in mm", "Length (mm)|angle|Dpar",
                "line 2: the column \"Length (mm)\" holds its track length in mm, a unit not read here");
        refused("Dpar SD alone", "Length|angle|Dpar SD",
                "line 2: the column \"Dpar SD\" looks like a kinetic value column");
    }

    void headerSpellingsAndEncodings()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, header);
        QFETCH(QString, track);
        QFETCH(int, kinPar);
        QFETCH(QString, refusal);
        const bool blanks = !header.contains('|');
        QString text = "Sample S\n" + QString(header).replace('|', '\t') + "\n";
        const int fields = int(header.count('|')) + 1;
        const QStringList values{"14.2", "30", "1.9"};
        text += (blanks ? values.join(' ') : QStringList(values.mid(0, fields)).join('\t')) + "\n";
        const int blank = int(encoding.lastIndexOf(' '));
        checkTrackImport(savedAs(text, encoding.left(blank), encoding.mid(blank + 1)), track, kinPar, refusal);
    }

    // A spreadsheet's CSV of a length file is read by its separator:
    // semicolons (beside decimal commas) or commas, or refused naming the
    // separator where its rows break the sheet's rules. Before, each was
    // refused as a file without a column header.
    void separatedBySemicolonsOrCommas_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("refusal"); // empty: read as the track 14.2 30 1.9 (Dpar)
        QTest::newRow("semicolons and decimal commas") << QByteArray("Sample S\nLength;angle;Dpar\n14,2;30;1,9\n")
                                                       << QString();
        QTest::newRow("semicolons in Windows-1252")
            << QByteArray("Sample S\r\nLength (\xB5m);C-axis angle (\xB0);Dpar (\xB5m)\r\n14,2;30;1,9\r\n") << QString();
        QTest::newRow("commas") << QByteArray("Sample S\nLength,angle,Dpar\n14.2,30,1.9\n") << QString();
        QTest::newRow("commas beside decimal commas")
            << QByteArray("Sample S\nLength,angle,Dpar\n14,2,30,1,9\n")
            << "line 3: 5 fields, where the column header on line 2 has 3 (Length, angle, Dpar): a track row gives "
               "one field for each (read as a file whose fields are separated by commas, where a comma cannot "
               "stand for a decimal point)";
    }

    void separatedBySemicolonsOrCommas()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, refusal);
        checkTrackImport(text, refusal.isEmpty() ? "14.2 30 1.9" : QString(), 0, refusal);
    }

    // Importing from another folder, even once the process's current folder
    // moved there, leaves the working folder where the user chose it.
    void importFromAnotherFolderKeepsTheWorkingFolder()
    {
        const QString elsewhere = dir.path() + "/elsewhere";
        QDir().mkpath(elsewhere);
        writeText(elsewhere + "/S9.txt", "Sample S9\nsome line\nLength\tangle\tDpar\n14.2\t35\t1.9\n");
        QDir::setCurrent(elsewhere);
        auto d = newSheet();
        ScriptedPrompts prompts;
        prompts.answerOpenFile(elsewhere + "/S9.txt");
        d->HeFTy();
        QDir::setCurrent(dir.path());
        QCOMPARE(d->NLengths, 1);
        QCOMPARE(MyDir, dir.path());
        QVERIFY(QFile::exists(dir.path() + "/Corvfile.txt"));
        QVERIFY(!QFile::exists(elsewhere + "/Corvfile.txt"));
    }

    void importEarthChemEtchantAndName_data()
    {
        QTest::addColumn<QString>("etch");
        QTest::addColumn<int>("ucl");
        QTest::newRow("5.0 M") << "5.0M" << 1;
        QTest::newRow("5.5 M") << "5.5M" << 0;
    }

    void importEarthChemEtchantAndName()
    {
        QFETCH(QString, etch);
        QFETCH(int, ucl);
        const QString path = dir.path() + "/x-earthchem.csv";
        writeText(path, "D\nSample Number: AB12\nEtch method: " + etch + "\nLength\n14.0\n");
        auto d = newSheet();
        d->UCLEtch = 1 - ucl;
        ScriptedPrompts prompts;
        prompts.answerOpenFile(path);
        d->HeFTy();
        QCOMPARE(d->UCLEtch, ucl);
        QCOMPARE(d->FMcheckBox->isChecked(), ucl == 1);
        QCOMPARE(d->SampleID->text(), QString("AB12"));
    }

    void importKeepsTheTypedNameAndPlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        QTest::newRow("HeFTy") << "S.txt" << "Sample S\nLength\tangle\tDpar\n14.2\t35\t1.9\n";
        QTest::newRow("EarthChem") << "x-earthchem.csv" << "D\nSample Number: AB12\nEtch method: 5.0M\nLength\n14.0\n";
    }

    // The sample's name and place typed on the count sheet are saved with
    // every sheet: reading a length file fills only the fields left empty.
    void importKeepsTheTypedNameAndPlace()
    {
        QFETCH(QString, name);
        QFETCH(QString, content);
        const QString path = dir.path() + "/" + name;
        writeText(path, content);
        auto d = newSheet();
        d->SampleID->setText("Rock B");
        d->Xlocation->setText("1");
        d->Ylocation->setText("2");
        ScriptedPrompts prompts;
        prompts.answerOpenFile(path);
        d->HeFTy();
        QCOMPARE(d->NLengths, 1);
        QCOMPARE(d->SampleID->text(), QString("Rock B"));
        QCOMPARE(d->Xlocation->text(), QString("1"));
        QCOMPARE(d->Ylocation->text(), QString("2"));
    }

    void importRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("HeFTy without a column header") << "S.txt" << QByteArray("S\n14 30\n") << "no column header";
        QTest::newRow("TrackKey") << "S.GRA" << QByteArray("S,1\n14,30\n") << "TrackKey";
        // Lengths that are no number gave an MTL of nan without a word; a
        // NUL cut 14.2 to 1 and dropped the rest; UTF-16 got a wrong reason
        // (UTF-16 with its byte-order mark is read: only one without, whose
        // byte order is a guess, is refused).
        const QByteArray head = "S\nLength Angle\n14.2 30\n";
        QTest::newRow("length nan") << "S.txt" << head + "nan 40\n" << "line 4: the track length \"nan\" is not a number";
        QTest::newRow("length inf") << "S.txt" << head + "13.1 20\ninf 40\n" << "line 5: the track length \"inf\"";
        QTest::newRow("length 1e400") << "S.txt" << head + "1e400 40\n" << "line 4: the track length \"1e400\"";
        QTest::newRow("length negative") << "S.txt" << head + "-13 40\n" << "line 4: the track length -13";
        QTest::newRow("NUL in a length") << "S.txt" << QByteArray("S\nLength Angle\n1\0" "4.2 30\n13 20\n", 29)
                                         << "line 3: holds a NUL byte";
        QByteArray utf16;
        for (char c : head)
            utf16 += QByteArray(1, c) + QByteArray(1, '\0');
        QTest::newRow("UTF-16 without its mark") << "S.txt" << utf16 << "line 1: holds UTF-16 text without the "
                                                                        "byte-order mark";
        // The name and the Cf line come before the bad length: they were
        // taken into the sheet although the file was refused.
        QTest::newRow("Cf-irradiated, length nan")
            << "S.txt" << QByteArray("Sample Q\nCf-irradiated\nLength Angle\n14.2 30\nnan 40\n")
            << "line 5: the track length \"nan\" is not a number";
        // An empty cell between tabs is an empty field in its column: the
        // Dpar 1.8 was read as the angle and a 0 went into the mean.
        QTest::newRow("empty angle cell")
            << "S.txt" << QByteArray("S\nLength\tangle\tDpar\n14.2\t30\t1.9\n13.1\t\t1.8\n")
            << "line 4: the c-axis angle \"\" is no angle";
        QTest::newRow("empty length cell")
            << "S.txt" << QByteArray("S\nLength\tangle\tDpar\n\t30\t1.9\n") << "line 3: the track length \"\" is not a number";
        // The header on line 1, where the sample's name stands, was reported
        // as no header at all.
        QTest::newRow("column header on line 1")
            << "S.txt" << QByteArray("Length\tangle\tDpar\n14.2\t30\t1.9\n") << "line 1: a column header where";
        QTest::newRow("Cf-irradiated, no column header")
            << "S.txt" << QByteArray("Sample Q\nCf-irradiated\n14.2 30\n") << "no column header";
    }

    void importRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = dir.path() + "/" + name;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        QFile::remove(dir.path() + "/Corvfile.txt");
        auto d = newSheet();
        d->RunName = "Earlier run";
        ScriptedPrompts prompts;
        prompts.answerOpenFile(path).answerWarning();
        d->HeFTy();
        QCOMPARE(d->NLengths, 0);
        QVERIFY(prompts.lastMessage().startsWith("Corvane|Cannot read file " + path));
        QVERIFY(prompts.lastMessage().contains(reason));
        // A refused file leaves the sheet as it was.
        QCOMPARE(d->RunName, QString("Earlier run"));
        QCOMPARE(d->Cftracks, 0);
        QVERIFY(!d->CfcheckBox->isChecked());
        QVERIFY(!QFile::exists(dir.path() + "/Corvfile.txt"));
    }

    void binnedFileBecomesTracks()
    {
        const QString path = dir.path() + "/bins.txt";
        const QString zeros16 = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
        // Bin 1: 0.5 to 0.2 (swapped), 13 tracks; bin 2 one track; bin 3 none.
        writeText(path, "0.5 0.2 13.0 1.2" + QString(" 0 0 0 0 0 0 0 0 0 0 0 2 5 4 2 0 0 0 0 0") + "\n"
                            + "1.0 1.1 14.2 0" + QString(" 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0 0") + "\n"
                            + "1.1 1.2 0 0" + QString(" 0 0 0 0") + zeros16 + "\n");
        auto d = newSheet(-1.0f, true);
        ScriptedPrompts prompts;
        prompts.answerOpenFile(path);
        d->ReadFile();
        QCOMPARE(prompts.last("openFile")->title, QString("Open binned track lengths"));
        QCOMPARE(d->NLengths, 14);
        QCOMPARE(d->Nbins, 3);
        QCOMPARE(d->compL[0], double(0.2f)); // read in single precision
        QCOMPARE(d->compU[0], double(0.5f));
        QVERIFY(d->GeotrackFormat);
        QCOMPARE(d->formula(0, 2).toDouble(), 0.35);
        QCOMPARE(d->formula(13, 0).toDouble(), 14.2); // the one track of its bin: the bin's MTL
        QCOMPARE(d->formula(13, 1), QString(" "));
        QVERIFY(d->MyMultiComp && d->CompSet && d->Composition);
        const double kinAv = (13 * 0.5 * (double(0.2f) + double(0.5f)) + 0.5 * (double(1.0f) + double(1.1f))) / 14;
        QVERIFY(std::fabs(d->KinAv - kinAv) < 1e-9);
        QCOMPARE(d->NoLengths->text(), QString("No. of lengths 14"));
        QVERIFY(d->CompBinscheckBox->text().endsWith(" : 3 groups"));
        // Drawn inside their classes, close to the given MTL.
        for (int t = 0; t < 13; ++t)
            QVERIFY(d->Length[t] >= 11.0 && d->Length[t] <= 15.0);
        QVERIFY(std::fabs(meanOf(d->Length, 13) - 13.0) < 0.1);

        // Round trip through the working file.
        fillHeaderAndWrite(*d);
        auto back = std::make_unique<LengthsDialog>(nullptr, 0, true, true, false, -1.0f);
        QCOMPARE(back->NLengths, 14);
        QCOMPARE(back->Nbins, 3);
        for (int g = 0; g < 3; ++g) {
            // The file keeps six significant digits.
            QVERIFY(std::fabs(back->compL[g] - d->compL[g]) < 1e-6);
            QVERIFY(std::fabs(back->compU[g] - d->compU[g]) < 1e-6);
        }
        for (int t = 0; t < 14; ++t) {
            QCOMPARE(back->formula(t, 0), d->formula(t, 0));
            QVERIFY(std::fabs(back->KinComp[t] - d->KinComp[t]) < 1e-6);
        }
        QVERIFY(std::fabs(back->KinAv - kinAv) < 1e-5);
    }

    // "Read in binned ..." is ticked while the sheet holds a binned file's
    // tracks: a file declined or refused leaves the box as it was (it stayed
    // ticked over typed tracks after a refused file).
    void theBinnedBoxSaysWhetherABinnedFileWasRead_data()
    {
        QTest::addColumn<bool>("readFirst");
        QTest::addColumn<QString>("second"); // "good", "bad" or "" (declined)
        QTest::addColumn<bool>("ticked");
        QTest::newRow("a file read") << false << "good" << true;
        QTest::newRow("a file refused") << false << "bad" << false;
        QTest::newRow("no file chosen") << false << "" << false;
        QTest::newRow("a file read, then one refused") << true << "bad" << true;
        QTest::newRow("a file read, then none chosen") << true << "" << true;
        QTest::newRow("a file read, then another") << true << "good" << true;
    }
    void theBinnedBoxSaysWhetherABinnedFileWasRead()
    {
        QFETCH(bool, readFirst);
        QFETCH(QString, second);
        QFETCH(bool, ticked);
        const QString counts = " 0 0 0 0 0 0 0 0 0 0 0 2 5 4 2 0 0 0 0 0";
        const QString good = dir.path() + "/good.txt", bad = dir.path() + "/bad.txt";
        writeText(good, "0.5 0.2 13.0 1.2" + counts + "\n");
        writeText(bad, "0.5 0.2 x 1.2" + counts + "\n");
        auto d = newSheet(-1.0f, true);
        ScriptedPrompts prompts;
        prompts.acceptUnscriptedMessages = true;
        if (readFirst) {
            prompts.answerOpenFile(good);
            d->ReadBins->click();
            QVERIFY(d->ReadBins->isChecked());
        }
        prompts.answerOpenFile(second.isEmpty() ? QString() : second == "good" ? good : bad);
        d->ReadBins->click();
        QCOMPARE(d->ReadBins->isChecked(), ticked);
        QCOMPARE(d->NLengths, readFirst || second == "good" ? 13 : 0);
    }

    // A bin below 0 (effective Cl may be negative) gives its tracks its
    // midpoint as every other bin does: the summary counts it, so the cells
    // and the saved tracks must carry it too.
    void binBelowZeroGivesItsTracksItsMidpoint()
    {
        const QString path = dir.path() + "/bins.txt";
        writeText(path, "-0.5 -0.3 13.0 1.2 0 0 0 0 0 0 0 0 0 0 0 2 5 4 2 0 0 0 0 0\n");
        auto d = newSheet(-1.0f, true);
        ScriptedPrompts prompts;
        prompts.answerOpenFile(path);
        d->ReadFile();
        QCOMPARE(d->NLengths, 13);
        for (int t = 0; t < 13; ++t)
            QCOMPARE(d->formula(t, 2), QString("-0.400"));
        QVERIFY(std::fabs(d->KinAv + 0.4) < 1e-6);
    }

    void binsWithoutMTLShowTheNoticeOncePerBin()
    {
        const QString path = dir.path() + "/bins.txt";
        const QString counts = " 0 0 0 0 0 0 0 0 0 0 0 2 5 4 2 0 0 0 0 0";
        writeText(path, "0.2 0.3 0 0" + counts + "\n0.3 0.4 14.2 0.005" + counts + "\n");
        auto d = newSheet(-1.0f, true);
        ScriptedPrompts prompts;
        prompts.answerOpenFile(path);
        NoticeAnswerer answerer(*d);
        d->ReadFile();
        QCOMPARE(answerer.texts.size(), 2);
        QCOMPARE(d->NLengths, 26);
    }

    void binsMergeTheCountSheetsGrains_data()
    {
        QTest::addColumn<QStringList>("grains");
        QTest::addColumn<QVector<double>>("lower");
        QTest::addColumn<QVector<double>>("upper");
        QTest::newRow("two classes added")
            << QStringList{"10 20 1.72", "12 30 1.75", "8 9 2.31", "5 5 1.2"} << QVector<double>{1.0, 1.7, 2.3}
            << QVector<double>{1.5, 1.8, 2.4};
        QTest::newRow("grains of composition 0, -1 or none add nothing")
            << QStringList{"10 20 0", "12 30 -1", "8 9"} << QVector<double>{1.0} << QVector<double>{1.5};
        QTest::newRow("a grain on a class bound takes the class above")
            << QStringList{"10 20 1.7", "12 30 1.7"} << QVector<double>{1.0, 1.7} << QVector<double>{1.5, 1.8};
    }

    void binsMergeTheCountSheetsGrains()
    {
        QFETCH(QStringList, grains);
        QFETCH(QVector<double>, lower);
        QFETCH(QVector<double>, upper);
        writeCountsFile({}, grains);
        const QString path = dir.path() + "/bins.txt";
        writeText(path, "1.0 1.5 14.2 1.1 0 0 0 0 0 0 0 0 0 0 0 0 1 2 1 0 0 0 0 0\n");
        auto d = newSheet(-1.0f, true);
        ScriptedPrompts prompts;
        prompts.answerOpenFile(path);
        d->ReadFile();
        QCOMPARE(d->Nbins, lower.size());
        for (int i = 0; i < lower.size(); ++i) {
            QVERIFY(std::fabs(d->compL[i] - lower[i]) < 1e-9);
            QVERIFY(std::fabs(d->compU[i] - upper[i]) < 1e-9);
        }
        QVERIFY(d->CompBinscheckBox->text().endsWith(QString(" : %1 groups").arg(lower.size())));
    }

    // A binned file is read whole or refused whole: one bad line anywhere, in
    // any of the line-end forms a lab's program writes, refuses it naming the
    // file and the line, and no track of it reaches the sheet or what OK
    // saves; an empty sheet asks nothing. Before, the bins above a line of 23
    // fields were taken and saved (10 of 30 tracks), and so were the first 20
    // bins of 21.
    void aBadBinLineRefusesTheWholeFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("typed"); // tracks typed before
        QTest::addColumn<QString>("why");
        const QByteArray bin = "1.0 1.5 14.2 1.1 0 0 0 0 0 0 0 0 0 0 0 0 1 2 1 0 0 0 0 0";
        const QByteArray ends[][2] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}, {"CR CR LF", "\r\r\n"},
                                      {"LF CR", "\n\r"}, {"CR CR CR LF", "\r\r\r\n"}};
        const struct {
            const char *name;
            QByteArray line;
            const char *why;
        } bad[] = {{"23 fields", bin.left(bin.size() - 2), "23 fields, a bin line needs 24"},
                   {"an MTL that is no number", "1.0 1.5 x" + bin.mid(12), "the MTL \"x\" is not a number"}};
        int row = 0;
        for (const auto &end : ends)
            for (const auto &b : bad)
                for (int at = 1; at <= 3; ++at) {
                    QByteArray file;
                    for (int line = 1; line <= 3; ++line)
                        file += (line == at ? b.line : bin) + end[1];
                    QTest::addRow("%s, %s on line %d", end[0].constData(), b.name, at)
                        << file << bool(row++ % 2) << QString("line %1: %2").arg(at).arg(b.why);
                }
        QTest::newRow("a bin after the blank line that ends the bins")
            << bin + "\n\n" + bin + "\n" << true
            << "line 3: a line after the blank line 2, which ends the composition bins";
        QTest::newRow("21 bins, on an empty sheet") << lines(21, [&](int) { return QString(bin); }).toUtf8() << false
                                                    << "line 21: composition bin 21, but a file holds at most 20";
        QTest::newRow("21 bins, over typed tracks") << lines(21, [&](int) { return QString(bin); }).toUtf8() << true
                                                    << "line 21: composition bin 21, but a file holds at most 20";
    }

    void aBadBinLineRefusesTheWholeFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, typed);
        QFETCH(QString, why);
        const QString path = dir.path() + "/bins.txt";
        writeBytes(path, file);
        auto d = newSheet(-1.0f, true);
        if (typed)
            typeTwoTracks(*d);
        const QStringList shown = shownTracks(*d, 3);
        const QByteArray before = savedSheet(*d);
        ScriptedPrompts prompts;
        prompts.answerOpenFile(path).answerWarning();
        d->ReadFile();
        QCOMPARE(prompts.count("question"), 0);
        QCOMPARE(prompts.count("warning"), 1);
        QVERIFY2(prompts.lastMessage().startsWith("Corvane|Cannot read file " + path + ":\n" + why),
                 qPrintable(prompts.lastMessage()));
        QCOMPARE(d->NLengths, typed ? 2 : 0);
        QCOMPARE(d->Nbins, 0);
        QCOMPARE(shownTracks(*d, 3), shown);
        QCOMPARE(savedSheet(*d), before);
    }

    // A bin line with a value the sheet cannot take refuses the whole file
    // before the sheet changes, naming the line. Before, 2147483647 tracks
    // overflowed (14 lengths became 1), a million froze the sheet for a
    // minute, an SD of -1e30 gave tracks of 0.00 µm, and a NUL or lone
    // carriage returns lost lines without a word.
    void impossibleBinLinesAreRefusedBeforeTheSheetChanges_data()
    {
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("why");
        const QByteArray counts = " 0 0 0 0 0 0 0 0 0 0 0 2 5 4 2 0 0 0 0 0";
        const QByteArray zeros11 = " 0 0 0 0 0 0 0 0 0 0 0";
        QTest::newRow("2147483647 tracks") << "1.5 2.0 13 1" + zeros11 + " 2147483647 0 0 0 0 0 0 0 0"
                                           << "line 2: the bins up to this one hold 2147483651 tracks";
        QTest::newRow("a million tracks") << "1.5 2.0 13 1" + zeros11 + " 1000000 0 0 0 0 0 0 0 0"
                                          << "line 2: the bins up to this one hold 1000004 tracks, a sheet at most";
        QTest::newRow("beyond an int") << "1.5 2.0 13 1" + zeros11 + " 2147483648 0 0 0 0 0 0 0 0"
                                       << "line 2: the count \"2147483648\" of class 12";
        QTest::newRow("SD -1e30") << "1.5 2.0 13 -1e30" + counts << "line 2: the SD -1e30";
        QTest::newRow("MTL nan") << "1.5 2.0 nan 1" + counts << "line 2: the MTL \"nan\" is not a number";
        QTest::newRow("MTL 1e400") << "1.5 2.0 1e400 1" + counts << "line 2: the MTL \"1e400\"";
        QTest::newRow("bound inf") << "inf 2.0 13 1" + counts << "line 2: the lower bound \"inf\"";
        QTest::newRow("lower bound -1e30") << "-1e30 2.0 13 1" + counts
                                           << "line 2: the lower bound -1e30 lies outside -100 to 100";
        QTest::newRow("upper bound 1e30") << "1.5 1e30 13 1" + counts
                                          << "line 2: the upper bound 1e30 lies outside -100 to 100";
        QTest::newRow("half a track") << "1.5 2.0 13 1 0.5" + counts.mid(2) << "line 2: the count \"0.5\" of class 1";
        QTest::newRow("negative count") << "1.5 2.0 13 1 -3" + counts.mid(2) << "the count \"-3\" of class 1";
        QTest::newRow("NUL in a number") << QByteArray("1.5 2.0 1\0" "3 1", 11) + counts << "line 2: holds a NUL byte";
        // A lone CR ends a line, as old Mac OS programs wrote them.
        QTest::newRow("lone CR line ends") << "1.5 2.0 13 1" + counts + "\r1.5 2.0 nan 1" + counts
                                           << "line 3: the MTL \"nan\" is not a number";
        QTest::newRow("2 MB line") << QByteArray(2 << 20, '1') << QString("line 2: ") + TEXT_LONG_LINE_FAULT;
    }

    void impossibleBinLinesAreRefusedBeforeTheSheetChanges()
    {
        QFETCH(QByteArray, second);
        QFETCH(QString, why);
        const QString path = dir.path() + "/bins.txt";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("1.0 1.5 14.2 1.1 0 0 0 0 0 0 0 0 0 0 0 0 1 2 1 0 0 0 0 0\n" + second + "\n");
        f.close();
        auto d = newSheet(-1.0f, true);
        ScriptedPrompts prompts;
        prompts.answerOpenFile(path).answerWarning();
        d->ReadFile();
        QCOMPARE(d->NLengths, 0);
        QCOMPARE(d->Nbins, 0);
        QVERIFY2(prompts.lastMessage().startsWith("Corvane|Cannot read file " + path) &&
                     prompts.lastMessage().contains(why),
                 qPrintable(prompts.lastMessage()));
    }

    void compositionBinsCheck_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector<double>>("bounds"); // lower bounds, then the last upper bound
        QTest::newRow("bins added at both ends")
            << QStringList{"1.0 1.5", "1.5 2.0"} << "Updated composition : : 4 groups"
            << QVector<double>{0.8, 1.0, 1.5, 2.0, 2.6};
        QTest::newRow("tracks inside the groups")
            << QStringList{"0.5 1.5", "1.5 3.0"} << "Verified composition : : 2 groups"
            << QVector<double>{0.5, 1.5, 3.0};
        QTest::newRow("one group is no grouping") << QStringList{"0.5 3.0"} << "Verified composition : : 0 groups"
                                                   << QVector<double>{};
    }

    void compositionBinsCheck()
    {
        QFETCH(QStringList, groups);
        QFETCH(QString, text);
        QFETCH(QVector<double>, bounds);
        writeCountsFile(groups, {"10 20 1.2", "30 20 0.9", "12 40 2.5", "11 30 1.6"});
        auto d = newSheet(-1.0f, false, true);
        paste(*d, "14\t2.6\n13\t0.8\n12\t1.7\n");
        d->GetComp();
        QCOMPARE(d->CompBinscheckBox->text(), text);
        QCOMPARE(d->Nbins, std::max(0, bounds.size() - 1));
        for (int i = 0; i + 1 < bounds.size(); ++i)
            QVERIFY(std::fabs(d->compL[i] - bounds[i]) < 1e-6);
        if (!bounds.isEmpty())
            QVERIFY(std::fabs(d->compU[d->Nbins - 1] - bounds.last()) < 1e-6);
        QVERIFY(d->lencompplot);
        QVERIFY(d->lencompplot->size().expandedTo(QSize(600, 500)) == d->lencompplot->size()); // at least as asked
        // The plot holds the count sheet's grains, in the length sheet's bins.
        const MyAgeCompPlot *plot = d->lencompplot->ageCompPlot();
        QVERIFY(plot);
        QCOMPARE(plot->ArraySize, 4);
        QCOMPARE(plot->Ncomponents, std::max(1, d->Nbins));
        int grouped = 0;
        for (int g = 0; g < plot->Ncomponents; ++g)
            grouped += plot->NArraySize[g];
        QCOMPARE(grouped, 4);
        // Grain 30/20: t = 1/lambda ln(1 + lambda zeta rho_d / 2 * Ns / Ni).
        const double age = 6446.414182111201 * std::log(1 + 7.75625e-11 * 340 * 1300000 * 1.5);
        bool found = false;
        for (int i = 0; i < plot->ArraySize; ++i)
            found = found || (std::fabs(plot->age[i] - age) < 0.01 && std::fabs(plot->comp[i] - 0.9) < 1e-6);
        QVERIFY(found);
        QVERIFY(!QFile::exists(dir.path() + "/Radial.txt")); // gone once the plot is built
        ZOVEZ_P *first = d->lencompplot;
        d->GetComp();
        QVERIFY(first->isHidden());
        QVERIFY(d->lencompplot != first);
    }

    void binsCheckAfterABinnedFileOnlyUnchecks()
    {
        auto d = newSheet(-1.0f, true);
        d->MyMultiComp = true;
        d->CompBinscheckBox->setCheckable(true);
        d->CompBinscheckBox->setChecked(true);
        d->GetComp();
        QVERIFY(!d->CompBinscheckBox->isChecked());
        QVERIFY(!d->lencompplot);
    }

    // A file that brings no track, in any format the sheet imports or as a
    // binned file, is refused naming file and why; the tracks typed stay,
    // and OK saves them as before, their Dpar with them. Before, a HeFTy
    // export cut after its header or EarthChem's length block without rows
    // left "No. of lengths 0" and OK saved 0 0 0 0; an empty binned file or
    // one with a blank first line kept the tracks shown, counted 0, and
    // saved the sample with a Dpar they do not give.
    void fileThatBringsNoTrackKeepsTheTracks_data()
    {
        QTest::addColumn<bool>("binned");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why");
        const QString noRows = "the file holds no track: its track table has no rows";
        const auto import = [&](const char *row, const char *name, const QByteArray &content, const QString &why) {
            QTest::newRow(row) << false << name << content << why;
        };
        import("HeFTy export cut after its header", "S.txt", "Sample S\nLength\tangle\tDpar\n", noRows);
        import("HeFTy header and blank lines", "S.txt", "Sample S\r\nLength\tangle\tDpar\r\n\r\n\r\n", noRows);
        import("HeFTy blank-separated", "S.txt", "Sample S\nLength angle Dpar\n", noRows);
        import("HeFTy without a line end", "S.txt", "Sample S\nLength\tangle\tDpar", noRows);
        import("HeFTy Cf-irradiated", "S.txt", "Sample S\nCf-irradiated\nLength angle\n", noRows);
        import("semicolons", "S.csv", "Sample S\nLength;angle;Dpar\n", noRows);
        import("commas", "S.csv", "Sample S\nLength,angle,Dpar\n", noRows);
        import("UTF-16LE", "S.txt", savedAs("Sample S\nLength (µm)\tC-axis angle (°)\n", "UTF-16LE", "CRLF"), noRows);
        import("EarthChem length block without rows", "S-earthchem.txt",
               "Download\nSample Number: AB12 x\nEtch method: 5.5M HNO3\nLength angle x y Dpar\n%Ro\n9 9\n", noRows);
        import("EarthChem without a length block", "S-earthchem.txt",
               "Download\nSample Number: AB12 x\nEtch method: 5.5M HNO3\n\nRo% x\n",
               "the file holds no track: it has no track table");
        const QByteArray zeros = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
        QTest::newRow("binned, empty") << true << "bins.txt" << QByteArray()
                                       << "line 1: the file is empty: it gives no composition bin";
        QTest::newRow("binned, blank first line")
            << true << "bins.txt" << QByteArray("\n1.0 1.5 14.2 1.1 0 0 0 0 0 0 0 0 0 0 0 0 1 2 1 0 0 0 0 0\n")
            << "line 1: a blank line where the first composition bin stands";
        QTest::newRow("binned, blank first line of CR CR LF")
            << true << "bins.txt" << QByteArray("\r\r\n1.0 1.5 14.2 1.1 0 0 0 0 0 0 0 0 0 0 0 0 1 2 1 0 0 0 0 0\r\r\n")
            << "line 1: a blank line where the first composition bin stands";
        QTest::newRow("binned, bins counting no track")
            << true << "bins.txt" << "1.0 1.5 14.2 1.1" + zeros + "\n1.5 2.0 13 1" + zeros + "\n"
            << "the file holds no track: its bins count no track";
    }

    void fileThatBringsNoTrackKeepsTheTracks()
    {
        QFETCH(bool, binned);
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        const QString path = dir.path() + "/" + name;
        writeBytes(path, content);
        auto d = newSheet(-1.0f, binned);
        typeTwoTracks(*d);
        const QByteArray before = savedSheet(*d);
        QVERIFY(!before.isEmpty());
        ScriptedPrompts prompts;
        prompts.answerOpenFile(path).answerWarning();
        binned ? d->ReadFile() : d->HeFTy();
        QCOMPARE(prompts.count("warning"), 1);
        QVERIFY2(prompts.lastMessage().startsWith("Corvane|Cannot read file " + path + ":\n")
                     && prompts.lastMessage().contains(why),
                 qPrintable(prompts.lastMessage()));
        QCOMPARE(d->NLengths, 2);
        QCOMPARE(d->NoLengths->text(), QString("No. of lengths 2"));
        QCOMPARE(shownTracks(*d, 3), (QStringList{"14.2 30 1.9", "13.1 40 1.7", "  "}));
        QCOMPARE(savedSheet(*d), before);
    }

    void importOverTypedTracksAsks_data()
    {
        QTest::addColumn<bool>("binned");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("tracks"); // the file's
        QTest::newRow("HeFTy file, cancel keeps them") << false << int(QMessageBox::Cancel) << 1;
        QTest::newRow("HeFTy file, yes replaces them") << false << int(QMessageBox::Yes) << 1;
        QTest::newRow("binned file, cancel keeps them") << true << int(QMessageBox::Cancel) << 4;
        QTest::newRow("binned file, yes replaces them") << true << int(QMessageBox::Yes) << 4;
        QTest::newRow("HeFTy file, Enter keeps them") << false << int(QMessageBox::NoButton) << 1;
    }

    // A file read over tracks the sheet holds says they will be replaced
    // before it does; replaced, none of them stays below the file's. Before,
    // a length file replaced typed tracks without a word.
    void importOverTypedTracksAsks()
    {
        QFETCH(bool, binned);
        QFETCH(int, answer);
        QFETCH(int, tracks);
        const QString path = dir.path() + (binned ? "/bins.txt" : "/S.txt");
        writeText(path, binned ? "1.0 1.5 14.2 1.1 0 0 0 0 0 0 0 0 0 0 0 0 1 2 1 0 0 0 0 0\n"
                               : "Sample S\nLength\tangle\tDpar\n12.5\t60\t2.2\n");
        auto d = newSheet(-1.0f, binned);
        typeTwoTracks(*d);
        for (int r = 2; r < 6; ++r) // more typed rows than the file brings
            typeTrack(*d, r, "11.0", "20", "1.8");
        const QByteArray before = savedSheet(*d);
        ScriptedPrompts prompts;
        prompts.answerOpenFile(path).answerQuestion(QMessageBox::StandardButton(answer));
        binned ? d->ReadFile() : d->HeFTy();
        QVERIFY2(prompts.lastMessage("question").contains("replaced by the " + QString::number(tracks) + " tracks of " + path),
                 qPrintable(prompts.lastMessage("question")));
        QCOMPARE(prompts.last("question")->defaultButton, QMessageBox::Cancel);
        if (answer != QMessageBox::Yes) {
            QCOMPARE(d->NLengths, 6);
            QCOMPARE(savedSheet(*d), before);
            return;
        }
        QCOMPARE(d->NLengths, tracks);
        for (int r = tracks; r < 7; ++r)
            QVERIFY2(d->formula(r, 0).trimmed().isEmpty(), qPrintable(QString("row %1 kept %2").arg(r + 1).arg(d->formula(r, 0))));
    }

    void binnedLineEndsReadAlike_data()
    {
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("CR") << QByteArray("\r");
        QTest::newRow("CR CR LF") << QByteArray("\r\r\n");
        QTest::newRow("LF CR") << QByteArray("\n\r");
        QTest::newRow("CR CR CR LF") << QByteArray("\r\r\r\n");
    }

    // A binned file's lines end as the lab's program ended them; each ends
    // one bin. Before, CR CR LF, and later LF CR and CR CR CR LF, read as a
    // blank line after the first bin, which ended the file there.
    void binnedLineEndsReadAlike()
    {
        QFETCH(QByteArray, end);
        const QString path = dir.path() + "/bins.txt";
        writeBytes(path, "1.0 1.5 14.2 1.1 0 0 0 0 0 0 0 0 0 0 0 0 1 2 1 0 0 0 0 0" + end
                             + "1.5 2.0 14.2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0 0" + end);
        auto d = newSheet(-1.0f, true);
        ScriptedPrompts prompts;
        prompts.answerOpenFile(path);
        d->ReadFile();
        QCOMPARE(d->Nbins, 2);
        QCOMPARE(d->NLengths, 5);
        QCOMPARE(d->formula(4, 0), QString("14.20"));
    }

    void importWalk_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 24; ++seed)
            QTest::newRow(qPrintable(QString("seed %1").arg(seed))) << seed;
    }

    // A seeded walk over what brings tracks into the sheet: tracks typed,
    // length files opened in every format (with tracks, or a header and no
    // row), binned files (with tracks, empty, a blank first line, bins
    // counting none), each question answered either way. After every step,
    // checked against a model of its own: the tracks shown and counted are
    // the model's, and OK saves them with the composition line they give.
    void importWalk()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        auto d = newSheet(-1.0f, true);
        typeTwoTracks(*d);
        QVector<QStringList> model{{"14.2", "30", "1.9"}, {"13.1", "40", "1.7"}};
        QStringList trail;
        for (int step = 0; step < 14; ++step) {
            ScriptedPrompts prompts;
            trail << walkStep(*d, model, random, prompts);
            const QString problem = walkCheck(*d, model);
            QVERIFY2(problem.isEmpty() && !QTest::currentTestFailed(),
                     qPrintable(problem + "\nsteps:\n" + trail.join('\n')));
        }
    }

private:
    // One step of the import walk; the model follows what the user did.
    QString walkStep(LengthsDialog &d, QVector<QStringList> &model, QRandomGenerator &random, ScriptedPrompts &prompts)
    {
        const auto number = [&](double lo, double hi, int decimals) {
            return QString::number(lo + (hi - lo) * random.generateDouble(), 'f', decimals);
        };
        const auto replaceAsked = [&](int incoming, const QString &path) {
            if (model.isEmpty())
                return true;
            const bool yes = random.bounded(2);
            prompts.answerQuestion(yes ? QMessageBox::Yes : QMessageBox::Cancel);
            Q_UNUSED(incoming);
            Q_UNUSED(path);
            return yes;
        };
        const QByteArray zeros = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
        switch (random.bounded(5)) {
        case 0: { // a track typed below the others (where the table has a row), or over one
            const int row = random.bounded(std::min(model.size() + 1, d.LengthTableWidget->rowCount()));
            // The tracks of a binned file have no angle: one typed among
            // them has none either, as the sheet reads angles for all or none.
            bool angles = true;
            for (const QStringList &t : model)
                angles = angles && !t[1].trimmed().isEmpty();
            const QStringList track{number(8, 17, 1), angles ? number(0, 90, 0) : QString(), number(1, 3, 2)};
            typeTrack(d, row, track[0], track[1], track[2]);
            if (row == model.size())
                model << track;
            else
                model[row] = track;
            return QString("type row %1: %2").arg(row + 1).arg(track.join(' '));
        }
        case 1: { // a length file with tracks
            const int n = 1 + random.bounded(3);
            QVector<QStringList> tracks;
            QString text = "Sample W\nLength\tangle\tDpar\n";
            for (int k = 0; k < n; ++k) {
                tracks << QStringList{number(8, 17, 1), number(0, 90, 0), number(1, 3, 2)};
                text += tracks.last().join('\t') + '\n';
            }
            const QString path = dir.path() + "/walk.txt";
            writeText(path, text);
            prompts.answerOpenFile(path);
            const bool replaced = replaceAsked(n, path);
            d.HeFTy();
            if (replaced)
                model = tracks;
            return QString("open a length file of %1 tracks (%2)").arg(n).arg(replaced ? "taken" : "kept");
        }
        case 2: { // a length file whose track table has a header and no row
            struct Empty
            {
                const char *name;
                QByteArray bytes;
            };
            const Empty files[] = {
                {"tabs.txt", "Sample W\nLength\tangle\tDpar\n"},
                {"blanks.txt", "Sample W\r\nLength angle Dpar\r\n\r\n"},
                {"semicolons.csv", "Sample W\nLength;angle;Dpar\n"},
                {"commas.csv", "Sample W\nLength,angle,Dpar\n"},
                {"utf16.txt", savedAs("Sample W\nLength\tangle\n", "UTF-16LE", "CRLF")},
                {"W-earthchem.txt", "D\nSample Number: W1 x\nEtch method: 5.5M HNO3\nLength angle x y Dpar\n%Ro\n"},
                {"V-earthchem.txt", "D\nSample Number: W1 x\nEtch method: 5.5M HNO3\n\nRo% x\n"}};
            const Empty &file = files[random.bounded(int(std::size(files)))];
            const QString path = dir.path() + "/" + file.name;
            writeBytes(path, file.bytes);
            prompts.answerOpenFile(path).answerWarning();
            d.HeFTy();
            if (!prompts.lastMessage().contains("the file holds no track"))
                return "not refused as holding no track: " + prompts.lastMessage();
            return QString("open %1: refused").arg(file.name);
        }
        case 3: { // a binned file: one track a bin, each the bin's MTL
            const int n = 1 + random.bounded(3);
            QByteArray text;
            QVector<QStringList> tracks;
            for (int k = 0; k < n; ++k) {
                const QString mtl = number(10, 15, 1);
                QByteArray counts = zeros;
                counts[2 * 14 + 1] = '1'; // one track in the class 14 to 15 um
                text += QString("%1 %2 %3 0").arg(1.0 + k).arg(1.5 + k).arg(mtl).toUtf8() + counts + "\r\r\n";
                tracks << QStringList{QString::number(mtl.toDouble(), 'f', 2), " ",
                                      QString::number(0.5 * (1.0 + k + 1.5 + k), 'f', 3)};
            }
            const QString path = dir.path() + "/walk-bins.txt";
            writeBytes(path, text);
            prompts.answerOpenFile(path);
            const bool replaced = replaceAsked(n, path);
            d.ReadFile();
            if (replaced)
                model = tracks;
            return QString("open a binned file of %1 tracks (%2)").arg(n).arg(replaced ? "taken" : "kept");
        }
        default: { // a binned file that gives no track
            const QByteArray files[] = {QByteArray(), "\n1.0 1.5 14.2 0" + zeros + "\n", "1.0 1.5 14.2 0" + zeros + "\n"};
            const int k = random.bounded(3);
            const QString path = dir.path() + "/walk-bins.txt";
            writeBytes(path, files[k]);
            prompts.answerOpenFile(path).answerWarning();
            d.ReadFile();
            if (!prompts.lastMessage().startsWith("Corvane|Cannot read file " + path))
                return "binned file not refused: " + prompts.lastMessage();
            return QString("open binned file %1: refused").arg(k);
        }
        }
    }

    // The sheet against the model; empty when they agree.
    QString walkCheck(LengthsDialog &d, const QVector<QStringList> &model)
    {
        const int n = model.size();
        if (d.NLengths != n || d.NoLengths->text() != QString("No. of lengths %1").arg(n))
            return QString("%1 tracks counted (\"%2\"), %3 shown").arg(d.NLengths).arg(d.NoLengths->text()).arg(n);
        const QStringList shown = shownTracks(d, n + 1);
        for (int r = 0; r < n; ++r)
            if (shown[r] != model[r].join(' '))
                return QString("row %1 shows \"%2\", the model \"%3\"").arg(r + 1).arg(shown[r], model[r].join(' '));
        if (!shown[n].trimmed().isEmpty())
            return QString("row %1 below the tracks shows \"%2\"").arg(n + 1).arg(shown[n]);
        const QStringList saved = QString::fromUtf8(savedSheet(d)).split('\n', Qt::SkipEmptyParts);
        if (saved.size() < 4 + n)
            return "the sheet did not save its tracks: " + saved.join('|');
        for (int r = 0; r < n; ++r) {
            const QString line = saved[saved.size() - n + r];
            if (line.section(' ', 0, 0).toDouble() != model[r][0].toDouble())
                return QString("saved track %1 \"%2\", the model's length %3").arg(r + 1).arg(line, model[r][0]);
        }
        // The composition line is that of the tracks' compositions.
        double mean = 0, sd = 0;
        for (const QStringList &t : model)
            mean += t[2].toDouble() / n;
        for (const QStringList &t : model)
            sd += (t[2].toDouble() - mean) * (t[2].toDouble() - mean);
        sd = n > 1 ? std::sqrt(sd / (n - 1)) : 0.0;
        const QStringList kinetic = saved[3].split(' ');
        if (std::fabs(kinetic.value(0).toDouble() - mean) > 1e-4
            || std::fabs(std::fabs(kinetic.value(1).toDouble()) - sd) > 1e-4)
            return QString("composition line \"%1\", the tracks give %2 %3").arg(saved[3]).arg(mean).arg(sd);
        return QString();
    }

    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }

    // A track typed into its cells, as the table's editor leaves them.
    static void typeTrack(LengthsDialog &d, int row, const QString &length, const QString &angle, const QString &comp)
    {
        const QString cells[3] = {length, angle, comp};
        for (int c = 0; c < 3; ++c) {
            QTableWidgetItem *item = d.LengthTableWidget->item(row, c);
            if (!item) {
                item = new Cell;
                d.LengthTableWidget->setItem(row, c, item);
            }
            item->setData(Qt::EditRole, cells[c]);
        }
    }

    // The sheet: its header and two tracks with their Dpar.
    static void typeTwoTracks(LengthsDialog &d)
    {
        d.SampleID->setText("Rock B");
        d.Xlocation->setText("1");
        d.Ylocation->setText("2");
        d.Zlocation->setText("3");
        typeTrack(d, 0, "14.2", "30", "1.9");
        typeTrack(d, 1, "13.1", "40", "1.7");
        d.textChanged();
    }

    static QStringList shownTracks(const LengthsDialog &d, int rows)
    {
        QStringList out;
        for (int r = 0; r < rows; ++r)
            out << d.formula(r, 0) + " " + d.formula(r, 1) + " " + d.formula(r, 2);
        return out;
    }

    // What OK saves of the sheet now; empty when it does not save.
    QByteArray savedSheet(LengthsDialog &d)
    {
        const QString path = dir.path() + "/MCMCLENGTHS.txt";
        QFile::remove(path);
        bool written = false;
        QMetaObject::invokeMethod(&d, "writeFile", Q_RETURN_ARG(bool, written));
        QFile f(path);
        if (!written || !f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

    void fillHeaderAndWrite(LengthsDialog &d)
    {
        d.SampleID->setText("Rock B");
        d.Xlocation->setText("1");
        d.Ylocation->setText("2");
        d.Zlocation->setText("3");
        QVERIFY(d.writeFile());
    }
};

QTEST_MAIN(LengthsInputTest)
#include "test_lengths_input.moc"
