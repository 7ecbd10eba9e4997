/*
 * Turns JSON text into a flat tree of fixed-size nodes and reads it back through small views.
 * Parse feeds the library's events to TJsonTreeBuilder, which fills the TData of a new document;
 * the views then only read that storage. Children are written before their container, so the root
 * is the last node and its index has to be recorded. Nodes refer to text by offset and length in
 * one pool and to member names by id, which lets lookups compare integers instead of strings.
 * Compact output walks the same nodes with an explicit stack.
 */
#include "platform/json/TJsonDocument.h"

#include <cmath>
#include <deque>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

namespace Tallowin {

namespace {

// Marks nodes that are not object members. It equals NoName, so MemberNameId can return a node's
// Key unchanged.
constexpr std::uint32_t NoKey = TJsonValue::NoName;
// A node index splits into a block number (the upper bits) and a slot (the low 16 bits): index
// 65539 is slot 3 of block 1.
constexpr int BlockBits = 16;
constexpr std::uint64_t BlockSize = std::uint64_t(1) << BlockBits;

void AppendHex4(std::string &out, unsigned value)
{
    static constexpr char Digits[] = "0123456789abcdef";
    out += "\\u";
    out += Digits[(value >> 12) & 0xF];
    out += Digits[(value >> 8) & 0xF];
    out += Digits[(value >> 4) & 0xF];
    out += Digits[value & 0xF];
}

} // namespace

/// One value. Strings and double lexemes live in the document's text pool; a container's
/// children are consecutive nodes starting at Index.
struct TJsonDocument::TNode
{
    // Type decides which member is live: Int for Integer, Double for Double, Index for strings and
    // containers. Null and the booleans use none.
    union {
        qint64 Int;
        double Double;
        std::uint64_t Index; // first child, or a string's offset in the pool
    };
    std::uint32_t Count; // children, string bytes or lexeme bytes
    std::uint32_t Key;   // member name id, NoKey outside objects
    // The union already holds the double itself, so its lexeme offset is kept in two pieces.
    // Offset 0x100000005 is stored as high 1 and low 5.
    std::uint32_t LexemeLow;
    std::uint8_t LexemeHigh; // a double's lexeme offset: 40 bits
    TJsonType Type;
};

struct TJsonDocument::TData
{
    // Nodes in blocks that never move: a large document grows without copying what it holds.
    std::vector<std::unique_ptr<TNode[]>> Blocks;
    // Also the index the next appended node will get.
    std::uint64_t NodeCount = 0;
    std::string Pool;
    std::deque<std::string> Names; // stable addresses for the views in NameIds
    // The keys are views into Names, and each id is the position of its name there, so entries of
    // Names must not be removed or changed.
    std::unordered_map<std::string_view, std::uint32_t> NameIds;

    const TNode &Node(std::uint64_t index) const { return Blocks[index >> BlockBits][index & (BlockSize - 1)]; }
    std::uint64_t Append(const TNode &node)
    {
        // True for the first node and after every 65536 nodes, when the last block is full.
        // Blocks.back() is therefore the block that NodeCount falls in.
        if ((NodeCount & (BlockSize - 1)) == 0)
            Blocks.push_back(std::make_unique<TNode[]>(BlockSize));
        Blocks.back()[NodeCount & (BlockSize - 1)] = node;
        return NodeCount++;
    }
    // Gives each distinct name one id, counting up from 0 in order of first appearance.
    std::uint32_t Intern(const std::string &name)
    {
        const auto found = NameIds.find(std::string_view(name));
        if (found != NameIds.end())
            return found->second;
        const auto id = std::uint32_t(Names.size());
        Names.push_back(name);
        // The key must view the stored copy: the caller's string does not outlive the parse, and a
        // view of it would dangle.
        NameIds.emplace(std::string_view(Names.back()), id);
        return id;
    }
};

/// The event handler of the JSON library's parser. Finished values wait on a stack; when a
/// container ends, its children move from the stack into the document's node blocks, so every
/// container's children end up consecutive.
class TJsonTreeBuilder
{
public:
    using TNode = TJsonDocument::TNode;

    explicit TJsonTreeBuilder(TJsonDocument::TData &data) : FData(data) {}

