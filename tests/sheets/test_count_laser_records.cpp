// A laser-ablation grain is one record (Ns, age, age error, Comp) whatever
// the count sheet shows: converted, each grain's Ni equivalent is worked out
// from its record and the calibration and shown beside it, never typed, and
// the working file saves exactly the grains shown. A seeded random walk of
// user actions (layout box, keys, pastes, the conversion on and off, sorts,
// deletes) checks after every step, with a model of its own, that the
// grains the sheet would save are the records shown and that the ages
// follow from them.

#include "cell_keys.h"
#include "counts_test_support.h"
#include "countsdialog.h"
#include "fission_track_ages.h"
#include "input_limits.h"
#include "personal_validators.h"
#include "scripted_prompts.h"
#include "shell_globals.h"

#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolTip>
#include <QtTest>
#include <algorithm>
#include <cmath>

namespace {

const int Columns = CountsDialog::TableColumns;
const int WalkRows = 7;
const double Zeta = 350.0, RhoD = 1234000.0;

using Row = QStringList; // the user's entries of a table row, one per column

Row emptyRow()
{
    Row row;
    for (int c = 0; c < CountsDialog::TableColumns; ++c)
        row << QString();
    return row;
}

// What the user typed, pasted and chose, as the walk's model knows it.
struct Model
{
    bool laser = false;
    bool converted = false;
    // The calibration fields as they show: zeta, rho_d, Nd; each value
    // read, and whether its field takes it (empty: none yet).
    QString fieldText[3] = {"350", "1234000", "5000"};
    bool refused[3] = {false, false, false};
    double zeta = Zeta, rhoD = RhoD, nd = 5000; // the values last taken
    QString place[3] = {"10.5", "-3", "1200"};    // X, Y, Z as typed or agreed to
    QVector<Row> rows;

    bool takes(int k) const { return !fieldText[k].isEmpty() && !refused[k]; }
    // Why the calibration cannot be saved, or empty.
    QString calibrationFault() const
    {
        const char *names[3] = {"zeta", "rho_d", "Nd"};
        for (int k = 0; k < 3; ++k)
            if (!takes(k))
                return QString("%1 \"%2\" %3").arg(names[k], fieldText[k], refused[k] ? "refused" : "empty");
        return QString();
    }

    Row &row(int r)
    {
        while (rows.size() <= r)
            rows << emptyRow();
        return rows[r];
    }
    bool holdsEntries() const
    {
        for (const Row &row : rows)
            for (const QString &cell : row)
                if (!cell.trimmed().isEmpty())
                    return true;
        return false;
    }
    int declared() const { return laser ? 4 : 3; }
};

// A grain as the model reads it, independently of the sheet's reader.
struct Grain
{
    int row = 0;
    QString ns, second, error, composition; // second: Ni, or the laser-ablation age
    double nsValue = 0, secondValue = 0, errorValue = 0;
};

bool countText(const QString &text, double *value)
{
    static const QRegularExpression digits("^[0-9]+$");
    if (!digits.match(text).hasMatch() || text.size() > 6)
        return false;
    *value = text.toDouble();
    return *value <= MOST_TRACKS_PER_GRAIN;
}

bool decimalText(const QString &text, double *value)
{
    static const QRegularExpression number("^-?[0-9]+(\\.[0-9]+)?$");
    if (!number.match(text).hasMatch())
        return false;
    *value = text.toDouble();
    return true;
}

// The model's grains, or why it cannot be saved.
QVector<Grain> grainsOf(const Model &m, QString *fault)
{
    QVector<Grain> grains;
    for (int r = 0; r < m.rows.size(); ++r) {
        const Row &row = m.rows[r];
        bool any = false;
        for (int c = 0; c < Columns; ++c)
            if (!row[c].isEmpty()) {
                if (c >= m.declared() && fault->isEmpty())
                    *fault = QString("row %1: a value where the layout reads none").arg(r + 1);
                any = any || c < m.declared();
            }
        if (!any)
            continue;
        Grain g;
        g.row = r;
        g.ns = row[0];
        g.second = row[1];
        g.error = m.laser ? row[2] : QString();
        g.composition = row[m.laser ? 3 : 2];
        double comp = 0;
        bool reads = countText(g.ns, &g.nsValue)
                     && (m.laser ? decimalText(g.second, &g.secondValue) : countText(g.second, &g.secondValue))
                     && (g.error.isEmpty() || decimalText(g.error, &g.errorValue))
                     && (g.composition.isEmpty() || decimalText(g.composition, &comp));
        if (reads && m.laser)
            reads = g.nsValue >= 1 ? g.secondValue > 0 && g.secondValue <= OLDEST_TIME_MA
                                   : (g.secondValue == 0 && g.error.isEmpty()) || g.errorValue > 0;
        if (!reads) {
            if (fault->isEmpty())
                *fault = QString("row %1 does not read").arg(r + 1);
            continue;
        }
        // Counted without tracks: no grain.
        if (g.nsValue == 0 && g.secondValue == 0 && g.error.isEmpty())
            continue;
        grains << g;
    }
    if (fault->isEmpty() && m.laser && !m.converted && !grains.isEmpty())
        *fault = "the ages wait for their conversion";
    return grains;
}

// A laser-ablation grain's Ni equivalent: the age equation solved for Ni,
// t = (1/lambda) ln(1 + lambda zeta rho_d Ns / (2 Ni)); a grain without
// spontaneous tracks takes the Ni whose upper-limit age is its error.
double niEquivalent(const Grain &g, double zeta = Zeta, double rhoD = RhoD)
{
    const double lambda = 1.55125e-10; // per year
    const double ni = g.nsValue >= 1
                          ? lambda * zeta * rhoD * g.nsValue / 2.0 / (std::exp(lambda * g.secondValue * 1e6) - 1.0)
                          : CountsDialog::getNifromError(g.errorValue, zeta, rhoD);
    return std::round(ni * 1000.0) / 1000.0;
}

// The grain line the working file should hold.
QString savedLine(const Grain &g, bool laser, double zeta, double rhoD = RhoD)
{
    const QString ni = laser ? numberFieldText(niEquivalent(g, zeta, rhoD)) : g.second;
    return (g.ns + " " + ni + " " + g.composition).trimmed();
}

// The central age of the grains as the sheet shows it ("age±error"), Nd 5000;
// none when no grain has induced tracks.
QString centralAgeText(const double *ns, const double *ni, int n, double zeta, double rhoD = RhoD, double nd = 5000)
{
    if (std::none_of(ni, ni + n, [](double v) { return v > 0; }))
        return QString();
    const ftages::CentralAge c = ftages::centralAge(ns, ni, n, nd, zeta, rhoD);
    return QString::number(float(c.age), 'f', 2) + QString::fromUtf8("\u00b1") + QString::number(float(c.stdErr), 'f', 2);
}

QString stateOf(const CountsDialog &d, int rows)
{
    QStringList lines;
    lines << QString("box %1, converted %2, N %3, hint \"%4\"")
                 .arg(d.LayoutcomboBox->currentText())
                 .arg(d.NiConverted)
                 .arg(d.N_crystals)
                 .arg(d.okHint->text());
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < Columns; ++c)
            cells << d.text(r, c);
        lines << cells.join('|');
    }
    return lines.join('\n');
}

} // namespace

