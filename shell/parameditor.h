// The run-parameter editor's table and buttons as the shell drives them: the
// parameters of the selected context row by row, their current and new
// values, editing by a double click (typed, from the value list, or yes/no),
// and the dialog's messages. The window itself is the platform's.
#pragma once

#include "platform/shellforms.h"

#include <string>
#include <vector>

class CVorstTextWin;
class EngineDriver;
struct SyncRequest;

class ParamEditor : public kvp::ParamEditorHandler {
public:
    static constexpr int kMaxParams = 32;

    // The request's arrays are borrowed for the editor's life.
    ParamEditor(CVorstTextWin& app, EngineDriver& engine, const SyncRequest& request, char context);

    void press(int row, uint32_t now) override;
    int message(int message, int value) override;

    // The parameter shown in table row v (from 0), or -1 for a blank row.
    int GetRealRow(int v) const;
    char SelectedContext() const { return selectedcontext; }
    const std::string& HelpPage() const { return helppage; }
    const std::vector<std::string>& NewValues() const { return newvalues; }

private:
    void Refresh();
    bool AnyChange() const;
    void Edit(int parameter);
    const char* Current(int parameter) const;

    CVorstTextWin& app;
    EngineDriver& engine;
    char** names;
    char** currents;
    char** helps;
    const char* codes;  // context of each parameter, or null
    int count = 0;
    char selectedcontext = 0;
    std::string helppage;
    std::vector<std::string> newvalues;
    kvp::ClickMemory clicks;
};
