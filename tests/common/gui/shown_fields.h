#pragma once
// What a window shows the user, field by field: the text of each line edit,
// each box ticked or not, each list's choice and each table cell's entry,
// keyed by the widget's name (and the cell's row and column). A window that
// comes back is compared with the one that was left by these, so that a
// value rounded, reset or replaced on the way is named with both texts.
// Widgets of another window opened from this one (a child dialog) are not
// this window's.

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>
#include <QtTest>

#include <random>

using ShownFields = QMap<QString, QString>;

inline ShownFields shownFields(const QWidget *window, const QStringList &skipped = {})
{
    ShownFields shown;
    const auto own = [&](const QWidget *w) {
        return w->window() == window && !w->objectName().isEmpty() && !skipped.contains(w->objectName())
               && !w->objectName().startsWith("qt_");
    };
    for (const QLineEdit *field : window->findChildren<QLineEdit *>())
        if (own(field))
            shown[field->objectName()] = field->text();
    for (const QAbstractButton *box : window->findChildren<QAbstractButton *>())
        if (own(box) && box->isCheckable())
            shown[box->objectName()] = box->isChecked() ? "ticked" : "clear";
    for (const QComboBox *list : window->findChildren<QComboBox *>())
        if (own(list))
            shown[list->objectName()] = list->currentText();
    for (const QTableWidget *table : window->findChildren<QTableWidget *>())
        if (own(table))
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 0; c < table->columnCount(); ++c)
                    if (const QTableWidgetItem *item = table->item(r, c))
                        if (!item->text().isEmpty())
                            shown[QString("%1[%2,%3]").arg(table->objectName()).arg(r).arg(c)] = item->text();
    return shown;
}

// The fields that differ, each with what was left and what came back; empty
// when the window came back as it was left.
inline QString shownDifferences(const ShownFields &left, const ShownFields &back)
{
    QStringList differ;
    QStringList keys = left.keys() + back.keys();
    keys.removeDuplicates();
    for (const QString &key : keys)
        if (left.value(key) != back.value(key))
            differ << QString("%1: left \"%2\", came back \"%3\"").arg(key, left.value(key), back.value(key));
    return differ.join('\n');
}

// A number as a user types it: `decimals` figures after the point (none
// for 0), between lo and hi, drawn from the seeded generator; a last figure
// 0 stays, as typed ("0.820").
inline QString typedNumber(std::mt19937 &random, double lo, double hi, int decimals)
{
    std::uniform_real_distribution<double> draw(lo, hi);
    return QString::number(draw(random), 'f', decimals);
}

// A sample's place as a user types it: X, Y (figures after the point that
// vary from field to field) and an elevation that may be below sea level.
inline QStringList typedPlace(std::mt19937 &random)
{
    return {typedNumber(random, -500, 500, 2), typedNumber(random, 0, 9000, 3), typedNumber(random, -3000, 3000, 1)};
}

// The same place with the fields named in `leftEmpty` ("Xlocation",
// "Ylocation", "Zlocation") left empty, as a user without map coordinates
// or an elevation leaves them; the seeded values after it are the same.
inline QStringList typedPlace(std::mt19937 &random, const QStringList &leftEmpty)
{
    QStringList place = typedPlace(random);
    const QStringList names{"Xlocation", "Ylocation", "Zlocation"};
    for (int k = 0; k < names.size(); ++k)
        if (leftEmpty.contains(names[k]))
            place[k].clear();
    return place;
}

// The data rows of a seeded round trip: one seed a row, 1 to `last`.
inline void addSeedRows(quint32 last)
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= last; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}


// A zoned grain's rows as a user types them, centre first: radius (0, then
// rising, the last the grain's edge typed as `edge`), U, Th and Sm, each
// number with figures that vary from row to row.
inline QList<QStringList> typedZoneRows(std::mt19937 &random, quint32 seed, const QString &edge, int zones)
{
    QList<QStringList> rows;
    const double spacing = edge.toDouble() / (zones - 1);
    for (int z = 0; z < zones; ++z) {
        const QString radius = z == 0           ? QString("0")
                               : z == zones - 1 ? edge
                                                : typedNumber(random, spacing * (z - 0.3), spacing * (z + 0.3),
                                                              1 + (seed + z) % 2);
        rows << QStringList{radius, typedNumber(random, 1, 90, 1 + (seed + z) % 3), typedNumber(random, 0, 90, 2),
                            typedNumber(random, 0, 50, (seed + z) % 2)};
    }
    return rows;
}
