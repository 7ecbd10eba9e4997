// The default colour schemes of the code editors and the registration of their classes.
#include "foundation/TRtti.h"
#include "ui/TQeltSynSQLiteSyn.h"
#include "ui/TQeltSyntaxHighlighterList.h"
#include "ui/TSynKitHighlighters.h"

#include <vector>

namespace Tallowin {

namespace {

// The values hold blue in the high byte, then green, then red, so Navy is 0x800000 and Red is
// 0x0000FF. A colour written here in the usual red-green-blue order would come out with red and
// blue swapped.
constexpr TColor Gray{0x808080};
constexpr TColor Silver{0xC0C0C0};
constexpr TColor Navy{0x800000};
constexpr TColor Aqua{0xFFFF00};
constexpr TColor Green{0x008000};
constexpr TColor Lime{0x00FF00};
constexpr TColor Purple{0x800080};
constexpr TColor Yellow{0x00FFFF};
constexpr TColor Olive{0x008080};
constexpr TColor Fuchsia{0xFF00FF};
constexpr TColor Red{0x0000FF};

// One row of a colour table: the attributes named in Properties share one foreground per scheme.
// The names are looked up at run time, so the compiler does not catch a misspelt one.
struct TForeground
{
    std::vector<const char *> Properties;
    TColor Light;
    TColor Dark;
};

// Foregrounds by attribute property; the rest keep the scheme's plain text colour.
const TForeground SQLColors[] = {
    {{"CommentAttri", "ConditionalCommentAttri"}, Gray, Silver},
    {{"KeyAttri"}, Navy, Aqua},
    {{"StringAttri", "NumberAttri"}, Green, Lime},
    {{"TableNameAttri", "VariableAttri", "IdentifierAttri", "DataTypeAttri", "FunctionAttri", "SpaceAttri",
      "SymbolAttri", "DelimitedIdentifierAttri"},
     Black,
     White},
};
// Illegal characters are Red in both schemes; the other rows change colour with the background.
const TForeground JSONColors[] = {
    {{"KeyAttri"}, Navy, Aqua},          {{"StringAttri", "NumberAttri"}, Green, Lime},
    {{"ReservedAttri"}, Purple, Yellow}, {{"EscapeAttri"}, Olive, Fuchsia},
    {{"IllegalCharAttri"}, Red, Red},    {{"SymbolAttri", "SpaceAttri"}, Black, White},
};
const TForeground PascalColors[] = {
    {{"CommentAttri"}, Gray, Silver},
    {{"KeyAttri"}, Navy, Aqua},
    {{"StringAttri", "NumberAttri", "FloatAttri"}, Green, Lime},
    {{"IdentifierAttri", "SpaceAttri", "SymbolAttri", "AsmAttri", "DirectiveAttri", "HexAttri", "CharAttri"},
     Black,
     White},
};
// Number attributes are not listed here, so Lua numbers keep the plain colour, unlike in the other
// three tables.
const TForeground LuaColors[] = {
    {{"CommentAttri"}, Gray, Silver},
    {{"KeyAttri"}, Navy, Aqua},
    {{"StringAttri", "LuaMStringAttri"}, Green, Lime},
    {{"IdentifierAttri", "SpaceAttri"}, Black, White},
};

// Builds one scheme from a table; N is deduced from the array, so a row can be added without
// touching the callers.
template <class THighlighter, size_t N>
std::unique_ptr<TSynCustomHighlighter> MakeScheme(const TForeground (&colors)[N], bool dark)
{
    auto highlighter = std::make_unique<THighlighter>();
    // Runs before the loop, so that the table's foregrounds are laid over the scheme's base
    // colours and not overwritten by them.
    SetSchemeColors(*highlighter, dark ? Black : White);
    for (const TForeground &color : colors) {
        for (const char *name : color.Properties) {
            // The lookup goes through the meta-object: each name must be a property of
            // THighlighter that yields a TSynHighlighterAttributes pointer. An unknown name yields
            // null.
            auto *attribute = highlighter->property(name).template value<TSynHighlighterAttributes *>();
            Q_ASSERT(attribute);
            attribute->SetForeground(dark ? color.Dark : color.Light);
        }
    }
    return highlighter;
}

} // namespace

void RegisterHighlighterClasses()
{
    RegisterPersistentClass(TQeltSynSQLiteSyn::staticMetaObject);
    RegisterPersistentClass(TSynJSONSyn::staticMetaObject);
    RegisterPersistentClass(TSynPasSyn::staticMetaObject);
    RegisterPersistentClass(TSynLuaSyn::staticMetaObject);
}

void BuildDefaultHighlighters(TQeltSyntaxHighlighterList &list, bool onlyMissing)
{
    RegisterHighlighterClasses();
    std::vector<std::unique_ptr<TSynCustomHighlighter>> schemes;
    for (const bool dark : {false, true})
        schemes.push_back(MakeScheme<TQeltSynSQLiteSyn>(SQLColors, dark));
    for (const bool dark : {false, true})
        schemes.push_back(MakeScheme<TSynJSONSyn>(JSONColors, dark));
    for (const bool dark : {false, true})
        schemes.push_back(MakeScheme<TSynPasSyn>(PascalColors, dark));
    for (const bool dark : {false, true})
        schemes.push_back(MakeScheme<TSynLuaSyn>(LuaColors, dark));
    for (std::unique_ptr<TSynCustomHighlighter> &scheme : schemes) {
        // Language and darkness together identify a scheme: with a light Lua scheme in the list
        // and no dark one, only the dark one is added. A skipped scheme is freed with the vector.
        if (onlyMissing && list.Find(scheme->GetLanguageName(), IsDarkScheme(*scheme)))
            continue;
        list.Add(std::move(scheme));
    }
}

void ResetDefaultHighlighters(TQeltSyntaxHighlighterList &list)
{
    // The build below adds all eight schemes without looking for existing ones, so the list has to
    // be emptied first.
    list.Clear();
    BuildDefaultHighlighters(list, false);
    list.Changed();
}

void AddMissingDefaultHighlighters(TQeltSyntaxHighlighterList &list)
{
    const int before = list.Count();
    BuildDefaultHighlighters(list, true);
    // Changed is called only if the count grew, so a list that already holds every default
    // triggers no notification.
    if (list.Count() != before)
        list.Changed();
}

} // namespace Tallowin
