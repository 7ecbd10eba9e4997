/*
 * Keeps the process-wide parser behind a mutex and hands out shared_ptr copies, so a parser
 * replaced during a call lives until its last user releases it.
 */
#include "sql/ISQLFragmentParser.h"

#include <mutex>

namespace Tallowin {

namespace {

std::mutex GParserLock;
std::shared_ptr<const ISQLFragmentParser> GParser; // guarded by GParserLock

} // namespace

std::shared_ptr<const ISQLFragmentParser> SQLFragmentParser()
{
    const std::lock_guard<std::mutex> lock(GParserLock);
    return GParser;
}

void SetSQLFragmentParser(std::shared_ptr<const ISQLFragmentParser> parser)
{
    const std::lock_guard<std::mutex> lock(GParserLock);
    GParser = std::move(parser);
}

} // namespace Tallowin
