// Expected: reaching for the value of an error stops the program with the error's message.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/Expected.h"

namespace {

using fractalume::host::Error;
using fractalume::host::Expected;

TEST(ExpectedDeathTest, ValueOfAnErrorStopsWithItsMessage) {
    // The "threadsafe" style runs the binary afresh for each death check instead of only forking,
    // so threads in the parent do no harm.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Expected<int> failed = Error{"no display :99"};
    // The expected text is a regular expression, hence the escaped parentheses.
    EXPECT_DEATH((void)failed.value(), "Expected::value\\(\\) called on an error: no display :99");
    Expected<std::string> text = Error{"unreadable file"};
    EXPECT_DEATH((void)text->size(), "unreadable file");
    EXPECT_DEATH((void)*text, "unreadable file");
    // The move happens in the child process, so text stays intact in the parent.
    EXPECT_DEATH((void)std::move(text).value(), "unreadable file");
}

TEST(ExpectedTest, ValueOfASuccessIsTheValue) {
    Expected<std::unique_ptr<int>> made = std::make_unique<int>(7);
    ASSERT_TRUE(made.ok());
    EXPECT_TRUE(made.error().empty());
    // The first star unwraps the Expected, the second the unique_ptr.
    EXPECT_EQ(**made, 7);
    const std::unique_ptr<int> taken = std::move(made).value();
    EXPECT_EQ(*taken, 7);
}

}  // namespace
