#include "text_file_bytes.h"

#include <QCoreApplication>

#include "text_reading.h"

bool checkTextFileBytes(QByteArray *content, QString *problem)
{
    content->remove(0, int(ByteOrderMarkLength(content->constData(), std::size_t(content->size()))));
    const char *fault = TextBytesFault(content->constData(), std::size_t(content->size()), true);
    if (!fault) return true;
    const int nul = content->indexOf('\0');
    const int line = fault == TEXT_UTF16_FAULT || nul < 0 ? 1 : 1 + content->left(nul).count('\n');
    *problem = QCoreApplication::translate("TextFileBytes", "line %1: %2").arg(line).arg(QString::fromLatin1(fault));
    return false;
}

bool parseDecimalText(const QString &text, double *value)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    return ParseDecimal(bytes.constData(), value) == DECIMAL_NUMBER;
}
