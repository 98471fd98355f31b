// This release: the one version text the About box, the log, the web site
// and the help give, and its parts as the update check compares them.
#pragma once

constexpr char kGlobalReleaseName[] = "5.3.2";
constexpr char kBuildNumber[] = "150";
constexpr char kCitedVersion[] = "5.3.2 (build 150)";
