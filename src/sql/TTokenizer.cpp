/*
 * Holds a text and cuts it into tokens only when they are asked for. A changed text just marks the
 * list stale; the next count, read or deletion rebuilds it through the virtual Scan and
 * CreateToken.
 */
#include "sql/TTokenizer.h"

#include "sql/SQLScanner_p.h"

namespace Tallowin {

TTokenizer::TTokenizer() = default;

TTokenizer::~TTokenizer() = default;

void TTokenizer::SetText(const QString &text)
{
    if (text == FText)
        return;
    FText = text;
    Invalidate();
}

int TTokenizer::TokenCount()
{
    EnsureTokenized();
    return int(FTokens.size());
}

TToken *TTokenizer::Tokens(int index)
{
    EnsureTokenized();
    return FTokens.at(std::size_t(index)).get();
}

void TTokenizer::DeleteToken(int index)
{
    EnsureTokenized();
    // Only the list shrinks; FText keeps the characters, so a later rescan brings the token back.
    FTokens.erase(FTokens.begin() + index);
}

void TTokenizer::Scan()
{
    Detail::ScanSQLText(FText, [this](qsizetype start, qsizetype length, TTokenType type, bool enclosed) {
        auto token = CreateToken();
        token->FTokenType = type;
        token->FIsIdent = enclosed;
        token->FValue = FText.mid(start, length);
        // The scanner's offsets are 0-based, so a token at offset 0 gets position 1.
        token->FStartPos = int(start + 1);
        token->FSize = int(length);
        FTokens.push_back(std::move(token));
    });
}

std::unique_ptr<TToken> TTokenizer::CreateToken()
{
    return std::make_unique<TToken>();
}

void TTokenizer::Invalidate()
{
    FInitialized = false;
}

void TTokenizer::EnsureTokenized()
{
    if (!FInitialized)
        Tokenize();
}

void TTokenizer::Tokenize()
{
    FTokens.clear();
    // Set before Scan, so an override that reads tokens does not start Tokenize again.
    FInitialized = true;
    if (!FText.isEmpty())
        Scan();
}

} // namespace Tallowin
