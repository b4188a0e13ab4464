/*
 * Signs and checks the files list with libsodium, converting keys between hex text and raw bytes.
 * SecretKey brings both accepted key forms to the 64-byte form that signing and PublicKeyOf use.
 * Ready must run before other libsodium calls, so the public methods reach it directly or through
 * SecretKey. Malformed secret keys throw, whereas Verify answers false for a malformed public key
 * or signature.
 */
#include "startup/FilesListSignature.h"

#include "engine/content/ConfinedFolder.h"
#include "engine/core/Error.h"
#include <filesystem>

#include <fstream>
#include <iterator>
#include <sodium.h>
#include <vector>

namespace Tessary
{

namespace
{

void Ready()
{
    // The static runs sodium_init once, even with several threads. It returns 1 when the library
    // was already initialised, so only a negative result is a failure; that result is kept and
    // each later call throws too.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw engine::Error("libsodium could not be initialised");
}

// Succeeds only when the whole text is pairs of hex digits. The key length is left to the callers,
// which compare the size of out with the one they need.
bool FromHex(const std::string& hex, std::vector<unsigned char>& out)
{
    out.assign(hex.size() / 2, 0);
    size_t len = 0;
    return hex.size() % 2 == 0 &&
           sodium_hex2bin(out.data(), out.size(), hex.data(), hex.size(), nullptr, &len, nullptr) == 0 &&
           len == out.size();
}

std::string ToHex(const unsigned char* data, size_t size)
{
    // sodium_bin2hex also writes a closing NUL, so 32 bytes need 65 characters; the NUL is then
    // dropped to leave 64.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), data, size);
    hex.pop_back();
    return hex;
}

std::vector<unsigned char> SecretKey(const std::string& secretKeyHex)
{
    Ready();
    std::vector<unsigned char> raw;
    if (!FromHex(secretKeyHex, raw) ||
        (raw.size() != crypto_sign_SEEDBYTES && raw.size() != crypto_sign_SECRETKEYBYTES))
        throw engine::Error("the signing key must be 64 or 128 hex digits (an Ed25519 seed or secret key)");
    if (raw.size() == crypto_sign_SECRETKEYBYTES)
        return raw;
    // A 32-byte seed is expanded into the full secret key, and the seed's raw bytes are wiped once
    // they are no longer needed.
    std::vector<unsigned char> pk(crypto_sign_PUBLICKEYBYTES), sk(crypto_sign_SECRETKEYBYTES);
    crypto_sign_seed_keypair(pk.data(), sk.data(), raw.data());
    sodium_memzero(raw.data(), raw.size());
    return sk;
}

} // namespace

void FilesListSignature::SignFilesList(const std::string& path, const std::string& secretKeyHex)
{
    std::vector<unsigned char> sk = SecretKey(secretKeyHex);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw engine::Error("cannot read " + path + " to sign it");
    std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(list.data()), list.size(),
                         sk.data());
    sodium_memzero(sk.data(), sk.size());
    const std::filesystem::path target(path + SIGNATURE_SUFFIX);
    engine::ConfinedFolder(target.parent_path().string())
        .WriteWhole(target.filename().string(), sig, sizeof sig);
}

bool FilesListSignature::Verify(std::string_view list, std::string_view signature,
                                const std::string& publicKeyHex)
{
    Ready();
    std::vector<unsigned char> pk;
    // The verify call takes no lengths for the key and the signature and reads fixed amounts from
    // both pointers, so their sizes must be checked first.
    if (!FromHex(publicKeyHex, pk) || pk.size() != crypto_sign_PUBLICKEYBYTES ||
        signature.size() != crypto_sign_BYTES)
        return false;
    // The signature covers the exact bytes, so list must be the text as received: even a changed
    // line end makes this false.
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(list.data()), list.size(),
                                       pk.data()) == 0;
}

void FilesListSignature::MakeKeyPair(std::string& publicKeyHex, std::string& secretKeyHex)
{
    Ready();
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    publicKeyHex = ToHex(pk, sizeof pk);
    secretKeyHex = ToHex(sk, sizeof sk);
    sodium_memzero(sk, sizeof sk);
}

std::string FilesListSignature::PublicKeyOf(const std::string& secretKeyHex)
{
    std::vector<unsigned char> sk = SecretKey(secretKeyHex);
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    // The 64-byte secret key carries the public key in its second half, so this copies it out
    // rather than computing it.
    crypto_sign_ed25519_sk_to_pk(pk, sk.data());
    sodium_memzero(sk.data(), sk.size());
    return ToHex(pk, sizeof pk);
}

} // namespace Tessary
