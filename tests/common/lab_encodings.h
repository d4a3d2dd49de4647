#pragma once
// A lab's file as it is saved on its desktop: the text in one encoding
// ("UTF-8", "UTF-8 BOM", "Windows-1252", "UTF-16LE", "UTF-16BE", each with a
// byte-order mark where its editors write one) with one kind of line end
// ("LF", "CRLF", "CR"). Written as bytes by the test, no fixture file.

#include <QByteArray>
#include <QString>
#include <QTextCodec>

inline QByteArray savedAs(QString text, const QString &encoding, const QString &lineEnds = QStringLiteral("LF"))
{
    if (lineEnds == QLatin1String("CRLF"))
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    else if (lineEnds == QLatin1String("CR"))
        text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    if (encoding == QLatin1String("UTF-8"))
        return text.toUtf8();
    if (encoding == QLatin1String("UTF-8 BOM"))
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    if (encoding == QLatin1String("Windows-1252"))
        return QTextCodec::codecForName("Windows-1252")->fromUnicode(text);
    QByteArray bytes = encoding == QLatin1String("UTF-16BE") ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        bytes += encoding == QLatin1String("UTF-16BE") ? QByteArray(1, hi) + lo : QByteArray(1, lo) + hi;
    }
    return bytes;
}
