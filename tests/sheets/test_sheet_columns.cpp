// The column rule every sheet's table follows: what a cell of each kind takes
// and how it is refused, which rows are records, how a pasted block is cut
// into fields and placed, and how a sort moves rows without writing a value.

#include "cell.h"
#include "sheet_columns.h"

#include <QTableWidget>
#include <QtTest>

using sheet::Column;
using sheet::ColumnKind;

namespace {

const QVector<Column> countColumns = {
    {"Ns", ColumnKind::Count, 0, 1e5, true, true, true},
    {"Ni", ColumnKind::Count, 0, 1e5, true, true, true},
    {"Comp", ColumnKind::Decimal, -100, 100, true, true, false},
};

QVector<QStringList> rowsOf(const QStringList &lines)
{
    QVector<QStringList> rows;
    for (const QString &line : lines)
        rows << line.split('|');
    return rows;
}

QString tableRows(const QTableWidget &table, int columns)
{
    QStringList lines;
    for (const QStringList &row : sheet::rowTexts(&table, columns))
        lines << row.join('|');
    return lines.join('/');
}

void fill(QTableWidget &table, const QStringList &lines)
{
    table.setRowCount(lines.size());
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList cells = lines[r].split('|');
        for (int c = 0; c < cells.size(); ++c)
            if (!cells[c].isEmpty())
                sheet::placeFormula(&table, r, c, cells[c]);
    }
}

} // namespace

