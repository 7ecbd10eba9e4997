// Helpers shared by the tests: temporary folders and the test tree's locations.
#pragma once

#include <QString>

namespace Tallowin::Test {

/// The source folder of the tests (tests/), for fixtures under tests/<sub>/data/; compiled in, so
/// a test executable finds it when started on its own, outside CTest.
QString TestSourceDir();

/// The build folder of the tests, where test-built helper libraries land; compiled in as well.
QString TestBinaryDir();

/// Path of the test executable itself (for tests that start themselves as a child process).
QString SelfPath();

} // namespace Tallowin::Test
