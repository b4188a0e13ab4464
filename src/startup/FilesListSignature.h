// Detached Ed25519 signatures of the files list: the packer signs "files.txt" into "files.txt.sig"
// (the 64 raw signature bytes) and the update checks it when a public key is set.
#pragma once
#include <string>
#include <string_view>

namespace Tessary
{

class FilesListSignature
{
public:
    static constexpr const char* SIGNATURE_SUFFIX = ".sig";

    // Writes path + ".sig" for the file at `path`. The secret key is hex: a 32-byte seed (64 digits)
    // or libsodium's 64-byte secret key (128 digits). engine::Error for a bad key or an unreadable
    // or unwritable file.
    static void SignFilesList(const std::string& path, const std::string& secretKeyHex);
    // Whether `signature` (64 raw bytes) is a valid signature of `list` under the hex public key.
    static bool Verify(std::string_view list, std::string_view signature, const std::string& publicKeyHex);
    // A fresh key pair as hex texts (tests, and the one-time key setup described in the docs).
    static void MakeKeyPair(std::string& publicKeyHex, std::string& secretKeyHex);
    // The public key of a hex secret key (seed or full secret key); engine::Error for a bad key.
    static std::string PublicKeyOf(const std::string& secretKeyHex);
};

} // namespace Tessary
