// Helpers shared by the tests: temporary folders and the test tree's locations.
#pragma once

#include <QString>

namespace Tallowin::Test {

/// The source folder of the tests (tests/), for fixtures under tests/<sub>/data/.
QString TestSourceDir();

/// The build folder of the tests, where test-built helper libraries land.
QString TestBinaryDir();

/// Path of the test executable itself (for tests that start themselves as a child process).
QString SelfPath();

} // namespace Tallowin::Test