    // In all handlers, true lets the parser go on and false stops it, which makes sax_parse return
    // false.
    bool null() { return Push(Scalar(TJsonType::Null)); }
    bool boolean(bool value) { return Push(Scalar(value ? TJsonType::True : TJsonType::False)); }
    bool number_integer(std::int64_t value)
    {
        TNode node = Scalar(TJsonType::Integer);
        node.Int = value;
        return Push(node);
    }
    // Values up to 2^63-1 become Integer. 9223372036854775808 no longer fits and becomes a Double,
    // but its digits are stored as the lexeme, so NumberText still gives them exactly.
    bool number_unsigned(std::uint64_t value)
    {
        if (value <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return number_integer(qint64(value));
        // The library hands over no lexeme of integers; an integer has no other spelling.
        return number_float(double(value), std::to_string(value));
    }
    bool number_float(double value, const std::string &lexeme)
    {
        TNode node = Scalar(TJsonType::Double);
        node.Double = value;
        // The offset is taken before the append, when the pool's size is where the lexeme will
        // begin.
        const std::uint64_t offset = FData.Pool.size();
        node.LexemeLow = std::uint32_t(offset);
        node.LexemeHigh = std::uint8_t(offset >> 32);
        node.Count = std::uint32_t(lexeme.size());
        FData.Pool += lexeme;
        return Push(node);
    }
    // The parser has already resolved the escapes, so the pool receives the string's plain UTF-8
    // bytes.
    bool string(std::string &value)
    {
        TNode node = Scalar(TJsonType::String);
        node.Index = FData.Pool.size();
        node.Count = std::uint32_t(value.size());
        FData.Pool += value;
        return Push(node);
    }
    bool binary(nlohmann::json::binary_t &) { return false; }
    bool start_object(std::size_t) { return Open(TJsonType::Object); }
    // Stores the name's id in FKey, where it waits for the member's value. The position is the
    // number of members already finished in the innermost object, because each finished child
    // takes one stack entry.
    bool key(std::string &name)
    {
        // Records of one array mostly repeat their keys in the same order: the name the previous
        // object had at this member position is tried before the name table.
        const std::size_t position = FPending.size() - FStarts.back();
        if (position < FKeyAtPosition.size()) {
            const std::uint32_t last = FKeyAtPosition[position];
            // The names are compared in full, so a different name at this position falls through
            // to Intern and replaces the remembered id.
            if (last != NoKey && FData.Names[last] == name) {
                FKey = last;
                return true;
            }
        } else {
            FKeyAtPosition.resize(position + 1, NoKey);
        }
        FKey = FData.Intern(name);
        FKeyAtPosition[position] = FKey;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(TJsonType::Array); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

    /// The root, once the parser accepted the text.
    std::uint64_t Finish()
    {
        const std::uint64_t root = FData.Append(FPending.back());
        FPending.clear();
        return root;
    }

private:
    // Starts a node of any type, containers included, and uses up the waiting key. The reset keeps
    // the key from reaching later values: in {"a":[1]} the array gets the id of "a" and the 1 gets
    // NoKey.
    TNode Scalar(TJsonType type)
    {
        TNode node{};
        node.Type = type;
        node.Key = FKey;
        FKey = NoKey;
        return node;
    }
    bool Push(const TNode &node)
    {
        FPending.push_back(node);
        return true;
    }
    // The container's node goes on the stack before its children and stays incomplete until Close.
    // The recorded start is thus the stack position of its first child, one past the container.
    bool Open(TJsonType type)
    {
        Push(Scalar(type));
        FStarts.push_back(FPending.size());
        return true;
    }
    // For [1,[2,3]] the stack holds outer, 1, inner, 2, 3 with starts 1 and 3. Closing the inner
    // array moves 2 and 3 to nodes 0 and 1; closing the outer one moves 1 and the inner array to
    // nodes 2 and 3; Finish then writes the outer array as node 4.
    bool Close()
    {
        const std::size_t start = FStarts.back();
        FStarts.pop_back();
        const std::uint64_t first = FData.NodeCount;
        for (std::size_t i = start; i < FPending.size(); ++i)
            FData.Append(FPending[i]);
        // The container lies just below its first child. After the resize it is the top of the
        // stack, a finished child of its own parent.
        TNode &container = FPending[start - 1];
        container.Index = first;
        container.Count = std::uint32_t(FPending.size() - start);
        FPending.resize(start);
        return true;
    }

    TJsonDocument::TData &FData;
    // Finished values not yet in the blocks, mixed with the containers still open.
    std::vector<TNode> FPending;
    // For each open container, innermost last, the position in FPending of its first child.
    std::vector<std::size_t> FStarts;
    std::vector<std::uint32_t> FKeyAtPosition; // by member position, the key last read there
    std::uint32_t FKey = NoKey;
};

// Constructor and destructor are defined here because the unique_ptr needs the complete TData to
// create and delete it.
TJsonDocument::TJsonDocument() : FData(std::make_unique<TData>()) {}

TJsonDocument::~TJsonDocument() = default;

std::unique_ptr<TJsonDocument> TJsonDocument::Parse(QByteArrayView utf8)
{
    if (utf8.startsWith("\xEF\xBB\xBF"))
        utf8 = utf8.sliced(3);
    std::unique_ptr<TJsonDocument> document(new TJsonDocument());
    // Strings and lexemes are never longer than their text: the pool never moves.
    document->FData->Pool.reserve(std::size_t(utf8.size()));
    TJsonTreeBuilder builder(*document->FData);
    const char *begin = utf8.data();
    // The final true makes anything but blanks after the value an error. On failure the
    // half-filled document is freed with its unique_ptr.
    if (!nlohmann::json::sax_parse(begin, begin + utf8.size(), &builder, nlohmann::json::input_format_t::json, true))
        return nullptr;
    document->FRoot = builder.Finish();
    return document;
}

std::unique_ptr<TJsonDocument> TJsonDocument::Parse(const QString &text)
{
    // The temporary UTF-8 bytes live until Parse returns, which is long enough because the
    // document copies all text it keeps.
    return Parse(QByteArrayView(text.toUtf8()));
}

std::size_t TJsonDocument::NameCount() const
{
    return FData->Names.size();
}

TJsonType TJsonValue::Type() const
{
    // A view without a document also reports Null, so the type tests check IsValid as well.
    return FDocument ? FDocument->FData->Node(FNode).Type : TJsonType::Null;
}

bool TJsonValue::IsBoolean() const
{
    return IsValid() && (Type() == TJsonType::True || Type() == TJsonType::False);
}

bool TJsonValue::IsNumber() const
{
    return IsValid() && (Type() == TJsonType::Integer || Type() == TJsonType::Double);
}

qint64 TJsonValue::AsInt64() const
{
    if (!IsValid())
        return 0;
    const auto &node = FDocument->FData->Node(FNode);
    if (node.Type == TJsonType::Integer)
        return node.Int;
    // The bound lies a little below 2^63 (about 9.223e18), since converting a double outside the
    // range of qint64 is undefined. 2.9 gives 2 and -2.9 gives -2; larger magnitudes give 0.
    if (node.Type == TJsonType::Double && std::isfinite(node.Double) && std::fabs(node.Double) < 9.2e18)
        return qint64(node.Double);
    return 0;
}

double TJsonValue::AsDouble() const
{
    if (!IsValid())
        return 0;
    const auto &node = FDocument->FData->Node(FNode);
    // Integers beyond 2^53 may be rounded here; NumberText keeps every digit.
    if (node.Type == TJsonType::Integer)
        return double(node.Int);
    return node.Type == TJsonType::Double ? node.Double : 0;
}

std::string TJsonValue::NumberText() const
{
    if (!IsValid())
        return {};
    const auto &node = FDocument->FData->Node(FNode);
    if (node.Type == TJsonType::Integer)
        return std::to_string(node.Int);
    if (node.Type != TJsonType::Double)
        return {};
    const std::uint64_t offset = (std::uint64_t(node.LexemeHigh) << 32) | node.LexemeLow;
    return FDocument->FData->Pool.substr(offset, node.Count);
}

std::string_view TJsonValue::StringUtf8() const
{
    if (!IsString())
        return {};
    const auto &node = FDocument->FData->Node(FNode);
    // The view points into the document's pool and is valid only as long as the document.
    return std::string_view(FDocument->FData->Pool).substr(node.Index, node.Count);
}

namespace {

bool IsContainer(TJsonType type)
{
    return type == TJsonType::Array || type == TJsonType::Object;
}

} // namespace

qsizetype TJsonValue::Size() const
{
    if (!FDocument)
        return 0;
    const auto &node = FDocument->FData->Node(FNode);
    // For strings and doubles Count is a byte length, so it must not be reported as a number of
    // children.
    return IsContainer(node.Type) ? qsizetype(node.Count) : 0;
}

TJsonValue TJsonValue::At(qsizetype index) const
{
    if (!FDocument)
        return {};
    const auto &node = FDocument->FData->Node(FNode);
    if (!IsContainer(node.Type) || index < 0 || index >= qsizetype(node.Count))
        return {};
    // Children are consecutive, so any position is reached without a walk.
    return TJsonValue(FDocument, node.Index + std::uint64_t(index));
}

std::uint32_t TJsonValue::MemberNameId(qsizetype index) const
{
    const TJsonValue member = At(index);
    return member.IsValid() ? FDocument->FData->Node(member.FNode).Key : NoKey;
}

std::string_view TJsonValue::MemberName(qsizetype index) const
{
    const std::uint32_t id = IsObject() ? MemberNameId(index) : NoKey;
    return id == NoKey ? std::string_view() : std::string_view(FDocument->FData->Names[id]);
}

TJsonValue TJsonValue::Find(std::string_view name) const
{
    // A name that no member of the document has yields NoName, and FindById then returns without
    // scanning.
    return FindById(NameId(name));
}

std::uint32_t TJsonValue::NameId(std::string_view name) const
{
    if (!IsValid())
        return NoName;
    const auto &ids = FDocument->FData->NameIds;
    const auto found = ids.find(name);
    return found == ids.end() ? NoName : found->second;
}

TJsonValue TJsonValue::FindById(std::uint32_t nameId) const
{
    if (nameId == NoName || !FDocument)
        return {};
    const TJsonDocument::TData &data = *FDocument->FData;
    const auto &node = data.Node(FNode);
    if (node.Type != TJsonType::Object)
        return {};
    // A linear scan in document order, so the first duplicate wins: "a" in {"a":1,"a":2} finds 1.
    for (std::uint64_t i = 0; i < node.Count; ++i)
        if (data.Node(node.Index + i).Key == nameId)
            return TJsonValue(FDocument, node.Index + i);
    return {};
}

QString TJsonValue::Text() const
{
    // A missing value gives "null" here, while CompactText gives an empty string for it.
    switch (IsValid() ? Type() : TJsonType::Null) {
    case TJsonType::String:
        return AsString();
    case TJsonType::Integer:
    case TJsonType::Double:
        return QString::fromStdString(NumberText());
    case TJsonType::Array:
    case TJsonType::Object:
        return QString::fromStdString(CompactText());
    case TJsonType::True:
        return QStringLiteral("true");
    case TJsonType::False:
        return QStringLiteral("false");
    case TJsonType::Null:
        break;
    }
    return QStringLiteral("null");
}

std::string TJsonValue::CompactText() const
{
    std::string out;
    if (IsValid())
        AppendCompact(out);
    return out;
}

void TJsonValue::AppendCompact(std::string &out) const
{
    // Iterative, so that deeply nested documents (which the parser accepts) cannot exhaust the
    // stack: each open container remembers its next child.
    struct TOpen
    {
        TJsonValue Container;
        qsizetype Next;
    };
    std::vector<TOpen> open;
    TJsonValue value = *this;
    for (;;) {
        // Next was already advanced when this value was fetched, so its name is at Next - 1. In
        // the first round the stack is empty and the starting value gets no name, even if it is
        // itself a member.
        if (!open.empty() && open.back().Container.IsObject()) {
            AppendCompactJsonString(out, open.back().Container.MemberName(open.back().Next - 1));
            out += ':';
        }
        switch (value.Type()) {
        case TJsonType::Null:
            out += "null";
            break;
        case TJsonType::True:
            out += "true";
            break;
        case TJsonType::False:
            out += "false";
            break;
        case TJsonType::Integer:
        case TJsonType::Double:
            out += value.NumberText();
            break;
        case TJsonType::String:
            AppendCompactJsonString(out, value.StringUtf8());
            break;
        case TJsonType::Array:
        case TJsonType::Object:
            out += value.IsArray() ? '[' : '{';
            // Only the opening bracket is written here. The loop below fetches the first child, or
            // closes an empty container at once.
            open.push_back({value, 0});
            break;
        }
        // Close finished containers, then step to the next child.
        for (;;) {
            // Nothing is open any more, so the starting value is complete; a scalar ends here in
            // the first round.
            if (open.empty())
                return;
            TOpen &top = open.back();
            if (top.Next < top.Container.Size()) {
                if (top.Next > 0)
                    out += ',';
                value = top.Container.At(top.Next++);
                break;
            }
            out += top.Container.IsArray() ? ']' : '}';
            open.pop_back();
        }
    }
}

void AppendCompactJsonString(std::string &out, std::string_view utf8)
{
    out += '"';
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            ++i;
            switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F)
                    AppendHex4(out, byte);
                else
                    out += char(byte);
                break;
            }
            continue;
        }
        // A multi-byte sequence; text that is not UTF-8 counts one U+FFFD per byte.
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
        char32_t code = length == 4 ? byte & 0x07 : length == 3 ? byte & 0x0F : byte & 0x1F;
        // A sequence cut off by the end of the text is invalid, and this check keeps the loop
        // below from reading past it.
        bool valid = length != 0 && i + std::size_t(length) <= utf8.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + std::size_t(k)]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            AppendHex4(out, 0xFFFD);
            ++i;
            continue;
        }
        i += std::size_t(length);
        if (code > 0xFFFF) {
            // U+1F600 leaves 0xF600: its upper ten bits 0x3D give d83d and its lower ten bits
            // 0x200 give de00.
            code -= 0x10000;
            AppendHex4(out, unsigned(0xD800 + (code >> 10)));
            AppendHex4(out, unsigned(0xDC00 + (code & 0x3FF)));
        } else {
            AppendHex4(out, unsigned(code));
        }
    }
    out += '"';
}

} // namespace Tallowin