class TestCountLaserRecords : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    static QPushButton *ok(CountsDialog &d) { return d.buttonBox->button(QDialogButtonBox::Ok); }

    static void typeRow(CountsDialog &d, int row, const QStringList &cells) { typeGrainRow(d, row, cells); }

    static void pasteByKeys(CountsDialog &d, int row, const QString &clipboard)
    {
        QTableWidget *table = d.CountTableWidget;
        QApplication::setActiveWindow(&d);
        table->setFocus();
        // The cell clicked, as the user chooses where the block goes.
        table->scrollTo(table->model()->index(row, 0));
        const QRect cell(table->columnViewportPosition(0), table->rowViewportPosition(row), table->columnWidth(0),
                         table->rowHeight(row));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QApplication::clipboard()->setText(clipboard);
        QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
    }

    // The layout chosen with the keyboard in its box.
    static void chooseLayout(CountsDialog &d, bool laser)
    {
        QApplication::setActiveWindow(&d);
        d.LayoutcomboBox->setFocus();
        if ((d.LayoutcomboBox->currentIndex() == 1) != laser)
            QTest::keyClick(d.LayoutcomboBox, laser ? Qt::Key_Down : Qt::Key_Up);
    }

    // A new sheet shown, its header filled, in the layout chosen.
    static void startSheet(CountsDialog &d, bool laser)
    {
        d.show();
        fillHeader(d);
        chooseLayout(d, laser);
    }

    static void clickConversion(CountsDialog &d) { QTest::mouseClick(d.ConvertAgecheckBox, Qt::LeftButton); }

    static void clickColumnHeader(CountsDialog &d, int column)
    {
        QHeaderView *header = d.CountTableWidget->horizontalHeader();
        const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    static void deleteRow(CountsDialog &d, int row)
    {
        QHeaderView *header = d.CountTableWidget->verticalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->width() / 2, header->sectionViewportPosition(row) + header->sectionSize(row) / 2));
        d.del();
    }

    QStringList savedLines() const
    {
        QFile file(dir.filePath("MCMCCOUNTS.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n');
    }

    // The working file the sheet writes now; false when it refuses.
    static bool write(CountsDialog &d)
    {
        bool saved = false;
        QMetaObject::invokeMethod(&d, "writeFile", Q_RETURN_ARG(bool, saved));
        return saved;
    }

    // The sheet: two laser-ablation grains typed, converted, a
    // third typed the same way.
    void typeTwoConvertTypeThird(CountsDialog &d, const QStringList &third, bool withComp)
    {
        d.show();
        fillHeader(d);
        chooseLayout(d, true);
        typeRow(d, 0, withComp ? QStringList{"20", "80.5", "8.1", "1.5"} : QStringList{"20", "80.5", "8.1"});
        typeRow(d, 1, withComp ? QStringList{"15", "60.2", "6.3", "1.7"} : QStringList{"15", "60.2", "6.3"});
        QVERIFY(d.ConvertAgecheckBox->isEnabled());
        clickConversion(d);
        QVERIFY(d.NiConverted);
        typeRow(d, 2, withComp ? third : QStringList(third.mid(0, 3)));
    }

    // ---- The random walk ------------------------------------------------------------------

    // A cell value of the layout's column, typed or pasted: mostly one that
    // reads, now and then a decimal comma or a slip.
    static QString cellValue(QRandomGenerator &random, const Model &m, int column, bool ns0)
    {
        const int roll = random.bounded(20);
        auto decimal = [&](double lo, double hi) {
            const double v = lo + (hi - lo) * random.generateDouble();
            QString text = QString::number(v, 'f', random.bounded(3));
            if (roll == 0)
                text.replace('.', ','); // read as a point
            return text;
        };
        if (column == 0)
            return roll == 1 ? "x" : QString::number(ns0 ? 0 : 1 + random.bounded(40));
        if (!m.laser) {
            if (column == 1)
                return roll == 1 ? "2,5" : QString::number(1 + random.bounded(80));
            return random.bounded(2) ? decimal(0.5, 3.0) : QString();
        }
        if (column == 1)
            return ns0 ? "0" : (roll == 2 ? "0" : decimal(5.0, 300.0));
        if (column == 2)
            return decimal(4.0, 30.0);
        return random.bounded(2) ? decimal(0.5, 3.0) : QString();
    }

    static Row randomRow(QRandomGenerator &random, const Model &m)
    {
        const bool ns0 = m.laser && random.bounded(8) == 0;
        Row row;
        for (int c = 0; c < m.declared(); ++c)
            row << cellValue(random, m, c, ns0);
        return row;
    }

    // As the sheet keeps a typed or pasted value: a decimal comma read as
    // a point in the layout's decimal columns.
    static QString kept(const Model &m, int column, const QString &text)
    {
        const bool decimal = m.laser ? column >= 1 : column == 2;
        return decimal ? QString(text).replace(',', '.') : text;
    }

    // Checks the sheet against the model; empty when they agree.
    QString check(CountsDialog &d, const Model &m, ScriptedPrompts &user)
    {
        if (readsLaserAges(d) != m.laser || (d.LayoutcomboBox->currentIndex() == 1) != m.laser)
            return "the layout is not the one chosen";
        if (m.laser && d.NiConverted != m.converted)
            return "the conversion is not as the box was clicked";
        for (int r = 0; r < WalkRows + 2; ++r)
            for (int c = 0; c < m.declared(); ++c) {
                const QString expected = r < m.rows.size() ? m.rows[r][c] : QString();
                if (d.text(r, c) != expected)
                    return QString("row %1, column %2 shows \"%3\", where \"%4\" was typed or pasted")
                        .arg(r + 1)
                        .arg(c + 1)
                        .arg(d.text(r, c), expected);
            }
        QString fault;
        const QVector<Grain> grains = grainsOf(m, &fault);
        if (d.N_crystals != grains.size() && fault.isEmpty())
            return QString("%1 grains counted, %2 shown").arg(d.N_crystals).arg(grains.size());
        // The calibration fields show what was typed; only the search
        // fills one, and only one left empty.
        QLineEdit *const fields[3] = {d.zetalineEdit, d.Rho_dlineEdit, d.NdlineEdit};
        for (int k = 0; k < 3; ++k)
            if (fields[k]->text() != m.fieldText[k])
                return QString("%1 shows \"%2\", where \"%3\" was typed")
                    .arg(fields[k]->objectName(), fields[k]->text(), m.fieldText[k]);
        QLineEdit *const placeFields[3] = {d.Xlocation, d.Ylocation, d.Zlocation};
        for (int k = 0; k < 3; ++k)
            if (placeFields[k]->text() != m.place[k])
                return QString("%1 shows \"%2\", where \"%3\" was typed or agreed to")
                    .arg(placeFields[k]->objectName(), placeFields[k]->text(), m.place[k]);
        // Each converted grain shows the Ni equivalent of its record.
        if (m.laser && m.converted && m.takes(0) && m.takes(1))
            for (const Grain &g : grains)
                if (d.text(g.row, 4) != numberFieldText(niEquivalent(g, m.zeta, m.rhoD)))
                    return QString("row %1 shows the Ni equivalent \"%2\", its record gives %3")
                        .arg(g.row + 1)
                        .arg(d.text(g.row, 4))
                        .arg(numberFieldText(niEquivalent(g, m.zeta, m.rhoD)));
        // A refused calibration value (the first, in the fields' order) is
        // named by the hint.
        for (int k = 0; k < 3; ++k)
            if (m.refused[k]) {
                if (!d.okHint->text().contains("\"" + m.fieldText[k] + "\""))
                    return QString("the hint \"%1\" does not name the refused \"%2\"")
                        .arg(d.okHint->text(), m.fieldText[k]);
                break;
            }
        if (fault.isEmpty() && !grains.isEmpty())
            fault = m.calibrationFault();
        if (!fault.isEmpty() || grains.isEmpty()) {
            if (!fault.isEmpty() && d.okHint->text().isEmpty())
                return "OK is offered, where " + fault;
            if (!fault.isEmpty()) {
                user.answerWarning();
                if (write(d))
                    return "the sheet saved, where " + fault;
            }
            return QString();
        }
        if (!d.okHint->text().isEmpty())
            return "OK is held: " + d.okHint->text();
        QFile::remove(dir.filePath("MCMCCOUNTS.txt"));
        if (!write(d))
            return "the sheet did not save";
        const QStringList lines = savedLines();
        QStringList saved = lines.mid(7, grains.size()), expected;
        for (QString &line : saved)
            line = line.trimmed();
        QVector<double> ns, ni;
        std::vector<double> compositions;
        for (const Grain &g : grains) {
            expected << savedLine(g, m.laser, m.zeta, m.rhoD);
            ns << g.nsValue;
            ni << savedLine(g, m.laser, m.zeta, m.rhoD).section(' ', 1, 1).toDouble();
            if (!g.composition.isEmpty())
                compositions.push_back(g.composition.toDouble());
        }
        if (saved != expected)
            return QString("saved \"%1\", where the grains shown are \"%2\"").arg(saved.join('|'), expected.join('|'));
        // The sample's kinetic line is that of the grains' compositions.
        QString kinetic = "-100.000000 -100.000000"; // none
        if (!compositions.empty()) {
            double mean = 0, sd = 0;
            for (double x : compositions)
                mean += x / compositions.size();
            for (double x : compositions)
                sd += (x - mean) * (x - mean);
            sd = compositions.size() > 1 ? std::sqrt(sd / (compositions.size() - 1)) : 0.0;
            kinetic = QString::asprintf("%f %f", mean, sd);
        }
        if (lines.value(3).section(' ', 0, 1) != kinetic)
            return QString("kinetic line \"%1\", the grains' compositions give \"%2\"").arg(lines.value(3), kinetic);
        // The central age is that of the grains saved.
        const QString age = centralAgeText(ns.constData(), ni.constData(), ns.size(), m.zeta, m.rhoD, m.nd);
        if (lines.value(6) != age || d.CentralAgelineEdit->text() != age)
            return QString("central age \"%1\" saved, \"%2\" shown; the grains give \"%3\"")
                .arg(lines.value(6), d.CentralAgelineEdit->text(), age);
        return QString();
    }

    // One action of the walk, drawn from the table of actions; the model
    // follows what the user did.
    QString step(CountsDialog &d, Model &m, QRandomGenerator &random, ScriptedPrompts &user)
    {
        enum { TypeRow, TypeHalfRow, PasteBlock, ChooseLayout, Convert, Sort, Delete, PasteLaserIntoCounts, Zeta,
               OpenCountData, OpenLabGrains, Actions };
        const int action = random.bounded(int(Actions));
        // A row the user can reach: an imported sheet has a row below its
        // grains and no more.
        const int reach = std::min(WalkRows, d.CountTableWidget->rowCount());
        switch (action) {
        case TypeRow:
        case TypeHalfRow: {
            const int r = random.bounded(reach);
            Row row = randomRow(random, m);
            if (action == TypeHalfRow)
                row = row.mid(0, 1);
            typeRow(d, r, row);
            for (int c = 0; c < row.size(); ++c)
                if (!row[c].isEmpty())
                    m.row(r)[c] = kept(m, c, row[c]);
            return QString("type row %1: %2").arg(r + 1).arg(row.join(' '));
        }
        case PasteBlock: {
            const int r = random.bounded(std::min(WalkRows - 2, reach));
            const int lines = 1 + random.bounded(3);
            QStringList block;
            QVector<Row> rows;
            int width = 0; // empty fields at a line's end are no fields
            for (int k = 0; k < lines; ++k) {
                Row row = randomRow(random, m);
                block << row.join('\t');
                while (!row.isEmpty() && row.last().isEmpty())
                    row.removeLast();
                width = std::max<int>(width, row.size());
                rows << row;
            }
            for (int k = 0; k < lines; ++k)
                for (int c = 0; c < width; ++c)
                    m.row(r + k)[c] = kept(m, c, rows[k].value(c));
            // A block the width of the count layout: never mistaken for laser lines.
            pasteByKeys(d, r, block.join('\n') + '\n');
            return QString("paste at row %1: %2").arg(r + 1).arg(block.join(" / "));
        }
        case ChooseLayout: {
            const bool laser = !m.laser;
            const bool yes = random.bounded(3) > 0;
            if (m.holdsEntries())
                user.answerQuestion(yes ? QMessageBox::Yes : QMessageBox::No);
            chooseLayout(d, laser);
            if (!m.holdsEntries() || yes) {
                m.laser = laser;
                m.converted = false;
            }
            return QString("choose %1 (%2)").arg(laser ? "laser ablation" : "external detector", yes ? "yes" : "no");
        }
        case Convert: {
            if (!d.ConvertAgecheckBox->isEnabled())
                return "conversion box disabled";
            const bool wasConverted = d.NiConverted;
            clickConversion(d);
            QString fault;
            const QVector<Grain> grains = grainsOf(m, &fault);
            // Ticked, the grains convert once every row reads and no
            // calibration value typed is refused.
            const bool calibrationRefused = m.refused[0] || m.refused[1] || m.refused[2];
            if (calibrationRefused && fault.isEmpty())
                fault = m.calibrationFault();
            m.converted = !wasConverted && !calibrationRefused
                          && (fault.isEmpty() || fault.startsWith("the ages wait"));
            if (!wasConverted && !m.converted)
                return "conversion refused: " + fault;
            // The search filled the fields left empty, and only those.
            if (m.converted)
                for (int k = 0; k < 3; ++k)
                    if (m.fieldText[k].isEmpty()) {
                        QLineEdit *const fields[3] = {d.zetalineEdit, d.Rho_dlineEdit, d.NdlineEdit};
                        if (!fields[k]->hasAcceptableInput())
                            return QString("the search left %1 \"%2\"").arg(fields[k]->objectName(), fields[k]->text());
                        takeCalibration(m, k, fields[k]->text(), false);
                    }
            return m.converted ? "convert" : "untick the conversion";
        }
        case Sort: {
            const int column = random.bounded(m.declared());
            bool any = false;
            for (const Row &row : m.rows)
                any = any || !row[column].isEmpty();
            clickColumnHeader(d, column);
            if (!any)
                return QString("sort by empty column %1").arg(column + 1);
            // Whole rows move: each row shown is one of the model's, its
            // values past the layout's columns (left from the other layout)
            // with it; the model takes the order shown.
            QVector<Row> after;
            QVector<bool> used(m.rows.size(), false);
            for (int r = 0; r < WalkRows + 2; ++r) {
                bool emptyShown = true;
                for (int c = 0; c < m.declared(); ++c)
                    emptyShown = emptyShown && d.text(r, c).isEmpty();
                int from = -1;
                for (int k = 0; k < m.rows.size() && from < 0; ++k) {
                    bool same = !used[k];
                    for (int c = 0; c < Columns && same; ++c)
                        same = c < m.declared() ? d.text(r, c) == m.rows[k][c]
                                                : m.rows[k][c].isEmpty() || d.text(r, c) == m.rows[k][c];
                    if (same)
                        from = k;
                }
                if (from < 0 && emptyShown) {
                    after << emptyRow();
                    continue;
                }
                if (from < 0)
                    return QString("sort by column %1: row %2 was no row before").arg(column + 1).arg(r + 1);
                used[from] = true;
                after << m.rows[from];
            }
            for (int k = 0; k < m.rows.size(); ++k)
                if (!used[k] && !m.rows[k].join(QString()).isEmpty())
                    return QString("sort by column %1 lost a row").arg(column + 1);
            m.rows = after;
            return QString("sort by column %1").arg(column + 1);
        }
        case Delete: {
            const int r = random.bounded(reach);
            deleteRow(d, r);
            if (r < m.rows.size())
                m.rows[r] = emptyRow();
            // Emptied rows close up, the others keeping their order.
            m.rows.erase(std::remove_if(m.rows.begin(), m.rows.end(),
                                        [](const Row &row) { return row.join(QString()).isEmpty(); }),
                         m.rows.end());
            return QString("delete row %1").arg(r + 1);
        }
        case Zeta: {
            // A calibration value typed over the field's, or the field
            // emptied: converted grains' Ni equivalents and the ages follow
            // a value the field takes; one it refuses, or none, holds OK.
            struct Typed
            {
                const char *text;
                bool refused;
            };
            static const QVector<Typed> choices[3] = {
                {{"350", false}, {"341.5", false}, {"350,5", false}, {"350.125", false}, {"12000", true},
                 {"3,50,5", true}, {"", false}},
                {{"1234000", false}, {"1234567", false}, {"1234000,5", false}, {"200000000", true}, {"", false}},
                {{"5000", false}, {"2130", false}, {"5000,5", true}, {"", false}}};
            const int k = random.bounded(10) < 6 ? 0 : 1 + random.bounded(2);
            QLineEdit *const fields[3] = {d.zetalineEdit, d.Rho_dlineEdit, d.NdlineEdit};
            // Mostly a value that reads, the others now and then.
            const QVector<Typed> &list = choices[k];
            const Typed typed = random.bounded(3) ? list[random.bounded(2)] : list[random.bounded(list.size())];
            QApplication::setActiveWindow(&d);
            fields[k]->setFocus();
            fields[k]->selectAll();
            if (QString(typed.text).isEmpty())
                QTest::keyClick(fields[k], Qt::Key_Delete);
            else
                QTest::keyClicks(fields[k], typed.text);
            QTest::keyClick(fields[k], Qt::Key_Tab);
            takeCalibration(m, k, typed.text, typed.refused);
            return QString("%1 \"%2\"").arg(fields[k]->objectName(), typed.text);
        }
        case OpenCountData: {
            // "Open count data" with a lab's file whose grain table has its
            // header and no row, in each format the sheet opens: refused,
            // naming why, whatever the sheet holds, which stays as it was.
            const QString calibration = "S1\nexported by HeFTy\nZeta calibration Traditional\nignored\n"
                                        "350.0 x 1234000 5000\n";
            struct LabFile
            {
                const char *name;
                QString text;
            };
            const LabFile files[] = {
                {"none.txt", calibration + "Ns\tNi\tDpar\n"},
                {"none-crlf.txt", QString(calibration + "Ns\tNi\tDpar\n\n").replace("\n", "\r\n")},
                {"none-laser.txt", "LA sample\nZeta LAICPMS\nignored\n\"15.5\" \"0.5\"\nNs\tArea\tRatio\tsRatio\tDpar\n"},
                {"none-se.txt", "LA sample\nZeta zeta s.e.\n\"15.5\" \"0.5\"\nNs Area P sP Dpar\n"},
                {"none.csv", calibration + "Ns;Ni;Dpar\n"},
                {"none-earthchem.txt", "EarthChem export\nSample Number: AB12 x\nDepth: 120 feet\n*** AFT Data ***\n"
                                       "Etch method: 5.0M HNO3\nzeta: 350\nskip\nrhod: 1200000\nNd: 4000\nNs Ni Dpar\n"},
                {"none.GRA", "0 \"a\" \"b\" \"c\" \"Sample7\" \"z\"\nzeta, 350.5\na, b, c, 12.5\na, b, c, d, 4000\nheader\n"}};
            const LabFile &file = files[random.bounded(int(std::size(files)))];
            const QString path = dir.filePath(file.name);
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(file.text.toUtf8()) < 0)
                return "cannot write the lab file";
            out.close();
            user.answerOpenFile(path).answerWarning();
            d.HeFTy();
            if (!user.lastMessage("warning").startsWith("Corvane|" + path + ", the file holds no grain"))
                return "not refused as holding no grain: " + user.lastMessage("warning");
            return QString("open %1: refused").arg(file.name);
        }
        case OpenLabGrains:
            return openLabGrains(d, m, random, user);
        case PasteLaserIntoCounts: {
            if (m.laser)
                return "no laser block to offer";
            const QString block = "20\t80.5\t8.1\t1.5\n15\t60.2\t6.3\t1.7\n";
            const bool yes = random.bounded(2);
            if (m.holdsEntries())
                user.answerInformation();
            else
                user.answerQuestion(yes ? QMessageBox::Yes : QMessageBox::No);
            const bool pastes = !m.holdsEntries() && yes;
            pasteByKeys(d, 0, block);
            if (pastes) {
                m.laser = true;
                m.converted = false;
                m.row(0) = Row{"20", "80.5", "8.1", "1.5", ""};
                m.row(1) = Row{"15", "60.2", "6.3", "1.7", ""};
            }
            return pastes ? "paste a laser block, switching" : "paste a laser block, not placed";
        }
        }
        return QString();
    }

    // "Open count data" with a lab's file of grains, in each format of
    // external-detector counts: the file's grains replace the table's, and
    // its calibration (and elevation) fill the fields left empty; a typed
    // value other than the file's goes only when the user agrees to the one
    // question, which is asked exactly when the file would replace grains or
    // a typed value. X and Y stay as typed.
    QString openLabGrains(CountsDialog &d, Model &m, QRandomGenerator &random, ScriptedPrompts &user)
    {
        struct LabFile
        {
            const char *name;
            QByteArray text;
            QString shown[3]; // zeta, rho-d, Nd as the fields show the file's
            double values[3];
            QString z; // the elevation shown, or none
            Row grain;
        };
        const QString hefty = "S1\nexported by HeFTy\nZeta calibration Traditional\nignored\n";
        const LabFile files[] = {
            {"grains.txt", (hefty + "350.0 x 1234000 5000\nNs\tNi\tDpar\n12\t30\t1.5\n").toUtf8(),
             {"350.00", "1234000", "5000"}, {350, 1234000, 5000}, QString(), Row{"12", "30", "1.5", "", ""}},
            {"grains.csv", (hefty + "350,5;x;1234000;5000\nNs;Ni;Dpar\n8;20;1,7\n").toUtf8(),
             {"350.50", "1234000", "5000"}, {350.5, 1234000, 5000}, QString(), Row{"8", "20", "1.7", "", ""}},
            {"grains-earthchem.txt",
             "EarthChem export\nSample Number: AB12 x\nDepth: 120 feet\n*** AFT Data ***\nEtch method: 5.0M HNO3\n"
             "zeta: 350\nskip\nrhod: 1200000\nNd: 4000\nNs Ni Dpar\n15 33 1.6\n",
             {"350.00", "1200000", "4000"}, {350, 1200000, 4000}, "-36.576", Row{"15", "33", "1.6", "", ""}},
            {"grains.GRA",
             "1 \"a\" \"b\" \"c\" \"Sample7\" \"z\"\nzeta, 341.5\na, b, c, 12.5\na, b, c, d, 2130\nheader\n"
             "1, 9, 25, x, x, x, x, x, x, 1.4, 0, 0\n",
             {"341.50", "1250000", "2130"}, {341.5, 1250000, 2130}, QString(), Row{"9", "25", "1.4", "", ""}}};
        const LabFile &file = files[random.bounded(int(std::size(files)))];
        const QString path = dir.filePath(file.name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.text) < 0)
            return "cannot write the lab file";
        out.close();
        // What the file would replace of the user's: the table's entries,
        // and each typed value other than the file's.
        bool replaces = m.holdsEntries();
        bool other[3];
        for (int k = 0; k < 3; ++k) {
            const double typed = QString(m.fieldText[k]).replace(',', '.').toDouble();
            other[k] = !m.fieldText[k].isEmpty()
                       && (m.refused[k] || std::fabs(typed - file.values[k]) > 1e-9 * file.values[k]);
            replaces = replaces || other[k];
        }
        const bool otherZ = !file.z.isEmpty() && m.place[2].toDouble() != file.z.toDouble();
        replaces = replaces || otherZ;
        const bool yes = random.bounded(3) > 0;
        user.answerOpenFile(path);
        if (replaces)
            user.answerQuestion(yes ? QMessageBox::Yes : QMessageBox::Cancel);
        d.HeFTy();
        if (replaces && !yes)
            return QString("open %1: cancelled").arg(file.name);
        m.laser = false;
        m.converted = false;
        m.rows = {file.grain};
        for (int k = 0; k < 3; ++k)
            if (other[k] || m.fieldText[k].isEmpty())
                takeCalibration(m, k, file.shown[k], false);
        if (otherZ)
            m.place[2] = file.z;
        return QString("open %1 (%2)").arg(file.name, replaces ? "yes" : "nothing asked");
    }

    // The model takes a calibration field's text: its value (a decimal
    // comma read as the point) when the field takes it.
    static void takeCalibration(Model &m, int k, const QString &text, bool refused)
    {
        m.fieldText[k] = text;
        m.refused[k] = refused;
        if (text.isEmpty() || refused)
            return;
        const double value = QString(text).replace(',', '.').toDouble();
        (k == 0 ? m.zeta : k == 1 ? m.rhoD : m.nd) = value;
    }

    QString walk(quint32 seed, int steps, QStringList *trail)
    {
        freshCountSheetDirectory(dir);
        QRandomGenerator random(seed);
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        Model m;
        for (int s = 0; s < steps; ++s) {
            ScriptedPrompts user;
            *trail << step(d, m, random, user);
            const QString problem = check(d, m, user);
            if (QTest::currentTestFailed())
                return "an unexpected box after: " + trail->last();
            if (!problem.isEmpty())
                return problem + "\n" + stateOf(d, WalkRows + 1);
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        MyDir = MyPath = dir.path();
    }

    void init() { freshCountSheetDirectory(dir); }

    void cleanup() { QToolTip::hideText(); }

    void grainTypedAfterTheConversion_data()
    {
        QTest::addColumn<bool>("withComp");
        QTest::newRow("with Dpar") << true;
        QTest::newRow("without Dpar") << false;
    }

    // A grain typed while the box says "Laser ablation", after the
    // conversion, lands in the laser columns as typed and is converted with
    // the others: the file saves its Ni equivalent and its composition, and
    // the sample's kinetic line is that of the grains' compositions only.
    void grainTypedAfterTheConversion()
    {
        QFETCH(bool, withComp);
        CountsDialog d(nullptr, 0, false);
        typeTwoConvertTypeThird(d, {"25", "70.2", "7.0", "1.6"}, withComp);
        QCOMPARE(d.LayoutcomboBox->currentText(), QString("Laser ablation"));
        QCOMPARE(d.text(2, 0), QString("25"));
        QCOMPARE(d.text(2, 1), QString("70.2"));
        QCOMPARE(d.text(2, 2), QString("7.0"));
        QCOMPARE(d.text(2, 3), withComp ? QString("1.6") : QString());
        QCOMPARE(d.N_crystals, 3);
        QVERIFY2(ok(d)->isEnabled(), qPrintable(d.okHint->text()));
        Grain third;
        third.nsValue = 25;
        third.secondValue = 70.2;
        const QString niEq = numberFieldText(niEquivalent(third));
        QCOMPARE(d.text(2, 4), niEq);
        QTest::mouseClick(ok(d), Qt::LeftButton);
        const QStringList lines = savedLines();
        QCOMPARE(lines.value(9).trimmed(), ("25 " + niEq + (withComp ? " 1.6" : "")));
        QCOMPARE(lines.value(3), withComp ? QString("1.600000 0.100000") : QString("-100.000000 -100.000000"));
    }

    // A grain typed below an imported laser-ablation file's grains is a
    // laser grain too: its Ni equivalent gives back the age typed under the
    // calibration the import found.
    void grainTypedAfterALaserImport()
    {
        CountsDialog d(nullptr, 0, false);
        d.show();
        QVERIFY(d.importCountFile(QStringLiteral(TEST_DATA_DIR "/sheets/la_age_ma.txt")));
        QVERIFY(d.NiConverted);
        const int n = d.N_crystals;
        typeRow(d, n, {"25", "70.2", "7.0", "1.6"});
        QCOMPARE(d.N_crystals, n + 1);
        QCOMPARE(d.LayoutcomboBox->currentText(), QString("Laser ablation"));
        QCOMPARE(d.text(n, 1), QString("70.2"));
        QVERIFY(!d.text(n, 4).isEmpty());
        QMetaObject::invokeMethod(&d, "CenAge");
        QVERIFY2(std::fabs(d.SingleGrainAge[n] - 70.2) < 0.01, qPrintable(QString::number(d.SingleGrainAge[n])));
    }

    // Unticking the conversion shows the ages waiting for it again: no Ni
    // equivalents, no central age, OK held until they are converted.
    void untickingShowsTheAgesAgain()
    {
        CountsDialog d(nullptr, 0, false);
        typeTwoConvertTypeThird(d, {"25", "70.2", "7.0", "1.6"}, true);
        QVERIFY(!d.CentralAgelineEdit->text().isEmpty());
        clickConversion(d);
        QVERIFY(!d.NiConverted);
        QVERIFY(!d.ConvertAgecheckBox->isChecked());
        for (int r = 0; r < 3; ++r)
            QCOMPARE(d.text(r, 4), QString());
        QCOMPARE(d.text(2, 1), QString("70.2"));
        QCOMPARE(d.CentralAgelineEdit->text(), QString());
        QVERIFY2(d.okHint->text().contains("convert"), qPrintable(d.okHint->text()));
        // A fourth grain typed, then all converted.
        typeRow(d, 3, {"18", "50", "5.5", "1.4"});
        clickConversion(d);
        QVERIFY(d.NiConverted);
        QCOMPARE(d.N_crystals, 4);
        QVERIFY(!d.text(3, 4).isEmpty());
        QVERIFY2(ok(d)->isEnabled(), qPrintable(d.okHint->text()));
    }

    void layoutSwitchesBackAsking_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(QMessageBox::Yes);
        QTest::newRow("no") << int(QMessageBox::No);
    }

    // Converted, the box still switches back to external detector, asking
    // first since the values would be read anew.
    void layoutSwitchesBackAsking()
    {
        QFETCH(int, answer);
        CountsDialog d(nullptr, 0, false);
        typeTwoConvertTypeThird(d, {"25", "70.2", "7.0", "1.6"}, true);
        ScriptedPrompts user;
        user.answerQuestion(QMessageBox::StandardButton(answer));
        chooseLayout(d, false);
        QVERIFY2(user.lastMessage("question").contains("external"), qPrintable(user.lastMessage("question")));
        const bool yes = answer == QMessageBox::Yes;
        QCOMPARE(d.LayoutcomboBox->currentIndex(), yes ? 0 : 1);
        QCOMPARE(readsLaserAges(d), !yes);
        QCOMPARE(d.NiConverted, !yes);
        // The sheet's own Ni equivalents go with the layout; the values typed stay.
        QCOMPARE(d.text(0, 4).isEmpty(), yes);
        QCOMPARE(d.text(0, 1), QString("80.5"));
        if (yes)
            QVERIFY2(d.okHint->text().contains("row 1, Ni: 80.5"), qPrintable(d.okHint->text()));
    }

    // A 3-field block of laser-ablation grains with whole-number ages,
    // pasted while the layout is laser ablation (converted), is laser grains.
    void laserBlockPastedAfterTheConversion()
    {
        CountsDialog d(nullptr, 0, false);
        typeTwoConvertTypeThird(d, {"25", "70.2", "7.0", "1.6"}, true);
        pasteByKeys(d, 3, "12\t40\t4\n30\t90\t9\n");
        QCOMPARE(d.LayoutcomboBox->currentText(), QString("Laser ablation"));
        QCOMPARE(d.N_crystals, 5);
        QCOMPARE(d.text(3, 1), QString("40"));
        QCOMPARE(d.text(4, 2), QString("9"));
        Grain g;
        g.nsValue = 30;
        g.secondValue = 90;
        QCOMPARE(d.text(4, 4), numberFieldText(niEquivalent(g)));
        QVERIFY2(ok(d)->isEnabled(), qPrintable(d.okHint->text()));
    }

    void laserAgeOfZeroIsNamed_data()
    {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("hint");
        QTest::newRow("age 0 with tracks")
            << QStringList{"20", "0", "8"} << "row 3, ICPMS Age (Ma): 0 lies outside 0 (excluded) to 4600 Ma";
        QTest::newRow("no tracks, no error")
            << QStringList{"0", "50", ""} << "row 3, Age Error (Ma): none: a grain without spontaneous tracks";
    }

    // A laser-ablation age of 0 is held at OK naming the age and its bound.
    void laserAgeOfZeroIsNamed()
    {
        QFETCH(QStringList, row);
        QFETCH(QString, hint);
        CountsDialog d(nullptr, 0, false);
        typeTwoConvertTypeThird(d, row, true);
        QVERIFY(!ok(d)->isEnabled());
        QVERIFY2(d.okHint->text().contains(hint), qPrintable(d.okHint->text()));
        QVERIFY(!d.okHint->text().contains("inf"));
        ScriptedPrompts user;
        user.answerWarning();
        QVERIFY(!write(d));
    }

    void typedDecimalCommaReads_data()
    {
        QTest::addColumn<bool>("laser");
        QTest::newRow("laser age") << true;
        QTest::newRow("count composition") << false;
    }

    // A decimal comma typed in a decimal column is read as a pasted one is.
    void typedDecimalCommaReads()
    {
        QFETCH(bool, laser);
        CountsDialog d(nullptr, 0, false);
        startSheet(d, laser);
        typeRow(d, 0, laser ? QStringList{"20", "80,5", "8,1", "1,5"} : QStringList{"12", "30", "1,5"});
        QCOMPARE(d.text(0, 1), QString(laser ? "80.5" : "30"));
        QCOMPARE(d.text(0, laser ? 3 : 2), QString("1.5"));
        QCOMPARE(d.N_crystals, 1);
        QVERIFY2(!d.okHint->text().contains("not a number"), qPrintable(d.okHint->text()));
    }

    // Shrunk from a walk: a block pasted below grains whose central age is
    // shown makes it again, and OK saves the age of the grains saved.
    void pasteMakesTheCentralAgeAgain()
    {
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        pasteByKeys(d, 0, "39\t32\n10\t36\n");
        QVERIFY(write(d));
        const QString before = d.CentralAgelineEdit->text();
        QVERIFY(!before.isEmpty());
        pasteByKeys(d, 1, "15\t2\n33\t26\t3\n2\t72\n");
        const double ns[] = {39, 15, 33, 2}, ni[] = {32, 2, 26, 72};
        const QString age = centralAgeText(ns, ni, 4, Zeta);
        QCOMPARE(d.CentralAgelineEdit->text(), age);
        QVERIFY(write(d));
        QCOMPARE(savedLines().value(6), age);
    }

    // Shrunk from a walk: a laser-ablation grain's composition left where
    // the external-detector layout shows ages is no value the file can
    // keep: a save is refused naming it, as OK is held.
    void valueOfTheOtherLayoutRefusesTheSave()
    {
        CountsDialog d(nullptr, 0, false);
        d.show();
        fillHeader(d);
        chooseLayout(d, true);
        typeRow(d, 0, {"0", "0", "23.3", "2.7"});
        typeRow(d, 1, {"12", "60", "6"});
        ScriptedPrompts user;
        user.answerQuestion(QMessageBox::Yes);
        chooseLayout(d, false);
        QVERIFY2(d.okHint->text().contains("row 1, Age (Ma): 2.7"), qPrintable(d.okHint->text()));
        user.answerWarning();
        QVERIFY(!write(d));
        QVERIFY2(user.lastMessage("warning").contains("row 1, Age (Ma): 2.7"), qPrintable(user.lastMessage("warning")));
    }

    void zetaTypedMakesTheAgesAgain_data()
    {
        QTest::addColumn<bool>("laser");
        QTest::newRow("counts") << false;
        QTest::newRow("converted laser-ablation grains") << true;
    }

    // Shrunk from a walk: a zeta typed once the central age is shown makes
    // it (and converted grains' Ni equivalents) again, and OK saves the age
    // of the new zeta.
    void zetaTypedMakesTheAgesAgain()
    {
        QFETCH(bool, laser);
        CountsDialog d(nullptr, 0, false);
        startSheet(d, laser);
        typeRow(d, 0, laser ? QStringList{"17", "60.5", "6"} : QStringList{"17", "56"});
        typeRow(d, 1, laser ? QStringList{"35", "120", "9"} : QStringList{"35", "6"});
        if (laser)
            clickConversion(d);
        QVERIFY(write(d));
        const QString before = d.CentralAgelineEdit->text();
        QApplication::setActiveWindow(&d);
        d.zetalineEdit->setFocus();
        d.zetalineEdit->selectAll();
        QTest::keyClicks(d.zetalineEdit, "341.5");
        QTest::keyClick(d.zetalineEdit, Qt::Key_Tab);
        QVERIFY(write(d));
        const QStringList lines = savedLines();
        const double ns[] = {lines.value(7).section(' ', 0, 0).toDouble(), lines.value(8).section(' ', 0, 0).toDouble()};
        const double ni[] = {lines.value(7).section(' ', 1, 1).toDouble(), lines.value(8).section(' ', 1, 1).toDouble()};
        if (laser) {
            Grain g;
            g.nsValue = 17;
            g.secondValue = 60.5;
            QCOMPARE(lines.value(7).section(' ', 1, 1), numberFieldText(niEquivalent(g, 341.5)));
        }
        const QString age = centralAgeText(ns, ni, 2, 341.5);
        QCOMPARE(d.CentralAgelineEdit->text(), age);
        QCOMPARE(lines.value(6), age);
        QVERIFY(age != before || laser);
    }

    void calibrationTypedStaysThroughTheConversion_data()
    {
        QTest::addColumn<QString>("zeta"); // as typed; empty: left for the search
        QTest::addColumn<QString>("rhoD");
        QTest::addColumn<QString>("nd");
        QTest::addColumn<QString>("hint"); // what holds the conversion and OK; empty: it converts
        QTest::newRow("zeta with a decimal comma") << "350,5" << "1234000" << "5000" << "";
        QTest::newRow("zeta above its bound") << "12000" << "1234000" << "5000" << "Zeta \"12000\" is above 10000";
        QTest::newRow("zeta no number") << "3,50,5" << "1234000" << "5000" << "Zeta \"3,50,5\" is not a number";
        QTest::newRow("rho-d with a decimal comma") << "350" << "1234000,5" << "5000" << "";
        QTest::newRow("rho-d above its bound")
            << "350" << "200000000" << "5000" << "Rho_d \"200000000\" is above 100000000";
        QTest::newRow("Nd with a decimal comma")
            << "350" << "1234000" << "5000,5" << "Nd \"5000,5\" is not a whole number: a count takes digits only";
        QTest::newRow("Nd empty, zeta and rho-d typed to the last digit") << "350.125" << "1234567" << "" << "";
        QTest::newRow("zeta empty") << "" << "1234000" << "2130" << "";
        QTest::newRow("all empty") << "" << "" << "" << "";
    }

    // The conversion takes the calibration as typed and searches only for
    // the values left empty, filling only their fields; a typed value the
    // field refuses holds the conversion and OK, the hint naming it. Before,
    // the search ran for every value not typed right and wrote over the
    // typed ones (12000 became 595.98, 350.125 became 350.13), and a decimal
    // comma was refused here while the cells beside read it.
    void calibrationTypedStaysThroughTheConversion()
    {
        QFETCH(QString, zeta);
        QFETCH(QString, rhoD);
        QFETCH(QString, nd);
        QFETCH(QString, hint);
        CountsDialog d(nullptr, 0, false);
        startSheet(d, true);
        const QStringList grains[] = {{"20", "80.5", "8.1", "1.5"}, {"15", "60.2", "6.3", "1.7"}};
        typeRow(d, 0, grains[0]);
        typeRow(d, 1, grains[1]);
        QLineEdit *fields[] = {d.zetalineEdit, d.Rho_dlineEdit, d.NdlineEdit};
        const QString typed[] = {zeta, rhoD, nd};
        for (int k = 0; k < 3; ++k) {
            QApplication::setActiveWindow(&d);
            fields[k]->setFocus();
            fields[k]->selectAll();
            if (typed[k].isEmpty())
                QTest::keyClick(fields[k], Qt::Key_Delete);
            else
                QTest::keyClicks(fields[k], typed[k]);
            QTest::keyClick(fields[k], Qt::Key_Tab);
        }
        clickConversion(d);
        for (int k = 0; k < 3; ++k)
            if (!typed[k].isEmpty())
                QCOMPARE(fields[k]->text(), typed[k]);
        if (!hint.isEmpty()) {
            QVERIFY(!d.NiConverted);
            QVERIFY(!d.ConvertAgecheckBox->isChecked());
            QCOMPARE(d.okHint->text(), "To save the sheet: " + hint + ".");
            QVERIFY(!ok(d)->isEnabled());
            ScriptedPrompts user;
            user.answerWarning();
            QVERIFY(!write(d));
            return;
        }
        QVERIFY(d.NiConverted);
        // Every field holds a value now, the searched ones what the search found.
        for (QLineEdit *field : fields)
            QVERIFY2(field->hasAcceptableInput(), qPrintable(field->objectName() + " " + field->text()));
        QVERIFY2(d.okHint->text().isEmpty(), qPrintable(d.okHint->text()));
        QVERIFY(write(d));
        const QStringList lines = savedLines();
        const double zetaValue = QString(d.zetalineEdit->text()).replace(',', '.').toDouble();
        const double rhoDValue = QString(d.Rho_dlineEdit->text()).replace(',', '.').toDouble();
        QCOMPARE(lines.value(2).section(' ', 1, 1).toDouble(), zetaValue);
        QCOMPARE(lines.value(2).section(' ', 2, 2).toDouble(), rhoDValue);
        QCOMPARE(lines.value(2).section(' ', 3, 3).toDouble(), d.NdlineEdit->text().toDouble());
        // The Ni equivalents are those of the calibration shown.
        for (int r = 0; r < 2; ++r) {
            Grain g;
            g.nsValue = grains[r][0].toDouble();
            g.secondValue = grains[r][1].toDouble();
            QCOMPARE(lines.value(7 + r).section(' ', 1, 1), numberFieldText(niEquivalent(g, zetaValue, rhoDValue)));
        }
    }

    void randomWalk_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 60; ++seed)
            QTest::newRow(qPrintable(QString("seed %1").arg(seed))) << seed;
    }

    void randomWalk()
    {
        QFETCH(quint32, seed);
        QStringList trail;
        const QString problem = walk(seed, 50, &trail);
        QVERIFY2(problem.isEmpty(), qPrintable(problem + "\nsteps:\n" + trail.join('\n')));
    }
};

QTEST_MAIN(TestCountLaserRecords)
#include "test_count_laser_records.moc"
