#pragma once

// The prediction profile's data export "PlotData.txt" in the temporary
// directory: tab-separated sections of the values the profile draws, for
// the user to keep with the results window's "Save Data to file". Numbers
// are written with six significant digits in the shorter of fixed and
// exponent form. The file is replaced only once it is complete.

#include <QString>
#include <QStringList>
#include <QTextStream>

class PredictionExport
{
public:
    PredictionExport();

    void header(const QString& runName, const QString& section, const QString& values);
    // A section: its title line and the line of its column names.
    void section(const QString& title, const QStringList& columns);
    // One field of a row: a value, or an empty field that keeps the values
    // after it under their own column names.
    struct Cell {
        Cell(double v) : value(v) {}
        double value;
        bool empty = false;
    };
    static Cell emptyCell();

    // A row of values; `trailingTab` ends it with one more tab.
    void row(std::initializer_list<Cell> values, bool trailingTab = false);
    // A single-grain row: the sample index, then the values.
    void grainRow(int sample, std::initializer_list<Cell> values);

    const QString& text() const { return m_text; }
    // Writes the file `path`; false when it cannot be written.
    bool commit(const QString& path);

private:
    void field(const Cell& cell);

    QString m_text;
    QTextStream m_out;
};
