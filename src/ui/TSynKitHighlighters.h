// The JSON, Pascal and Lua highlighters: attribute holders whose colours the editors put on
// QScintilla's own lexers for these languages.
#pragma once

#include "ui/TSynCustomHighlighter.h"

namespace Tallowin {

/// A highlighter that only holds attributes: an editor lexer of its language does the scanning,
/// so its own scanner gives each line as one whitespace token. Main thread.
class TSynAttributeHighlighter : public TSynCustomHighlighter
{
    Q_OBJECT
public:
    using TSynCustomHighlighter::TSynCustomHighlighter;

    // Together with the constant range and kind below, this means a line is scanned without any
    // knowledge of the lines before it.
    void Next() override;
    // No state passes from one line to the next. Code that compares ranges to see whether later
    // lines need another scan finds 0 on both sides, even inside a comment that spans lines.
    int GetRange() const override { return 0; }
    // Drops the value, so GetRange still gives 0 after SetRange(5). A subclass that starts to
    // track state has to override this, GetRange and ResetRange together, or saved and restored
    // ranges disagree.
    void SetRange(int) override {}
    // Empty because SetRange stores nothing that would need clearing.
    void ResetRange() override {}
    // The kind is 0 for every token, so it cannot tell tokens apart; the colours that differ come
    // from the attributes of the subclasses.
    int GetTokenKind() const override { return 0; }
    TSynHighlighterAttributes *GetTokenAttribute() const override;
};

/// JSON texts: the attributes QScintilla's JSON lexer is coloured with.
class TSynJSONSyn : public TSynAttributeHighlighter
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *KeyAttri READ KeyAttri WRITE SetKeyAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *StringAttri READ StringAttri WRITE SetStringAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *NumberAttri READ NumberAttri WRITE SetNumberAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *ReservedAttri READ ReservedAttri WRITE SetReservedAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *EscapeAttri READ EscapeAttri WRITE SetEscapeAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *IllegalCharAttri READ IllegalCharAttri WRITE SetIllegalCharAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *SymbolAttri READ SymbolAttri WRITE SetSymbolAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *SpaceAttri READ SpaceAttri WRITE SetSpaceAttri)
public:
    // Q_INVOKABLE lets QMetaObject::newInstance create the highlighter from its meta-object, with
    // the parent as optional argument. The attribute pointers have no initializers, so the
    // constructor has to set them all before a getter is used.
    Q_INVOKABLE explicit TSynJSONSyn(QObject *parent = nullptr);

    // The getters are const but return a non-const pointer: the holder of a const highlighter can
    // still change the attribute itself, and such a change bypasses the setter.
    TSynHighlighterAttributes *KeyAttri() const { return FKeyAttri; }
    // Each setter hands its own field and the value to the inherited AssignAttribute, so how a
    // value is taken over is decided in one place. A property write through the meta-object
    // arrives here too, as WRITE names this method. A new attribute needs a property, getter,
    // setter and field, and its set-up in the constructor.
    void SetKeyAttri(TSynHighlighterAttributes *value) { AssignAttribute(FKeyAttri, value); }
    TSynHighlighterAttributes *StringAttri() const { return FStringAttri; }
    void SetStringAttri(TSynHighlighterAttributes *value) { AssignAttribute(FStringAttri, value); }
    TSynHighlighterAttributes *NumberAttri() const { return FNumberAttri; }
    void SetNumberAttri(TSynHighlighterAttributes *value) { AssignAttribute(FNumberAttri, value); }
    TSynHighlighterAttributes *ReservedAttri() const { return FReservedAttri; }
    void SetReservedAttri(TSynHighlighterAttributes *value) { AssignAttribute(FReservedAttri, value); }
    TSynHighlighterAttributes *EscapeAttri() const { return FEscapeAttri; }
    void SetEscapeAttri(TSynHighlighterAttributes *value) { AssignAttribute(FEscapeAttri, value); }
    TSynHighlighterAttributes *IllegalCharAttri() const { return FIllegalCharAttri; }
    void SetIllegalCharAttri(TSynHighlighterAttributes *value) { AssignAttribute(FIllegalCharAttri, value); }
    TSynHighlighterAttributes *SymbolAttri() const { return FSymbolAttri; }
    void SetSymbolAttri(TSynHighlighterAttributes *value) { AssignAttribute(FSymbolAttri, value); }
    TSynHighlighterAttributes *SpaceAttri() const { return FSpaceAttri; }
    void SetSpaceAttri(TSynHighlighterAttributes *value) { AssignAttribute(FSpaceAttri, value); }

    // Virtual, so code that holds only a TSynCustomHighlighter pointer gets the answer of the
    // actual class.
    QString GetLanguageName() const override;
    QString SampleSource() const override;

