// Whether the tests were built under AddressSanitizer: the tests that limit the address
// space or preload a library skip there, since ASan reserves terabytes of shadow memory and
// must be the first library loaded.
#pragma once

namespace zelnor::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool addressSanitizer = true;
#else
inline constexpr bool addressSanitizer = false;
#endif
#else
inline constexpr bool addressSanitizer = false;
#endif

} // namespace zelnor::testing
