/*
 * Holds a row's attributes as a plain list of "Name=Value" texts and searches it on each access.
 * SplitAttributeText turns a whole attribute text into that list, while SetValue edits one item in
 * place. Lookups go through IndexOfName, so the first item of a name wins and later duplicates
 * stay unseen.
 */
#include "objecteditor/TProperty.h"

#include "foundation/ECustomException.h"
#include "objecteditor/TPropertyEditor.h"

namespace Tallowin {

namespace {

const QChar Delimiter = u',';
const QChar Quote = u'"';
const QChar NameValueSeparator = u'=';

QString ItemName(const QString &item)
{
    // Name and value part at the first separator, so "Filter=a=b" has the name "Filter" and the
    // value "a=b".
    const qsizetype at = item.indexOf(NameValueSeparator);
    return at < 0 ? QString() : item.left(at);
}

QString ItemValue(const QString &item)
{
    const qsizetype at = item.indexOf(NameValueSeparator);
    return at < 0 ? QString() : item.mid(at + 1);
}

} // namespace

TProperty::TProperty(QObject *parent) : QObject(parent) {}

TProperty::~TProperty() = default;

void TProperty::SetEditorClass(const QMetaObject *value)
{
    // The check precedes the assignment, so a refused class leaves the old one in force.
    if (value && !value->inherits(&TPropertyEditor::staticMetaObject))
        throw ECustomException(QStringLiteral("Invalid Value parameter in TAttribute.SetEditorClass"));
    FEditorClass = value;
}

bool TProperty::HandlesProperty(const QMetaProperty &propInfo)
{
    Q_UNUSED(propInfo);
    return true;
}

void TProperty::Initialize(const QMetaProperty &propInfo)
{
    FName = QString::fromLatin1(propInfo.name());
    FProperties = {QStringLiteral("Label=") + FName};
}

int TProperty::IndexOfName(const QString &name) const
{
    for (int i = 0; i < FProperties.size(); ++i) {
        const QString &item = FProperties.at(i);
        // An item without a separator has no name and is skipped; otherwise its empty ItemName
        // would match a search for an empty name.
        if (item.indexOf(NameValueSeparator) >= 0 && ItemName(item).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TProperty::GetValue(const QString &name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? QString() : ItemValue(FProperties.at(index));
}

void TProperty::SetValue(const QString &name, const QString &value)
{
    const int index = IndexOfName(name);
    // An absent attribute already reads as empty, so removing the item represents an empty value
    // without a second form.
    if (value.isEmpty()) {
        if (index >= 0)
            FProperties.removeAt(index);
        return;
    }
    const QString item = name + NameValueSeparator + value;
    if (index >= 0)
        FProperties[index] = item;
    else
        FProperties.append(item);
}

void TProperty::SetProperties(const QString &text)
{
    FProperties = SplitAttributeText(text);
}

bool TProperty::IsOn(const QString &name) const
{
    // An absent attribute reads as empty, so it counts as off here but as on in IsNotOff.
    return GetValue(name).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

bool TProperty::IsNotOff(const QString &name) const
{
    return GetValue(name).compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
}

QStringList TProperty::SplitAttributeText(const QString &text)
{
    QStringList items;
    qsizetype at = 0;
    const qsizetype length = text.size();
    while (at < length) {
        QString item;
        if (text.at(at) == Quote) {
            // A quoted item runs to the quote that is not doubled; an unclosed one takes the rest.
            ++at;
            while (at < length) {
                if (text.at(at) == Quote) {
                    // A doubled quote adds one quote and the item goes on; commas inside the
                    // quotes are ordinary text.
                    if (at + 1 < length && text.at(at + 1) == Quote) {
                        item += Quote;
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                item += text.at(at++);
            }
        } else {
            const qsizetype start = at;
            while (at < length && text.at(at) != Delimiter)
                ++at;
            // May be empty: "a,,b" gives "a", an empty item and "b".
            item = text.mid(start, at - start);
        }
        items.append(item);
        if (at < length && text.at(at) == Delimiter) {
            ++at;
            // The loop would end here without seeing the empty item after the last comma, so "a,"
            // needs it added by hand.
            if (at == length)
                items.append(QString());
        }
    }
    return items;
}

} // namespace Tallowin
