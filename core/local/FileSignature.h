#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TSignOpt;

enum class TDigitalSignatureEncodeType : int { none = 0, dsetDER = 1, dsetPEM = 2 };

// Signs registry files with a detached signature file and checks the partner's. Every
// operation returns false with a reason and never throws.
class TDigitalSignature
{
public:
    virtual ~TDigitalSignature() = default;

    virtual bool SignFile(const QString& fileName, const QString& signFileName, QString& reason) = 0;
    virtual bool SignBuffer(const QByteArray& data, const QByteArray& key, QString& reason, QByteArray& sign) = 0;
    virtual bool VerifyFile(const QString& fileName, const QString& signFileName, QString& reason) = 0;
    virtual bool VerifyBuffer(const QByteArray& data, const QByteArray& sign, QString& reason,
                              const QByteArray& key) = 0;
    virtual void BuildTypicalContainer(const QString& folder) = 0;

protected:
    TDigitalSignatureEncodeType FDigitalSignatureEncodeType = TDigitalSignatureEncodeType::dsetPEM;
    QString FKeyFilePath;
    QString FPassword;
};
using TDigitalSignaturePtr = std::unique_ptr<TDigitalSignature>;

// The built-in 7-byte texts around a keyed-hash signature (a site may set its own, [Sign]).
QByteArray SimpleHashDefaultPrefix();
QByteArray SimpleHashDefaultSuffix();

// MD5 of the raw bytes: the 16-byte digest.
QByteArray Md5Digest(const QByteArray& data);

// "SimpleHash": MD5 over prefix + data + key + suffix; with PEM the digest in upper-case
// hexadecimal, with DER the 16 bytes. The key is the key file's content, read once.
class TDigitalSignatureHashFunction : public TDigitalSignature
{
public:
    using THashFunction = std::function<QByteArray(const QByteArray&)>;

    TDigitalSignatureHashFunction(const QString& keyFilePath, const QString& password, THashFunction onCalcHash,
                                  TDigitalSignatureEncodeType encodeType,
                                  QByteArray prefix = SimpleHashDefaultPrefix(),
                                  QByteArray suffix = SimpleHashDefaultSuffix());

    bool SignFile(const QString& fileName, const QString& signFileName, QString& reason) override;
    bool SignBuffer(const QByteArray& data, const QByteArray& key, QString& reason, QByteArray& sign) override;
    bool VerifyFile(const QString& fileName, const QString& signFileName, QString& reason) override;
    bool VerifyBuffer(const QByteArray& data, const QByteArray& sign, QString& reason,
                      const QByteArray& key) override;
    void BuildTypicalContainer(const QString&) override {}

private:
    QByteArray AddNoise(const QByteArray& content) const;
    bool DoSignContent(const QByteArray& content, const QByteArray& key, QByteArray& sign, QString& reason) const;
    bool CheckSign(const QByteArray& content, const QByteArray& key, const QByteArray& sign, QString& reason) const;
    bool PrivateKey(QByteArray& key, QString& reason);

    THashFunction FOnCalcHashEvent;
    QByteArray FPrivateKeyBuffer;
    bool FPrivateKeyRead = false;
    const QByteArray FPrefix, FSuffix;
};

// "SignalCom": the outside MessagePro tool, run once per file with an argument list.
class TDigitalSignatureMessagePro : public TDigitalSignature
{
public:
    // How long the tool may run before it is ended and the call fails.
    static constexpr int WaitMs = 5000;

    TDigitalSignatureMessagePro(const QString& applicationPath, const QString& password,
                                const QString& certificateServerFilePath, TDigitalSignatureEncodeType encodeType,
                                const QString& certificateFilePath, const QString& crlPath, const QString& caPath,
                                const QString& privateKeyFilePath, const QString& psePath);

    bool SignFile(const QString& fileName, const QString& signFileName, QString& reason) override;
    bool SignBuffer(const QByteArray& data, const QByteArray& key, QString& reason, QByteArray& sign) override;
    bool VerifyFile(const QString& fileName, const QString& signFileName, QString& reason) override;
    bool VerifyBuffer(const QByteArray& data, const QByteArray& sign, QString& reason,
                      const QByteArray& key) override;
    void BuildTypicalContainer(const QString& folder) override;

    void SetApplicationPath(const QString& value) { FApplicationPath = value; }
    void SetWorkDir(const QString& value) { FWorkDir = value; }
    void SetCertificateFilePath(const QString& value) { FCertificateFilePath = value; }
    void SetPrivateKeyFilePath(const QString& value) { FPrivateKeyFilePath = value; }
    void SetPSEPath(const QString& value) { FPSEPath = value; }
    void SetCAPath(const QString& value) { FCAPath = value; }
    void SetCRLPath(const QString& value) { FCRLPath = value; }
    void SetCertificateServerFilePath(const QString& value) { FCertificateServerFilePath = value; }

private:
    // The arguments of one call, in the tool's order.
    QStringList SignArguments(const QString& fileName, const QString& signFileName) const;
    QStringList VerifyArguments(const QString& fileName, const QString& signFileName) const;
    bool CheckBeforeCall(const QString& fileName, bool signing, QString& reason);
    // Runs the tool; false with the reason for a tool that did not start or did not end
    // with 0. A tool still running after WaitMs is ended, and `lateOutput` (when given)
    // is removed if the tool wrote it.
    bool GetOutput(const QStringList& arguments, const QString& lateOutput, QString& reason);

    QString FWorkDir, FApplicationPath, FCertificateFilePath, FPrivateKeyFilePath, FPSEPath, FCAPath, FCRLPath,
        FCertificateServerFilePath;
};

// "Система криптографии: " and the text of the tool's exit code.
QString MessageProErrortoText(int code);

// The signer that the [Sign] type names ("SimpleHash" in any case, "SignalCom"); null
// for any other type.
TDigitalSignaturePtr CreateDigitalSignature(const TSignOpt& sign);
