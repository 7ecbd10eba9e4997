#include "ui/TQeltSyntaxHighlighterList.h"

#include "foundation/ECustomException.h"
#include "foundation/JSONSerialization.h"

namespace Tallowin {

TQeltSyntaxHighlighterList::TQeltSyntaxHighlighterList(QObject *parent) : TNotifyPropertyChanged(parent) {}

void TQeltSyntaxHighlighterList::Assign(const TQeltSyntaxHighlighterList &source)
{
    if (&source == this || SameAs(source))
        return;
    FItems = source.FItems;
    NotifyPropertyChanged(QStringLiteral("Items"));
}

bool TQeltSyntaxHighlighterList::SameAs(const TQeltSyntaxHighlighterList &other) const
{
    return FItems == other.FItems;
}

void TQeltSyntaxHighlighterList::Clear()
{
    if (FItems.empty())
        return;
    FItems = TJSONValue::array();
    NotifyPropertyChanged(QStringLiteral("Items"));
}

TJSONValue TQeltSyntaxHighlighterList::ToJSON() const
{
    TJSONValue content = TJSONValue::object();
    content["Type"] = "TQeltSyntaxHighlighterList";
    content["Items"] = FItems;
    return content;
}

void TQeltSyntaxHighlighterList::FromJSON(const TJSONValue &content)
{
    TJSONValue items = TJSONValue::array();
    if (const TJSONValue *member = FindJSONMember(content, "Items")) {
        if (!member->is_array())
            throw ECustomException(QStringLiteral("Invalid class typecast"));
        items = *member;
    }
    if (items != FItems) {
        FItems = std::move(items);
        NotifyPropertyChanged(QStringLiteral("Items"));
    }
}

TQeltSyntaxHighlighterList &EditorHighlighters()
{
    static TQeltSyntaxHighlighterList list;
    return list;
}

void ResetDefaultHighlighters(TQeltSyntaxHighlighterList &list)
{
    list.Clear();
}

void AddMissingDefaultHighlighters(TQeltSyntaxHighlighterList &)
{
    // The default set is empty until the editors register their highlighter classes.
}

} // namespace Tallowin
