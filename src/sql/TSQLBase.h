// The base of the statement model: the node root, leaf items, owning node lists, the
// statement base and the token and statement-kind enumerations.
#pragma once

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace Tallowin {

// The statement model's token kinds live in a namespace of their own: the keyword
// classifier's token class (TSQLParser.h) carries the same name.
namespace SQLModel {

/// Kind of a leaf item of the statement model.
enum class TSQLToken {
    stNone,
    stUnknown,
    stIntegerLiteral,
    stFloatingPointLiteral,
    stStringLiteral,
    stBlobLiteral,
    stKeyword,
    stOperator,
    stNumber,
    stCollateOption,
    stBindParam,
    stIdentifier,
    stDot,
    stOpenParen,
    stCloseParen,
    stComma,
    stFunction,
    stAll
};

} // namespace SQLModel

using TSQLItemToken = SQLModel::TSQLToken;

/// Kind of a statement node.
enum class TSQLCommand {
    scUnknown,
    scAlterTable,
    scAnalyze,
    scAttach,
    scBegin,
    scCommit,
    scCreateIndex,
    scCreateTable,
    scCreateTrigger,
    scCreateView,
    scCreateVirtualTable,
    scDelete,
    scDetach,
    scDropIndex,
    scDropTable,
    scDropTrigger,
    scDropView,
    scEnd,
    scExplain,
    scInsert,
    scPragma,
    scReindex,
    scRelease,
    scRollback,
    scSavepoint,
    scSelect,
    scUpdate,
    scVacuum,
    scWith
};

/// Root of every node of a statement tree. A node owns every node held in its fields and
/// lists and frees them with itself. A tree is used by one thread at a time (rendering an
/// expression flattens it in place), which may be any thread: rendering reads only the
/// process-wide style values besides the tree.
class TSQLBase
{
public:
    TSQLBase() = default;
    TSQLBase(const TSQLBase &) = delete;
    TSQLBase &operator=(const TSQLBase &) = delete;
    virtual ~TSQLBase() = default;

    /// The node written as SQL with the current style values.
    QString Text() const { return GetText(); }

protected:
    virtual QString GetText() const = 0;
};

/// Puts value into an owning field and hands the node held before back to the caller, freeing
/// nothing: the setters of the properties that only store a new reference use it.
template <class T> std::unique_ptr<T> ExchangeNode(std::unique_ptr<T> &field, std::unique_ptr<T> value)
{
    field.swap(value);
    return value;
}

/// An owning list of nodes of one class, in order.
template <class T> class TSQLNodeList
{
public:
    using TItems = std::vector<std::unique_ptr<T>>;

    qsizetype Count() const { return qsizetype(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    T *At(qsizetype index) const { return FItems.at(std::size_t(index)).get(); }
    T *First() const { return FItems.empty() ? nullptr : FItems.front().get(); }

    /// Takes ownership of the node and appends it; returns it for further filling.
    template <class U> U *Add(std::unique_ptr<U> node)
    {
        U *raw = node.get();
        FItems.push_back(std::move(node));
        return raw;
    }
    template <class U> U *Insert(qsizetype index, std::unique_ptr<U> node)
    {
        U *raw = node.get();
        FItems.insert(FItems.begin() + index, std::move(node));
        return raw;
    }
    /// Removes the node at index without freeing it: the caller owns it.
    std::unique_ptr<T> Take(qsizetype index)
    {
        std::unique_ptr<T> node = std::move(FItems.at(std::size_t(index)));
        FItems.erase(FItems.begin() + index);
        return node;
    }
    void Delete(qsizetype index) { FItems.erase(FItems.begin() + index); }
    void Clear() { FItems.clear(); }
    /// Hands every node over to the caller and leaves the list empty.
    TItems TakeAll() { return std::exchange(FItems, {}); }
    /// Replaces the content by the nodes (the previous ones are freed).
    void Assign(TItems items) { FItems = std::move(items); }

    typename TItems::const_iterator begin() const { return FItems.begin(); }
    typename TItems::const_iterator end() const { return FItems.end(); }

private:
    TItems FItems;
};

/// A leaf node: one token of a kind and its text as written.
class TSQLItem : public TSQLBase
{
public:
    TSQLItem(TSQLItemToken sqlToken, const QString &value) : FSQLToken(sqlToken), FValue(value) {}

    TSQLItemToken SQLToken() const { return FSQLToken; }
    void SetSQLToken(TSQLItemToken value) { FSQLToken = value; }
    const QString &Value() const { return FValue; }
    void SetValue(const QString &value) { FValue = value; }

protected:
    /// Keywords in the keyword case, identifiers and collations quoted, functions in the
    /// function-name case, every other kind unchanged.
    QString GetText() const override;

private:
    TSQLItemToken FSQLToken = TSQLItemToken::stNone;
    QString FValue;
};

/// The items of a list node. Text joins the items' texts with blanks by the token rules,
/// breaking long AND/OR chains onto new lines.
class TSQLBaseItemList : public TSQLNodeList<TSQLBase>
{
public:
    QString Text() const;
};

/// A node made of a sequence of items (tokens and nested nodes), owned by the list.
class TSQLList : public TSQLBase
{
public:
    TSQLBaseItemList &Items() { return FItems; }
    const TSQLBaseItemList &Items() const { return FItems; }

    /// Appends a new leaf item.
    TSQLItem *Add(TSQLItemToken sqlToken, const QString &value);

protected:
    QString GetText() const override;

    // Mutable because rendering an expression flattens its nested expressions in place.
    mutable TSQLBaseItemList FItems;
};

/// Base of every statement node; each concrete constructor sets the kind.
class TSQLStmt : public TSQLBase
{
public:
    explicit TSQLStmt(TSQLCommand sqlCommand) : FSQLCommand(sqlCommand) {}

    TSQLCommand SQLCommand() const { return FSQLCommand; }
    void SetSQLCommand(TSQLCommand value) { FSQLCommand = value; }

private:
    TSQLCommand FSQLCommand = TSQLCommand::scUnknown;
};

/// An owning list of statements. Text writes each statement followed by ";" and CRLF.
class TSQLStmtList : public TSQLNodeList<TSQLStmt>
{
public:
    QString Text() const;
};

} // namespace Tallowin
