// The clipboard belongs to the GUI thread: a worker's call is handed to it
// and waits for the answer.
#include "shell/vorsttextwin.h"

#include "platform/clipboard.h"
#include "platform/eventloop.h"

#include <future>

namespace {

template <class F>
auto onmaintask(CVorstTextWin& app, kvp::EventLoop* loop, F f) -> decltype(f())
{
    if (app.IsMainTask() || !loop)
        return f();
    std::packaged_task<decltype(f())()> task(f);
    auto answer = task.get_future();
    loop->post([&task] { task(); });
    return answer.get();
}

} // namespace

void CVorstTextWin::Txt2Clipboard(const char* text)
{
    const std::string t = text ? text : "";
    onmaintask(*this, loop, [&] { kvp::clipboard().setText(t); });
}

std::string CVorstTextWin::ClipboardText()
{
    return onmaintask(*this, loop, [] { return kvp::clipboard().text(); });
}
