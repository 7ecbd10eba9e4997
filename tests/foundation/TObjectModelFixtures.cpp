/*
 * Flattens a thrown exception and those nested in it into a list of messages that tests can
 * compare.
 */
#include "TObjectModelFixtures.h"

#include "foundation/ECustomException.h"

#include <exception>

namespace Tallowin::Test {

QStringList ExceptionChain(const std::function<void()> &action)
{
    QStringList messages;
    // Held in a std::function so that the lambda can call itself.
    std::function<void(const std::exception &)> collect = [&](const std::exception &e) {
        if (const auto *custom = dynamic_cast<const ECustomException *>(&e))
            messages.append(custom->Message());
        else
            messages.append(QString::fromUtf8(e.what()));
        try {
            // Returns quietly when nothing is nested, which ends the recursion.
            std::rethrow_if_nested(e);
        } catch (const std::exception &inner) {
            collect(inner);
        }
    };
    try {
        action();
    } catch (const std::exception &e) {
        collect(e);
    }
    return messages;
}

} // namespace Tallowin::Test
