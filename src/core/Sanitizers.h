#pragma once

/// ROLLRUN_ADDRESS_SANITIZER is 1 in a build with AddressSanitizer, on GCC and clang alike: GCC
/// says so with __SANITIZE_ADDRESS__, clang (before 16) only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ROLLRUN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROLLRUN_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ROLLRUN_ADDRESS_SANITIZER
#define ROLLRUN_ADDRESS_SANITIZER 0
#endif
