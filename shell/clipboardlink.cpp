// The clipboard belongs to the GUI thread: a worker's call is handed to it
// and waits for the answer.
#include "shell/vorsttextwin.h"

#include "platform/clipboard.h"

void CVorstTextWin::Txt2Clipboard(const char* text)
{
    // Lines end in LF here: CR LF and a lone CR each become LF.
    std::string t;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\r') {
            t += '\n';
            if (p[1] == '\n')
                ++p;
        } else {
            t += *p;
        }
    }
    OnMainTask([&] { kvp::clipboard().setText(t); });
}

std::string CVorstTextWin::ClipboardText()
{
    return OnMainTask([] { return kvp::clipboard().text(); });
}
