// What a start of the program asks of the one already running: documents to
// open, a maximum age, an engine command line, or only to come to the front.
// Written as a short tagged text; anything else is refused when read.
#pragma once

#include <string>
#include <vector>

struct InstanceRequest {
    std::vector<std::string> documents;  // absolute paths; only the first is opened
    bool reopen = false;                 // nothing else asked: bring the main window to the front
    bool hasmaxage = false;
    int maxage = 0;
    bool hasrunparams = false;
    std::string runparams;
    bool operator==(const InstanceRequest&) const = default;
};

std::string encoderequest(const InstanceRequest& request);
// False for bytes that are not a request of this program (why in error).
bool decoderequest(const std::string& bytes, InstanceRequest& request, std::string* error);
// The maximum age as typed on the command line: 1 to 32767.
bool parsemaxage(const std::string& text, int* age);
