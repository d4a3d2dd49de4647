#include "import_columns.h"

#include <QObject>
#include <QRegularExpression>
#include <algorithm>

namespace import_columns {

namespace {

const int QuantityCount = int(Quantity::Position) + 1;

// One name a column may carry: its spellings (compared without case or
// blanks), each alone or followed by one of its units in brackets.
struct ColumnName
{
    Quantity quantity;
    const char *name; // as messages name it
    QStringList spellings;
    QStringList units; // "*": any unit
    int kind;
};

const QStringList Microns{"um", "microns", "micron"};

const QVector<ColumnName> &columnNames()
{
    static const QVector<ColumnName> names = {
        {Quantity::Ns, "Ns", {"ns"}, {}, NoKind},
        {Quantity::Ni, "Ni", {"ni"}, {}, NoKind},
        {Quantity::Area, "Area", {"area"}, {"*"}, NoKind},
        {Quantity::Ratio, "Ratio", {"ratio", "p", "r", "238u/43ca", "u/ca", "u", "uppm", "238u"}, {"ppm"}, NoKind},
        {Quantity::RatioError,
         "sRatio",
         {"sratio", "sp", "sr", "rerr", "ratioerror", "σratio", "σp", "su", "uerr", "uerror", "σu"},
         {"ppm"},
         NoKind},
        {Quantity::Age, "Age", {"age"}, {"ma"}, NoKind},
        {Quantity::AgeErrorBelow, "-sAge", {"-sage", "-σage", "-s", "-σ", "-1s", "-1σ", "-error", "-err"}, {"ma"}, NoKind},
        {Quantity::AgeErrorAbove, "+sAge", {"+sage", "+σage", "+s", "+σ", "+1s", "+1σ", "+error", "+err"}, {"ma"}, NoKind},
        {Quantity::Length, "Length", {"length", "len", "tracklength"}, Microns, NoKind},
        {Quantity::Angle, "angle", {"angle", "c-axisangle", "caxisangle", "angletoc"}, {"deg", "degrees", "°"}, NoKind},
        {Quantity::Kinetic, "Dpar", {"dpar"}, Microns, Dpar},
        {Quantity::Kinetic, "Cl (apfu)", {"cl(apfu)", "clapfu"}, {}, ClApfu},
        {Quantity::Kinetic, "OH (apfu)", {"oh(apfu)", "ohapfu", "oh"}, {}, OhApfu},
        {Quantity::Kinetic, "Cl (wt%)", {"cl(wt%)", "clwt%", "cl(wt.%)", "cl"}, {}, ClWtPercent},
        {Quantity::Kinetic, "rmr0", {"rmr0"}, {}, Rmr0},
        {Quantity::Kinetic, "effective Cl", {"effectivecl", "ecl", "cl(eff)", "effcl"}, {"apfu"}, EffectiveCl},
        {Quantity::Position, "x", {"x"}, {}, NoKind},
        {Quantity::Position, "y", {"y"}, {}, NoKind},
        {Quantity::Position, "A", {"a"}, {}, NoKind},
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

// A name as compared: no case, no blanks, micro signs and minus signs as typed.
QString comparable(const QString &name)
{
    QString s = name.toLower();
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    s.replace(QChar(0x00B5), QLatin1Char('u')).replace(QChar(0x03BC), QLatin1Char('u'));
    s.replace(QChar(0x2212), QLatin1Char('-')).replace(QChar(0x00B2), QLatin1Char('2'));
    return s;
}

bool spelledAs(const ColumnName &n, const QString &written)
{
    for (const QString &base : n.spellings) {
        if (written == base)
            return true;
        if (!written.startsWith(base))
            continue;
        const QString rest = written.mid(base.size());
        const bool bracketed = rest.size() > 2
                               && ((rest.startsWith(QLatin1Char('(')) && rest.endsWith(QLatin1Char(')')))
                                   || (rest.startsWith(QLatin1Char('[')) && rest.endsWith(QLatin1Char(']'))));
        if (bracketed && (n.units.contains(QStringLiteral("*")) || n.units.contains(rest.mid(1, rest.size() - 2))))
            return true;
    }
    return false;
}

// The name table's entry a written name is, or -1.
int entryNamed(const QString &name)
{
    const QString written = comparable(name);
    const QVector<ColumnName> &names = columnNames();
    for (int e = 0; e < names.size(); ++e)
        if (spelledAs(names[e], written))
            return e;
    return -1;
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

} // namespace import_columns
