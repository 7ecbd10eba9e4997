// Stand-ins for the import units of Windows matters (DLL calls, window controls, forms, COM objects): they keep
// their places in a plug-in list and declare only what other declarations need.
#pragma once

#include "platform/pascalscript/TPSScriptDebugger.h"

namespace Tallowin {

/// DLL calls do not exist here: the compiler refuses every external routine, so this unit declares nothing.
class TPSDllPlugin : public TPSPlugin
{};

/// Window controls do not exist for scripts here (no windows of their own): the unit declares nothing.
class TPSImport_Controls : public TPSPlugin
{};

/// Standard controls: as TPSImport_Controls, nothing to declare.
class TPSImport_StdCtrls : public TPSPlugin
{};

/// COM objects do not exist here: the unit declares nothing.
class TPSImport_ComObj : public TPSPlugin
{};

/// Forms: only the class TApplication (below TComponent, no members), so that an Application variable compiles.
class TPSImport_Forms : public TPSPlugin
{
public:
    void CompileImport(TPSCompiler &compiler) override
    {
        compiler.AddClass(QStringLiteral("TApplication"), QStringLiteral("TComponent"));
    }
};

} // namespace Tallowin
