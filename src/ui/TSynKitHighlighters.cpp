/*
 * Defines JSON, Pascal and Lua highlighters that carry attributes, a file filter and sample text
 * but do not split a line into tokens. The shared Next takes the whole line as one token, and
 * GetTokenAttribute colours it with the whitespace attribute. Each constructor adds its attributes
 * first and then hands six of them, by position, to SetDefaultAttributes; without that last call
 * GetTokenAttribute would return null.
 */
#include "ui/TSynKitHighlighters.h"

namespace Tallowin {

namespace {
// Equals the style a new attribute starts with, so AddAttribute's SetStyle call changes nothing
// for it.
constexpr TFont::TFontStyles Plain{};
constexpr TFont::TFontStyles Bold{TFont::TFontStyle::fsBold};
constexpr TFont::TFontStyles Italic{TFont::TFontStyle::fsItalic};
} // namespace

// One call uses up the line, because GetEol needs FRun beyond the line's size: with 3 characters
// FRun becomes 4, and 4 > 3 ends the scan.
void TSynAttributeHighlighter::Next()
{
    FTokenPos = FRun;
    FRun = FLine.size() + 1;
}

// This is the attribute IsDarkScheme looks at as well, so the text shown and the light or dark
// choice rest on the same background.
TSynHighlighterAttributes *TSynAttributeHighlighter::GetTokenAttribute() const
{
    return GetDefaultAttribute(int(TSynDefaultAttribute::Whitespace));
}

TSynJSONSyn::TSynJSONSyn(QObject *parent) : TSynAttributeHighlighter(parent)
{
    // The first text is the fixed key by which Assign and AttributeByName match, so it is not
    // translated; the caption is. The order of these calls is the order of Attributes.
    FKeyAttri = AddAttribute(QStringLiteral("Key"), tr("Key"), Plain);
    FStringAttri = AddAttribute(QStringLiteral("String"), tr("String"), Plain);
    FNumberAttri = AddAttribute(QStringLiteral("Number"), tr("Number"), Plain);
    FReservedAttri = AddAttribute(QStringLiteral("Reserved"), tr("Reserved Word"), Bold);
    FEscapeAttri = AddAttribute(QStringLiteral("Escape"), tr("Escape"), Plain);
    FIllegalCharAttri = AddAttribute(QStringLiteral("IllegalChar"), tr("Illegal Char"), Plain);
    FSymbolAttri = AddAttribute(QStringLiteral("Symbol"), tr("Symbol"), Plain);
    FSpaceAttri = AddAttribute(QStringLiteral("Space"), tr("Space"), Plain);
    SetDefaultFilter(QStringLiteral("JSON Files (*.json)|*.json"));
    // Positions follow TSynDefaultAttribute, and as all entries have one type, a swap would still
    // compile. JSON has no comment attribute, hence the null in slot 0; keys answer for
    // identifiers and reserved words for keywords.
    SetDefaultAttributes({nullptr, FKeyAttri, FReservedAttri, FStringAttri, FSpaceAttri, FSymbolAttri});
}

QString TSynJSONSyn::GetLanguageName() const
{
    return QStringLiteral("JSON");
}

// The doubled backslash puts a backslash and the letter n into the sample, so it shows a JSON
// escape and not a line break.
QString TSynJSONSyn::SampleSource() const
{
    static const QStringList lines{QStringLiteral("{"),
                                   QStringLiteral("  \"name\": \"Tallowin\","),
                                   QStringLiteral("  \"version\": 5.3,"),
                                   QStringLiteral("  \"portable\": false,"),
                                   QStringLiteral("  \"note\": \"two\\nlines\","),
                                   QStringLiteral("  \"tags\": [\"sqlite\", null]"),
                                   QStringLiteral("}")};
    // The separator goes between lines only: seven lines get six breaks and none at the end.
    return lines.join(QStringLiteral("\r\n"));
}

// Twelve attributes are added but only six fill a standard role. The others, such as Float or Hex,
// are reached through Attributes or by name, so SetSchemeColors still colours them.
TSynPasSyn::TSynPasSyn(QObject *parent) : TSynAttributeHighlighter(parent)
{
    FAsmAttri = AddAttribute(QStringLiteral("Assembler"), tr("Assembler"), Plain);
    FCommentAttri = AddAttribute(QStringLiteral("Comment"), tr("Comment"), Italic);
    FDirectiveAttri = AddAttribute(QStringLiteral("Directive"), tr("Directive"), Italic);
    FIdentifierAttri = AddAttribute(QStringLiteral("Identifier"), tr("Identifier"), Plain);
    // JSON calls its counterpart "Reserved", so Assign between the two languages does not carry
    // this one over.
    FKeyAttri = AddAttribute(QStringLiteral("ReservedWord"), tr("Reserved Word"), Bold);
    FNumberAttri = AddAttribute(QStringLiteral("Number"), tr("Number"), Plain);
    FFloatAttri = AddAttribute(QStringLiteral("Float"), tr("Float"), Plain);
    FHexAttri = AddAttribute(QStringLiteral("Hex"), tr("Hexadecimal"), Plain);
    FSpaceAttri = AddAttribute(QStringLiteral("Space"), tr("Space"), Plain);
    FStringAttri = AddAttribute(QStringLiteral("String"), tr("String"), Plain);
    FCharAttri = AddAttribute(QStringLiteral("Character"), tr("Character"), Plain);
    FSymbolAttri = AddAttribute(QStringLiteral("Symbol"), tr("Symbol"), Plain);
    SetDefaultFilter(QStringLiteral("Pascal Files (*.pas;*.pp;*.dpr;*.dpk;*.inc)|*.pas;*.pp;*.dpr;*.dpk;*.inc"));
    SetDefaultAttributes({FCommentAttri, FIdentifierAttri, FKeyAttri, FStringAttri, FSpaceAttri, FSymbolAttri});
}

// Find compares with this text, so a search for "Pascal" does not match; the dark scheme displays
// as "ObjectPascal Dark".
QString TSynPasSyn::GetLanguageName() const
{
    return QStringLiteral("ObjectPascal");
}

// Besides comment, reserved words and string, the sample holds a decimal number, the hexadecimal
// $FF and the character constant #13.
QString TSynPasSyn::SampleSource() const
{
    static const QStringList lines{QStringLiteral("{ Counts the rows of a table }"),
                                   QStringLiteral("program CountRows;"),
                                   QStringLiteral("var"),
                                   QStringLiteral("  Count: Integer;"),
                                   QStringLiteral("begin"),
                                   QStringLiteral("  Count := 42 + $FF;"),
                                   QStringLiteral("  WriteLn('Rows: ', Count, #13);"),
                                   QStringLiteral("end.")};
    return lines.join(QStringLiteral("\r\n"));
}

void TSynPasSyn::Assign(const TSynCustomHighlighter &source)
{
    // These two fields are written directly and raise no signal, so they are set before the base
    // Assign, whose closing HighlightChanged then finds them current. A source of another class
    // skips them.
    if (auto *pascal = qobject_cast<const TSynPasSyn *>(&source)) {
        FLanguageVersion = pascal->LanguageVersion();
        FPackageSource = pascal->PackageSource();
    }
    TSynAttributeHighlighter::Assign(source);
}

TSynLuaSyn::TSynLuaSyn(QObject *parent) : TSynAttributeHighlighter(parent)
{
    FCommentAttri = AddAttribute(QStringLiteral("Comment"), tr("Comment"), Italic);
    FIdentifierAttri = AddAttribute(QStringLiteral("Identifier"), tr("Identifier"), Plain);
    FKeyAttri = AddAttribute(QStringLiteral("ReservedWord"), tr("Reserved Word"), Bold);
    FNumberAttri = AddAttribute(QStringLiteral("Number"), tr("Number"), Plain);
    FSpaceAttri = AddAttribute(QStringLiteral("Space"), tr("Space"), Plain);
    FStringAttri = AddAttribute(QStringLiteral("String"), tr("String"), Plain);
    // Has no standard role: the string role below answers with the ordinary String attribute, so
    // this one is found by name or through Attributes.
    FLuaMStringAttri = AddAttribute(QStringLiteral("MultiLineString"), tr("Multi-line String"), Plain);
    FSymbolAttri = AddAttribute(QStringLiteral("Symbol"), tr("Symbol"), Plain);
    SetDefaultFilter(QStringLiteral("Lua Files (*.lua)|*.lua"));
    SetDefaultAttributes({FCommentAttri, FIdentifierAttri, FKeyAttri, FStringAttri, FSpaceAttri, FSymbolAttri});
}

QString TSynLuaSyn::GetLanguageName() const
{
    // Translated, unlike the other two names. ApplyHighlighterColors takes both sides of its
    // comparison from this call, so they agree under one translation.
    return tr("Lua");
}

// Contains a quoted string as well as a [[...]] one, matching the two string attributes.
QString TSynLuaSyn::SampleSource() const
{
    static const QStringList lines{QStringLiteral("-- Counts the rows of a table"),
                                   QStringLiteral("local count = 0"),
                                   QStringLiteral("for row in db:rows(\"SELECT * FROM t\") do"),
                                   QStringLiteral("  count = count + 1"),
                                   QStringLiteral("end"),
                                   QStringLiteral("print([[Rows: ]] .. count)")};
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace Tallowin
