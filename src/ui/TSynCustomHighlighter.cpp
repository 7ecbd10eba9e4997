/*
 * Holds what the highlighters share: attributes, a string list, options and the scanner's
 * position. A changed attribute raises Changed, which AddAttribute has wired to the highlighter's
 * HighlightChanged, so editors listen in one place. The string list instead gathers its changes
 * while an update bracket is open. Scanning state is FLine, FRun and FTokenPos: SetLine resets it
 * and a derived Next advances it.
 */
#include "ui/TSynCustomHighlighter.h"

#include "foundation/ECustomException.h"
#include "foundation/JSONSerialization.h"

namespace Tallowin {

TSynHighlighterAttributes::TSynHighlighterAttributes(const QString &name, const QString &caption, QObject *parent)
    : QObject(parent), FName(name), FCaption(caption)
{}

// An equal value returns early, so applying the same colours again raises no signal; the other two
// setters do likewise.
void TSynHighlighterAttributes::SetBackground(TColor value)
{
    if (FBackground == value)
        return;
    FBackground = value;
    Q_EMIT Changed();
}

void TSynHighlighterAttributes::SetForeground(TColor value)
{
    if (FForeground == value)
        return;
    FForeground = value;
    Q_EMIT Changed();
}

void TSynHighlighterAttributes::SetStyle(TFont::TFontStyles value)
{
    if (FStyle == value)
        return;
    FStyle = value;
    Q_EMIT Changed();
}

// Goes through the setters, so it raises from zero to three signals, one for each value that
// differs.
void TSynHighlighterAttributes::Assign(const TSynHighlighterAttributes &source)
{
    SetBackground(source.Background());
    SetForeground(source.Foreground());
    SetStyle(source.Style());
}

TStringList::TStringList(QObject *parent) : QObject(parent) {}

TJSONValue TStringList::ToJSON() const
{
    TJSONValue items = TJSONValue::array();
    for (const QString &line : FStrings)
        items.push_back(JSONString(line));
    TJSONValue content = TJSONValue::object();
    content["Items"] = std::move(items);
    return content;
}

void TStringList::FromJSON(const TJSONValue &content)
{
    // Collected apart from FStrings, so a bad item throws before the present words are touched.
    // Missing "Items" reads as an empty list.
    QStringList lines;
    if (const TJSONValue *items = FindJSONMember(content, "Items")) {
        if (!items->is_array())
            throw ECustomException(QStringLiteral("Invalid class typecast"));
        for (const TJSONValue &item : *items) {
            if (!item.is_string())
                throw ECustomException(QStringLiteral("Invalid class typecast"));
            lines.append(JSONStringValue(item));
        }
    }
    if (lines != FStrings)
        SetStrings(lines);
}

// Reports a change even when the new strings equal the old ones; FromJSON compares first for that
// reason.
void TStringList::SetStrings(const QStringList &strings)
{
    FStrings = strings;
    MarkChanged();
}

void TStringList::Add(const QString &text)
{
    FStrings.append(text);
    MarkChanged();
}

void TStringList::Clear()
{
    FStrings.clear();
    MarkChanged();
}

// Brackets nest, and each call needs its own EndUpdate, or later changes stay unannounced.
void TStringList::BeginUpdate()
{
    ++FUpdateCount;
}

// For example, two BeginUpdate calls, an Add and one EndUpdate leave the count at 1 and stay
// silent; the second EndUpdate reaches 0 and announces once.
void TStringList::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0 && FChangedInUpdate) {
        // Cleared before the call, so that a handler opening and closing a bracket of its own does
        // not set off another announcement.
        FChangedInUpdate = false;
        DoChanged();
    }
}

void TStringList::MarkChanged()
{
    if (FUpdateCount > 0)
        FChangedInUpdate = true;
    else
        DoChanged();
}

// MarkChanged and EndUpdate check the bracket before calling, so an override needs no check of its
// own.
void TStringList::DoChanged()
{
    Q_EMIT Changed();
}

// QObject cannot be copied, so the fields are assigned one by one; a new option has to be added
// here too. No signal is raised.
void TSynEditHighlighterOptions::Assign(const TSynEditHighlighterOptions &source)
{
    AutoDetectEnabled = source.AutoDetectEnabled;
    AutoDetectLineLimit = source.AutoDetectLineLimit;
    AutoDetectMatchExpression = source.AutoDetectMatchExpression;
    DefaultExtension = source.DefaultExtension;
    LineCommentarEnd = source.LineCommentarEnd;
    LineCommentarStart = source.LineCommentarStart;
    Title = source.Title;
    Visible = source.Visible;
}

TSynCustomHighlighter::TSynCustomHighlighter(QObject *parent)
    : QObject(parent), FOptions(new TSynEditHighlighterOptions(this))
{}

void TSynCustomHighlighter::SetOptions(TSynEditHighlighterOptions *value)
{
    if (value && value != FOptions)
        FOptions->Assign(*value);
}

TSynHighlighterAttributes *TSynCustomHighlighter::AttributeByName(const QString &name) const
{
    for (TSynHighlighterAttributes *attribute : FAttributes) {
        if (attribute->Name() == name)
            return attribute;
    }
    return nullptr;
}

void TSynCustomHighlighter::AssignAttribute(TSynHighlighterAttributes *own, const TSynHighlighterAttributes *value)
{
    if (value && value != own)
        own->Assign(*value);
}

void TSynCustomHighlighter::SetEnabled(bool value)
{
    if (FEnabled == value)
        return;
    FEnabled = value;
    Q_EMIT HighlightChanged();
}

// Any index outside 0 to 5 gives null, as does a role left unset.
TSynHighlighterAttributes *TSynCustomHighlighter::GetDefaultAttribute(int index) const
{
    return index >= 0 && index < int(FDefaults.size()) ? FDefaults[size_t(index)] : nullptr;
}

// Attributes without a namesake in source keep their values: from JSON to Pascal only String,
// Number, Symbol and Space carry over. Name and Tag stay as they are.
void TSynCustomHighlighter::Assign(const TSynCustomHighlighter &source)
{
    for (TSynHighlighterAttributes *own : FAttributes) {
        for (const TSynHighlighterAttributes *other : source.Attributes()) {
            if (other->Name() == own->Name()) {
                own->Assign(*other);
                break;
            }
        }
    }
    SetDefaultFilter(source.DefaultFilter());
    SetEnabled(source.Enabled());
    FOptions->Assign(*source.Options());
    // Filter and options raise nothing themselves, so this signal covers them.
    Q_EMIT HighlightChanged();
}

// FLine is only a view, so the caller's text must outlive the scan of the line. The range is left
// alone.
void TSynCustomHighlighter::SetLine(QStringView line)
{
    FLine = line;
    FRun = 0;
    FTokenPos = 0;
}

QStringView TSynCustomHighlighter::GetToken() const
{
    // FRun may stand one past the line's end: for "abc" with FRun 4, the minimum is 3 and the
    // token is "abc".
    return FLine.mid(FTokenPos, std::min<qsizetype>(FRun, FLine.size()) - FTokenPos);
}

TSynHighlighterAttributes *TSynCustomHighlighter::AddAttribute(const QString &name, const QString &caption,
                                                               TFont::TFontStyles style)
{
    auto *attribute = new TSynHighlighterAttributes(name, caption, this);
    // Set before the connection is made, so building a highlighter does not raise HighlightChanged
    // through its styles.
    attribute->SetStyle(style);
    connect(attribute, &TSynHighlighterAttributes::Changed, this, &TSynCustomHighlighter::HighlightChanged);
    FAttributes.push_back(attribute);
    return attribute;
}

} // namespace Tallowin
