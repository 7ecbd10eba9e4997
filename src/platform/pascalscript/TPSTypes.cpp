/*
 * Answers questions about script types and imported classes, and fits numbers to the language's
 * integer rules. Class lookups walk the Ancestor chain from the class itself upwards, so the
 * nearest declaration wins and the chain must end in null. Member names are compared ignoring
 * case, while classes are told apart by address.
 */
#include "platform/pascalscript/TPSTypes.h"

#include <cmath>

namespace Tallowin {

// The cast drops the high bits and the return widens the rest again: 300 as Byte gives 44, 200 as
// ShortInt gives -56. Int64, enumerations and the non-ordinal kinds come back unchanged.
qint64 PSWrapToType(qint64 v, TPSBaseType base)
{
    switch (base) {
    case TPSBaseType::Byte:
        return static_cast<quint8>(v);
    case TPSBaseType::ShortInt:
        return static_cast<qint8>(v);
    case TPSBaseType::Word:
    case TPSBaseType::Char:
        return static_cast<quint16>(v);
    case TPSBaseType::SmallInt:
        return static_cast<qint16>(v);
    case TPSBaseType::Integer:
        return static_cast<qint32>(v);
    case TPSBaseType::Cardinal:
        return static_cast<quint32>(v);
    case TPSBaseType::Boolean:
        return v != 0;
    default:
        return v;
    }
}

// 2.5 gives 2 and 3.5 gives 4. The rounded value must fit a qint64, because the cast is undefined
// for NaN and for anything larger.
qint64 PSRoundHalfEven(double v)
{
    return static_cast<qint64>(std::nearbyint(v)); // the default rounding mode rounds half to even
}

int TPSType::FieldIndex(const QString &name) const
{
    for (size_t i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// A declared name wins. Without one the text is built by recursion through Element: bounds 1 and
// 10 over an element named Byte give "array[1..10] of Byte".
QString TPSType::DisplayName() const
{
    if (!Name.isEmpty())
        return Name;
    switch (Base) {
    case TPSBaseType::Set:
        return Element ? QStringLiteral("set of ") + Element->DisplayName() : QStringLiteral("set");
    case TPSBaseType::StaticArray:
        return QStringLiteral("array[%1..%2] of ").arg(Low).arg(High) + (Element ? Element->DisplayName() : QString());
    case TPSBaseType::DynArray:
    case TPSBaseType::OpenArray:
        return QStringLiteral("array of ") + (Element ? Element->DisplayName() : QString());
    case TPSBaseType::ArrayOfConst:
        return QStringLiteral("array of const");
    case TPSBaseType::Record:
        return QStringLiteral("record");
    case TPSBaseType::Nil:
        return QStringLiteral("nil");
    default:
        return Host ? Host->DisplayName() : QStringLiteral("subrange");
    }
}

bool TPSClass::InheritsFrom(const TPSClass *other) const
{
    for (const TPSClass *c = this; c; c = c->Ancestor)
        if (c == other)
            return true;
    return false;
}

bool TPSClass::IsException() const
{
    for (const TPSClass *c = this; c; c = c->Ancestor)
        if (c->Name.compare(QLatin1String("Exception"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const TPSMethod *TPSClass::FindMethod(const QString &name) const
{
    for (const TPSClass *c = this; c; c = c->Ancestor)
        for (const auto &m : c->Methods)
            if (m->Signature.Name.compare(name, Qt::CaseInsensitive) == 0)
                return m.get();
    return nullptr;
}

const TPSProperty *TPSClass::FindProperty(const QString &name) const
{
    for (const TPSClass *c = this; c; c = c->Ancestor)
        for (const auto &p : c->Properties)
            if (p->Name.compare(name, Qt::CaseInsensitive) == 0)
                return p.get();
    return nullptr;
}

const TPSProperty *TPSClass::FindDefaultProperty() const
{
    // The name is looked up from the class that sets DefaultProperty, not from this one, so a
    // property of the same name in a descendant is passed over.
    for (const TPSClass *c = this; c; c = c->Ancestor)
        if (!c->DefaultProperty.isEmpty())
            return c->FindProperty(c->DefaultProperty);
    return nullptr;
}

} // namespace Tallowin
