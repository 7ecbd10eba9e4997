// The editors' syntax colour schemes: the list the settings keep, and the routines that colour
// an editor's highlighter from the scheme of its language for its background.
#pragma once

#include "foundation/ICopyProperties.h"
#include "foundation/IJSONObjectSerializer.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "ui/TColor.h"

#include <memory>
#include <vector>

namespace Tallowin {

class TSynCustomHighlighter;

/// The highlighters of the code editors, each a scheme: a language with its light or dark
/// colours. It owns its highlighters. Every `Assign`, `CopyProperties` and `FromJSON` is
/// announced as a change of "OnChange" to the observers. The settings file holds it as
/// {"Type":"TQeltSyntaxHighlighterList","Items":[...]}, each item in the settings' object form.
/// Owned by the settings object (and one process-wide instance); main thread.
class TQeltSyntaxHighlighterList : public TNotifyPropertyChanged, public IJSONObjectSerializer, public ICopyProperties
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQeltSyntaxHighlighterList(QObject *parent = nullptr);
    ~TQeltSyntaxHighlighterList() override;

    int Count() const { return int(FItems.size()); }
    TSynCustomHighlighter *Items(int index) const { return FItems.at(size_t(index)).get(); }
    /// Appends highlighter and takes it over; announces nothing.
    void Add(std::unique_ptr<TSynCustomHighlighter> highlighter);
    /// Frees every highlighter; announces nothing.
    void Clear();

    /// Empties the list, then appends a copy of each of source's highlighters (a new instance of
    /// its class filled by `CopyHighlighterProperties`); announces the change. A failing copy
    /// ends it: the copies made before stay, and nothing is announced.
    void Assign(const TQeltSyntaxHighlighterList &source);
    /// `Assign` when source is a highlighter list; announces a change in every case.
    void CopyProperties(const QObject &source) override;
    /// The same highlighters with the same stored properties, in order.
    bool SameAs(const TQeltSyntaxHighlighterList &other) const;

    /// The first scheme of that language (ignoring case) whose `IsDarkScheme` equals dark.
    TSynCustomHighlighter *Find(const QString &languageName, bool dark) const;
    /// The first scheme whose `HighlighterDisplayName` equals displayName ignoring case.
    TSynCustomHighlighter *Find(const QString &displayName) const;

    TJSONValue ToJSON() const override;
    /// Replaces the content by the stored highlighters and announces it. Errors: "Field [Type]
    /// not found in JSONToObject" and "Assertion failure" (another list's "Type") leave the list
    /// as it was; an item that is no object with a "Type", or of a class that is not registered,
    /// ends the reading with the highlighters read before it kept and nothing announced.
    void FromJSON(const TJSONValue &content) override;

    /// Announces a change of the content ("OnChange").
    void Changed();

private:
    std::vector<std::unique_ptr<TSynCustomHighlighter>> FItems;
};

/// The editors' process-wide scheme list, kept equal to the settings' `Highlighters`.
TQeltSyntaxHighlighterList &GlobalHighlighters();

/// Whether the background of the highlighter's whitespace attribute is dark; no colour (or no
/// whitespace attribute) counts as light.
bool IsDarkScheme(const TSynCustomHighlighter &highlighter);
/// The language name, followed by " Dark" for a dark scheme.
QString HighlighterDisplayName(const TSynCustomHighlighter &highlighter);

/// Copies every published property of source that can be read and written into destination:
/// attributes and options value by value, word lists left as they are. Errors: "Cannot copy %1
/// to %2" when destination is not of source's class or a descendant, "Unsupported property
/// type: ", "Can not copy property <class>.<name>" with the cause nested.
void CopyHighlighterProperties(const TSynCustomHighlighter &source, TSynCustomHighlighter &destination);

/// Every attribute gets background, and white text on a dark one, black on a light one.
void SetSchemeColors(TSynCustomHighlighter &highlighter, TColor background);
/// Every attribute gets background; foregrounds stay.
void SetAttributesBackground(TSynCustomHighlighter &highlighter, TColor background);
/// Colours highlighter for background: plain text colours, then the colours and styles of the
/// matching scheme of `GlobalHighlighters` (same language, dark or light as background), then
/// background on every attribute.
void ApplyHighlighterColors(TSynCustomHighlighter &highlighter, TColor background);
/// `ApplyHighlighterColors` for the editor theme's background.
void ApplyThemeHighlighterColors(TSynCustomHighlighter &highlighter);
/// `ApplyHighlighterColors` for white, as printing uses.
void ApplyLightHighlighterColors(TSynCustomHighlighter &highlighter);

/// Registers the four highlighter classes the stored list names, so that it can be read back.
/// Idempotent; main thread.
void RegisterHighlighterClasses();

/// Appends the eight default schemes in their order (SQL, JSON, Pascal, Lua; each light, then
/// dark); with onlyMissing, only those whose language and darkness the list lacks.
void BuildDefaultHighlighters(TQeltSyntaxHighlighterList &list, bool onlyMissing);
/// Empties the list and fills it with the default schemes; announces the change.
void ResetDefaultHighlighters(TQeltSyntaxHighlighterList &list);
/// Adds the default schemes the list lacks; announces a change when it added any.
void AddMissingDefaultHighlighters(TQeltSyntaxHighlighterList &list);

} // namespace Tallowin
