/*
 * Holds the rules of the connection-string editor apart from its widgets. TConnectionEditState
 * splits an input text into a combo text or an edit text, lets the two change independently, and
 * puts the chosen one together again in Result. ParseConnectionString and BuildConnectionString
 * are counterparts: what the second braces and doubles, the first undoes.
 */
#include "transfer/ADOConnectionEditor.h"

#include "platform/odbc/OdbcInstaller.h"

#include <QDir>

namespace Tallowin {

namespace {

// Read by the TConnectionEditState constructor and written by Result, so both must keep using the
// same text.
const QString DataLinkPrefix = QStringLiteral("FILE NAME=");

} // namespace

QString GetDataLinkFolder()
{
    return OdbcFileDataSourceFolder();
}

int GetDataLinkFiles(QStringList &list, const QString &folder)
{
    list.clear();
    // An empty path would make QDir list the current directory, hence the replacement. The name
    // filter ignores case, so "A.DSN" is listed too, and a folder that does not exist gives 0.
    const QDir dir(folder.isEmpty() ? GetDataLinkFolder() : folder);
    list = dir.entryList({QStringLiteral("*.dsn")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    return int(list.size());
}

TConnectionStringPairs ParseConnectionString(const QString &connectionString)
{
    // For example, "DRIVER={a}}b;c};junk;UID=me" gives DRIVER with "a}b;c" and UID with "me";
    // "junk" has no "=" before its semicolon and is passed over.
    TConnectionStringPairs pairs;
    const qsizetype length = connectionString.size();
    qsizetype i = 0;
    while (i < length) {
        const qsizetype equals = connectionString.indexOf(QLatin1Char('='), i);
        const qsizetype semicolon = connectionString.indexOf(QLatin1Char(';'), i);
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            // A pair without a value: skipped.
            if (semicolon < 0)
                break;
            i = semicolon + 1;
            continue;
        }
        TConnectionStringPair pair;
        pair.Key = connectionString.mid(i, equals - i).trimmed();
        i = equals + 1;
        // A brace opens a quoted value just when it directly follows "="; after a blank it is
        // plain text. Without a closing brace the value runs to the end of the string.
        if (i < length && connectionString.at(i) == u'{') {
            ++i;
            while (i < length) {
                const QChar c = connectionString.at(i);
                if (c == u'}') {
                    if (i + 1 < length && connectionString.at(i + 1) == u'}') {
                        pair.Value += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                pair.Value += c;
                ++i;
            }
            // Text between the closing brace and the next semicolon is dropped.
            const qsizetype next = connectionString.indexOf(QLatin1Char(';'), i);
            i = next < 0 ? length : next + 1;
        } else {
            const qsizetype next = connectionString.indexOf(QLatin1Char(';'), i);
            // A plain value keeps its blanks and further equals signs: "A=b=c" gives "b=c".
            pair.Value = connectionString.mid(i, (next < 0 ? length : next) - i);
            i = next < 0 ? length : next + 1;
        }
        if (!pair.Key.isEmpty())
            pairs.push_back(pair);
    }
    return pairs;
}

QString BuildConnectionString(const TConnectionStringPairs &pairs)
{
    QStringList parts;
    for (const TConnectionStringPair &pair : pairs) {
        const QString &value = pair.Value;
        // A closing brace inside a braced value is doubled, so "a}b" is written as "{a}}b}" and
        // parses back unchanged.
        const bool braced = pair.Key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0 ||
                            value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) ||
                            value.contains(QLatin1Char('}')) || value != value.trimmed();
        if (braced)
            parts.append(pair.Key + QStringLiteral("={") +
                         QString(value).replace(QStringLiteral("}"), QStringLiteral("}}")) + QLatin1Char('}'));
        else
            parts.append(pair.Key + QLatin1Char('=') + value);
    }
    return parts.join(QLatin1Char(';'));
}

TConnectionEditState::TConnectionEditState(const QString &input, const QString &dataLinkFolder)
    : FDataLinkFolder(dataLinkFolder)
{
    if (!input.startsWith(DataLinkPrefix)) {
        FEditText = input;
        return;
    }
    FUseDataLinkFile = true;
    const QString fileName = input.mid(DataLinkPrefix.size());
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : fileName.left(slash + 1);
    // With the folder "/x", "/x/a.dsn" becomes "a.dsn" and "/y/a.dsn" stays whole. The folder must
    // come without a trailing slash, as Result also adds one.
    FComboText = folder == dataLinkFolder + QLatin1Char('/') ? fileName.mid(slash + 1) : fileName;
}

QString TConnectionEditState::Result() const
{
    if (!FUseDataLinkFile)
        return FEditText;
    if (FComboText.isEmpty())
        return {};
    if (FComboText.contains(QLatin1Char('/')))
        return DataLinkPrefix + FComboText;
    return DataLinkPrefix + FDataLinkFolder + QLatin1Char('/') + FComboText;
}

bool EditConnectionString(QString &connectionString, const std::function<QString(const QString &)> &edit)
{
    const QString result = edit(connectionString);
    // Compared before the assignment, which overwrites the old text. If edit throws,
    // connectionString is untouched.
    const bool changed = result != connectionString;
    connectionString = result;
    return changed;
}

} // namespace Tallowin
