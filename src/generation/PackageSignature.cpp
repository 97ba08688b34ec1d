/*
 * Reads the public key built into the program and checks detached Ed25519 signatures with OpenSSL.
 * Each check parses the key, tests its type and the signature length, and then verifies all the
 * data in one call, with an empty string as the sign of success. The small deleters let every
 * early return release the OpenSSL objects.
 */
#include "generation/PackageSignature.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace brimvale::generation
{

namespace
{

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct MdFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

} // namespace

QByteArray ShippedTemplateKey()
{
    QFile file(QStringLiteral(":/brimvale/generation/template-update.pem"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString VerifyDetachedSignature(const QByteArray& data, const QByteArray& signature,
                                const QByteArray& publicKeyPem)
{
    std::unique_ptr<BIO, BioFree> bio(
        BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())));
    // The BIO reads the key bytes in place, so the array must outlive it; a failed parse gives
    // null.
    std::unique_ptr<EVP_PKEY, KeyFree> key(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        return QStringLiteral("The template signing key is not a valid Ed25519 public key.");
    if (signature.size() != 64)
        return QStringLiteral("The package signature is not valid.");
    std::unique_ptr<EVP_MD_CTX, MdFree> ctx(EVP_MD_CTX_new());
    // Ed25519 hashes internally, so no digest is named here.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return QStringLiteral("The package signature cannot be checked.");
    const int verified = EVP_DigestVerify(
        ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
        size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
        size_t(data.size()));
    // OpenSSL returns 0 for a mismatch and may return a negative value for other errors, so the
    // result is compared with 1.
    return verified == 1 ? QString()
                         : QStringLiteral("The package signature does not match the package.");
}

} // namespace brimvale::generation
