// A read-only JSON value tree that keeps what the importers need of a document: members in
// document order with duplicates, every number's text, and member names stored once.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Tallowin {

class TJsonDocument;

enum class TJsonType : std::uint8_t { Null, False, True, Integer, Double, String, Array, Object };

/// A view of one value of a TJsonDocument: two words, copied freely, valid while the document
/// lives. A default-constructed view is "no value" (IsValid false; every test on it is false).
class TJsonValue
{
public:
    TJsonValue() = default;

    bool IsValid() const { return FDocument != nullptr; }
    TJsonType Type() const;
    bool IsNull() const { return IsValid() && Type() == TJsonType::Null; }
    bool IsBoolean() const;
    bool IsNumber() const;
    bool IsString() const { return IsValid() && Type() == TJsonType::String; }
    bool IsArray() const { return IsValid() && Type() == TJsonType::Array; }
    bool IsObject() const { return IsValid() && Type() == TJsonType::Object; }

    /// True for the literal true.
    bool AsBoolean() const { return Type() == TJsonType::True; }
    /// Integer: whether the number was an integer lexeme that fits in 64 signed bits.
    bool IsInteger() const { return IsValid() && Type() == TJsonType::Integer; }
    /// The value of an Integer, a Double truncated towards zero (callers check the type first).
    qint64 AsInt64() const;
    /// Either kind of number as a double.
    double AsDouble() const;
    /// A number's text as written in the document ("1.50", "2E3"); an integer's decimal text.
    std::string NumberText() const;
    /// A string's UTF-8 bytes.
    std::string_view StringUtf8() const;
    QString AsString() const { return QString::fromUtf8(StringUtf8()); }

    /// Elements of an array, members of an object; 0 for the other kinds.
    qsizetype Size() const;
    /// The element or member value at a position (0 .. Size-1).
    TJsonValue At(qsizetype index) const;
    /// The name of the member at a position of an object.
    std::string_view MemberName(qsizetype index) const;
    /// The id of that name, shared by every member of the document with the same name.
    std::uint32_t MemberNameId(qsizetype index) const;
    /// The first member of exactly that name; no value when there is none or this is no object.
    TJsonValue Find(std::string_view name) const;
    /// The document's id of a member name, NoName when no member has it: for readers that look
    /// up the same names in many objects.
    static constexpr std::uint32_t NoName = 0xFFFFFFFFu;
    std::uint32_t NameId(std::string_view name) const;
    /// Find by a name id of this value's document.
    TJsonValue FindById(std::uint32_t nameId) const;
    /// Whether both are views of the same document (ids of one are valid in the other).
    bool SameDocument(const TJsonValue &other) const { return FDocument == other.FDocument; }

    /// The value as its plain text: a string's text, a number's lexeme, "true", "false", "null",
    /// and objects and arrays as their compact text.
    QString Text() const;
    /// Compact JSON text (no blanks), pure ASCII: see AppendCompactJsonString. Numbers keep their
    /// lexemes, members their order and duplicates.
    std::string CompactText() const;

private:
    friend class TJsonDocument;
    TJsonValue(const TJsonDocument *document, std::uint64_t node) : FDocument(document), FNode(node) {}
    void AppendCompact(std::string &out) const;

    const TJsonDocument *FDocument = nullptr;
    std::uint64_t FNode = 0;
};

/// A parsed JSON text (RFC 8259, the whole text one value). Built through the JSON library's
/// event interface into blocks of fixed-size nodes, so that large files grow without copying.
/// Owned by whoever parsed it; read from one thread at a time.
class TJsonDocument
{
public:
    ~TJsonDocument();
    TJsonDocument(const TJsonDocument &) = delete;
    TJsonDocument &operator=(const TJsonDocument &) = delete;

    /// The tree of UTF-8 text (a leading byte-order mark is skipped); null when the text is not
    /// one JSON value (syntax errors, a number beyond the double range, invalid UTF-8). Never
    /// throws for bad text.
    static std::unique_ptr<TJsonDocument> Parse(QByteArrayView utf8);
    /// Parse of the text's UTF-8 form.
    static std::unique_ptr<TJsonDocument> Parse(const QString &text);

    TJsonValue Root() const { return TJsonValue(this, FRoot); }
    /// The number of distinct member names.
    std::size_t NameCount() const;

private:
    friend class TJsonValue;
    friend class TJsonTreeBuilder;
    struct TNode;
    struct TData;
    TJsonDocument();

    std::unique_ptr<TData> FData;
    std::uint64_t FRoot = 0;
};

/// Appends a JSON string literal (with its quotes) of UTF-8 text, escaped the way the JSON
/// library writes with ASCII output (the JSON exporter's compact form): \" \\ \b \f \n \r \t, other
/// characters below 32 and DEL as \u00xx, everything above 127 as \uxxxx (surrogate pairs beyond
/// the BMP), lower-case hex digits.
void AppendCompactJsonString(std::string &out, std::string_view utf8);

} // namespace Tallowin
