#include "sheet_plot_support.h"

#include "checked_save_file.h"
#include "shell_globals.h"
#include "text_file_bytes.h"
#include "zovez_plottt_io.h"

#include <QBrush>
#include <QColor>
#include <QFile>
#include <QPen>
#include <QTextStream>
#include <cstdio>
#include <qwt_symbol.h>

namespace sheetplot {

bool openHandOffFile(QFile *file)
{
    const QString path = MyPath + "/Radial.txt";
    file->setFileName(path);
    QString why;
    // An absent file is created empty, as the plots after this one expect.
    if ((QFile::exists(path) || writeFileReplacing(path, QByteArray(), &why))
        && openTextFileForReading(file, &why)) {
        // The bytes are checked whole before the plot reads them line by line
        // (as bytes: text mode would drop lone carriage returns unseen).
        QByteArray bytes = file->readAll();
        if (checkTextFileBytes(&bytes, &why) && file->seek(0))
            return true;
        file->close();
    }
    std::printf("%s: %s\n", qPrintable(path), qPrintable(why));
    plottt::reportReturning();
    return false;
}

HandOffReader::HandOffReader(QFile *file) : m_file(file) {}

QStringList HandOffReader::fields()
{
    if (m_file->atEnd())
        return QStringList();
    QString line = QString::fromUtf8(m_file->readLine());
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return plottt::splitLine(line);
}

int HandOffReader::wholeNumber()
{
    return fields().value(0).trimmed().toInt();
}

QStringList groupColours(bool radial)
{
    const QStringList names = QColor::colorNames();
    QStringList colours = names;
    const QStringList first = {"blue", "cyan", "green", "red", "yellow", "magenta", names.value(17),
                               radial ? names.value(16) : QStringLiteral("black")};
    const int later[] = {0, 3, 51, 63, 66, 138, 127, 118, 117, 14, 45, 65};
    for (int i = 0; i < first.size(); ++i)
        colours[i] = first[i];
    for (int i = 0; i < 12; ++i)
        colours[8 + i] = names.value(later[i]);
    return colours;
}

QwtSymbol *groupSymbol(const QColor &colour)
{
    return new QwtSymbol(QwtSymbol::Ellipse, QBrush(colour), QPen(Qt::black), QSize(10, 10));
}

void writeAxisFile(double xMin, double xMax, double xStep, double yMin, double yMax, double yStep)
{
    QString text;
    QTextStream out(&text);
    out << "0|" << xMin << "|" << xMax << "|" << xStep << "|\n";
    out << "1| | | |\n";
    out << "2|" << yMin << "|" << yMax << "|" << yStep << "|\n";
    out << "3| | | |\n";
    out.flush();
    plottt::replaceFile(MyPath + "/Axis.txt", text);
}

} // namespace sheetplot
