/*
 * Implements the converters for particular pairs of property kinds. Each Handles accepts exactly
 * one pair of kinds, which is what the registry search relies on. The UpdateProperty methods here
 * first check the pair, so a direct call with the wrong properties throws before anything is read.
 * They then read both sides, compare them in a form that suits the pair, and write only on a
 * difference, so the setter of an unchanged target is not run.
 */
#include "ui/TPropertyConverters.h"

#include <QObject>

namespace Tallowin {

namespace {

bool IsKind(const QMetaProperty &property, TPropertyKind kind)
{
    return PropertyKindOf(property) == kind;
}

// Drops every trailing character up to and including the space, thus also tabs, CR and LF. Leading
// blanks stay.
QString TrimRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] <= QLatin1Char(' ')) {
        --end;
    }
    return text.left(end);
}

/// The text of a list without its final line break, as a single string shows it.
QString JoinedText(const QStringList &lines)
{
    // An empty list and a list with one empty line both give an empty text here, unlike with
    // StringsText.
    return lines.join(QLatin1String("\r\n"));
}

} // namespace

bool TPropertyConverterEnumToOrdinal::Handles(const QMetaProperty &source, const QMetaProperty &target) const
{
    return IsKind(source, TPropertyKind::Enumeration) && IsKind(target, TPropertyKind::Integer);
}

void TPropertyConverterEnumToOrdinal::UpdateProperty(QObject *source, const QMetaProperty &sourceProperty,
                                                     QObject *target, const QMetaProperty &targetProperty) const
{
    CheckTypes(sourceProperty, targetProperty);
    // Read directly and not through ReadPropertyValue, which would return the key name, such as
    // "Green", that does not convert to a number.
    const qlonglong ordinal = sourceProperty.read(source).toLongLong();
    if (targetProperty.read(target).toLongLong() != ordinal) {
        WritePropertyValue(target, targetProperty, ordinal);
    }
}

bool TPropertyConverterOrdinalToEnum::Handles(const QMetaProperty &source, const QMetaProperty &target) const
{
    return IsKind(source, TPropertyKind::Integer) && IsKind(target, TPropertyKind::Enumeration);
}

// PropertyKindOf reports a flag type as Set and never as Enumeration, so this pair does not
// overlap with the enumeration converters.
bool TPropertyConverterSetToInteger::Handles(const QMetaProperty &source, const QMetaProperty &target) const
{
    return IsKind(source, TPropertyKind::Set) && IsKind(target, TPropertyKind::Integer);
}

bool TPropertyConverterIntegerToSet::Handles(const QMetaProperty &source, const QMetaProperty &target) const
{
    return IsKind(source, TPropertyKind::Integer) && IsKind(target, TPropertyKind::Set);
}

bool TPropertyConverterObject::Handles(const QMetaProperty &source, const QMetaProperty &target) const
{
    return IsKind(source, TPropertyKind::Object) && IsKind(target, TPropertyKind::Object);
}

// Objects are compared by address. The declared classes of the two properties may differ:
// WritePropertyObject tests the object itself and throws when it does not fit the target's class.
void TPropertyConverterObject::UpdateProperty(QObject *source, const QMetaProperty &sourceProperty, QObject *target,
                                              const QMetaProperty &targetProperty) const
{
    CheckTypes(sourceProperty, targetProperty);
    QObject *value = ReadPropertyObject(source, sourceProperty);
    if (value != ReadPropertyObject(target, targetProperty)) {
        WritePropertyObject(target, targetProperty, value);
    }
}

bool TPropertyConverterStrings::Handles(const QMetaProperty &source, const QMetaProperty &target) const
{
    return IsKind(source, TPropertyKind::StringList) && IsKind(target, TPropertyKind::StringList);
}

void TPropertyConverterStrings::UpdateProperty(QObject *source, const QMetaProperty &sourceProperty, QObject *target,
                                               const QMetaProperty &targetProperty) const
{
    CheckTypes(sourceProperty, targetProperty);
    const QStringList lines = sourceProperty.read(source).toStringList();
    const QStringList current = targetProperty.read(target).toStringList();
    // Blanks and line breaks at the very end do not count: the lines "a" and "" give "a\r\n\r\n",
    // which trims to "a", the same as for the single line "a", so nothing is written. A blank at
    // the end of an earlier line still counts. When the lists do differ, the source's lines are
    // written untrimmed.
    if (TrimRight(StringsText(lines)) != TrimRight(StringsText(current))) {
        WritePropertyValue(target, targetProperty, lines);
    }
}

bool TPropertyConverterStringsToString::Handles(const QMetaProperty &source, const QMetaProperty &target) const
{
    return IsKind(source, TPropertyKind::StringList) && IsKind(target, TPropertyKind::String);
}

void TPropertyConverterStringsToString::UpdateProperty(QObject *source, const QMetaProperty &sourceProperty,
                                                       QObject *target, const QMetaProperty &targetProperty) const
{
    CheckTypes(sourceProperty, targetProperty);
    const QString text = JoinedText(sourceProperty.read(source).toStringList());
    // Compared exactly, so here a difference in trailing blanks does cause a write.
    if (text != targetProperty.read(target).toString()) {
        WritePropertyValue(target, targetProperty, text);
    }
}

bool TPropertyConverterStringToStrings::Handles(const QMetaProperty &source, const QMetaProperty &target) const
{
    return IsKind(source, TPropertyKind::String) && IsKind(target, TPropertyKind::StringList);
}

void TPropertyConverterStringToStrings::UpdateProperty(QObject *source, const QMetaProperty &sourceProperty,
                                                       QObject *target, const QMetaProperty &targetProperty) const
{
    CheckTypes(sourceProperty, targetProperty);
    const QString text = sourceProperty.read(source).toString();
    // The comparison is made on text, with the target's lines joined by CR LF: "a\r\nb" equals the
    // joined lines "a" and "b", so the list is left alone. An empty text likewise matches an empty
    // list. The text is split into lines only when a write is needed.
    if (text != JoinedText(targetProperty.read(target).toStringList())) {
        WritePropertyValue(target, targetProperty, TextToStrings(text));
    }
}

} // namespace Tallowin
