/*
 * Checks that unimplemented_operation ends the process with SIGABRT and writes nothing to the
 * error stream.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/unimplemented_operation.h"

namespace lorvana {
namespace {

TEST(UnimplementedOperation, AbortsSilently) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(unimplemented_operation(), testing::KilledBySignal(SIGABRT), testing::Eq(std::string()));
}

}  // namespace
}  // namespace lorvana
