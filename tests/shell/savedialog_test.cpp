// The save dialog of the cluster window as the program opens it: after a run
// of the real engine, File > Save Solution, Save Solution As and the tool
// bar's Save open it; its project is written, opens again with the same
// clusters, and leaving the run afterwards asks nothing.
#include "engine/cinterface.h"
#include "engine/groupoide.h"
#include "publish/choosesave.h"
#include "shell/enginecalls.h"
#include "shellfixture.h"

#include <algorithm>
#include <filesystem>
#include <random>

namespace {

// Shows each save dialog by pressing one of its buttons: Save KSG when asked,
// else Cancel.
struct SavingShell : TestShell {
    using TestShell::TestShell;
    // The tasks call the overrides below: they end while those are whole.
    ~SavingShell() override { EndEveryTask(); }
    int ShowDialogWindow(void* d) override
    {
        auto* save = dynamic_cast<ChooseSave*>(static_cast<GADialogWindow*>(d));
        if (!save)
            return TestShell::ShowDialogWindow(d);
        ++savedialogs;
        const int action = saveproject ? ChooseSave::kProject : ChooseSave::kCancel;
        return save->ApplyChanges(action) ? action : -1;
    }
    int savedialogs = 0;
    bool saveproject = false;
};

struct SaveFromTheMenus : ShellTest {
    std::unique_ptr<TestShell> newshell() override
    {
        auto s = std::make_unique<SavingShell>(&loop, real.get());
        saving = s.get();
        return s;
    }
    // The clusters of the best solution, numbered by their first gene.
    static std::vector<uint32_t> partition()
    {
        auto* best = dynamic_cast<groupoide*>(currentbestindi);
        std::vector<uint32_t> labels(best ? best->nbrobj : 0);
        if (best)
            best->canonize(labels.data());
        return labels;
    }
    bool asked(const std::string& text) const
    {
        return std::any_of(dialogs.asked.begin(), dialogs.asked.end(), [&](const auto& a) { return a.text == text; });
    }
    // The analysis' implementations, as the desktop program starts with them.
    const bool wired = (wireanalysis(), true);
    std::unique_ptr<EngineDriver> real = makeEngineDriver();
    SavingShell* saving = nullptr;
};

TEST_F(SaveFromTheMenus, TheThreeSaveCommandsOpenTheDialogAndTheProjectIsKept)
{
    // Profiles around three centres.
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 0.2);
    std::string data = "ID,Description,a,b,c,d\n";
    for (int o = 0; o < 60; ++o) {
        data += "g" + std::to_string(o) + ",d";
        for (int j = 0; j < 4; ++j)
            data += "," + std::to_string((o % 3 == j % 3 ? 3.0 : 0.0) + noise(rng));
        data += "\n";
    }
    writefile("small.csv", data);
    start();
    saving->paramanswer = 1;
    shell->StartAndOpenGGA((dir + "small.csv").c_str(), 0);
    ASSERT_EQ(gastatus(), 0);
    ASSERT_EQ(shell->runstate, RunState::DataLoaded);
    // A short run: any stopped solution will do.
    setmaxage(10);
    shell->obeyCommand(4220);
    ASSERT_TRUE(loop.runUntil([&] { return shell->runstate == RunState::Stopped; }))
        << int(shell->runstate.load());
    const std::vector<uint32_t> clusters = partition();
    ASSERT_EQ(clusters.size(), 60u);

    // Save Solution, Save Solution As, the tool bar: the dialog, cancelled.
    shell->obeyCommand(4432);
    shell->obeyCommand(4431);
    shell->listenToMessage(1006, 0);
    EXPECT_EQ(saving->savedialogs, 3);
    // Save KSG: the project where the chooser says.
    saving->saveproject = true;
    dialogs.fileanswer = dir + "kept.ksg";
    shell->obeyCommand(4431);
    EXPECT_EQ(saving->savedialogs, 4);
    ASSERT_TRUE(std::filesystem::exists(dir + "kept.ksg"));

    // Opening it as the next run asks nothing and gives back the same clusters.
    dialogs.asked.clear();
    shell->ggaloaded = 0;
    shell->StartAndOpenGGA((dir + "kept.ksg").c_str(), 0);
    ASSERT_EQ(gastatus(), 0);
    EXPECT_FALSE(asked("Results not saved. Lose them?"));
    // The project is read by the worker task: wait for its population, and
    // for the jobs that follow it to end (leaving amid them would ask).
    ASSERT_TRUE(loop.runUntil(
        [&] { return shell->ggaloaded && shell->runstate == RunState::Stopped && !shell->IsRunning(); }))
        << int(shell->runstate.load());
    EXPECT_EQ(partition(), clusters);
    dialogs.asked.clear();
    const bool quit = shell->Quit();
    std::string askedtexts;
    for (const auto& a : dialogs.asked)
        askedtexts += a.text + "|";
    EXPECT_TRUE(quit) << askedtexts << " running " << shell->IsRunning();
    EXPECT_EQ(askedtexts, "");
}

} // namespace
