// Every data sheet's table answers the same keys and clicks: a click on a
// column's header sorts the rows by that column (again: the other way),
// moving whole rows, and the Delete key deletes the selection as Edit >
// Delete does.

#include "counts_test_support.h"
#include "../../src/sheets/ui_hezoneddialog.h"
#include "../../src/sheets/ui_lengthsdialog.h"
#include "../../src/sheets/ui_vitrinitedialog.h"
#include "hezoneddialog.h"
#include "lengthsdialog.h"
#include "run_state.h"
#include "scripted_prompts.h"
#include "shell_globals.h"
#include "text_file_bytes.h"
#include "vitrinitedialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

Q_DECLARE_METATYPE(QTableWidgetSelectionRange)

namespace {

std::unique_ptr<DataSheet> newSheet(const QString &kind)
{
    if (kind == "count")
        return std::make_unique<CountsDialog>(nullptr, 0, false);
    if (kind == "length")
        return std::make_unique<LengthsDialog>(nullptr, 0, false, false, false, -1.0f);
    if (kind == "vitrinite")
        return std::make_unique<VitriniteDialog>(nullptr, 0, false);
    return std::make_unique<HeZonedDialog>(nullptr, 60.0, "S1", "1", "2", "300", "10", "20", "5", 0, false);
}

QTableWidget *tableOf(DataSheet &sheet)
{
    return sheet.findChild<QTableWidget *>();
}

// The rows a sheet's block is pasted as (Paste key at its first cell): each
// sheet's own columns.
QString blockOf(const QString &kind)
{
    if (kind == "count")
        return "30\t70\t2.1\n12\t30\t1.5\n20\t40\t1.1\n";
    if (kind == "length")
        return "14.2\t35\t1.9\n12.0\t60\t2.1\n13.1\t40\t1.7\n";
    if (kind == "vitrinite")
        return "150\t0.05\t1e26\n140\t0.03\t2e26\n160\t0.04\t3e26\n";
    return "0\t10\t20\t5\n30\t15\t25\t6\n60\t12\t22\t4\n";
}

int columnsOf(const QString &kind)
{
    return kind == "zoned" ? 4 : 3;
}

void pasteByKeys(DataSheet &sheet, const QString &clipboard)
{
    QTableWidget *table = tableOf(sheet);
    QApplication::setActiveWindow(&sheet);
    table->setFocus();
    table->setCurrentCell(0, 0);
    QApplication::clipboard()->setText(clipboard);
    QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
}

// The rows holding any entry, each as its cells' entries joined by |.
QStringList rowsOf(DataSheet &sheet, int columns)
{
    QStringList rows;
    for (int row = 0; row < tableOf(sheet)->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < columns; ++column)
            cells << sheet.formula(row, column);
        if (!cells.join(QString()).isEmpty())
            rows << cells.join('|');
    }
    return rows;
}

QVector<double> columnValues(DataSheet &sheet, int column)
{
    QVector<double> values;
    for (int row = 0; row < tableOf(sheet)->rowCount(); ++row) {
        double v = 0.0;
        if (parseDecimalText(sheet.text(row, column).trimmed(), &v))
            values << v;
    }
    return values;
}

void clickHeader(DataSheet &sheet, int column)
{
    QHeaderView *header = tableOf(sheet)->horizontalHeader();
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

QStringList sorted(QStringList rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

class TestSheetKeys : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        MyDir = MyPath = dir.path();
    }

    void init() { freshCountSheetDirectory(dir); }

    void headerClickSortsTheRows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("column");
        QTest::newRow("count sheet, Ni") << "count" << 1;
        QTest::newRow("length sheet, angle") << "length" << 1;
        QTest::newRow("vitrinite sheet, weight F") << "vitrinite" << 1;
        QTest::newRow("vitrinite sheet, activation energy") << "vitrinite" << 0;
        QTest::newRow("zoned-grain sheet, U") << "zoned" << 1;
        QTest::newRow("zoned-grain sheet, Sm") << "zoned" << 3;
    }

    // A click on a header sorts every table that has rows by that column,
    // ascending, a second click descending; each row keeps its entries.
    void headerClickSortsTheRows()
    {
        QFETCH(QString, kind);
        QFETCH(int, column);
        std::unique_ptr<DataSheet> sheet = newSheet(kind);
        sheet->show();
        pasteByKeys(*sheet, blockOf(kind));
        const QStringList before = rowsOf(*sheet, columnsOf(kind));
        QVERIFY(before.size() >= 3);
        for (const bool ascending : {true, false}) {
            clickHeader(*sheet, column);
            const QVector<double> values = columnValues(*sheet, column);
            QCOMPARE(values.size(), before.size());
            QVector<double> ordered = values;
            if (ascending)
                std::sort(ordered.begin(), ordered.end());
            else
                std::sort(ordered.begin(), ordered.end(), std::greater<double>());
            QVERIFY2(values == ordered, qPrintable(rowsOf(*sheet, columnsOf(kind)).join(", ")));
            QCOMPARE(sorted(rowsOf(*sheet, columnsOf(kind))), sorted(before));
        }
    }

    void deleteKeyDeletesAsEditDelete_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QTableWidgetSelectionRange>("selection");
        QTest::newRow("count sheet, a row") << "count" << QTableWidgetSelectionRange(1, 0, 1, 2);
        QTest::newRow("count sheet, a composition") << "count" << QTableWidgetSelectionRange(0, 2, 0, 2);
        QTest::newRow("length sheet, a row") << "length" << QTableWidgetSelectionRange(1, 0, 1, 2);
        QTest::newRow("vitrinite sheet, two weights") << "vitrinite" << QTableWidgetSelectionRange(0, 1, 1, 1);
        QTest::newRow("zoned-grain sheet, a zone") << "zoned" << QTableWidgetSelectionRange(1, 0, 1, 3);
    }

    // The Delete key, which the Edit menu shows as Delete's shortcut,
    // deletes what Edit > Delete deletes while the sheet's table has the
    // keyboard.
    void deleteKeyDeletesAsEditDelete()
    {
        QFETCH(QString, kind);
        QFETCH(QTableWidgetSelectionRange, selection);
        QStringList byMenu, byKey;
        for (const bool key : {false, true}) {
            std::unique_ptr<DataSheet> sheet = newSheet(kind);
            sheet->show();
            pasteByKeys(*sheet, blockOf(kind));
            QTableWidget *table = tableOf(*sheet);
            table->clearSelection();
            table->setCurrentCell(selection.topRow(), selection.leftColumn());
            table->setRangeSelected(selection, true);
            const QStringList before = rowsOf(*sheet, columnsOf(kind));
            if (key)
                QTest::keyClick(table, Qt::Key_Delete);
            else
                sheet->del();
            (key ? byKey : byMenu) = rowsOf(*sheet, columnsOf(kind));
            QVERIFY2((key ? byKey : byMenu) != before, "nothing deleted");
        }
        QCOMPARE(byKey, byMenu);
    }

    // A cell being edited keeps the Delete key for its text.
    void deleteKeyInAnOpenCellEditsItsText()
    {
        CountsDialog d(nullptr, 0, false);
        d.show();
        pasteByKeys(d, "30\t70\t2.1\n");
        QTableWidget *table = d.CountTableWidget;
        table->setCurrentCell(0, 0);
        QTest::keyClick(table, Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != table);
        QTest::keyClick(editor, Qt::Key_Home);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCOMPARE(d.formula(0, 0), QString("0"));
        QCOMPARE(d.formula(0, 1), QString("70"));
    }
};

QTEST_MAIN(TestSheetKeys)
#include "test_sheet_keys.moc"
