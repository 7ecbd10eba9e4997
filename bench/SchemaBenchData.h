// The schema the schema benchmarks build: tables of ten columns, two indexes, one trigger and a
// foreign key to the next-named table each.
#pragma once

#include <QString>

namespace Tallowin::Bench {

/// "t0000", "t0001", ...
inline QString SchemaBenchTableName(int i)
{
    return QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
}

/// The script of tableCount such tables in one transaction.
inline QString SchemaBenchScript(int tableCount)
{
    QString script = QStringLiteral("BEGIN;\n");
    for (int i = 0; i < tableCount; ++i) {
        const QString name = SchemaBenchTableName(i);
        script += QStringLiteral("CREATE TABLE %1(id INTEGER PRIMARY KEY, c1 TEXT, c2 INTEGER, c3 REAL, c4 TEXT, "
                                 "c5 NUMERIC(10, 2), c6 BLOB, c7 TEXT NOT NULL DEFAULT '', c8 INTEGER, ref INTEGER")
                      .arg(name);
        if (i + 1 < tableCount)
            script += QStringLiteral(" REFERENCES %1(id)").arg(SchemaBenchTableName(i + 1));
        script +=
            QStringLiteral(");\nCREATE INDEX ix1_%1 ON %1(c1);\nCREATE INDEX ix2_%1 ON %1(c2, c3);\n"
                           "CREATE TRIGGER tr_%1 AFTER INSERT ON %1 BEGIN UPDATE %1 SET c8 = 1 WHERE id = new.id; "
                           "END;\n")
                .arg(name);
    }
    return script + QStringLiteral("COMMIT;\n");
}

} // namespace Tallowin::Bench
