#pragma once

#include <QByteArray>
#include <QString>

namespace brimvale::generation
{

// The public key the program ships to check update packages (PEM text of an Ed25519 key).
QByteArray ShippedTemplateKey();

// Checks a detached Ed25519 signature (the 64 raw signature bytes) of the data against a public
// key in PEM form. Empty text when it verifies, else the reason.
QString VerifyDetachedSignature(const QByteArray& data, const QByteArray& signature,
                                const QByteArray& publicKeyPem);

} // namespace brimvale::generation
