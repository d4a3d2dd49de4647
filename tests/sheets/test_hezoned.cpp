// The zoned-grain sheet: a new sheet's uniform grain, the rules that keep
// the radii increasing and the edge at the grain's radius, the mean
// contents, paste and delete within the 14-zone capacity, and the working
// file "MCMCHeZ.txt" written, read back and refused when malformed.

#include "text_reading.h"
#include "../../src/sheets/ui_hezoneddialog.h"
#include "../dialogs/samplesettings_test_support.h"
#include "fetched.h"
#include "hezoneddialog.h"
#include "ok_hint.h"
#include "user_typing.h"

#include <QClipboard>
#include <QtTest>
#include <memory>

namespace {

std::unique_ptr<HeZonedDialog> zonedSheet(double radius, const QString &u = QString(), const QString &th = QString(),
                                     const QString &sm = QString(), bool reload = false)
{
    return std::make_unique<HeZonedDialog>(nullptr, radius, "S1", "1", "2", "300", u, th, sm, 0, reload);
}

QStringList row(const HeZonedDialog &d, int r)
{
    return {d.formula(r, 0), d.formula(r, 1), d.formula(r, 2), d.formula(r, 3)};
}

void setRow(HeZonedDialog &d, int r, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c)
        d.setFormula(r, c, cells[c]);
}

// The user leaves cell (fromRow, fromColumn) for (toRow, toColumn).
void move(HeZonedDialog &d, int fromRow, int fromColumn, int toRow, int toColumn)
{
    d.MycurrentCellChanged(toRow, toColumn, fromRow, fromColumn);
}

void pressOk(HeZonedDialog &d)
{
    d.buttonBox->button(QDialogButtonBox::Ok)->click();
}

void selectBlock(HeZonedDialog &d, int top, int left, int bottom, int right)
{
    d.HeZoneTableWidget->clearSelection();
    d.HeZoneTableWidget->setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
}

} // namespace

