#include "replace_agreement.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "checked_file.h"

namespace {

// Each named file with what it holds now (a name without a file included).
QHash<QString, FileIdentity> identities(const QStringList &paths)
{
    QHash<QString, FileIdentity> found;
    for (const QString &path : paths) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        found.insert(absolute, IdentifyFile(QFile::encodeName(absolute).toStdString()));
    }
    return found;
}

bool anyExists(const QHash<QString, FileIdentity> &found)
{
    for (const FileIdentity &identity : found)
        if (identity.exists) return true;
    return false;
}

} // namespace

bool agreeToReplace(const std::function<QStringList()> &plan, const std::function<bool()> &ask)
{
    QHash<QString, FileIdentity> agreed;
    for (;;) {
        const QHash<QString, FileIdentity> found = identities(plan());
        // Nothing is in the save's way (any more): nothing to ask about.
        if (!anyExists(found) || found == agreed) return true;
        if (!ask()) return false;
        agreed = found;
    }
}
