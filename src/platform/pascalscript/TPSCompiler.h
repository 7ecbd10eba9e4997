// The Pascal Script compiler: parses and checks a script against the host's registered declarations.
#pragma once

#include "platform/pascalscript/TPSProgram.h"
#include "platform/pascalscript/TPSScanner.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace Tallowin {

enum class TPSMessageKind { Hint, Warning, Error };

/// One compiler message with its place.
struct TPSMessage
{
    TPSMessageKind Kind = TPSMessageKind::Error;
    TPSSourcePos Pos;
    QString Text;

    /// "[Error] %s(%d:%d): %s" (or Warning, Hint) with the file part empty for the main script.
    QString ToString() const;
};

/// Compiles one script at a time. Each Compile starts a fresh program, raises the compile-import and then
/// the compile event (where the host registers its types, constants, variables, routines and classes), then
/// parses and checks the script. Compilation stops at the first error; hints and warnings found before it
/// stay, in the order found. Used on one thread; the compiled program is immutable and may be shared.
class TPSCompiler
{
public:
    using TCompileEvent = std::function<void(TPSCompiler &)>;

    TPSCompiler();
    ~TPSCompiler();
    TPSCompiler(const TPSCompiler &) = delete;
    TPSCompiler &operator=(const TPSCompiler &) = delete;

    /// Raised first at every compilation (the search-record class and similar imports).
    TCompileEvent OnCompileImport;
    /// Raised second at every compilation (the engine's own functions).
    TCompileEvent OnCompile;
    /// Answers included files; without it every include is "not found".
    TPSScanner::TNeedFile OnNeedFile;
    /// Symbols defined before the script's first line (none by default).
    QStringList Defines;

    /// Compiles the script; true when it has no error.
    bool Compile(const QString &script);
    const std::vector<TPSMessage> &Messages() const { return FMessages; }
    /// The messages as texts, in order.
    QStringList MessageTexts() const;
    /// The last successful compilation's program; null after a failed one.
    std::shared_ptr<const TPSProgram> Program() const { return FResult; }

    // Registration, valid inside the compile events (and between them and the parse). A declaration that
    // does not parse or names an unknown type makes the compilation fail with a message naming it.

    /// A named type from its declaration text: "(mkNone, mkExactMatch)", "record wYear: Word; end", "string".
    const TPSType *AddType(const QString &name, const QString &declaration);
    /// A constant of a named type with its value (integer, real, string, Boolean or enumeration ordinal).
    bool AddConstant(const QString &name, const QString &typeName, const QVariant &value);
    /// A host variable of a named type, at the next global slot.
    bool AddVariable(const QString &name, const QString &typeName);
    /// A routine from its heading: "function FileRead(Handle: Integer; var Buffer: TBytes): Integer;".
    const TPSRoutine *AddFunction(const QString &declaration, TPSNativeFunction binding = {});
    /// An imported class below ancestor (empty for a root class).
    TPSClass *AddClass(const QString &name, const QString &ancestor);
    /// A method from its heading: "Function FieldByName( const Value : string) : TField".
    const TPSMethod *AddMethod(TPSClass *cls, const QString &declaration, TPSNativeFunction binding = {});
    /// A constructor from its heading: "constructor Create(AOwner: TComponent)"; its result is the class.
    const TPSMethod *AddConstructor(TPSClass *cls, const QString &declaration, TPSNativeFunction binding = {});
    /// A property; indexParams is a parameter list such as "Index: Integer" (empty for a plain property).
    TPSProperty *AddProperty(TPSClass *cls, const QString &name, const QString &typeName, bool canRead, bool canWrite,
                             const QString &indexParams = {}, bool isDefault = false);

    /// A registered or built-in type by name, or null.
    const TPSType *FindType(const QString &name) const;

    class TImpl;

private:
    std::unique_ptr<TImpl> FImpl;
    std::vector<TPSMessage> FMessages;
    std::shared_ptr<const TPSProgram> FResult;
};

} // namespace Tallowin
