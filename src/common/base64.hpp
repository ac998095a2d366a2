// Base64 (RFC 4648, section 4: the standard alphabet with "=" padding), as a
// Content-Security-Policy writes the hash of an inline script: 'sha256-<base64 of the digest>'.
#pragma once

#include <string>
#include <string_view>

namespace molsite {

/// The bytes in base64: four characters of "A-Za-z0-9+/" per three bytes, the last group padded
/// with "=", no line breaks.
std::string base64(std::string_view bytes);

}  // namespace molsite
