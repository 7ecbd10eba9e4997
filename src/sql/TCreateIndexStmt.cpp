#include "sql/TCreateIndexStmt.h"

#include "sql/TSQLBuilder.h"
#include "sql/TSQLBuilder_p.h"

namespace Tallowin {

using namespace SQLWriter;

TCreateIndexStmt::TCreateIndexStmt() : TSQLStmt(TSQLCommand::scCreateIndex), FWhere(std::make_unique<TExpr>()) {}

TCreateIndexStmt::~TCreateIndexStmt() = default;

QString TCreateIndexStmt::GetText() const
{
    const QString whereText = FWhere ? FWhere->Text() : QString();
    if (FColumns.Count() != 1 || !whereText.trimmed().isEmpty())
        return Layout(true);
    const QString oneLine = Layout(false);
    return oneLine.size() > 80 ? Layout(true) : oneLine;
}

QString TCreateIndexStmt::Layout(bool multiLine) const
{
    TSQLBuilder builder;
    QString head = QStringLiteral("CREATE ");
    if (FUnique)
        head += QStringLiteral("UNIQUE ");
    head += QStringLiteral("INDEX ");
    if (FIfNotExists)
        head += QStringLiteral("IF NOT EXISTS ");
    builder.AppendKeyword(head);
    AppendQualified(builder, FDatabaseName, FIndexName);
    builder.Append(multiLine ? CRLF : QStringLiteral(" "));
    builder.AppendKeyword(QStringLiteral("ON "));
    builder.AppendIdentifier(FTableName);
    builder.Append(QStringLiteral("("));
    if (FColumns.Count() == 1) {
        builder.Append(FColumns.First()->Text());
    } else {
        bool first = true;
        for (const auto &column : FColumns) {
            if (!first)
                builder.Append(QStringLiteral(", "));
            builder.Append(CRLF + Indent());
            builder.Append(column->Text());
            first = false;
        }
    }
    builder.Append(QStringLiteral(")"));
    const QString whereText = FWhere ? FWhere->Text() : QString();
    if (!whereText.isEmpty()) {
        builder.Append(CRLF);
        builder.AppendKeyword(QStringLiteral("WHERE"));
        builder.Append(CRLF + Indent());
        AppendReindented(builder, whereText);
    }
    return builder.ToString();
}

} // namespace Tallowin
