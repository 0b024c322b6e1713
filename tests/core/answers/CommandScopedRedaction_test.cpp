// Secrets whose names the server chooses: a request that names its open parameters masks every other one,
// and an answer table can keep one column secret for one command.
#include "core/answers/HybridArray.h"
#include "core/answers/LogRedaction.h"

#include <gtest/gtest.h>

namespace CommandScopedRedaction_test {

// The command given as the second argument decides what is masked, not the cmd entry in the bag:
// the bag says setparams_multiprocessing in both calls, yet the one made for
// getparams_multiprocessing masks nothing.
TEST(CommandScopedRedaction, RequestMasksWhatItDoesNotName)
{
    auto bag = CreateHybridArray();
    bag->SetItems(QStringLiteral("cmd"), QStringLiteral("setparams_multiprocessing"));
    bag->SetItems(QStringLiteral("name"), QStringLiteral("Шлюз"));
    bag->SetItems(QStringLiteral("zenk_out"), QStringLiteral("100"));
    bag->SetItems(QStringLiteral("export_compensation_maxlimit"), QStringLiteral("0"));
    // These two names are the only ones in the bag that the command does not list as open, so just
    // their values become ***, while the names and the order of the pairs stay.
    bag->SetItems(QStringLiteral("dealer_secret"), QStringLiteral("s3"));
    bag->SetItems(QStringLiteral("Key_File"), QStringLiteral("QUJD"));
    // The command is spelt in mixed case on purpose: its match must ignore case, or the secrets
    // would go out as they are.
    EXPECT_EQ(LogRedaction::RedactedParams(bag, QStringLiteral("SetParams_Multiprocessing")),
              QStringLiteral("cmd=setparams_multiprocessing&name=Шлюз&zenk_out=100&export_compensation_maxlimit=0"
                             "&dealer_secret=***&Key_File=***"));
    // Elsewhere the same names are ordinary data.
    EXPECT_EQ(LogRedaction::RedactedParams(bag, QStringLiteral("getparams_multiprocessing")),
              QStringLiteral("cmd=setparams_multiprocessing&name=Шлюз&zenk_out=100&export_compensation_maxlimit=0"
                             "&dealer_secret=s3&Key_File=QUJD"));
    // The answer's element names are not held to the request's list.
    EXPECT_FALSE(LogRedaction::IsSecretName(QStringLiteral("result_text"), QStringLiteral("setparams_multiprocessing")));
}

// The secret column has the plain name "value", so the mask must depend on command, table and
// column together.
TEST(CommandScopedRedaction, OneColumnOfOneTable)
{
    // The same column stands in params, where it stays open, and in FHF, where both cells are
    // masked. The FHF tag uses single quotes and its heading has a type attribute, so neither may
    // hide the table or cause the heading to be masked.
    const QString answer = QStringLiteral(
        "<response><result>0</result>"
        "<table name=\"params\"><colnames><value>value</value></colnames><colvalues><value>open</value></colvalues></table>"
        "<table name='FHF' col=\"2\"><colnames><value type=\"str\">value</value></colnames>"
        "<colvalues><code>pwd</code><value>s3</value></colvalues><colvalues><value>QUJD</value></colvalues></table>"
        "<table name=\"zenks\"><colvalues><value>100</value></colvalues></table></response>");
    const QString masked = QStringLiteral(
        "<response><result>0</result>"
        "<table name=\"params\"><colnames><value>value</value></colnames><colvalues><value>open</value></colvalues></table>"
        "<table name='FHF' col=\"2\"><colnames><value type=\"str\">value</value></colnames>"
        "<colvalues><code>pwd</code><value>***</value></colvalues><colvalues><value>***</value></colvalues></table>"
        "<table name=\"zenks\"><colvalues><value>100</value></colvalues></table></response>");
    EXPECT_EQ(LogRedaction::RedactAnswer(answer, QStringLiteral("getparams_multiprocessing")), masked);
    EXPECT_EQ(LogRedaction::RedactAnswerBytes(answer.toUtf8(), QStringLiteral("getparams_multiprocessing")),
              masked.toUtf8());
    // Under another command the answer must come back unchanged, FHF included.
    EXPECT_EQ(LogRedaction::RedactAnswer(answer, QStringLiteral("getlist_how")), answer);
}

} // namespace CommandScopedRedaction_test