private:
    // One pointer for each property above. It is indeterminate until the constructor has set it,
    // so a field added here needs a line there as well.
    TSynHighlighterAttributes *FKeyAttri;
    TSynHighlighterAttributes *FStringAttri;
    TSynHighlighterAttributes *FNumberAttri;
    TSynHighlighterAttributes *FReservedAttri;
    TSynHighlighterAttributes *FEscapeAttri;
    TSynHighlighterAttributes *FIllegalCharAttri;
    TSynHighlighterAttributes *FSymbolAttri;
    TSynHighlighterAttributes *FSpaceAttri;
};

/// Pascal Script and Object Pascal texts: the attributes QScintilla's Pascal lexer is coloured
/// with, and the two settings of the language a text is written in.
class TSynPasSyn : public TSynAttributeHighlighter
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *AsmAttri READ AsmAttri WRITE SetAsmAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *CommentAttri READ CommentAttri WRITE SetCommentAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *DirectiveAttri READ DirectiveAttri WRITE SetDirectiveAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *IdentifierAttri READ IdentifierAttri WRITE SetIdentifierAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *KeyAttri READ KeyAttri WRITE SetKeyAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *NumberAttri READ NumberAttri WRITE SetNumberAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *FloatAttri READ FloatAttri WRITE SetFloatAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *HexAttri READ HexAttri WRITE SetHexAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *SpaceAttri READ SpaceAttri WRITE SetSpaceAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *StringAttri READ StringAttri WRITE SetStringAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *CharAttri READ CharAttri WRITE SetCharAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *SymbolAttri READ SymbolAttri WRITE SetSymbolAttri)
    Q_PROPERTY(
        Tallowin::TSynPasSyn::TPascalLanguageVersion LanguageVersion READ LanguageVersion WRITE SetLanguageVersion)
    Q_PROPERTY(bool PackageSource READ PackageSource WRITE SetPackageSource)
