// Bytes written to a loopback server as they are, for requests no HTTP client would send (two
// lengths, a length beside chunked coding, a head that never ends), and the answer read back.
#pragma once

#include <chrono>
#include <string>

namespace RawHttp {

// Connects, writes request, and reads until the server closes or `wait` passes without a byte.
// Empty when the connection could not be made.
std::string Exchange(int port, const std::string& request, std::chrono::milliseconds wait = std::chrono::seconds(5));

// The status code of the first answer in a raw exchange; 0 when there is none.
int Status(const std::string& answer);

}  // namespace RawHttp
