// Web addresses of internet queries: gene values are encoded as one URL
// component each, and only http and https addresses come out.
#include "platform/weburl.h"

#include <gtest/gtest.h>

namespace {

TEST(WebAddress, ValuesAreEncodedAndOnlyWebSchemesPass)
{
    struct Case {
        std::vector<std::pair<std::string, bool>> pieces;
        bool ok;
        std::string url;
    } cases[] = {
        {{{"http://db.example/q?id=", false}, {"AB1", true}, {"&db=", false}, {"G1", true}},
         true,
         "http://db.example/q?id=AB1&db=G1"},
        // A name cannot add parameters, paths or fragments of its own.
        {{{"https://db.example/q?id=", false}, {"a&b=c/d#e f", true}}, true,
         "https://db.example/q?id=a%26b%3Dc%2Fd%23e%20f"},
        {{{"HTTP://db.example/", false}, {"x", true}}, true, "http://db.example/x"},
        {{{"file:///etc/", false}, {"passwd", true}}, false, ""},
        {{{"javascript:alert(", false}, {"1", true}, {")", false}}, false, ""},
        {{{"", false}, {"http://x.example", true}}, false, ""},
    };
    for (const Case& c : cases) {
        std::string url = "old", refusal;
        EXPECT_EQ(kvp::composewebaddress(c.pieces, url, refusal), c.ok) << c.pieces[0].first;
        EXPECT_EQ(url, c.url);
        EXPECT_EQ(refusal.empty(), c.ok);
    }
}

}  // namespace
