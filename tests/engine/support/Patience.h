#pragma once
// How much longer the tests' waits on other threads and processes may last in a build that runs
// many times slower: ThreadSanitizer's (and a loaded machine running several such tests at once).
#include <chrono>

namespace tarnwick::testing {

#if defined(__SANITIZE_THREAD__)
inline constexpr int kPatience = 3;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr int kPatience = 3;
#else
inline constexpr int kPatience = 1;
#endif
#else
inline constexpr int kPatience = 1;
#endif

// The wait, lengthened for the build.
template <class Rep, class Period>
constexpr std::chrono::duration<Rep, Period> Patient(std::chrono::duration<Rep, Period> wait) {
  return wait * kPatience;
}

}  // namespace tarnwick::testing
