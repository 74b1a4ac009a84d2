#include "bridge/BridgeCommandLine.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace oru {
namespace {

// Every option that the usage, the manual page and the completions offer does something; the
// bridge's main answers them without building the declaration, so the two could part.
TEST(BridgeCommandLine, AnswersEveryOptionItDeclares) {
    for (const platform::OptionDeclaration& option : bridgeCommandLine().options) {
        SCOPED_TRACE(option.name);
        const std::vector<const char*> arguments = {"-", option.name.c_str()};
        EXPECT_NE(bridgeRequest(arguments), BridgeRequest::publish);
    }
}

TEST(BridgeCommandLine, FirstOfHelpAndVersionCountsAndAnythingElsePublishes) {
    const struct {
        std::vector<const char*> arguments;
        BridgeRequest request;
    } cases[] = {
        {{}, BridgeRequest::publish},
        {{"-", "/etc/passwd", "--verbose", "--help=no", "-h"}, BridgeRequest::publish},
        {{"--verbose", "--version", "--help"}, BridgeRequest::version},
        {{"--help", "--version"}, BridgeRequest::help},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::PrintToString(given.arguments));
        EXPECT_EQ(bridgeRequest(given.arguments), given.request);
    }
}

}  // namespace
}  // namespace oru
