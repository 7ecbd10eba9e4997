#include "tabs/TStatementFormatCache.h"

#include "foundation/ECustomException.h"
#include "sql/SQLiteParseHelpers.h"
#include "sql/SplitSQLScript.h"

namespace Tallowin {

QString TStatementFormatCache::Format(const QString &sql)
{
    FLastParsedCount = 0;
    const QStringList statements = SplitSQLScript(sql);
    QHash<QString, QString> kept;
    kept.reserve(statements.size());
    QString result;
    for (const QString &statement : statements) {
        auto found = kept.constFind(statement);
        if (found == kept.constEnd()) {
            auto cached = FRenderings.constFind(statement);
            QString rendering;
            if (cached != FRenderings.constEnd()) {
                rendering = *cached;
            } else {
                try {
                    rendering = ReformatSQL(statement);
                    ++FLastParsedCount;
                } catch (const ECustomException &) {
                    // The whole text's own error (its positions count from the script's start);
                    // the statements rendered so far stay. Should the whole text parse after
                    // all, its rendering is the answer.
                    FRenderings = std::move(kept);
                    return ReformatSQL(sql);
                }
            }
            found = kept.insert(statement, rendering);
        }
        result += *found;
    }
    FRenderings = std::move(kept);
    return result;
}

void TStatementFormatCache::Clear()
{
    FRenderings.clear();
    FLastParsedCount = 0;
}

} // namespace Tallowin
