#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

namespace twinbane::testing {

// The bytes of an expected output file under tests/data/golden/.
QByteArray ReadGoldenFile(const QString& name);

// Passes when actual holds exactly the expected bytes. On a difference the message
// names the first line that differs and shows both lines with their line ends made
// visible, followed by a few lines of context, so a failure reads like a diff.
::testing::AssertionResult SameBytes(const QByteArray& expected, const QByteArray& actual);

}  // namespace twinbane::testing
