// The cluster web site's publisher as the save dialog runs it: made for a
// solution (no folder: the user chooses one; save mode 0), it runs its
// options, preview and export, and says whether its last pass was a
// preview, after which the dialog makes it again. Until the web site can be
// made it says so and reports no preview.
#pragma once

class chipindi;

class PublishHTMLclusters {
public:
    PublishHTMLclusters(chipindi* solution, const char* folder, char savemode);
    char LastWasPreview() const { return lastwaspreview; }

    chipindi* solution;
    char savemode;
    char lastwaspreview = 0;
};