public:
    /// The language a text is written in, stored by name: never reorder.
    enum class TPascalLanguageVersion { plvPascal, plvObjectPascal, plvModernObjectPascal };
    // Registers the enumerators with the meta-object, so QMetaEnum can turn a value into its name
    // and back, for example 0 into "plvPascal". Renaming an enumerator therefore changes the
    // stored form, and a name written earlier no longer resolves.
    Q_ENUM(TPascalLanguageVersion)

    Q_INVOKABLE explicit TSynPasSyn(QObject *parent = nullptr);

    // The accessors follow the pattern of TSynJSONSyn: the getter gives the held pointer, the
    // setter leaves the work to AssignAttribute.
    TSynHighlighterAttributes *AsmAttri() const { return FAsmAttri; }
    void SetAsmAttri(TSynHighlighterAttributes *value) { AssignAttribute(FAsmAttri, value); }
    TSynHighlighterAttributes *CommentAttri() const { return FCommentAttri; }
    void SetCommentAttri(TSynHighlighterAttributes *value) { AssignAttribute(FCommentAttri, value); }
    TSynHighlighterAttributes *DirectiveAttri() const { return FDirectiveAttri; }
    void SetDirectiveAttri(TSynHighlighterAttributes *value) { AssignAttribute(FDirectiveAttri, value); }
    TSynHighlighterAttributes *IdentifierAttri() const { return FIdentifierAttri; }
    void SetIdentifierAttri(TSynHighlighterAttributes *value) { AssignAttribute(FIdentifierAttri, value); }
    TSynHighlighterAttributes *KeyAttri() const { return FKeyAttri; }
    void SetKeyAttri(TSynHighlighterAttributes *value) { AssignAttribute(FKeyAttri, value); }
    // NumberAttri, FloatAttri and HexAttri have a field each, so setting one leaves the other two
    // as they were.
    TSynHighlighterAttributes *NumberAttri() const { return FNumberAttri; }
    void SetNumberAttri(TSynHighlighterAttributes *value) { AssignAttribute(FNumberAttri, value); }
    TSynHighlighterAttributes *FloatAttri() const { return FFloatAttri; }
    void SetFloatAttri(TSynHighlighterAttributes *value) { AssignAttribute(FFloatAttri, value); }
    TSynHighlighterAttributes *HexAttri() const { return FHexAttri; }
    void SetHexAttri(TSynHighlighterAttributes *value) { AssignAttribute(FHexAttri, value); }
    TSynHighlighterAttributes *SpaceAttri() const { return FSpaceAttri; }
    void SetSpaceAttri(TSynHighlighterAttributes *value) { AssignAttribute(FSpaceAttri, value); }
    TSynHighlighterAttributes *StringAttri() const { return FStringAttri; }
    void SetStringAttri(TSynHighlighterAttributes *value) { AssignAttribute(FStringAttri, value); }
    TSynHighlighterAttributes *CharAttri() const { return FCharAttri; }
    void SetCharAttri(TSynHighlighterAttributes *value) { AssignAttribute(FCharAttri, value); }
    TSynHighlighterAttributes *SymbolAttri() const { return FSymbolAttri; }
    void SetSymbolAttri(TSynHighlighterAttributes *value) { AssignAttribute(FSymbolAttri, value); }
    /// Which language version the text is written in; stored with the scheme.
    TPascalLanguageVersion LanguageVersion() const { return FLanguageVersion; }
    // Only stores the value. The property has no NOTIFY signal and no attribute changes, so code
    // that depends on the version has to read it again after a write.
    void SetLanguageVersion(TPascalLanguageVersion value) { FLanguageVersion = value; }
    /// Whether package sources (package, requires, contains) are expected; stored with the scheme.
    bool PackageSource() const { return FPackageSource; }
    // A plain store without a signal, like the language version. The two settings are independent:
    // choosing plvPascal leaves PackageSource as it was.
    void SetPackageSource(bool value) { FPackageSource = value; }

    QString GetLanguageName() const override;
    QString SampleSource() const override;
    // Of the three highlighters here, this one alone overrides Assign, and it alone holds state
    // besides attributes: the language version and the package flag. The source arrives as the
    // base type, so it may be a highlighter of another class that has neither setting. A further
    // setting added to this class has to be considered here too.
    void Assign(const TSynCustomHighlighter &source) override;

private:
    // The twelve attribute pointers have no initializers, unlike the two settings after them, so
    // they depend on the constructor.
    TSynHighlighterAttributes *FAsmAttri;
    TSynHighlighterAttributes *FCommentAttri;
    TSynHighlighterAttributes *FDirectiveAttri;
    TSynHighlighterAttributes *FIdentifierAttri;
    TSynHighlighterAttributes *FKeyAttri;
    TSynHighlighterAttributes *FNumberAttri;
    TSynHighlighterAttributes *FFloatAttri;
    TSynHighlighterAttributes *FHexAttri;
    TSynHighlighterAttributes *FSpaceAttri;
    TSynHighlighterAttributes *FStringAttri;
    TSynHighlighterAttributes *FCharAttri;
    TSynHighlighterAttributes *FSymbolAttri;
    // A new highlighter starts with the last enumerator, value 2, not with the first. Changing
    // this default affects each highlighter whose version is not set afterwards.
    TPascalLanguageVersion FLanguageVersion = TPascalLanguageVersion::plvModernObjectPascal;
    // Starts as true, so package sources are expected until SetPackageSource(false) is called.
    bool FPackageSource = true;
};