class TestSheetColumns : public QObject
{
    Q_OBJECT

private slots:
    void cellRule_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("count") << 0 << "12" << "";
        QTest::newRow("count surrounded by blanks") << 0 << " 12\t" << "";
        // A count is written in digits alone, even where its value is whole.
        QTest::newRow("count written whole with a point")
            << 0 << "12.0" << "row 1, Ns: 12.0 is not written in digits alone";
        QTest::newRow("count past three zeros after a point")
            << 1 << "5000.000" << "row 1, Ni: 5000.000 is not written in digits alone";
        QTest::newRow("count with a sign") << 0 << "+12" << "row 1, Ns: +12 is not written in digits alone";
        QTest::newRow("count with an exponent") << 0 << "1e1" << "row 1, Ns: 1e1 is no whole number of tracks";
        QTest::newRow("decimal written whole with a point") << 2 << "12.0" << "";
        QTest::newRow("fraction of a track") << 1 << "2.5" << "row 1, Ni: 2.5 is no whole number of tracks";
        QTest::newRow("thousands with points") << 1 << "1.000" << "row 1, Ni \"1.000\" is written with a point";
        QTest::newRow("German thousands") << 1 << "1.500" << "row 1, Ni: 1.500 is no whole number of tracks";
        QTest::newRow("decimal comma") << 1 << "2,5" << "row 1, Ni: 2,5 holds a comma: tracks counted are a whole number";
        QTest::newRow("thousands comma") << 0 << "1,234" << "row 1, Ns: 1,234 holds a comma";
        QTest::newRow("text") << 0 << "abc" << "row 1, Ns: \"abc\" is not a number from 0 to 100000";
        QTest::newRow("nan") << 2 << "nan" << "row 1, Comp: \"nan\" is not a number from -100 to 100";
        QTest::newRow("inf") << 2 << "inf" << "row 1, Comp: \"inf\" is not a number from -100 to 100";
        QTest::newRow("negative count") << 0 << "-3" << "row 1, Ns: -3 lies outside 0 to 100000";
        QTest::newRow("composition above its bound") << 2 << "1e30" << "row 1, Comp: 1e30 lies outside -100 to 100";
        QTest::newRow("missing count") << 1 << "" << "row 1, Ni: no count";
        QTest::newRow("missing optional composition") << 2 << "" << "";
    }
    void cellRule()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        double value = -1;
        const QString fault = sheet::cellFault(countColumns[column], 0, text, &value);
        if (refusal.isEmpty())
            QCOMPARE(fault, QString());
        else
            QVERIFY2(fault.startsWith(refusal), qPrintable(fault));
    }

    // Empty rows are no records; a refused row is counted and named, never
    // dropped silently or read as another number.
    void recordsOfRows()
    {
        const sheet::Records r =
            sheet::readRecords(rowsOf({"5|10|1.3", "|", "12|30|", "8|x|1.5", "|||", "7|9|2"}), countColumns);
        QCOMPARE(r.records.size(), 3);
        QCOMPARE(r.records[0].row, 0);
        QCOMPARE(r.records[1].row, 2);
        QVERIFY(!r.records[1].has(2));
        QCOMPARE(r.records[2].row, 5);
        QCOMPARE(r.records[2].value(2), 2.0);
        QCOMPARE(r.refusedRows, 1);
        QCOMPARE(r.refusal, QString("row 4, Ni: \"x\" is not a number from 0 to 100000"));
    }

    void pastedBlocks_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("rows");
        QTest::newRow("spreadsheet block with trailing tab") << "12\t30\t1.5\t\r\n8\t20\t1.4\t\r\n" << "12|30|1.5/8|20|1.4";
        QTest::newRow("empty field stays in its column") << "30\t\t4.2\n" << "30||4.2";
        QTest::newRow("leading empty field") << "\t20\t1.5" << "|20|1.5";
        QTest::newRow("decimal commas of a German sheet") << "12\t30\t1,5" << "12|30|1.5";
        QTest::newRow("comma separated") << "12,30,1.5\n8,20,1.4" << "12|30|1.5/8|20|1.4";
        QTest::newRow("semicolons with decimal commas") << "12;30;1,5" << "12|30|1.5";
        QTest::newRow("blank separated") << "12  30 1.5\n8 20" << "12|30|1.5/8|20";
        QTest::newRow("one column of decimal commas") << "2,5\n3,1" << "2.5/3.1";
        QTest::newRow("empty line inside the block") << "1\t2\n\n3\t4\n\n" << "1|2//3|4";
    }
    void pastedBlocks()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, rows);
        QStringList lines;
        for (const QStringList &fields : sheet::pastedFields(clipboard))
            lines << fields.join('|');
        QCOMPARE(lines.join('/'), rows);
    }

    void pasteKeepsEachFieldInItsColumn()
    {
        QTableWidget table(3, 3);
        fill(table, {"1|2|3", "4|5|6", "7|8|9"});
        const auto place = [&table](int r, int c, const QString &f) { sheet::placeFormula(&table, r, c, f); };
        const int leftOut =
            sheet::placePastedFields(&table, sheet::pastedFields("30\t\t4.2\t9\n"), 1, 0, 3, 100, place);
        QCOMPARE(leftOut, 1);
        QCOMPARE(tableRows(table, 3), QString("1|2|3/30||4.2/7|8|9"));
    }

    // A spreadsheet's row of empty cells ends in tabs, which no field
    // follows: the block's cells on that row are emptied all the same, and
    // the cells beside the block stay.
    void pasteEmptiesTheBlockUnderAShortLine_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty fields at the end") << "30\t40\n31\t\n32\t42" << "30|40|3/31||6/32|42|9";
        QTest::newRow("empty line") << "30\t40\n\n32\t42" << "30|40|3/||6/32|42|9";
    }
    void pasteEmptiesTheBlockUnderAShortLine()
    {
        QFETCH(QString, clipboard);
        QTableWidget table(3, 3);
        fill(table, {"1|2|3", "4|5|6", "7|8|9"});
        const auto place = [&table](int r, int c, const QString &f) { sheet::placeFormula(&table, r, c, f); };
        QCOMPARE(sheet::placePastedFields(&table, sheet::pastedFields(clipboard), 0, 0, 3, 100, place), 0);
        QFETCH(QString, expected);
        QCOMPARE(tableRows(table, 3), expected);
    }

    // A sort moves rows' texts: an empty cell stays empty and sorts last,
    // blank rows go to the end, a value is never written for a missing one.
    void sortMovesRowsWhole_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QString>("sorted");
        QTest::newRow("by Ns") << QStringList{"5|10|1.3", "12|30|", "8|20|1.5"} << 0 << true
                               << "5|10|1.3/8|20|1.5/12|30|";
        QTest::newRow("by Ns descending") << QStringList{"5|10|1.3", "12|30|", "8|20|1.5"} << 0 << false
                                          << "12|30|/8|20|1.5/5|10|1.3";
        QTest::newRow("empty composition last") << QStringList{"5|10|1.9", "12|30|", "8|20|1.5"} << 2 << true
                                                << "8|20|1.5/5|10|1.9/12|30|";
        QTest::newRow("blank row last") << QStringList{"||", "3|1|", "2|1|"} << 0 << true << "2|1|/3|1|/||";
    }
    void sortMovesRowsWhole()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, key);
        QFETCH(bool, ascending);
        QFETCH(QString, sorted);
        QTableWidget table;
        table.setColumnCount(3);
        fill(table, rows);
        const auto place = [&table](int r, int c, const QString &f) { sheet::placeFormula(&table, r, c, f); };
        sheet::sortRowsByColumn(&table, rows.size(), 3, key, ascending, place);
        QCOMPARE(tableRows(table, 3), sorted);
    }
};

QTEST_MAIN(TestSheetColumns)
#include "test_sheet_columns.moc"
