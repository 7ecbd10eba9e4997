#include "ui/TSynCustomHighlighter.h"

namespace Tallowin {

TSynHighlighterAttributes::TSynHighlighterAttributes(const QString &name, const QString &caption, QObject *parent)
    : QObject(parent), FName(name), FCaption(caption)
{}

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

void TSynHighlighterAttributes::Assign(const TSynHighlighterAttributes &source)
{
    SetBackground(source.Background());
    SetForeground(source.Foreground());
    SetStyle(source.Style());
}

TSynStringList::TSynStringList(QObject *parent) : QObject(parent) {}

void TSynStringList::SetStrings(const QStringList &strings)
{
    FStrings = strings;
    MarkChanged();
}

void TSynStringList::Add(const QString &text)
{
    FStrings.append(text);
    MarkChanged();
}

void TSynStringList::Clear()
{
    FStrings.clear();
    MarkChanged();
}

void TSynStringList::BeginUpdate()
{
    ++FUpdateCount;
}

void TSynStringList::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0 && FChangedInUpdate) {
        FChangedInUpdate = false;
        DoChanged();
    }
}

void TSynStringList::MarkChanged()
{
    if (FUpdateCount > 0)
        FChangedInUpdate = true;
    else
        DoChanged();
}

void TSynStringList::DoChanged()
{
    Q_EMIT Changed();
}

TSynCustomHighlighter::TSynCustomHighlighter(QObject *parent) : QObject(parent) {}

void TSynCustomHighlighter::SetEnabled(bool value)
{
    if (FEnabled == value)
        return;
    FEnabled = value;
    Q_EMIT HighlightChanged();
}

TSynHighlighterAttributes *TSynCustomHighlighter::GetDefaultAttribute(int) const
{
    return nullptr;
}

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
    Q_EMIT HighlightChanged();
}

void TSynCustomHighlighter::SetLine(QStringView line)
{
    FLine = line;
    FRun = 0;
    FTokenPos = 0;
}

QStringView TSynCustomHighlighter::GetToken() const
{
    return FLine.mid(FTokenPos, std::min<qsizetype>(FRun, FLine.size()) - FTokenPos);
}

TSynHighlighterAttributes *TSynCustomHighlighter::AddAttribute(const QString &name, const QString &caption,
                                                               TFont::TFontStyles style)
{
    auto *attribute = new TSynHighlighterAttributes(name, caption, this);
    attribute->SetStyle(style);
    connect(attribute, &TSynHighlighterAttributes::Changed, this, &TSynCustomHighlighter::HighlightChanged);
    FAttributes.push_back(attribute);
    return attribute;
}

} // namespace Tallowin
