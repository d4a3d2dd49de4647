#pragma once
// The ways a save journal can reach a later start damaged: a full disk, a
// power loss or a stray edit cutting it in an entry line, at the end of one,
// or in its stage word. The journal lines are the last of the file.
#include <QByteArray>
#include <QString>

inline QByteArray damagedJournal(const QByteArray &text, const QString &how)
{
    const int lastLine = text.lastIndexOf("\nentry\t") + 1;
    if (how == "cut in an entry line") return text.left(lastLine + (text.size() - lastLine) / 2);
    if (how == "cut at the end of an entry line") return text.left(lastLine);
    if (how == "cut in its stage word") return text.left(text.indexOf("save\t") + 9);
    return text;
}

inline QStringList journalDamages()
{
    return {"cut in an entry line", "cut at the end of an entry line", "cut in its stage word"};
}
