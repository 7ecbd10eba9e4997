// A compiled script: its procedures with their checked code and position tables, globals and the types it uses.
#pragma once

#include "platform/pascalscript/TPSSyntax.h"
#include "platform/pascalscript/TPSTypes.h"

#include <QHash>

#include <memory>
#include <vector>

namespace Tallowin {

/// A variable slot: a global, a parameter, the result or a local.
struct TPSVariable
{
    QString Name;
    const TPSType *Type = nullptr;
    TPSSourcePos Pos;
    /// Parameters only: how the argument is passed.
    TPSParamMode Mode = TPSParamMode::Value;
    bool IsParam = false;
    bool IsResult = false;
    /// Globals only: declared by the host (AddVariable) rather than by the script.
    bool IsRegistered = false;
};

/// One compiled procedure. Number 0 is the main block ("(main)").
struct TPSProcedure
{
    int Number = 0;
    /// The routine as declared; "(main)" for the main block.
    QString ExportName;
    /// Null for the main block.
    const TPSRoutine *Routine = nullptr;
    /// Parameters first (in order), then Result for functions, then locals (including exception variables).
    std::vector<TPSVariable> Locals;
    /// Slot of Result in Locals, -1 for procedures and the main block.
    int ResultSlot = -1;
    TPSStmtPtr Body;
    /// The source position of every statement, in source order; a statement's Position indexes it.
    std::vector<TPSSourcePos> Positions;

    QStringList ParamNames() const;
    QStringList VarNames() const;
};

/// The result of a successful compilation. Owns every type, class and routine its code refers to;
/// shared read-only by the run time once compiled.
struct TPSProgram
{
    std::vector<std::unique_ptr<TPSProcedure>> Procedures;
    std::vector<TPSVariable> Globals;
    /// Owned declarations (registered and script-declared alike).
    std::vector<std::unique_ptr<TPSType>> Types;
    std::vector<std::unique_ptr<TPSClass>> Classes;
    std::vector<std::unique_ptr<TPSRoutine>> Routines;
    /// Registered constants with their values, in registration order.
    struct TConstant
    {
        QString Name;
        const TPSType *Type = nullptr;
        QVariant Value;
    };
    std::vector<TConstant> Constants;

    QStringList GlobalNames() const;
    /// The imported class of that name (ignoring case), or null.
    const TPSClass *FindClass(const QString &name) const;
    /// The first procedure whose position table has an entry of that file (ignoring case) and row.
    const TPSProcedure *ProcedureAtLine(const QString &fileName, int row) const;
};

} // namespace Tallowin