class TestHeZoned : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useProgramLocale(); }

    void newSheetHoldsUniformGrain_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<QString>("edge");
        QTest::addColumn<QString>("label");
        QTest::newRow("radius 45.5") << 45.5 << "45.5" << "Equivalent radius = 45.5 microns";
        QTest::newRow("no radius") << 0.0 << "0" << "Equivalent Radius = ";
    }
    void newSheetHoldsUniformGrain()
    {
        QFETCH(double, radius);
        ScratchWorkDir work;
        auto d = zonedSheet(radius);
        QCOMPARE(d->windowTitle(), QString("He Zoning Data"));
        QCOMPARE(row(*d, 0), (QStringList{"0.0", "0.0", "0.0", "0.0"}));
        QCOMPARE(row(*d, 1), (QStringList{fetched<QString>("edge"), "0.0", "0.0", "0.0"}));
        QTEST(d->EqRlabel->text(), "label");
        QCOMPARE(d->HeZoneTableWidget->rowCount(), int(HeZonedDialog::MaxZones));
        QVERIFY(d->ConstantcheckBox->isChecked() && !d->InterpolatecheckBox->isChecked());
        QVERIFY(!d->OKed && !d->CANCELLED && !d->NODATA && !d->ReturnToPrevious);
    }

    void onlyDoNotVaryZoningCanBeChosen()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5);
        for (QRadioButton *b : {d->ZoneFlag0radioButton, d->ZoneFlag1radioButton, d->ZoneFlag2radioButton,
                                d->ZoneFlag3radioButton, d->ZoneFlag4aradioButton}) {
            b->click();
            QVERIFY(!b->isChecked());
            QVERIFY(d->ZoneFlag4radioButton->isChecked());
        }
    }

    void eitherModeBoxSwitchesTheMode()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5, "10", "20", "5");
        d->ConstantcheckBox->click();
        QVERIFY(d->Interpolate);
        QVERIFY(!d->ConstantcheckBox->isChecked() && d->InterpolatecheckBox->isChecked());
        QVERIFY(d->buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
        d->setFormula(1, 1, QString());
        d->InterpolatecheckBox->click();
        QVERIFY(!d->Interpolate && d->ConstantcheckBox->isChecked());
        QCOMPARE(row(*d, 1), (QStringList{"45.5", "10", "20", "5"})); // the edge takes its composition back
    }

    void typedBoundaryMovesInFrontOfTheEdge()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5, "10", "20", "5");
        d->setFormula(2, 0, "20");
        move(*d, 2, 0, 2, 1);
        QCOMPARE(row(*d, 1), (QStringList{"20", "", "", ""}));
        QCOMPARE(row(*d, 2), (QStringList{"45.5", "10", "20", "5"}));
    }

    void radiiAreKeptIncreasing_data()
    {
        QTest::addColumn<QStringList>("radii");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("edge appended") << QStringList{"0", "10", "5", ""} << QStringList{"0", "10", "11", "45.5", ""};
        QTest::newRow("two raised") << QStringList{"0", "10", "5", "10.5"}
                                    << QStringList{"0", "10", "11", "12", "45.5"};
    }
    void radiiAreKeptIncreasing()
    {
        QFETCH(QStringList, radii);
        ScratchWorkDir work;
        auto d = zonedSheet(45.5);
        for (int r = 0; r < radii.size(); ++r)
            d->setFormula(r, 0, radii[r]);
        move(*d, 0, 0, 0, 1);
        QStringList after;
        for (int r = 0; r < 5; ++r)
            after << d->formula(r, 0);
        QTEST(after, "after");
    }

    void radiusBeyondTheGrainIsClamped()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5);
        d->setFormula(2, 0, "100");
        move(*d, 2, 0, 2, 1);
        QCOMPARE(d->formula(2, 0), QString("45.5"));
    }

    void edgeRowTakesPreviousCompositionInConstantMode_data()
    {
        QTest::addColumn<bool>("interpolate");
        QTest::addColumn<QString>("edgeU");
        QTest::newRow("constant") << false << "30";
        QTest::newRow("interpolated") << true << "50";
    }
    void edgeRowTakesPreviousCompositionInConstantMode()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5);
        if (fetched<bool>("interpolate"))
            d->ConstantcheckBox->click();
        setRow(*d, 0, {"0", "10", "1", "1"});
        setRow(*d, 1, {"20", "30", "3", "3"});
        setRow(*d, 2, {"45.5", "50", "5", "5"});
        move(*d, 0, 1, 2, 1);
        QTEST(d->formula(2, 1), "edgeU");
    }

    void minimumZoneBoxRaisesMaximum()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5);
        d->ZoneMaxspinBox->setValue(5);
        d->ZoneMinspinBox->setValue(7);
        QCOMPARE(d->ZoneMaxspinBox->value(), 7);
        QCOMPARE(d->ZoneMaxspinBox->minimum(), 7);
        d->ZoneMinspinBox->setValue(2);
        QCOMPARE(d->ZoneMaxspinBox->minimum(), 7);
        QCOMPARE(d->NZoneMin, 2);
        QCOMPARE(d->NZoneMax, 7);
    }

    // A zone count or Z the sheet cannot take stays as typed; OK is held
    // back with a hint naming the field, the text and the bound, and the
    // sheet stays open, unsaved.
    void numberRefusedAtOkNamesTheField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("hint");
        QTest::newRow("maximum past 14") << "ZoneMaxspinBox" << "15" << "Maximum number of zones \"15\" is above 14";
        QTest::newRow("minimum below 1") << "ZoneMinspinBox" << "0" << "Minimum number of zones \"0\" is below 1";
        QTest::newRow("decimal comma") << "ZoneMinspinBox" << "2,5"
                                       << "Minimum number of zones \"2,5\" is not a whole number";
        QTest::newRow("empty") << "ZoneMaxspinBox" << "" << "Maximum number of zones is empty";
        QTest::newRow("Z past its bound") << "Zlocation" << "50001" << "Z \"50001\" is above 50000";
    }
    void numberRefusedAtOkNamesTheField()
    {
        QFETCH(QString, typed);
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = zonedSheet(45.5, "10", "20", "5");
        d->show();
        auto *field = d->findChild<QWidget *>(fetched<QString>("field"));
        auto *edit = qobject_cast<QLineEdit *>(field) ? qobject_cast<QLineEdit *>(field) : field->findChild<QLineEdit *>();
        retype(field, typed);
        pressOk(*d);
        QCoreApplication::sendPostedEvents(d.get(), QEvent::MetaCall);
        QCOMPARE(edit->text(), typed);
        QVERIFY(d->isVisible());
        QVERIFY(!d->buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(!d->OKed && !d->CANCELLED);
        const QString hint = okHintOf(d->buttonBox->button(QDialogButtonBox::Ok))->text();
        QVERIFY2(hint.startsWith("To save the zones: ") && hint.contains(fetched<QString>("hint")), qPrintable(hint));
        QVERIFY(!QFile::exists(work.path("MCMCHeZ.txt")));
    }

    void meanContentsOfTheSphere_data()
    {
        QTest::addColumn<QStringList>("radii");
        QTest::addColumn<QStringList>("u");
        QTest::addColumn<bool>("interpolate");
        QTest::addColumn<double>("mean");
        // The exact volume means: a core out to half the radius is an
        // eighth of the volume; a straight fall from the centre to half the
        // radius keeps a quarter of that; a straight rise from 10 at the
        // centre to 30 at the edge averages 10 + 20 x 3/4; stepwise, the
        // edge row's contents lie beyond the grain.
        QTest::newRow("uniform, constant") << QStringList{"0", "45.5"} << QStringList{"100", "100"} << false << 100.0;
        QTest::newRow("uniform, interpolated") << QStringList{"0", "45.5"} << QStringList{"100", "100"} << true
                                               << 100.0;
        QTest::newRow("core, constant") << QStringList{"0", "22.75", "45.5"} << QStringList{"100", "0", "0"} << false
                                        << 12.5;
        QTest::newRow("core, interpolated") << QStringList{"0", "22.75", "45.5"} << QStringList{"100", "0", "0"}
                                            << true << 3.125;
        QTest::newRow("rim, interpolated") << QStringList{"0", "60"} << QStringList{"10", "30"} << true << 25.0;
        QTest::newRow("rim, constant") << QStringList{"0", "60"} << QStringList{"10", "30"} << false << 10.0;
        QTest::newRow("core at 40 % of the rim, constant")
            << QStringList{"0", "25", "35"} << QStringList{"12", "30", "30"} << false << 23.4402332;
    }
    void meanContentsOfTheSphere()
    {
        QFETCH(QStringList, radii);
        QFETCH(QStringList, u);
        QFETCH(double, mean);
        ScratchWorkDir work;
        auto d = zonedSheet(radii.last().toDouble());
        if (fetched<bool>("interpolate"))
            d->ConstantcheckBox->click();
        for (int r = 0; r < radii.size(); ++r)
            setRow(*d, r, {radii[r], u[r], "2", "0"});
        pressOk(*d);
        QVERIFY(d->OKed);
        QVERIFY2(qAbs(d->USum - mean) < 1e-6 * mean, qPrintable(QString::number(d->USum, 'g', 9)));
        QVERIFY(qAbs(d->ThSum - 2.0) < 1e-6);
        QCOMPARE(d->SmSum, 0.0f);
    }

    void cancelHandsBackTheBulkContents()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5, "12.5", "30", "4");
        d->buttonBox->button(QDialogButtonBox::Cancel)->click();
        QVERIFY(d->CANCELLED);
        QCOMPARE(d->USum, 12.5f);
        QCOMPARE(d->ThSum, 30.0f);
        QVERIFY(!QFile::exists(work.path("MCMCHeZ.txt")));
    }

    void closingByFrameCountsAsCancel()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5);
        d->show();
        d->close();
        QVERIFY(d->CANCELLED);
    }

    // ---- Working file ----------------------------------------------------------------------------

    // OK when the working file cannot be written: the sheet is not done (the
    // helium sheet would take a missing profile), comes back with the zones
    // typed, and the earlier file stays.
    void aProfileThatCannotBeSavedIsNotLeft()
    {
        ScratchWorkDir work;
        work.write("MCMCHeZ.txt", "the earlier profile\n");
        ScriptedPrompts user;
        user.answerWarning();
        auto d = zonedSheet(45.5, "10", "20", "5");
        d->show();
        setRow(*d, 0, {"0", "12", "20", "5"});
        {
            FullDiskFor full(work.path("MCMCHeZ.txt"));
            pressOk(*d);
        }
        QCoreApplication::sendPostedEvents(d.get(), QEvent::MetaCall);
        QVERIFY(d->isVisible());
        QVERIFY(!d->OKed && !d->NODATA && !d->CANCELLED);
        QCOMPARE(d->formula(0, 1), QString("12"));
        QVERIFY(user.lastMessage().contains("Cannot write file " + work.path("MCMCHeZ.txt")));
        QCOMPARE(work.read("MCMCHeZ.txt"), QByteArray("the earlier profile\n"));
    }

    void workingFileHoldsTheZoningBlock_data()
    {
        QTest::addColumn<bool>("interpolate");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("constant") << false << QByteArray("S1\n1 2 300\n2\n0 10 20 5 \n45.5 10 20 5 \n5 2 2\n");
        QTest::newRow("interpolated") << true << QByteArray("S1\n1 2 300\n-2\n0 10 20 5 \n45.5 10 20 5 \n5 2 2\n");
    }
    void workingFileHoldsTheZoningBlock()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5, "10", "20", "5");
        const bool interpolate = fetched<bool>("interpolate");
        if (interpolate)
            d->ConstantcheckBox->click();
        pressOk(*d);
        QTEST(work.read("MCMCHeZ.txt"), "text");
        QCOMPARE(d->N_R, interpolate ? -2 : 2);
        QCOMPARE(d->zoningBlock(), QString(interpolate ? "-2" : "2") + "\n0 10 20 5\n45.5 10 20 5\n5 2 2\n");
    }

    // An edge typed as the grain's radius is the edge, whatever the last
    // digit of its single-precision value.
    void edgeTypedAsTheGrainsRadius_data()
    {
        QTest::addColumn<double>("radius");
        QTest::newRow("45.12") << 45.12;
        QTest::newRow("45.13") << 45.13;
    }
    void edgeTypedAsTheGrainsRadius()
    {
        QFETCH(double, radius);
        ScratchWorkDir work;
        auto d = zonedSheet(radius);
        setRow(*d, 0, {"0", "10", "20", "5"});
        setRow(*d, 1, {QString::number(radius), "30", "40", "6"});
        pressOk(*d);
        QCOMPARE(d->N_R, 2);
        QCOMPARE(row(*d, 1), (QStringList{QString::number(radius), "30", "40", "6"}));
        QCOMPARE(row(*d, 2), (QStringList{"", "", "", ""}));
    }

    void profileShortOfTheEdgeIsClosed()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(30);
        setRow(*d, 0, {"0", "10", "20", "5"});
        setRow(*d, 1, {"12", "30", "40", "6"});
        d->setFormula(2, 0, "40"); // beyond the grain: dropped
        pressOk(*d);
        QCOMPARE(d->N_R, 3);
        QCOMPARE(row(*d, 2), (QStringList{"30", "30", "40", "6"}));
    }

    void reloadReadsTheWorkingFile()
    {
        ScratchWorkDir work;
        work.write("MCMCHeZ.txt", "S9\n4 5 600\n-3\n0 1 2 3\n10 4 5 6\n35.5 7 8 9\n2 1 4\n");
        auto d = zonedSheet(45.5, "", "", "", true);
        QCOMPARE(d->SampleID->text(), QString("S9"));
        QCOMPARE(d->Zlocation->text(), QString("600"));
        QVERIFY(d->Interpolate && d->InterpolatecheckBox->isChecked());
        QCOMPARE(row(*d, 2), (QStringList{"35.5", "7", "8", "9"}));
        QCOMPARE(d->MyEqRadius, 35.5);
        QCOMPARE(d->ZoneFlag, 2);
        QVERIFY(!d->ZoneFlag4radioButton->isChecked() && !d->ZoneFlag2radioButton->isChecked());
        QCOMPARE(d->ZoneMinspinBox->value(), 1);
        QCOMPARE(d->ZoneMaxspinBox->value(), 4);
        QCOMPARE(d->RowCount, 4);
    }

    void malformedWorkingFileIsRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("fault");
        QTest::newRow("too many zones") << QByteArray("S9\n4 5 600\n15\n") << "line 3: \"15\" is no number of zone rows from 1 to 14";
        QTest::newRow("count no number") << QByteArray("S9\n4 5 600\nthree\n") << "line 3: \"three\" is no number of zone rows from 1 to 14";
        QTest::newRow("short zone row") << QByteArray("S9\n4 5 600\n2\n0 1 2 3\n10 4 5\n5 2 2\n") << "line 5: zone row 2 needs radius, U, Th and Sm";
        QTest::newRow("zones -2147483648") << QByteArray("S9\n4 5 600\n-2147483648\n")
                                           << "line 3: \"-2147483648\" is no number of zone rows from 1 to 14";
        QTest::newRow("radius inf") << QByteArray("S9\n4 5 600\n2\n0 1 2 3\ninf 4 5 6\n5 2 2\n")
                                    << "line 5: zone row 2 needs radius, U, Th and Sm";
        QTest::newRow("U nan") << QByteArray("S9\n4 5 600\n2\n0 nan 2 3\n10 4 5 6\n5 2 2\n")
                               << "line 4: zone row 1 needs radius, U, Th and Sm";
        QTest::newRow("lone carriage returns") << QByteArray("S9\r4 5 600\r2\r")
                                               << "line 1: ends its lines with a lone carriage return (CR), as old "
                                                  "Mac OS files do: save the file with LF or CR LF line ends";
        QTest::newRow("2 MB line") << QByteArray("S9\n4 5 600\n") + QByteArray(2 << 20, '2') + "\n"
                                   << QString("line 3: ") + TEXT_LONG_LINE_FAULT;
        QTest::newRow("no variation line") << QByteArray("S9\n4 5 600\n2\n0 1 2 3\n10 4 5 6\n")
                                           << "line 6: the zoning-variation code and the smallest and largest number of zones expected";
    }
    void malformedWorkingFileIsRefusedWhole()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, fault);
        ScratchWorkDir work;
        work.write("MCMCHeZ.txt", text);
        MessageBoxCatcher boxes;
        auto d = zonedSheet(45.5, "10", "20", "5", true);
        QCOMPARE(boxes.texts(), QStringList{QString("Cannot read file %1:\n%2.").arg(work.path("MCMCHeZ.txt"), fault)});
        QCOMPARE(d->SampleID->text(), QString("S1"));
        QCOMPARE(row(*d, 1), (QStringList{"45.5", "10", "20", "5"}));
        QVERIFY(!d->Interpolate);
    }

    // ---- Paste and delete ---------------------------------------------------------------------------

    void pasteFillsZonesUpToTheEdge_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("zones");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QStringList>("third");
        QTest::newRow("edge added") << 30.0 << 3 << QStringList{"20", "5", "6", "7"} << QStringList{"30.0", "5.0", "6.0", "7.0"};
        QTest::newRow("last row trimmed") << 15.0 << 2 << QStringList{"15.0", "1.2", "3.0", "4.0"} << QStringList{"", "", "", ""};
        QTest::newRow("last row is the edge") << 20.0 << 2 << QStringList{"20", "5", "6", "7"} << QStringList{"", "", "", ""};
    }
    void pasteFillsZonesUpToTheEdge()
    {
        QFETCH(double, radius);
        ScratchWorkDir work;
        auto d = zonedSheet(radius);
        d->setFormula(1, 0, QString());
        selectBlock(*d, 0, 0, 0, 0);
        QApplication::clipboard()->setText("10,5 1,2 3 4\r\n20 5 6 7\r\n");
        d->Mypaste();
        QCOMPARE(row(*d, 0), (QStringList{"10.5", "1.2", "3", "4"}));
        QTEST(d->N_R, "zones");
        QTEST(row(*d, 1), "second");
        QTEST(row(*d, 2), "third");
        QCOMPARE(d->RowCount, 2);
        QCOMPARE(d->ColumnCount, 4);
        QCOMPARE(d->U[0], 1.2f);
    }

    void pasteSizeCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("pasted");
        QTest::newRow("lines with carriage returns into 2 x 4") << "1 2 3 4\r\n5 6 7 8\r\n" << 1 << 3 << true;
        QTest::newRow("tabs into 2 x 2") << "1\t2\n5\t6\n" << 1 << 1 << true;
        QTest::newRow("2 lines into 3 x 4") << "1 2 3 4\n5 6 7 8" << 2 << 3 << false;
    }
    void pasteSizeCheck()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5);
        selectBlock(*d, 0, 0, fetched<int>("bottom"), fetched<int>("right"));
        QFETCH(QString, text);
        QApplication::clipboard()->setText(text);
        MessageBoxCatcher boxes;
        d->Mypaste();
        const bool pasted = fetched<bool>("pasted");
        QCOMPARE(boxes.boxes().isEmpty(), pasted);
        QCOMPARE(d->formula(0, 0), QString(pasted ? "1" : "0.0"));
    }

    void pasteOfNothingDoesNothing()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5);
        selectBlock(*d, 0, 0, 0, 0);
        QApplication::clipboard()->setText(QString());
        MessageBoxCatcher boxes;
        d->Mypaste();
        QVERIFY(boxes.boxes().isEmpty());
        QCOMPARE(row(*d, 1), (QStringList{"45.5", "0.0", "0.0", "0.0"}));
    }

    void pasteStopsAtTheZoneCapacity()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(200);
        for (int r = 0; r < 12; ++r)
            setRow(*d, r, {QString::number(r * 10), "1", "1", "1"});
        selectBlock(*d, 12, 0, 12, 0);
        QApplication::clipboard()->setText("120 2 2 2\n130 3 3 3\n140 4 4 4\n150 5 5 5");
        MessageBoxCatcher boxes;
        d->Mypaste();
        QCOMPARE(boxes.texts(), QStringList{"A zoned grain holds at most 14 zones: the last 2 pasted line(s) are left out."});
        QCOMPARE(d->N_R, 14);
        QCOMPARE(row(*d, 13), (QStringList{"200.0", "3", "3", "3"})); // the last row reaches the edge
    }

    void typingPastTheCapacityMakesTheLastRowTheEdge()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(200);
        for (int r = 0; r < 14; ++r)
            d->setFormula(r, 0, QString::number(r * 10));
        MessageBoxCatcher boxes;
        move(*d, 13, 0, 13, 1);
        QCOMPARE(boxes.texts(), QStringList{"A zoned grain holds at most 14 zones: the last row becomes the grain's edge, at its equivalent radius."});
        QCOMPARE(d->formula(13, 0), QString("200"));
    }

    void deleteClosesTheGap()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5);
        setRow(*d, 0, {"0", "1", "1", "1"});
        setRow(*d, 1, {"10", "2", "2", "2"});
        setRow(*d, 2, {"20.123456789", "3", "3", "3"});
        setRow(*d, 3, {"45.5", "4", "4", "4"});
        selectBlock(*d, 1, 0, 1, 3);
        d->del();
        QCOMPARE(row(*d, 1), (QStringList{"20.1235", "3", "3", "3"}));
        QCOMPARE(row(*d, 2), (QStringList{"45.5", "4", "4", "4"}));
        QCOMPARE(row(*d, 3), (QStringList{"", "", "", ""}));
    }

    void copyTakesFormulas()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5);
        d->setFormula(0, 1, "=B2*2");
        selectBlock(*d, 0, 0, 0, 1);
        d->copy();
        QCOMPARE(QApplication::clipboard()->text(), QString("0.0\t=B2*2"));
    }

};

QTEST_MAIN(TestHeZoned)
#include "test_hezoned.moc"
