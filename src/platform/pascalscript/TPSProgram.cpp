/*
 * Lookups over a compiled script that scan its lists from the front on every call and keep no
 * index, so names come out in slot order and the first match wins.
 */
#include "platform/pascalscript/TPSProgram.h"

namespace Tallowin {

QStringList TPSProcedure::ParamNames() const
{
    QStringList names;
    for (const TPSVariable &v : Locals)
        if (v.IsParam)
            names << v.Name;
    return names;
}

QStringList TPSProcedure::VarNames() const
{
    QStringList names;
    for (const TPSVariable &v : Locals)
        if (!v.IsParam)
            names << v.Name;
    return names;
}

QStringList TPSProgram::GlobalNames() const
{
    QStringList names;
    for (const TPSVariable &v : Globals)
        names << v.Name;
    return names;
}

const TPSClass *TPSProgram::FindClass(const QString &name) const
{
    for (const auto &c : Classes)
        if (c->Name.compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

const TPSProcedure *TPSProgram::ProcedureAtLine(const QString &fileName, int row) const
{
    if (row < 0)
        return nullptr;
    // Procedures are tried in the order of their numbers in the list, so a row shared by two of
    // them goes to the earlier one. A row without a statement gives null.
    for (const auto &p : Procedures)
        for (const TPSSourcePos &pos : p->Positions)
            if (pos.Row == row && pos.FileName.compare(fileName, Qt::CaseInsensitive) == 0)
                return p.get();
    return nullptr;
}

} // namespace Tallowin
