#include "import_columns.h"
#include "text_file_bytes.h"

#include <QCoreApplication>
#include <QObject>
#include <QRegularExpression>
#include <algorithm>

namespace import_columns {

namespace {

const int QuantityCount = int(Quantity::Position) + 1;

// One name a column may carry: its spellings, as compared (folded: see
// folded()), each alone or followed by one of its units (in brackets or
// not: "Dpar (um)", "Dpar um"); prefixUnits may stand before it ("wt% Cl").
struct ColumnName
{
    Quantity quantity;
    const char *name; // as messages name it
    QStringList spellings;
    QStringList units; // "*": any unit in brackets
    int kind;
    QStringList prefixUnits = {};
};

const QStringList Microns{"um", "microns", "micron"};
const QStringList Tracks{"tracks", "#"};
const QStringList Degrees{"deg", "degrees", "degree", "\u00b0"};

// Error columns of a ratio: "sRatio", "s238U/43Ca", "U err", ...
QStringList errorSpellings(const QStringList &values)
{
    QStringList out;
    for (const QString &v : values)
        out << "s" + v << "1s" + v << v + "err" << v + "error" << v + "1s";
    return out;
}

const QStringList RatioSpellings{"ratio", "p", "r", "238u/43ca", "u/ca", "u", "uppm", "238u"};

const QVector<ColumnName> &columnNames()
{
    static const QVector<ColumnName> names = {
        {Quantity::Ns, "Ns", {"ns", "nspont", "nspontaneous"}, Tracks, NoKind},
        {Quantity::Ni, "Ni", {"ni", "nind", "ninduced"}, Tracks, NoKind},
        {Quantity::Area, "Area", {"area"}, {"*"}, NoKind},
        {Quantity::Ratio, "Ratio", RatioSpellings, {"ppm"}, NoKind},
        {Quantity::RatioError, "sRatio", errorSpellings(RatioSpellings), {"ppm"}, NoKind},
        {Quantity::Age, "Age", {"age"}, {"ma"}, NoKind},
        {Quantity::AgeErrorBelow, "-sAge", {"-sage", "-s", "-1s", "-error", "-err"}, {"ma"}, NoKind},
        {Quantity::AgeErrorAbove, "+sAge", {"+sage", "+s", "+1s", "+error", "+err"}, {"ma"}, NoKind},
        {Quantity::Length, "Length", {"length", "len", "tracklength", "l"}, Microns, NoKind},
        {Quantity::Angle,
         "angle",
         {"angle", "caxisangle", "angletoc", "angletocaxis", "theta", "\u03b8", "anglec"},
         Degrees,
         NoKind},
        // Etch-pit diameters by the names labs give them ("Dp", "Etch pit").
        {Quantity::Kinetic, "Dpar", {"dpar", "meandpar", "dparmean", "dp", "etchpit", "etchpitdiameter", "etchpitdiam", "etchpitdia"}, Microns, Dpar},
        {Quantity::Kinetic, "Cl (apfu)", {"clapfu"}, {}, ClApfu},
        {Quantity::Kinetic, "OH (apfu)", {"ohapfu", "oh"}, {}, OhApfu},
        {Quantity::Kinetic, "Cl (wt%)", {"clwt%", "cl"}, {"wt%", "%", "wt"}, ClWtPercent, {"wt%", "%"}},
        {Quantity::Kinetic, "rmr0", {"rmr0"}, {}, Rmr0},
        {Quantity::Kinetic, "effective Cl", {"effectivecl", "ecl", "cleff", "effcl"}, {"apfu"}, EffectiveCl},
        {Quantity::Position, "x", {"x"}, {}, NoKind},
        {Quantity::Position, "y", {"y"}, {}, NoKind},
        {Quantity::Position, "A", {"a"}, {}, NoKind},
    };
    return names;
}

// Names that look like a column read here but hold something else, or do
// not say which value they belong to: refused rather than read as another.
struct Misleading
{
    Quantity quantity; // refused where a format reads this
    QStringList spellings;
    const char *why;
};

const QVector<Misleading> &misleadingNames()
{
    static const QVector<Misleading> names = {
        {Quantity::Length,
         {"lc", "lcaxis", "lengthc", "cprojectedlength", "caxisprojectedlength", "lcproj"},
         QT_TRANSLATE_NOOP("import_columns", "holds c-axis projected lengths, not the measured lengths read here "
                                             "(the c-axis projection is worked out from each track's length and "
                                             "angle)")},
        {Quantity::RatioError,
         {"1s", "2s", "s", "err", "error", "sd", "se", "1se", "\u00b1", "\u00b11s", "2se"},
         QT_TRANSLATE_NOOP("import_columns", "is an error that does not say of which value (the ratio's, the "
                                             "age's below or above)")},
    };
    return names;
}

QString quantityName(Quantity q)
{
    switch (q) {
    case Quantity::Ns: return QObject::tr("Ns");
    case Quantity::Ni: return QObject::tr("Ni");
    case Quantity::Area: return QObject::tr("area");
    case Quantity::Ratio: return QObject::tr("ratio");
    case Quantity::RatioError: return QObject::tr("ratio error");
    case Quantity::Age: return QObject::tr("age");
    case Quantity::AgeErrorBelow: return QObject::tr("age error below");
    case Quantity::AgeErrorAbove: return QObject::tr("age error above");
    case Quantity::Length: return QObject::tr("track length");
    case Quantity::Angle: return QObject::tr("c-axis angle");
    case Quantity::Kinetic: return QObject::tr("kinetic value");
    case Quantity::Position: break;
    }
    return QObject::tr("position");
}

// A name as compared: no case, blanks or punctuation (_ . # : and a
// hyphen within the name), micro, minus and sigma signs as typed with a
// keyboard ("µm" as "um", "σ" as "s"); brackets dropped, their content kept
// in place ("Cl [wt%]" as "clwt%").
QString folded(const QString &name)
{
    QString s = name.toLower();
    s.replace(QChar(0x00B5), QLatin1Char('u')).replace(QChar(0x03BC), QLatin1Char('u'));
    s.replace(QChar(0x2212), QLatin1Char('-')).replace(QChar(0x00B2), QLatin1Char('2'));
    s.replace(QChar(0x03C3), QLatin1Char('s'));
    s.remove(QRegularExpression(QStringLiteral("[\\s_.#:()\\[\\]{}]")));
    // A sign leads an error's name ("-sAge"); elsewhere a hyphen joins words.
    const QChar sign = s.isEmpty() ? QChar() : s.front();
    s.remove(QLatin1Char('-'));
    if (sign == QLatin1Char('-'))
        s.prepend(sign);
    return s;
}

// The bracketed unit of a name ("Area (cm2)": "cm2"), folded; empty when none.
QString bracketedUnit(const QString &name)
{
    static const QRegularExpression unit(QStringLiteral("[\\(\\[]([^\\)\\]]*)[\\)\\]]\\s*$"));
    const QRegularExpressionMatch m = unit.match(name);
    return m.hasMatch() ? folded(m.captured(1)) : QString();
}

bool spelledAs(const ColumnName &n, const QString &name)
{
    const QString written = folded(name);
    for (const QString &base : n.spellings) {
        if (written == base)
            return true;
        for (const QString &unit : n.units)
            if (written == base + unit)
                return true;
        for (const QString &unit : n.prefixUnits)
            if (written == unit + base)
                return true;
        const QString unit = bracketedUnit(name);
        if (n.units.contains(QStringLiteral("*")) && !unit.isEmpty() && written == base + unit)
            return true;
    }
    return false;
}

// The name table's entry a written name is, or -1.
int entryNamed(const QString &name)
{
    const QVector<ColumnName> &names = columnNames();
    for (int e = 0; e < names.size(); ++e)
        if (spelledAs(names[e], name))
            return e;
    return -1;
}

// Units a lab may write after a column's name, folded: lengths,
// contents, angles and times. A name whose unit is one of these but not
// one its column is read in names a value that is not converted here.
bool isUnit(const QString &folded)
{
    static const QStringList units{"nm", "um", "mm", "cm", "m", "micron", "microns", "micrometre", "micrometres",
                                   "micrometer", "micrometers", "ppm", "ppb", "wt%", "%", "wt", "apfu", "mol%",
                                   "ug/g", "mg/g", "mg/kg", "deg", "degree", "degrees", "\u00b0", "rad", "radian",
                                   "radians", "ma", "ka", "ga", "myr", "yr", "years", "tracks", "cm2", "um2", "mm2"};
    return units.contains(folded);
}

// A name written as a known column's spelling and a unit (in brackets, or
// after a blank or an underscore: "Dp (nm)", "Cl ppm", "%Cl (ppm)") that its
// column is not read in: the column's entry and the unit as written, else
// -1. Taken as the column, its values would be read in the wrong unit;
// passed over, they would be lost.
int entryInUnreadUnit(const QString &name, QString *unit)
{
    static const QRegularExpression bracketed(QStringLiteral("^(.*\\S)\\s*[\\(\\[]\\s*([^\\)\\]]*?)\\s*[\\)\\]]\\s*$"));
    static const QRegularExpression trailing(QStringLiteral("^(.*\\S)[\\s_]+(\\S+)$"));
    for (const QRegularExpression *form : {&bracketed, &trailing}) {
        const QRegularExpressionMatch m = form->match(name.trimmed());
        if (!m.hasMatch() || !isUnit(folded(m.captured(2))))
            continue;
        const int e = entryNamed(m.captured(1));
        if (e < 0)
            continue;
        const QStringList &accepted = columnNames()[e].units;
        if (accepted.contains(QStringLiteral("*")) || accepted.contains(folded(m.captured(2))))
            continue;
        *unit = m.captured(2);
        return e;
    }
    return -1;
}

// The words of a name, folded ("Dpar SD": "dpar", "sd").
QStringList foldedWords(const QString &name)
{
    QStringList words;
    for (const QString &w : name.toLower().split(QRegularExpression(QStringLiteral("[^\\w%\u00b5\u03b8]+")),
                                                   Qt::SkipEmptyParts))
        words << folded(w);
    return words;
}

// The quantity a name that names no column looks like (Dpar or Cl: a
// kinetic value, an angle, Ns or Ni), or -1.
int lookalikeOf(const QString &name)
{
    const QStringList words = foldedWords(name);
    const auto any = [&words](std::initializer_list<const char *> starts) {
        for (const QString &w : words)
            for (const char *s : starts)
                if (w.startsWith(QLatin1String(s)))
                    return true;
        return false;
    };
    if (any({"dpar", "chlor"}) || words.contains(QStringLiteral("cl")) || words.contains(QStringLiteral("ecl")))
        return int(Quantity::Kinetic);
    if (any({"angle", "theta", "\u03b8"}))
        return int(Quantity::Angle);
    if (any({"nspont"}) || words.contains(QStringLiteral("ns")))
        return int(Quantity::Ns);
    if (any({"nind"}) || words.contains(QStringLiteral("ni")))
        return int(Quantity::Ni);
    return -1;
}

bool isBracketedUnit(const QString &word)
{
    static const QRegularExpression bracketed(QStringLiteral("^[\\(\\[](.*)[\\)\\]]$"));
    const QRegularExpressionMatch m = bracketed.match(word);
    return m.hasMatch() && isUnit(folded(m.captured(1)));
}

// A header's column names. Between tabs each cell is one name, blanks and
// all ("Cl (wt%)"); a header of blanks alone joins neighbouring words that
// together spell a known name ("Cl (wt%)", "effective Cl"). Empty cells
// past the last name are no columns.
QStringList headerNames(const QString &line)
{
    if (line.contains(QLatin1Char('\t'))) {
        QStringList names = lineFields(line);
        while (!names.isEmpty() && names.last().isEmpty())
            names.removeLast();
        return names;
    }
    const QStringList words = lineFields(line);
    QStringList names;
    for (int i = 0; i < words.size();) {
        int taken = 1;
        for (int n = std::min(3, int(words.size()) - i); n > 1; --n)
            if (entryNamed(words.mid(i, n).join(QLatin1Char(' '))) >= 0) {
                taken = n;
                break;
            }
        // A unit in brackets belongs to the name before it ("Dp (nm)").
        while (i + taken < words.size() && isBracketedUnit(words[i + taken]))
            ++taken;
        names << words.mid(i, taken).join(QLatin1Char(' '));
        i += taken;
    }
    return names;
}

const Reads *readsOf(const Format &format, Quantity q)
{
    for (const Reads &r : format.columns)
        if (r.quantity == q)
            return &r;
    return nullptr;
}

QString shownName(const QString &name, int column)
{
    return name.isEmpty() ? QObject::tr("(column %1, no name)").arg(column + 1)
                          : QStringLiteral("\"%1\"").arg(name);
}

// The names accepted for a quantity, as the user would type them.
QString acceptedNames(Quantity q)
{
    switch (q) {
    case Quantity::Ns: return QStringLiteral("Ns, #Ns, N_s, Nspont, Ns (tracks)");
    case Quantity::Ni: return QStringLiteral("Ni, #Ni, N_i, Nind, Ni (tracks)");
    case Quantity::Length: return QStringLiteral("Length, Len, L, Track length, Length (\u00b5m)");
    case Quantity::Angle:
        return QStringLiteral("angle, c-axis angle, Angle to c-axis, Theta, angle (\u00b0), angle (deg)");
    case Quantity::RatioError:
        return QStringLiteral("sRatio, sP, sU, s238U/43Ca, \u03c3Ratio, Ratio error, U error");
    case Quantity::Kinetic:
        return QStringLiteral("Dpar, Dpar (\u00b5m), Mean Dpar, Dp, Etch pit, Cl (wt%), Cl (%), wt% Cl, %Cl, "
                              "Cl (apfu), OH (apfu), eCl, Cl eff, rmr0");
    default: return QString();
    }
}

// Why a column the header names refuses the file, or empty: a name that is
// no column read here but looks like one of a quantity this format reads
// and the header names no column of (a "Dpar SD" with no Dpar beside it, an
// "Lc" with no Length), or one that does not say which value it is ("1s"
// where a ratio's error is wanted). Passed over, its values would be lost.
QString misnamedColumn(const Header &h, const Format &format)
{
    const auto wanted = [&](Quantity q) {
        const Reads *r = readsOf(format, q);
        return r && r->use != Use::NotRead && !h.has(q);
    };
    for (const QString &name : h.notRead) {
        const QString shown = shownName(name, int(h.names.indexOf(name)));
        QString unit;
        const int inUnit = entryInUnreadUnit(name, &unit);
        if (inUnit >= 0 && readsOf(format, columnNames()[inUnit].quantity)
            && readsOf(format, columnNames()[inUnit].quantity)->use != Use::NotRead) {
            const Quantity q = columnNames()[inUnit].quantity;
            return QObject::tr("the column %1 holds its %2 in %3, a unit not read here: a %2 column is named %4. "
                               "Convert its values, or name the column by the unit they are in")
                .arg(shown, quantityName(q), unit, acceptedNames(q));
        }
        const QString written = folded(name);
        for (const Misleading &m : misleadingNames())
            if (wanted(m.quantity) && m.spellings.contains(written))
                return QObject::tr("the column %1 %2: a %3 column is named %4")
                    .arg(shown, QCoreApplication::translate("import_columns", m.why), quantityName(m.quantity),
                         acceptedNames(m.quantity));
        const int q = lookalikeOf(name);
        if (q >= 0 && wanted(Quantity(q)))
            return QObject::tr("the column %1 looks like a %2 column, but no name read here: a %2 column is "
                               "named %3 (in any case, with or without blanks)")
                .arg(shown, quantityName(Quantity(q)), acceptedNames(Quantity(q)));
    }
    return QString();
}

} // namespace

Format countColumns()
{
    return {QObject::tr("grain row"),
            {{Quantity::Ns, Use::Required},
             {Quantity::Ni, Use::Required},
             {Quantity::Kinetic, Use::Optional},
             {Quantity::Area, Use::NotRead}}};
}

Format laserCountColumns()
{
    return {QObject::tr("grain row"),
            {{Quantity::Ns, Use::Required},
             {Quantity::Area, Use::Required},
             {Quantity::Ratio, Use::Required},
             {Quantity::RatioError, Use::Required},
             {Quantity::Kinetic, Use::Optional},
             {Quantity::Age, Use::NotRead},
             {Quantity::AgeErrorBelow, Use::NotRead},
             {Quantity::AgeErrorAbove, Use::NotRead}}};
}

Format laserAgeColumns()
{
    return {QObject::tr("grain row"),
            {{Quantity::Ns, Use::Required},
             {Quantity::Age, Use::Required},
             {Quantity::AgeErrorBelow, Use::Required},
             {Quantity::AgeErrorAbove, Use::Required},
             {Quantity::Kinetic, Use::Optional},
             {Quantity::Area, Use::NotRead},
             {Quantity::Ratio, Use::NotRead},
             {Quantity::RatioError, Use::NotRead}}};
}

Format trackColumns()
{
    return {QObject::tr("track row"),
            {{Quantity::Length, Use::Required},
             {Quantity::Angle, Use::Optional},
             {Quantity::Kinetic, Use::Optional},
             {Quantity::Position, Use::NotRead}}};
}

Format convertedTrackColumns()
{
    Format f = trackColumns();
    f.columns[1].use = Use::Required;
    return f;
}

int kineticKindOf(const QString &name)
{
    const int e = entryNamed(name);
    return e >= 0 && columnNames()[e].quantity == Quantity::Kinetic ? columnNames()[e].kind : NoKind;
}

QString kineticName(int kind)
{
    for (const ColumnName &n : columnNames())
        if (n.quantity == Quantity::Kinetic && n.kind == kind)
            return QLatin1String(n.name);
    return QString();
}

QStringList lineFields(const QString &line)
{
    if (!line.contains(QLatin1Char('\t')))
        return line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList cells = line.split(QLatin1Char('\t'));
    for (QString &cell : cells)
        cell = cell.simplified();
    return cells;
}

namespace {

// Whether line split at separator names two or more known columns.
bool namesColumns(const QString &line, QChar separator)
{
    int named = 0;
    for (const QString &cell : line.split(separator))
        if (entryNamed(cell.trimmed()) >= 0)
            ++named;
    return named >= 2;
}

bool anyLineNamesColumns(const QStringList &lines, QChar separator)
{
    for (const QString &line : lines)
        if (line.contains(separator) && namesColumns(line, separator))
            return true;
    return false;
}

} // namespace

Separator separatorOf(const QStringList &lines)
{
    for (const QString &line : lines)
        if (line.contains(QLatin1Char('\t')))
            return Separator::TabsOrBlanks;
    if (anyLineNamesColumns(lines, QLatin1Char(';')))
        return Separator::Semicolons;
    if (anyLineNamesColumns(lines, QLatin1Char(',')))
        return Separator::Commas;
    return Separator::TabsOrBlanks;
}

QStringList tabSeparated(const QStringList &lines, Separator separator)
{
    if (separator == Separator::TabsOrBlanks)
        return lines;
    const QChar from = separator == Separator::Semicolons ? QLatin1Char(';') : QLatin1Char(',');
    QStringList out = lines;
    for (QString &line : out)
        line.replace(from, QLatin1Char('\t'));
    return out;
}

QString separatorNote(Separator separator)
{
    switch (separator) {
    case Separator::Semicolons: return QObject::tr(" (read as a file whose fields are separated by semicolons)");
    case Separator::Commas:
        return QObject::tr(" (read as a file whose fields are separated by commas, where a comma cannot stand for "
                           "a decimal point)");
    default: return QString();
    }
}

int Header::column(Quantity q) const
{
    return m_columnOf.value(int(q), -1);
}

QString Header::nameOf(Quantity q) const
{
    const int c = column(q);
    return c >= 0 ? names[c] : quantityName(q);
}

bool Header::rowFields(const QString &rowLine, int lineNumber, QStringList *fields, QString *refusal) const
{
    *fields = lineFields(rowLine);
    while (fields->size() > width() && fields->last().isEmpty())
        fields->removeLast();
    if (fields->size() == width())
        return true;
    const QString count = fields->size() == 1 ? QObject::tr("1 field") : QObject::tr("%1 fields").arg(fields->size());
    *refusal = QObject::tr("line %1: %2, where the column header on line %3 has %4 (%5): a %6 gives one field "
                           "for each")
                   .arg(lineNumber)
                   .arg(count)
                   .arg(line)
                   .arg(width())
                   .arg(names.join(QStringLiteral(", ")), m_rowName);
    return false;
}

QString Header::field(const QStringList &fields, Quantity q) const
{
    const int c = column(q);
    return c >= 0 ? fields.value(c) : QString();
}

QString Header::notReadNotice() const
{
    if (notRead.isEmpty())
        return QString();
    QStringList shown;
    for (const QString &name : notRead)
        shown << shownName(name, int(names.indexOf(name)));
    return notRead.size() == 1
               ? QObject::tr("line %1: the column %2 is not read: no column of that name is read here")
                     .arg(line)
                     .arg(shown.first())
               : QObject::tr("line %1: the columns %2 are not read: no columns of those names are read here")
                     .arg(line)
                     .arg(shown.join(QStringLiteral(", ")));
}

Header readHeader(const QString &headerLine, int lineNumber, const Format &format)
{
    Header h;
    h.line = lineNumber;
    h.m_rowName = format.rowName;
    h.m_columnOf.fill(-1, QuantityCount);
    h.names = headerNames(headerLine);
    const auto refuse = [&h](const QString &why) {
        h.refusal = QObject::tr("line %1: %2").arg(h.line).arg(why);
        return h;
    };
    const QVector<ColumnName> &table = columnNames();
    QVector<int> entryOf(h.names.size(), -1);
    for (int c = 0; c < h.names.size(); ++c) {
        const int e = entryNamed(h.names[c]);
        const Reads *reads = e >= 0 ? readsOf(format, table[e].quantity) : nullptr;
        if (!reads) {
            h.notRead << h.names[c];
            continue;
        }
        const int twice = int(entryOf.indexOf(e));
        if (twice >= 0)
            return refuse(QObject::tr("the column header names %1 twice (columns %2 and %3)")
                              .arg(shownName(h.names[c], c))
                              .arg(twice + 1)
                              .arg(c + 1));
        entryOf[c] = e;
        if (reads->use == Use::NotRead)
            continue;
        const int q = int(table[e].quantity);
        if (h.m_columnOf[q] >= 0)
            return refuse(QObject::tr("the column header names %1 and %2, two columns of one %3: a %4 has one")
                              .arg(shownName(h.names[h.m_columnOf[q]], h.m_columnOf[q]), shownName(h.names[c], c),
                                   quantityName(table[e].quantity), format.rowName));
        h.m_columnOf[q] = c;
        if (table[e].quantity == Quantity::Kinetic)
            h.kineticKind = table[e].kind;
    }
    const QString misnamed = misnamedColumn(h, format);
    if (!misnamed.isEmpty())
        return refuse(misnamed);
    for (const Reads &r : format.columns) {
        if (r.use != Use::Required || h.has(r.quantity))
            continue;
        // The name the docs give the column, where it differs from what it holds.
        QString named;
        for (const ColumnName &n : table)
            if (n.quantity == r.quantity && named.isEmpty()
                && quantityName(r.quantity).compare(QLatin1String(n.name), Qt::CaseInsensitive) != 0)
                named = QObject::tr(" (such as \"%1\")").arg(QLatin1String(n.name));
        return refuse(QObject::tr("the column header \"%1\" names no %2 column%3")
                          .arg(h.names.join(QLatin1Char(' ')), quantityName(r.quantity), named));
    }
    return h;
}

QString nothingBroughtRefusal(Brought what, int count, BroughtFrom from)
{
    if (count > 0)
        return QString();
    const QString unit = what == Brought::Grains ? QObject::tr("grain") : QObject::tr("track");
    switch (from) {
    case BroughtFrom::NoTable: return QObject::tr("the file holds no %1: it has no %1 table").arg(unit);
    case BroughtFrom::Bins: return QObject::tr("the file holds no %1: its bins count no %1").arg(unit);
    case BroughtFrom::Table: break;
    }
    return QObject::tr("the file holds no %1: its %1 table has no rows").arg(unit);
}

// A lone comma stands for the point; commas anywhere else make no number.
bool decimalText(QString text, double *v)
{
    if (text.count(QLatin1Char(',')) == 1 && !text.contains(QLatin1Char('.')))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    return parseDecimalText(text, v);
}

} // namespace import_columns
