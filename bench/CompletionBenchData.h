// The data of the completion benchmark and of its reduction test: a schema of many tables and a
// long script over it, with the caret places of four kinds recorded while it is written.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace Tallowin::Bench {

/// Where a request stands: after "alias.", after FROM, inside an INSERT column list, inside a
/// WHERE expression.
enum class TCaretPlace { AfterAlias, AfterFrom, InsertColumns, WhereExpression };

struct TCaret
{
    int Line = 0;
    int Column = 0;
    TCaretPlace Place = TCaretPlace::AfterAlias;
};

inline QString CompletionTableName(int i)
{
    return QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0'));
}

/// tables × 20 columns, an index and a trigger per table, a view per ten tables.
inline QString CompletionSchemaScript(int tables)
{
    QString sql;
    for (int i = 0; i < tables; ++i) {
        const QString t = CompletionTableName(i);
        sql += QStringLiteral("create table %1(id integer primary key").arg(t);
        for (int c = 1; c < 20; ++c)
            sql += c == 3 ? QStringLiteral(", [col %1] text").arg(c) : QStringLiteral(", c%1 integer").arg(c);
        sql += QStringLiteral(");\ncreate index ix_%1 on %1(c1);\n"
                              "create trigger tr_%1 after update on %1 begin select 1; end;\n")
                   .arg(t);
        if (i % 10 == 0)
            sql += QStringLiteral("create view v_%1 as select id, c1 from %1;\n").arg(t);
    }
    return sql;
}

/// A script of about lines lines over the tables: SELECTs with joins and aliases, INSERTs,
/// UPDATEs, CREATE TABLEs and CREATE TRIGGERs with bodies, comments and quoted names. Each
/// line's caret places of the four kinds go to carets.
inline QStringList CompletionScript(int lines, int tables, std::vector<TCaret> &carets)
{
    QStringList script;
    const auto add = [&](const QString &line, TCaretPlace place, const QString &marker) {
        const int at = marker.isEmpty() ? -1 : int(line.indexOf(marker));
        if (at >= 0)
            carets.push_back({int(script.size()), at + int(marker.size()), place});
        script.append(line);
    };
    for (int block = 0; script.size() < lines; ++block) {
        const QString a = CompletionTableName(block % tables);
        const QString b = CompletionTableName((block * 7 + 3) % tables);
        add(QStringLiteral("-- block %1: orders of \"%2\"").arg(block).arg(a), TCaretPlace::AfterAlias, {});
        add(QStringLiteral("SELECT o.c1, p.c2, o.[col 3], count(*) AS n"), TCaretPlace::AfterAlias,
            QStringLiteral("o."));
        add(QStringLiteral("FROM %1 o JOIN %2 p ON p.c1 = o.c1").arg(a, b), TCaretPlace::AfterFrom,
            QStringLiteral("FROM "));
        add(QStringLiteral("WHERE o.c4 > %1 AND p.[col 3] LIKE 'x%' /* filter */").arg(block),
            TCaretPlace::WhereExpression, QStringLiteral("WHERE "));
        add(QStringLiteral("GROUP BY o.c1;"), TCaretPlace::AfterAlias, {});
        add(QStringLiteral("INSERT INTO %1 (c1, c2, [col 3]) VALUES (%2, 'a;b', 'it''s');").arg(a).arg(block),
            TCaretPlace::InsertColumns, QStringLiteral("("));
        add(QStringLiteral("UPDATE %1 SET c2 = c2 + 1 WHERE id = %2;").arg(b).arg(block), TCaretPlace::WhereExpression,
            QStringLiteral("WHERE "));
        add(QStringLiteral("CREATE TABLE \"new table %1\" (a integer, b text, c real);").arg(block),
            TCaretPlace::AfterAlias, {});
        add(QStringLiteral("CREATE TRIGGER \"tr new %1\" AFTER INSERT ON %2 BEGIN").arg(block).arg(a),
            TCaretPlace::AfterAlias, {});
        add(QStringLiteral("  UPDATE %1 SET c5 = new.c5 WHERE id = new.id;").arg(b), TCaretPlace::WhereExpression,
            QStringLiteral("WHERE "));
        add(QStringLiteral("END;"), TCaretPlace::AfterAlias, {});
    }
    return script;
}

/// count caret places picked from carets by a fixed pseudo-random sequence, the four kinds in turn.
inline std::vector<TCaret> PickCarets(const std::vector<TCaret> &carets, int count)
{
    std::vector<TCaret> byPlace[4];
    for (const TCaret &caret : carets)
        byPlace[int(caret.Place)].push_back(caret);
    std::vector<TCaret> picked;
    std::uint32_t state = 12345;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        const std::vector<TCaret> &places = byPlace[i % 4];
        picked.push_back(places[(state >> 8) % places.size()]);
    }
    return picked;
}

} // namespace Tallowin::Bench
