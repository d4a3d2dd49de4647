// Table operations of the sheets, exercised on the count sheet: copy, cut,
// delete, sort, search, stream reading and the modified() signal.

#include "../../src/sheets/ui_countsdialog.h"
#include "cell.h"
#include "countsdialog.h"
#include "scripted_prompts.h"
#include "place_line.h"
#include "sheet_table.h"
#include "shell_globals.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestSheetTable : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    // Entries outside the count columns' rules: CountsIn keeps the
    // cell-entry rules out so that the table holds exactly what is placed.
    void place(CountsDialog &d, const QStringList &rows)
    {
        d.CountsIn = true;
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList cells = rows[r].split('|');
            for (int c = 0; c < cells.size(); ++c)
                if (cells[c] != "~")
                    d.setFormula(r, c, cells[c]);
        }
        d.RowCount = rows.size();
        d.ColumnCount = 5;
    }

    void select(CountsDialog &d, int top, int left, int bottom, int right)
    {
        d.CountTableWidget->clearSelection();
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        MyDir = dir.path();
    }

    // The next sheet takes the sample's name and place from the first file
    // holding either: a place typed without a name counts, an empty one
    // (written as zeros) or words that are no place do not.
    void titleComesFromTheFirstFileWithANameOrPlace_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("y");
        QTest::newRow("place without a name") << "\n0 40.39 0\n" << "" << "40.39";
        QTest::newRow("place without a name, X empty") << "\n 40.39 0\n" << "" << "40.39";
        QTest::newRow("empty place fields") << "\n  \n" << "Rock" << "2";
        QTest::newRow("empty place") << "\n0 0 0\n" << "Rock" << "2";
        QTest::newRow("no place words") << "\nignored\n" << "Rock" << "2";
    }
    void titleComesFromTheFirstFileWithANameOrPlace()
    {
        QFETCH(QString, first);
        QFETCH(QString, name);
        QFETCH(QString, y);
        const QString a = dir.filePath("titleA.txt"), b = dir.filePath("titleB.txt");
        for (const auto &file : {std::make_pair(a, first), std::make_pair(b, QString("Rock\n1 2 3\n"))}) {
            QFile f(file.first);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file.second.toUtf8());
        }
        sheet::SheetTitle title;
        QVERIFY(sheet::readSheetTitle({a, b}, &title));
        QCOMPARE(title.name, name);
        QCOMPARE(title.y, y);
    }

    // Every sheet writes the sample's place through this header: a map
    // coordinate must come back as it was typed.
    void headerKeepsTheLocationWhole_data()
    {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QString>("z");
        QTest::addColumn<QString>("line");
        QTest::newRow("UTM metres") << "512345" << "4123456" << "1500" << "512345 4123456 1500";
        QTest::newRow("decimals") << "512345.5" << "4123456.25" << "-120.5" << "512345.5 4123456.25 -120.5";
        QTest::newRow("degrees") << "-71.123456" << "45.987654" << "0" << "-71.123456 45.987654 0";
        QTest::newRow("no number") << "abc" << "" << "12" << "0  12";
        QTest::newRow("nan and inf") << "nan" << "-inf" << "inf" << "0 0 0";
        // A field left empty is written empty, not as the 0 nobody typed.
        QTest::newRow("X empty") << "" << "45.2" << "888" << " 45.2 888";
        QTest::newRow("Y and Z empty") << "12.5" << " " << "" << "12.5  ";
        QTest::newRow("all empty") << "" << "" << "" << "  ";
    }

    // The place fields take what a place can be, as it is typed.
    void placeFieldsTakeOnlyDecimalNumbers()
    {
        CountsDialog d(nullptr, 0, false);
        for (const char *typed : {"nan", "inf", "-inf", "0x10"}) {
            for (QLineEdit *field : {d.Xlocation, d.Ylocation}) {
                field->clear();
                QTest::keyClicks(field, typed);
                QCOMPARE(field->text(), QLatin1String(typed));
                QVERIFY2(!field->hasAcceptableInput(), typed);
            }
        }
        d.Xlocation->clear();
        QTest::keyClicks(d.Xlocation, "-512345.25");
        QCOMPARE(d.Xlocation->text(), QString("-512345.25"));
    }

    void headerKeepsTheLocationWhole()
    {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QString, z);
        QFETCH(QString, line);
        QCOMPARE(sheet::headerText("Rock", x, y, z), "Rock\n" + line + "\n");
    }

    // Every reader of a working file's place line reads it so: three
    // fields, an empty one empty, an older file's 0 as 0; a sample file
    // takes the place only whole, the fields left empty named. A line the
    // sheets write (`written`) is the one they write for those fields.
    void placeLineReadsBackItsFields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("place");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<bool>("written");
        QTest::newRow("typed") << "512345.5 4123456.25 -120.5" << QStringList{"512345.5", "4123456.25", "-120.5"}
                               << QStringList() << true;
        QTest::newRow("X empty") << " 45.2 888" << QStringList{"", "45.2", "888"} << QStringList{"X"} << true;
        QTest::newRow("Y empty") << "12.5  888" << QStringList{"12.5", "", "888"} << QStringList{"Y"} << true;
        QTest::newRow("Z empty") << "12.5 45.2 " << QStringList{"12.5", "45.2", ""} << QStringList{"Z"} << true;
        QTest::newRow("all empty") << "  " << QStringList{"", "", ""} << QStringList{"X", "Y", "Z"} << true;
        QTest::newRow("older zeros") << "0 0 0" << QStringList{"0", "0", "0"} << QStringList() << true;
        QTest::newRow("no line") << "" << QStringList{"", "", ""} << QStringList{"X", "Y", "Z"} << false;
        QTest::newRow("tabs") << "1\t2\t3" << QStringList{"1", "2", "3"} << QStringList() << false;
        QTest::newRow("runs of blanks") << "  1   2  3 " << QStringList{"1", "2", "3"} << QStringList() << false;
        QTest::newRow("values beyond Z") << "1 2 3 4" << QStringList{"1", "2", "3"} << QStringList() << false;
        QTest::newRow("carriage return") << "1 2 3\r" << QStringList{"1", "2", "3"} << QStringList() << false;
    }
    void placeLineReadsBackItsFields()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, place);
        QFETCH(QStringList, missing);
        QFETCH(bool, written);
        QCOMPARE(sheet::readPlaceLine(line), place);
        QCOMPARE(sheet::missingPlaceFields(line), missing);
        if (missing.isEmpty())
            QCOMPARE(sheet::samplePlaceLine(line), place.join(' '));
        if (written)
            QCOMPARE(sheet::placeLine(place[0], place[1], place[2]), line);
    }

    void copyBlockWithMissingItem()
    {
        CountsDialog d(nullptr, 0, false);
        place(d, {"a|~|=1+2", "d|e|f"});
        select(d, 0, 0, 1, 2);
        d.copy();
        QCOMPARE(QApplication::clipboard()->text(), QString("a\t\t=1+2\nd\te\tf"));
    }

    void copyEmptySelectionClearsClipboard()
    {
        CountsDialog d(nullptr, 0, false);
        QApplication::clipboard()->setText("old");
        d.CountTableWidget->clearSelection();
        d.copy();
        QCOMPARE(QApplication::clipboard()->text(), QString());
    }

    void missingPositionsGiveEmptyText()
    {
        CountsDialog d(nullptr, 0, false);
        QCOMPARE(d.formula(3, 3), QString());
        QCOMPARE(d.text(3, 3), QString());
        QCOMPARE(d.formula(1000, 0), QString());
        QVERIFY(!d.cell(-1, 0));
    }

    void cutCopiesFirstRangeDeletesAll()
    {
        CountsDialog d(nullptr, 0, false);
        d.CountTableWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
        place(d, {"1|2|3", "4|5|6"});
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        d.CountTableWidget->setRangeSelected(QTableWidgetSelectionRange(1, 2, 1, 2), true);
        d.cut();
        QCOMPARE(QApplication::clipboard()->text(), QString("1"));
        QVERIFY(!d.CountTableWidget->item(0, 0));
        QVERIFY(!d.CountTableWidget->item(1, 2));
        QCOMPARE(d.formula(1, 1), QString("5"));
    }

    void deleteRecalculatesDependants()
    {
        CountsDialog d(nullptr, 0, false);
        place(d, {"5|=A1*2"});
        QCOMPARE(d.text(0, 1), QString("10"));
        QSignalSpy spy(&d, &CountsDialog::modified);
        select(d, 0, 0, 0, 0);
        d.del();
        QCOMPARE(d.text(0, 1), QString("0"));
        QCOMPARE(spy.count(), 1);
    }

    void deleteNothingSelectedIsSilent()
    {
        CountsDialog d(nullptr, 0, false);
        QSignalSpy spy(&d, &CountsDialog::modified);
        d.CountTableWidget->clearSelection();
        d.del();
        QCOMPARE(spy.count(), 0);
    }

    void setFormulaSignalsOnlyForExistingCells()
    {
        CountsDialog d(nullptr, 0, false);
        d.CountsIn = true;
        QSignalSpy spy(&d, &CountsDialog::modified);
        d.setFormula(2, 3, "x");
        QCOMPARE(spy.count(), 0);
        d.setFormula(2, 3, "y");
        QCOMPARE(spy.count(), 1);
        d.setFormula(500, 0, "lost"); // outside the table
        QCOMPARE(d.formula(500, 0), QString());
    }

    void sortBlock_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("key0");
        QTest::addColumn<bool>("ascending0");
        QTest::addColumn<int>("key1");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("text order") << QStringList{"9|a", "10|b", "2|c"} << 0 << true << -1
                                    << QStringList{"10|b", "2|c", "9|a"};
        QTest::newRow("descending") << QStringList{"9|a", "10|b", "2|c"} << 0 << false << -1
                                    << QStringList{"9|a", "2|c", "10|b"};
        QTest::newRow("stable ties") << QStringList{"1|z", "0|y", "1|x", "0|w"} << 0 << true << -1
                                     << QStringList{"0|y", "0|w", "1|z", "1|x"};
        QTest::newRow("second key") << QStringList{"1|z", "0|y", "1|x", "0|w"} << 0 << true << 1
                                    << QStringList{"0|w", "0|y", "1|x", "1|z"};
        QTest::newRow("formula moves as text") << QStringList{"b|=A1", "a|=A2"} << 0 << true << -1
                                               << QStringList{"a|=A2", "b|=A1"};
    }

    void sortBlock()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, key0);
        QFETCH(bool, ascending0);
        QFETCH(int, key1);
        QFETCH(QStringList, expected);

        CountsDialog d(nullptr, 0, false);
        place(d, rows);
        select(d, 0, 0, rows.size() - 1, 1);
        SpreadsheetCompare compare;
        compare.keys[0] = key0;
        compare.ascending[0] = ascending0;
        compare.keys[1] = key1;
        QSignalSpy spy(&d, &CountsDialog::modified);
        d.sortS(compare);
        QStringList got;
        for (int r = 0; r < rows.size(); ++r)
            got << d.formula(r, 0) + "|" + d.formula(r, 1);
        QCOMPARE(got, expected);
        QVERIFY(d.CountTableWidget->selectedRanges().isEmpty());
        QVERIFY(spy.count() >= 1);
    }

    void findNextAndPrevious()
    {
        CountsDialog d(nullptr, 0, false);
        place(d, {"a|=3+4|b", "c|d|x7"});
        d.CountTableWidget->setCurrentCell(0, 0);
        d.findNext("7", Qt::CaseSensitive);
        QCOMPARE(d.currentLocation(), QString("B1"));
        d.findNext("7", Qt::CaseSensitive);
        QCOMPARE(d.currentLocation(), QString("C2"));
        d.findNext("7", Qt::CaseSensitive); // no wrap: stays
        QCOMPARE(d.currentLocation(), QString("C2"));
        d.findPrevious("A", Qt::CaseInsensitive);
        QCOMPARE(d.currentLocation(), QString("A1"));
        d.findNext("+", Qt::CaseSensitive); // searches shown values, not entries
        QCOMPARE(d.currentLocation(), QString("A1"));
        QCOMPARE(d.currentFormula(), QString("a"));
    }

    void findOutsideRegionVisitsNothing()
    {
        CountsDialog d(nullptr, 0, false);
        place(d, {"a"});
        d.setFormula(5, 1, "a");
        d.CountTableWidget->setCurrentCell(3, 0);
        d.findNext("a", Qt::CaseSensitive);
        QCOMPARE(d.currentLocation(), QString("A4"));
    }

    void readStreamPlacesEveryRecord()
    {
        const QString path = dir.filePath("sheet.bin");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QDataStream out(&f);
            out.setVersion(QDataStream::Qt_4_3);
            out << quint16(0) << quint16(0) << QString("12") << quint16(3) << quint16(2) << QString("=A1+1");
        }
        CountsDialog d(nullptr, 0, false);
        d.CountsIn = true;
        QVERIFY(d.readFile(path));
        QCOMPARE(d.formula(0, 0), QString("12"));
        // The table grows so that a record past the cleared table is kept.
        QCOMPARE(d.formula(3, 2), QString("=A1+1"));
        QCOMPARE(d.CountTableWidget->columnCount(), 5);
    }

    void readStreamTruncatedRecordWarns()
    {
        const QString path = dir.filePath("short.bin");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QDataStream out(&f);
            out.setVersion(QDataStream::Qt_4_3);
            out << quint16(0) << quint16(1) << QString("kept") << quint16(1);
        }
        CountsDialog d(nullptr, 0, false);
        d.CountsIn = true;
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        QVERIFY(!d.readFile(path));
        QCOMPARE(d.formula(0, 1), QString("kept"));
        QVERIFY(user.lastMessage().startsWith("Spreadsheet|Cannot read file " + path));
        QVERIFY(user.lastMessage().contains("record 2"));
    }

    void readStreamMissingFileLeavesTable()
    {
        CountsDialog d(nullptr, 0, false);
        place(d, {"keep"});
        ScriptedPrompts user;
        user.acceptUnscriptedMessages = true;
        QVERIFY(!d.readFile(dir.filePath("absent.bin")));
        QVERIFY(user.lastMessage().startsWith("Spreadsheet|Cannot read file"));
        QCOMPARE(d.formula(0, 0), QString("keep"));
        QCOMPARE(d.CountTableWidget->rowCount(), 100);
    }

    void locationAndSelection()
    {
        CountsDialog d(nullptr, 0, false);
        d.CountTableWidget->setCurrentCell(6, 2);
        QCOMPARE(d.currentLocation(), QString("C7"));
        d.CountTableWidget->clearSelection();
        QCOMPARE(d.selectedRange().rowCount(), 0);
        d.selectCurrentRow();
        QCOMPARE(d.selectedRange().columnCount(), 5);
    }
};

QTEST_MAIN(TestSheetTable)
#include "test_sheet_table.moc"
