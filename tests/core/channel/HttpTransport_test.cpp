// The transport's receive buffer against the stand-in server over real HTTPS with client certificates.
#include "core/channel/HttpTransport.h"
#include "tests/standin/StandinServer.h"
#include "tests/standin/TestCertificates.h"

#include <gtest/gtest.h>

namespace HttpTransport_test {

using namespace standin;

// An answer right at the limit is taken whole, and the buffer that took it is no larger than the limit,
// whatever its framing: one of unstated length grows in steps that stop at the limit.
TEST(HttpTransport, TheReceiveBufferGrowsNoFurtherThanTheLimit)
{
    TestCertificates certs;
    ASSERT_TRUE(certs.isValid()) << certs.errorString().toStdString();
    Server server(certs);
    QString err;
    ASSERT_TRUE(server.start(&err)) << err.toStdString();

    // Past a doubling of the buffer: a buffer grown by doubling alone would hold about 1 MB.
    const qint64 limit = 600 * 1024 + 7;
    QByteArray body(qsizetype(limit), 'x');
    body[0] = '<';
    body[body.size() - 1] = '>';
    const struct
    {
        const char* what;
        Step::Framing framing;
    } cases[] = {{"stated length", Step::Framing::Length},
                 {"chunked", Step::Framing::Chunked},
                 {"until close", Step::Framing::UntilClose}};
    for (const auto& c : cases) {
        for (const qint64 size : {limit, limit + 1}) {
            const QByteArray sent = size > limit ? body + 'z' : body;
            server.script(QStringLiteral("*"), {Step::inBlocks(sent, 16 * 1024, c.framing)});
            THttpPostRequest request;
            request.Url = QStringLiteral("https://") + server.address() + QStringLiteral("/semtra/krv.py");
            request.Body = "cmd=big";
            request.CAFile = certs.caFile();
            request.CertFile = certs.clientCertFile();
            request.KeyFile = certs.clientKeyFile();
            request.TimeoutMs = 10000;
            request.MaxBodyBytes = limit;
            const THttpPostResult reply = HttpPost(request);
            if (size > limit) {
                EXPECT_TRUE(reply.BodyTooLarge) << c.what;
                EXPECT_TRUE(reply.Body.isEmpty()) << c.what;
                continue;
            }
            ASSERT_TRUE(reply.Completed) << c.what << ": " << reply.SocketDescr.toStdString();
            EXPECT_EQ(reply.Status, 200) << c.what;
            EXPECT_TRUE(reply.Body == body) << c.what << ": " << reply.Body.size();
            EXPECT_LE(reply.Body.capacity(), limit) << c.what;
        }
    }
}

} // namespace HttpTransport_test
