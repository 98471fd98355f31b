// The link with the host program: its hand-over file, which sets the engine
// command line for the data it hands over, and the installer of the wrapper
// scripts into the host's external-programs folder. Folders are made and
// files copied with the standard library: no shell ever sees a path.
#pragma once

#include "engine/makefolder.h"

#include <string>
#include <vector>

// Reads a hand-over file's first 1,024 bytes: 0 with the engine command line
// for it, 2 when it is not one (first line not exactly "Macintosh Com File",
// a line shorter than its six-character label, the file's own path holding a
// double quote or longer than 1,024 bytes), -1 when it cannot be opened.
// Switches other than -p, -a, -t, -r with a number and -f, -s, -w with a
// plain file name are dropped, each named in refused.
int readhandover(const std::string& path, std::string& commandline, std::vector<std::string>* refused);

// 0 when the path names the host application ("GeneSpring.app"), 1 without
// any '/', 2 when its last component is another name.
int checkhostpath(const std::string& path);

// The host's preferences as the installer reads them.
struct HostPrefs {
    bool hasproxy = false;
    std::string proxyaddress;
    char firewall = 0;          // 't' use the proxy, 'f' do not, 0 not given
    bool hasdatadirectory = false;
    std::string datadirectory;
};
HostPrefs readhostprefs(const std::string& text);
