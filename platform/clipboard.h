// The system clipboard's plain text. Use it on the GUI thread only; tests
// replace it.
#pragma once

#include <string>

namespace kvp {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const std::string& text) = 0;
    virtual std::string text() = 0;
};

Clipboard& clipboard();
void setClipboard(Clipboard* replacement);

} // namespace kvp
