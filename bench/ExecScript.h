// The script of the execution benchmarks: a table and 100,000 INSERT statements, one per line.
#pragma once

#include <QString>

namespace Tallowin::Bench {

constexpr int ExecStatementCount = 100000;
constexpr char ExecCreateTable[] = "create table t(id integer primary key, name text, amount real, note text)";

inline QString GenerateExecScript()
{
    QString script;
    script.reserve(ExecStatementCount * 90);
    for (int i = 1; i <= ExecStatementCount; ++i)
        script +=
            QStringLiteral("INSERT INTO t (id, name, amount, note) VALUES (%1, 'name %1', %1.25, 'it''s row %1');\n")
                .arg(i);
    return script;
}

} // namespace Tallowin::Bench
