// The expert menu run on the best solution of a short clustering run, with
// scripted answers.
#pragma once

#include "clusterfixture.h"

constexpr int QUIT = 23;
// The run's solutions reach this menu through their own developer menu.
constexpr int KESTRIVALE1 = 6, KESTRIVALE2QUIT = 7;

class UserMenu : public ClusterTest {
protected:
    // A finished short run on clustered data: the best solution holds 3 clusters.
    void run(uint32_t genes = 60, double missing = 0.0)
    {
        load(clustereddata(genes, 5, 3, 11, 0.4, missing), 3, "PARdisttype Euclidean distance\n",
             {"-p6", "-a4", "-r4242"});
        doinitthepop = 1;
        host.textanswers = {"3"};  // the number of clusters asked before the run
        ASSERT_NE(ga_optimize(), 0) << host.log;
        ASSERT_EQ(best().nbrgroups, 3u);
        host.log.clear();
        host.asked.clear();
    }
    // Runs the menu: the items in order, then Quit; texts and answers scripted.
    void menu(std::vector<int> items, std::vector<std::string> texts = {}, std::vector<int> answers = {})
    {
        items.insert(items.begin(), KESTRIVALE1);
        items.push_back(QUIT);
        items.push_back(KESTRIVALE2QUIT);
        host.menuanswers.assign(items.begin(), items.end());
        host.textanswers.assign(texts.begin(), texts.end());
        host.yesnoanswers.assign(answers.begin(), answers.end());
        best().userfunc();
    }
    std::string gid(uint32_t p) const { return std::to_string(best().conttab[p].grpnumber); }
};
