/*
 * Passes plain text to and from the desktop's clipboard through Qt, behind an interface whose
 * implementation setClipboard can replace.
 */
#include "platform/clipboard.h"

#include "platform/service.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kvp {
namespace {

class QtClipboard : public Clipboard {
public:
    void setText(const std::string& text) override
    {
        if (QClipboard* c = QGuiApplication::clipboard())
            c->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    std::string text() override
    {
        // Without a clipboard object the text reads as empty, just as an empty clipboard does.
        QClipboard* c = QGuiApplication::clipboard();
        return c ? c->text().toStdString() : std::string();
    }
};

using ClipboardService = Service<Clipboard, QtClipboard>;

} // namespace

Clipboard& clipboard() { return ClipboardService::get(); }
void setClipboard(Clipboard* replacement) { ClipboardService::set(replacement); }

} // namespace kvp
