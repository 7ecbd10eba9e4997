// The list of the editors' syntax highlighters as the settings keep it.
#pragma once

#include "foundation/IJSONObjectSerializer.h"
#include "foundation/TNotifyPropertyChanged.h"

namespace Tallowin {

/// The highlighters of the code editors. It writes itself to the settings file: its content is
/// {"Type":"TQeltSyntaxHighlighterList","Items":[...]}. Until the editors put their highlighter
/// classes behind it, the items are kept as read, so a file written with highlighters loses
/// none of them. Owned by the settings object (and one process-wide instance); main thread.
class TQeltSyntaxHighlighterList : public TNotifyPropertyChanged, public IJSONObjectSerializer
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQeltSyntaxHighlighterList(QObject *parent = nullptr);

    int Count() const { return int(FItems.size()); }
    /// The items as the file holds them.
    const TJSONValue &Items() const { return FItems; }

    /// Takes copies of source's highlighters; notifies "Items" on a change.
    void Assign(const TQeltSyntaxHighlighterList &source);
    /// Deep comparison: the same highlighters with the same properties, in order.
    bool SameAs(const TQeltSyntaxHighlighterList &other) const;
    void Clear();

    TJSONValue ToJSON() const override;
    /// Errors: "Invalid class typecast" when "Items" is not an array.
    void FromJSON(const TJSONValue &content) override;

private:
    TJSONValue FItems = TJSONValue::array();
};

/// The editors' process-wide highlighter list.
TQeltSyntaxHighlighterList &EditorHighlighters();

/// Empties the list and fills it with the default highlighter set (none yet: no highlighter
/// classes are built).
void ResetDefaultHighlighters(TQeltSyntaxHighlighterList &list);
/// Adds the default highlighters whose language and light or dark variant the list lacks.
void AddMissingDefaultHighlighters(TQeltSyntaxHighlighterList &list);

} // namespace Tallowin
