// The Pascal Script kit's type model: types, imported classes, routines and source positions.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace Tallowin {

class TPSCallContext; // defined by the run time
struct TPSClass;

/// A native function the host binds to a registered routine, method or property accessor.
/// The run time defines the call context; the compiler only carries the binding.
using TPSNativeFunction = std::function<void(TPSCallContext &)>;

/// A place in the script: the file name (empty for the main script), 1-based row and column in UTF-16 units.
struct TPSSourcePos
{
    QString FileName;
    int Row = 0;
    int Col = 0;

    bool operator==(const TPSSourcePos &) const = default;
};

/// What a type is. Integer kinds come in the language's sizes; Extended and TDateTime are doubles.
enum class TPSBaseType {
    Byte,
    ShortInt,
    Word,
    SmallInt,
    Integer,
    Cardinal,
    Int64,
    Boolean,
    Char,
    String,
    Single,
    Double,
    Extended,
    DateTime,
    Currency,
    Variant,
    Enum,
    Set,
    Record,
    StaticArray,
    DynArray,
    OpenArray,
    ArrayOfConst,
    Class,
    Nil
};

/// One type. Types are owned by the program that declares them and compared by address:
/// an alias names the same object, a new declaration makes a new one.
struct TPSType
{
    struct TField
    {
        QString Name;
        const TPSType *Type = nullptr;
    };

    TPSBaseType Base = TPSBaseType::Integer;
    QString Name;
    /// Ordinal bounds (ordinals and subranges), or the index bounds of a static array.
    qint64 Low = 0;
    qint64 High = 0;
    /// The type a subrange narrows; null for every other type.
    const TPSType *Host = nullptr;
    /// Member type of sets and arrays; index type of static arrays.
    const TPSType *Element = nullptr;
    const TPSType *IndexType = nullptr;
    /// Enumeration value names, in ordinal order.
    QStringList EnumNames;
    /// Record fields in declaration order.
    std::vector<TField> Fields;
    /// The imported class of a class type.
    const TPSClass *Class = nullptr;

    bool IsInteger() const { return Base <= TPSBaseType::Int64; }
    bool IsOrdinal() const { return Base <= TPSBaseType::Char || Base == TPSBaseType::Enum; }
    bool IsReal() const { return Base >= TPSBaseType::Single && Base <= TPSBaseType::DateTime; }
    bool IsNumeric() const { return IsInteger() || IsReal() || Base == TPSBaseType::Currency; }
    bool IsStringLike() const { return Base == TPSBaseType::String || Base == TPSBaseType::Char; }
    bool IsArray() const
    {
        return Base == TPSBaseType::StaticArray || Base == TPSBaseType::DynArray || Base == TPSBaseType::OpenArray;
    }
    /// A type that converts to and from Variant.
    bool IsSimple() const
    {
        return IsOrdinal() || IsReal() || Base == TPSBaseType::Currency || Base == TPSBaseType::String ||
               Base == TPSBaseType::Variant;
    }
    /// Index of a record field by name (ignoring case), or -1.
    int FieldIndex(const QString &name) const;
    /// The type's name as messages show it.
    QString DisplayName() const;
};

/// An integer kept to the size of an ordinal type: the low bits, read as that type reads them (Booleans as 0 or 1).
qint64 PSWrapToType(qint64 value, TPSBaseType base);
/// A real rounded to the nearest integer, halves to the even neighbour (the language's Round and Currency rule).
qint64 PSRoundHalfEven(double value);

enum class TPSParamMode { Value, Const, Var, Out };

struct TPSParam
{
    QString Name;
    const TPSType *Type = nullptr;
    TPSParamMode Mode = TPSParamMode::Value;
};

/// A procedure or function: a script routine (with its procedure number) or a registered one (with its binding).
struct TPSRoutine
{
    QString Name;
    std::vector<TPSParam> Params;
    /// Null for a procedure.
    const TPSType *Result = nullptr;
    /// The host's binding of a registered routine; empty for script routines.
    TPSNativeFunction Binding;
    /// Number of the compiled procedure of a script routine; -1 for a registered routine.
    int Procedure = -1;
    bool IsRegistered() const { return Procedure < 0; }
    /// A script routine declared forward and not yet implemented.
    bool AwaitingBody = false;
    TPSSourcePos Pos;
};

/// A method or constructor of an imported class.
struct TPSMethod
{
    TPSRoutine Signature;
    bool IsConstructor = false;
};

/// A property of an imported class, with optional index parameters.
struct TPSProperty
{
    QString Name;
    const TPSType *Type = nullptr;
    std::vector<TPSParam> IndexParams;
    bool CanRead = true;
    bool CanWrite = false;
    TPSNativeFunction Read;
    TPSNativeFunction Write;
};

/// An imported class: its ancestor, methods, constructors and properties. Scripts declare no classes.
struct TPSClass
{
    QString Name;
    const TPSClass *Ancestor = nullptr;
    const TPSType *Type = nullptr;
    std::vector<std::unique_ptr<TPSMethod>> Methods;
    std::vector<std::unique_ptr<TPSProperty>> Properties;
    /// Name of the default indexed property, empty when there is none.
    QString DefaultProperty;

    bool InheritsFrom(const TPSClass *other) const;
    /// The class or one of its ancestors is named Exception.
    bool IsException() const;
    /// Searches this class and then its ancestors (names compared ignoring case).
    const TPSMethod *FindMethod(const QString &name) const;
    const TPSProperty *FindProperty(const QString &name) const;
    const TPSProperty *FindDefaultProperty() const;
};

} // namespace Tallowin
