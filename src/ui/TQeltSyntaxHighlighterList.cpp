/*
 * Keeps an owned, ordered set of highlighters that serve as colour schemes, moves it to and from
 * JSON, and colours an editor's highlighter from it. Copying and reading both create each
 * highlighter from its run-time class and hand it to Add. A scheme is chosen by language and by
 * IsDarkScheme, which judges the whitespace background alone. The colouring routines look schemes
 * up in GlobalHighlighters, so until that list is filled they give plain text colours only.
 */
#include "ui/TQeltSyntaxHighlighterList.h"

#include "foundation/ECustomException.h"
#include "foundation/JSONSerialization.h"
#include "foundation/TRtti.h"
#include "foundation/TallowinAssert.h"
#include "ui/IEditorTheme.h"
#include "ui/TSynCustomHighlighter.h"

namespace Tallowin {

namespace {

// ToJSON writes this text and FromJSON compares against it, so lists already stored under it stop
// loading if it changes.
const QString ListClassName = QStringLiteral("TQeltSyntaxHighlighterList");

// The cast is checked while created still owns the object, so an instance of a wrong class is
// freed when the exception leaves. A null instance fails the same cast.
std::unique_ptr<TSynCustomHighlighter> NewHighlighterOf(const QMetaObject &classRef)
{
    std::unique_ptr<QObject> created = CreateInstanceByRtti(classRef);
    auto *highlighter = qobject_cast<TSynCustomHighlighter *>(created.get());
    if (!highlighter)
        throw ECustomException(QStringLiteral("Invalid class typecast"));
    created.release();
    return std::unique_ptr<TSynCustomHighlighter>(highlighter);
}

} // namespace

TQeltSyntaxHighlighterList::TQeltSyntaxHighlighterList(QObject *parent) : TNotifyPropertyChanged(parent) {}

TQeltSyntaxHighlighterList::~TQeltSyntaxHighlighterList() = default;

// The pointer must not be null, because it is dereferenced before it is stored.
void TQeltSyntaxHighlighterList::Add(std::unique_ptr<TSynCustomHighlighter> highlighter)
{
    // The list is the sole owner: a QObject parent left in place would delete the same object a
    // second time.
    highlighter->setParent(nullptr);
    FItems.push_back(std::move(highlighter));
}

// Pointers handed out earlier by Items or Find dangle after this; Assign and FromJSON come through
// here too.
void TQeltSyntaxHighlighterList::Clear()
{
    FItems.clear();
}

void TQeltSyntaxHighlighterList::Changed()
{
    NotifyPropertyChanged(QStringLiteral("OnChange"));
}

void TQeltSyntaxHighlighterList::Assign(const TQeltSyntaxHighlighterList &source)
{
    // Without this test, Clear would empty the very list that is about to be copied.
    if (&source == this) {
        Changed();
        return;
    }
    Clear();
    for (const std::unique_ptr<TSynCustomHighlighter> &item : source.FItems) {
        std::unique_ptr<TSynCustomHighlighter> copy = NewHighlighterOf(*item->metaObject());
        // The copy is filled before it joins the list, so one that throws halfway is freed and not
        // kept.
        CopyHighlighterProperties(*item, *copy);
        Add(std::move(copy));
    }
    Changed();
}

void TQeltSyntaxHighlighterList::CopyProperties(const QObject &source)
{
    if (const auto *list = qobject_cast<const TQeltSyntaxHighlighterList *>(&source))
        Assign(*list);
    // After a list copy this is a second announcement, since Assign has already made its own.
    Changed();
}

// Compares the serialised forms, so order counts, and a difference that ObjectToJSON does not
// write goes unnoticed.
bool TQeltSyntaxHighlighterList::SameAs(const TQeltSyntaxHighlighterList &other) const
{
    return &other == this || ToJSON() == other.ToJSON();
}

// Gives null when nothing matches, which ApplyHighlighterColors takes as a reason to keep the
// plain colours. With duplicates, the later ones are never reached.
TSynCustomHighlighter *TQeltSyntaxHighlighterList::Find(const QString &languageName, bool dark) const
{
    for (const std::unique_ptr<TSynCustomHighlighter> &item : FItems) {
        if (item->GetLanguageName().compare(languageName, Qt::CaseInsensitive) == 0 && IsDarkScheme(*item) == dark)
            return item.get();
    }
    return nullptr;
}

// For example, "json dark" finds the JSON scheme whose whitespace background is dark.
TSynCustomHighlighter *TQeltSyntaxHighlighterList::Find(const QString &displayName) const
{
    for (const std::unique_ptr<TSynCustomHighlighter> &item : FItems) {
        if (HighlighterDisplayName(*item).compare(displayName, Qt::CaseInsensitive) == 0)
            return item.get();
    }
    return nullptr;
}

TJSONValue TQeltSyntaxHighlighterList::ToJSON() const
{
    TJSONValue items = TJSONValue::array();
    for (const std::unique_ptr<TSynCustomHighlighter> &item : FItems)
        items.push_back(ObjectToJSON(item.get()));
    TJSONValue content = TJSONValue::object();
    content["Type"] = JSONString(ListClassName);
    content["Items"] = std::move(items);
    return content;
}

void TQeltSyntaxHighlighterList::FromJSON(const TJSONValue &content)
{
    // Both checks of the type stand before Clear, so foreign content cannot cost the list its
    // present highlighters.
    const TJSONValue *type = FindJSONMember(content, "Type");
    if (!type || !type->is_string())
        throw ECustomException(QStringLiteral("Field [Type] not found in JSONToObject"));
    if (JSONStringValue(*type).compare(ListClassName, Qt::CaseInsensitive) != 0) {
        LogAssertionFailure("stored highlighter list of another type", __FILE__, __LINE__);
        throw ECustomException(QStringLiteral("Assertion failure"));
    }
    // Has to precede the FindPersistentClass lookups below, which resolve the stored class names.
    RegisterHighlighterClasses();
    Clear();
    // Content without "Items" is accepted and leaves an empty list, which is announced.
    if (const TJSONValue *items = FindJSONMember(content, "Items")) {
        if (!items->is_array())
            throw ECustomException(QStringLiteral("Invalid class typecast"));
        for (const TJSONValue &item : *items) {
            const TJSONValue *itemType = FindJSONMember(item, "Type");
            if (!itemType || !itemType->is_string())
                throw ECustomException(QStringLiteral("Invalid class typecast"));
            const QString className = JSONStringValue(*itemType);
            const QMetaObject *classRef = FindPersistentClass(className);
            if (!classRef || !classRef->inherits(&TSynCustomHighlighter::staticMetaObject))
                throw ECustomException(QStringLiteral("Class %1 not found").arg(className));
            std::unique_ptr<TSynCustomHighlighter> highlighter = NewHighlighterOf(*classRef);
            // Add moves the ownership away, so the raw pointer is kept for filling the item.
            // Should JSONToObject throw, the item is already in the list.
            TSynCustomHighlighter *added = highlighter.get();
            Add(std::move(highlighter));
            JSONToObject(&item, added);
        }
    }
    Changed();
}

// Created empty on the first call and shared by all callers from then on.
TQeltSyntaxHighlighterList &GlobalHighlighters()
{
    static TQeltSyntaxHighlighterList list;
    return list;
}

bool IsDarkScheme(const TSynCustomHighlighter &highlighter)
{
    const TSynHighlighterAttributes *space = highlighter.GetDefaultAttribute(int(TSynDefaultAttribute::Whitespace));
    if (!space || space->Background() == NoColor || !ColorToRGB(space->Background()))
        return false;
    return IsDarkColor(space->Background());
}

QString HighlighterDisplayName(const TSynCustomHighlighter &highlighter)
{
    QString name = highlighter.GetLanguageName();
    if (IsDarkScheme(highlighter))
        name += QStringLiteral(" Dark");
    return name;
}

void CopyHighlighterProperties(const TSynCustomHighlighter &source, TSynCustomHighlighter &destination)
{
    CopyPublishedProperties(source, destination);
}

void SetSchemeColors(TSynCustomHighlighter &highlighter, TColor background)
{
    // Decided once from the background, so all attributes share one text colour; styles are not
    // touched.
    const TColor text = IsDarkColor(background) ? White : Black;
    for (TSynHighlighterAttributes *attribute : highlighter.Attributes()) {
        attribute->SetBackground(background);
        attribute->SetForeground(text);
    }
}

void SetAttributesBackground(TSynCustomHighlighter &highlighter, TColor background)
{
    for (TSynHighlighterAttributes *attribute : highlighter.Attributes())
        attribute->SetBackground(background);
}

// With white, for example, every attribute first becomes black on white, then the light scheme of
// the same language is laid over it.
void ApplyHighlighterColors(TSynCustomHighlighter &highlighter, TColor background)
{
    const bool dark = IsDarkColor(background);
    SetSchemeColors(highlighter, background);
    if (const TSynCustomHighlighter *scheme = GlobalHighlighters().Find(highlighter.GetLanguageName(), dark)) {
        // The highlighter may itself be an entry of the global list and, freshly recoloured, be
        // the one that Find returns.
        if (scheme != &highlighter) {
            highlighter.Assign(*scheme);
            // Assign brought the scheme's own backgrounds, which may be another shade than the one
            // asked for.
            SetAttributesBackground(highlighter, background);
        }
    }
}

void ApplyThemeHighlighterColors(TSynCustomHighlighter &highlighter)
{
    ApplyHighlighterColors(highlighter, EditorTheme().GetColor());
}

void ApplyLightHighlighterColors(TSynCustomHighlighter &highlighter)
{
    ApplyHighlighterColors(highlighter, White);
}

} // namespace Tallowin
