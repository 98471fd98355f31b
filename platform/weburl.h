// Web addresses made from a template and gene values: each value is
// percent-encoded as one URL component, and only http and https addresses
// are accepted, whatever the template (a user's or the host program's) says.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kvp {

// pieces: (text, is a value); template text is taken as written. True with
// the encoded address in url, else false with the reason in refusal.
bool composewebaddress(const std::vector<std::pair<std::string, bool>>& pieces, std::string& url,
                       std::string& refusal);

}  // namespace kvp
