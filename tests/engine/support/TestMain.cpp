// The main of every test program: GoogleTest's, with the registered resets of process-wide state
// run before each test.
#include <gtest/gtest.h>

#include <vector>

#include "ProcessState.h"

namespace tarnwick::testing {
namespace {

std::vector<void (*)()>& Resets() {
  static std::vector<void (*)()> resets;
  return resets;
}

class ResetBeforeEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    for (void (*reset)() : Resets()) reset();
  }
};

}  // namespace

BeforeEveryTest::BeforeEveryTest(void (*reset)()) { Resets().push_back(reset); }

}  // namespace tarnwick::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new tarnwick::testing::ResetBeforeEachTest);
  return RUN_ALL_TESTS();
}
