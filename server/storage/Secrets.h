// The server's secrets: fresh random tokens and keys, the SHA-256 hash that is all a store keeps of
// them, a comparison whose time does not depend on where two secrets differ, and files that only
// their owner may read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Secrets {

// Hex of `bytes` bytes from the system's generator; throws std::runtime_error when it has none.
std::string RandomHex(std::size_t bytes);
std::string Sha256Hex(std::string_view text);
// Makes the generator and the digest ready: their first use seeds and loads them (over a millisecond),
// which the first sign-in would wait for. A failure is left to the first use that needs them.
void Prepare();
// Equal texts; time depends on the lengths only.
bool Same(std::string_view a, std::string_view b);

// Creates the file when missing and makes it readable and writable by its owner only; SQLite gives
// its journal files the same rights. Empty on success, else what failed.
std::string MakeOwnerOnlyFile(const std::string& path);
// The same for a folder (created with its parents when missing).
std::string MakeOwnerOnlyFolder(const std::string& path);

}  // namespace Secrets