/// Lua scripts: the attributes QScintilla's Lua lexer is coloured with.
class TSynLuaSyn : public TSynAttributeHighlighter
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *CommentAttri READ CommentAttri WRITE SetCommentAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *IdentifierAttri READ IdentifierAttri WRITE SetIdentifierAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *KeyAttri READ KeyAttri WRITE SetKeyAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *NumberAttri READ NumberAttri WRITE SetNumberAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *SpaceAttri READ SpaceAttri WRITE SetSpaceAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *StringAttri READ StringAttri WRITE SetStringAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *LuaMStringAttri READ LuaMStringAttri WRITE SetLuaMStringAttri)
    Q_PROPERTY(Tallowin::TSynHighlighterAttributes *SymbolAttri READ SymbolAttri WRITE SetSymbolAttri)
public:
    // As for the other two classes, the meta-object can create this one, and the constructor has
    // to fill all eight attribute pointers.
    Q_INVOKABLE explicit TSynLuaSyn(QObject *parent = nullptr);

    TSynHighlighterAttributes *CommentAttri() const { return FCommentAttri; }
    void SetCommentAttri(TSynHighlighterAttributes *value) { AssignAttribute(FCommentAttri, value); }
    TSynHighlighterAttributes *IdentifierAttri() const { return FIdentifierAttri; }
    void SetIdentifierAttri(TSynHighlighterAttributes *value) { AssignAttribute(FIdentifierAttri, value); }
    TSynHighlighterAttributes *KeyAttri() const { return FKeyAttri; }
    void SetKeyAttri(TSynHighlighterAttributes *value) { AssignAttribute(FKeyAttri, value); }
    TSynHighlighterAttributes *NumberAttri() const { return FNumberAttri; }
    void SetNumberAttri(TSynHighlighterAttributes *value) { AssignAttribute(FNumberAttri, value); }
    TSynHighlighterAttributes *SpaceAttri() const { return FSpaceAttri; }
    void SetSpaceAttri(TSynHighlighterAttributes *value) { AssignAttribute(FSpaceAttri, value); }
    TSynHighlighterAttributes *StringAttri() const { return FStringAttri; }
    void SetStringAttri(TSynHighlighterAttributes *value) { AssignAttribute(FStringAttri, value); }
    // Has a field of its own beside StringAttri, so writing one leaves the other unchanged.
    TSynHighlighterAttributes *LuaMStringAttri() const { return FLuaMStringAttri; }
    void SetLuaMStringAttri(TSynHighlighterAttributes *value) { AssignAttribute(FLuaMStringAttri, value); }
    TSynHighlighterAttributes *SymbolAttri() const { return FSymbolAttri; }
    void SetSymbolAttri(TSynHighlighterAttributes *value) { AssignAttribute(FSymbolAttri, value); }

    QString GetLanguageName() const override;
    QString SampleSource() const override;

private:
    // Set by the constructor, not here. The properties reach these fields only through the getters
    // and setters above.
    TSynHighlighterAttributes *FCommentAttri;
    TSynHighlighterAttributes *FIdentifierAttri;
    TSynHighlighterAttributes *FKeyAttri;
    TSynHighlighterAttributes *FNumberAttri;
    TSynHighlighterAttributes *FSpaceAttri;
    TSynHighlighterAttributes *FStringAttri;
    TSynHighlighterAttributes *FLuaMStringAttri;
    TSynHighlighterAttributes *FSymbolAttri;
};

} // namespace Tallowin
