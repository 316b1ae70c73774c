#pragma once
// Process-wide state put back between tests: every test of a program starts from the state a
// fresh process has, whatever ran before it, so a test passes alone, in file order and shuffled.
namespace tarnwick::testing {

// Registers a reset of one layer's process-wide state, run before every test of the program.
// Made as a static object in the layer's support file.
struct BeforeEveryTest {
  explicit BeforeEveryTest(void (*reset)());
};

}  // namespace tarnwick::testing
