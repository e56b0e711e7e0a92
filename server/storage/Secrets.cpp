/*
 * Draws random tokens, hashes and compares texts through OpenSSL, and limits files and folders to
 * their owner through system calls. The random and hashing helpers throw when OpenSSL fails, while
 * the file and folder helpers return a message that is empty on success. The one state kept
 * between calls is the fetched digest, which Prepare loads early.
 */
#include "server/storage/Secrets.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace {

std::string Hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

}  // namespace

namespace Secrets {

std::string RandomHex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) throw std::runtime_error("no random bytes");
  return Hex(raw.data(), raw.size());
}

std::string Sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Fetched once: a digest named per call is looked up again each time, which every stored answer pays.
  static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  // SHA-256 fills 32 bytes of the buffer, so the result has 64 characters; EVP_sha256() steps in
  // when the fetch gave null.
  if (EVP_Digest(text.data(), text.size(), digest, &length, sha256 ? sha256 : EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("cannot hash");
  }
  return Hex(digest, length);
}

void Prepare() {
  unsigned char byte = 0;
  RAND_bytes(&byte, 1);
  try {
    // Hashing an empty text is enough to run the static fetch in Sha256Hex.
    Sha256Hex({});
  } catch (const std::exception&) {
  }
}

bool Same(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    // Still one comparison of the given text's length, so that a wrong length costs what a wrong byte does.
    CRYPTO_memcmp(a.data(), a.data(), a.size());
    return false;
  }
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string MakeOwnerOnlyFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return "cannot open " + path + ": " + std::strerror(errno);
  // The mode given to open counts for a new file only, so one that already existed is restricted
  // here.
  const bool restricted = ::fchmod(fd, 0600) == 0;
  // Saved now because close may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (!restricted) return "cannot restrict " + path + " to its owner: " + std::strerror(error);
  return {};
}

std::string MakeOwnerOnlyFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) return "cannot create the folder " + path + ": " + error.message();
  // Replaces the rights of the last folder only; parents made above keep their default ones.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, error);
  if (error) return "cannot restrict the folder " + path + " to its owner: " + error.message();
  return {};
}

}  // namespace Secrets
