// MD5 digests as 32 lower-case hexadecimal digits: of bytes, of texts and of whole files (streamed, in
// constant memory). Behind `MD5Encrypt.encrypt`, `encrypt16` and `Util.md5`, `md5file`, `md5Byte`.
#pragma once

#include "files/Bytes.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Tessary
{

class MD5Encrypt
{
public:
    static std::string encrypt(const Bytes& val);
    // The digest of the value's text form; the empty string for no value.
    static std::string encrypt(const std::optional<std::string>& val);
    // The middle 16 of the 32 digits (from index 8); empty stays empty.
    static std::string encrypt16(const std::optional<std::string>& val);

    // `Util.md5`: the digest of the text's UTF-8 bytes.
    static std::string md5(std::string_view source);
    // `Util.md5file`: the digest of the whole file; engine::Error "md5file() fail, error:..." when it
    // cannot be read.
    static std::string md5file(const std::string& file);
    // `Util.md5Byte`.
    static std::string md5Byte(const Bytes& byteArray);

    static std::string HexText(const unsigned char* digest, size_t length);
    static std::string Digest(const void* data, size_t length);
};

// An MD5 digest taken piece by piece, for bytes that arrive in parts.
class MD5Stream
{
public:
    MD5Stream();
    ~MD5Stream();
    MD5Stream(const MD5Stream&) = delete;
    MD5Stream& operator=(const MD5Stream&) = delete;

    void Update(const void* data, size_t length);
    // The digest of everything fed so far, as 32 lower-case hex digits; the stream starts over.
    std::string Finish();

private:
    struct Context;
    std::unique_ptr<Context> m_Context;
};

} // namespace Tessary
