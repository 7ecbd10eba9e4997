// Whether this build runs under AddressSanitizer: gcc defines __SANITIZE_ADDRESS__, clang
// answers __has_feature(address_sanitizer). Code tests TALLOWIN_ADDRESS_SANITIZER only.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TALLOWIN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALLOWIN_ADDRESS_SANITIZER 1
#endif
#endif
