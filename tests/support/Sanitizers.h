#pragma once

// Whether this test program runs under a sanitizer of g++ or clang: a test
// that starves the process of memory or descriptors then starves the
// sanitizer's own bookkeeping too, which it reports as faults of the code.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VOREL_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VOREL_TEST_SANITIZED 1
#endif
#endif

namespace vorel::testing_support {

#ifdef VOREL_TEST_SANITIZED
inline constexpr bool UnderSanitizer = true;
#else
inline constexpr bool UnderSanitizer = false;
#endif

}  // namespace vorel::testing_support
