/*
 * Turns bytes, texts and files into MD5 text through OpenSSL's EVP calls. Each digest comes from
 * an MD5Stream: Digest feeds it once from memory, HashFile feeds it block by block, and Finish
 * renders the raw result with HexText. md5file and md5Byte turn failures into engine::Error, while
 * the other forms let the original exception through.
 */
#include "files/MD5Encrypt.h"

#include "engine/core/Error.h"
#include "engine/reflect/Registry.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace Tessary
{
namespace
{

// The one hasher description shared by every call; each call has its own context, so the download
// worker and the main thread can hash at the same time.
const EVP_MD* MD5()
{
    static const EVP_MD* md = EVP_md5();
    return md;
}

// Closes the descriptor on every way out of HashFile, including a failed read.
struct FileCloser
{
    int fd;
    ~FileCloser() { ::close(fd); }
};

std::string HashFile(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(file + ": " + std::strerror(errno));
    FileCloser closer{fd};
    // Only a read-ahead hint for the whole file (length 0 means to the end); the result is ignored
    // because the digest does not depend on it.
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    MD5Stream stream;
    constexpr size_t BLOCK = 64 * 1024;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[BLOCK]);
    while (true)
    {
        const ssize_t got = ::read(fd, buffer.get(), BLOCK);
        if (got < 0)
        {
            // A signal can interrupt the read before any byte arrives, so trying again loses
            // nothing.
            if (errno == EINTR)
                continue;
            throw std::runtime_error(file + ": " + std::strerror(errno));
        }
        if (got == 0)
            break;
        // A read may return less than a block, so the returned count is hashed, not BLOCK.
        stream.Update(buffer.get(), static_cast<size_t>(got));
    }
    return stream.Finish();
}

} // namespace

std::string MD5Encrypt::HexText(const unsigned char* digest, size_t length)
{
    static const char* HEX = "0123456789abcdef";
    std::string out(length * 2, '0');
    for (size_t i = 0; i < length; ++i)
    {
        // High half first: byte 0xA7 gives 'a' (10), then '7'.
        out[2 * i] = HEX[digest[i] >> 4];
        out[2 * i + 1] = HEX[digest[i] & 15];
    }
    return out;
}

std::string MD5Encrypt::Digest(const void* data, size_t length)
{
    MD5Stream stream;
    stream.Update(data, length);
    return stream.Finish();
}

struct MD5Stream::Context
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(ctx); }
};

MD5Stream::MD5Stream() : m_Context(std::make_unique<Context>())
{
    if (!m_Context->ctx || EVP_DigestInit_ex(m_Context->ctx, MD5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available");
}

// Has to stand after Context's definition, since unique_ptr needs the complete type to delete it.
MD5Stream::~MD5Stream() = default;

void MD5Stream::Update(const void* data, size_t length)
{
    EVP_DigestUpdate(m_Context->ctx, data, length);
}

std::string MD5Stream::Finish()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Finalising ends the digest, so the context is initialised again at once and the same stream
    // can take new data.
    if (EVP_DigestFinal_ex(m_Context->ctx, digest, &length) != 1 ||
        EVP_DigestInit_ex(m_Context->ctx, MD5(), nullptr) != 1)
        throw std::runtime_error("MD5 digest failed");
    return MD5Encrypt::HexText(digest, length);
}

std::string MD5Encrypt::encrypt(const Bytes& val)
{
    return Digest(val.data(), val.size());
}

std::string MD5Encrypt::encrypt(const std::optional<std::string>& val)
{
    // No value gives an empty text, while an empty string is hashed and gives 32 digits.
    if (!val)
        return {};
    return Digest(val->data(), val->size());
}

std::string MD5Encrypt::encrypt16(const std::optional<std::string>& val)
{
    const std::string full = encrypt(val);
    if (full.empty())
        return full;
    // Takes digits 8 to 23. The early return above is needed because substr throws when the start
    // lies past the end.
    return full.substr(8, 16);
}

std::string MD5Encrypt::md5(std::string_view source)
{
    return Digest(source.data(), source.size());
}

std::string MD5Encrypt::md5file(const std::string& file)
{
    try
    {
        return HashFile(file);
    }
    catch (const std::exception& e)
    {
        throw engine::Error(std::string("md5file() fail, error:") + e.what());
    }
}

std::string MD5Encrypt::md5Byte(const Bytes& byteArray)
{
    try
    {
        return Digest(byteArray.data(), byteArray.size());
    }
    catch (const std::exception& e)
    {
        throw engine::Error(std::string("md5file() fail, error:") + e.what());
    }
}

} // namespace Tessary

namespace
{

// Gives the registry a plain string signature and picks the text overload of encrypt.
std::string EncryptText(const std::string& val)
{
    return Tessary::MD5Encrypt::encrypt(std::optional<std::string>(val));
}
std::string Encrypt16Text(const std::string& val)
{
    return Tessary::MD5Encrypt::encrypt16(std::optional<std::string>(val));
}

} // namespace

TESSARY_REFLECT(MD5Encrypt)
{
    // A script value reaches these as its text form; bytes and text hash alike.
    engine::reflect::Register<Tessary::MD5Encrypt>("MD5Encrypt")
        .Doc("MD5 digests as 32 lower-case hex digits")
        .StaticMethod("encrypt", &EncryptText, {"val"})
        .StaticMethod("encrypt16", &Encrypt16Text, {"val"});
}
