// The user menu of the class-marking individual: re-classification,
// cross-validation and the random searches for a split of a class.
#include "classmarker/cmdata.h"
#include "classmarker/cmmethod.h"
#include "classmarker/cmwindow.h"

#include "classmarker/ks3indi.h"
#include "engine/report.h"
#include "engine/runflags.h"
#include "engine/rvrandom.h"

#include <algorithm>
#include <vector>

namespace {

// A trial classifies twice and so chooses markers twice: a full search makes up to 200000 marker
// selections besides the first score.
constexpr uint32_t SPLITTRIALS = 100000;

// Markers chosen on a copy of the prepared matrix for the class array,
// then every sample of a class re-classified: successes + mean strength of
// the right ones. `success` gets each sample's outcome.
double classify(ks3indi& indi, const std::vector<uint32_t>& cls, std::vector<char>& success, cmvotework& work)
{
    // n is the highest class number plus one, not the number of classes present: classes 0 and 2
    // alone give 3. Samples without a class are left out of it.
    uint32_t n = 0;
    for (uint32_t c : cls)
        if (c != NOCLASS)
            n = std::max(n, c + 1);
    cmdtatype copy;
    copy = *instcmdta;
    markertype* m = nullptr;
    const uint32_t k = indi.getmarkers(&copy, &m, n, cls.data(), nullptr, nullptr);
    std::vector<double> votes(n ? n : 1);
    uint32_t right = 0;
    double strength = 0.0;
    for (uint32_t s = 0; s < cls.size(); ++s) {
        // A sample without a class counts as a success but adds nothing to the score, so
        // searchsplit does not move it.
        success[s] = 1;
        if (cls[s] == NOCLASS)
            continue;
        // With no markers found there is no vote, and -1 makes each sample that has a class a
        // failure.
        const int32_t w = k ? indi.execvote(&copy, m, k, copy.workvals[s], n, votes.data(), NOCLASS, NOCLASS,
                                            NOSAMPLE, cls.data(), NOCLASS, NOCLASS, &work)
                            : -1;
        success[s] = w >= 0 && uint32_t(w) == cls[s];
        if (success[s]) {
            ++right;
            double ps = 0.0;
            uint32_t other;
            getPS(ps, votes.data(), n, uint32_t(w), other);
            strength += ps;
        }
    }
    uint32_t kept = k;
    freemarkers(m, kept);
    // Eight right samples with strengths adding up to 4.0 score 8 + 0.5 = 8.5. While the mean
    // strength stays below 1, one more right sample outweighs a gain in strength.
    return right ? right + strength / right : 0.0;
}

// A random search for a new class among the samples of `target` (NOCLASS:
// every sample, for a hidden class).
void searchsplit(ks3indi& indi, uint32_t target)
{
    // Each trial draws a random split, lets the classification correct it once and scores the
    // outcome. The best layout is only logged: att2class is read here and never changed.
    const uint32_t ns = nbrmeasures;
    std::vector<uint32_t> members;
    for (uint32_t s = 0; s < ns; ++s)
        if (target == NOCLASS || att2class[s] == target)
            members.push_back(s);
    const uint32_t count = uint32_t(members.size());
    if (count < 3) {
        message(0, "Can't split less than 3 samples.");
        return;
    }
    if (!instcmdta)
        return;
    cmvotework work;
    // The search starts from the present layout, so that is what gets listed at the end if no
    // split scores better.
    std::vector<uint32_t> best(att2class, att2class + ns), trial(ns);
    std::vector<char> success(ns);
    double bestscore = classify(indi, best, success, work);
    cwritef(loglevel::note, target == NOCLASS ? "Score without hidden class: %g.\n" : "Score without split: %g.\n", bestscore);
    // The first free class number; giving it to a sample makes classify count one class more.
    const uint32_t newclass = nbrclasses;
    // The number of samples moved is drawn from least up to below. Ten members give 2 and 5, a
    // span of 3; three members give 2 and 3, a span of 1. The span is never zero, because below is
    // at least least + 1.
    const uint32_t least = std::max(count / 5, 2u);
    const uint32_t below = std::max(count / 2, least + 1);
    uint32_t trials = 0;
    for (; trials < SPLITTRIALS; ++trials) {
        if (abortrequested || stoppending())
            break;
        // Trials start afresh from the real classes, not from the best split so far, so they don't
        // depend on each other.
        std::copy(att2class, att2class + ns, trial.begin());
        const uint32_t moved = least + rvrandom(Seed2, below - least);
        std::vector<uint32_t> order = members;
        // Taking the first entries of a shuffled list picks distinct samples, which separate
        // random draws would not ensure.
        permute(order.data(), count, Seed2);
        for (uint32_t i = 0; i < moved && i < count; ++i)
            trial[order[i]] = newclass;
        classify(indi, trial, success, work);
        // The misclassified samples change sides, and the result is judged.
        const uint32_t home = target == NOCLASS ? NOCLASS : target;
        // Only the outcomes of the last classification count here, so changing trial within the
        // loop is harmless. When class 2 is split with 5 as the new class, a failed sample in 5
        // goes back to 2 and a failed one in 2 goes to 5. In the search for a hidden class, a
        // sample returns to its own class.
        for (uint32_t s : members)
            if (!success[s]) {
                if (trial[s] == newclass)
                    trial[s] = home == NOCLASS ? att2class[s] : home;
                else
                    trial[s] = newclass;
            }
        const double score = classify(indi, trial, success, work);
        // The margin keeps ties and rounding differences from replacing the best split.
        if (score > bestscore + 1e-5) {
            bestscore = score;
            best = trial;
            cwritef(LOGEMPHASIS, "\r%5u/%u: %9.5f (%u/%u)\n", trials + 1, SPLITTRIALS, score, moved, count);
        } else {
            cwritef(loglevel::note, "\r%5u/%u: %9.5f (%u/%u)", trials + 1, SPLITTRIALS, score, moved, count);
        }
    }
    // Cleared so that a request to stop the search does not also stop the next task.
    abortrequested = 0;
    cwritef(loglevel::note, "\r%5u/%u\n", trials, SPLITTRIALS);
    cwritef(loglevel::note, "Classes after split:\n");
    for (uint32_t s = 0; s < ns; ++s)
        cwritef(loglevel::note, "%s: %u\n", attribname[s] ? attribname[s] : "", best[s]);
}

} // namespace

int ks3indi::userfunc()
{
    if (!classmarker)
        return ks2indi::userfunc();
    menulist list = newmenu("Class markers", "User menu");
    if (!list)
        return 0;
    pushmenus(list, "Re-classify all with current markers", "Cross-validate, update all",
              "cross-validate, recreate markers", "Split selected class", "Unhide hidden class",
              "Clustering user function", "Quit", nullptr);
    for (;;) {
        if (stoppending())
            break;
        const int choice = menu(list);
        // Six entries do work and Quit is number 6. The cases follow the order of pushmenus, so a
        // new entry shifts this limit and the cases after it.
        if (choice < 0 || choice >= 6)
            break;
        switch (choice) {
        case 0: evalmarkers(markers, nbrmarkers, att2class, nullptr, 1, 0, nullptr); break;
        case 1:
            // This entry and the next differ only in the first argument: 1 here, and 0 for the one
            // that recreates the markers.
            crossvalidate(1, markers, nbrmarkers, 0, nbrclasses, att2class, nullptr, 1, nullptr, 0, nullptr, nullptr,
                          nullptr);
            break;
        case 2:
            crossvalidate(0, markers, nbrmarkers, 0, nbrclasses, att2class, nullptr, 1, nullptr, 0, nullptr, nullptr,
                          nullptr);
            break;
        case 3: {
            const uint32_t c = cmwindow().selectedclass();
            // The test for NOCLASS comes first, because the class number is then used as an index
            // into theclasses.
            if (c != NOCLASS && yesno(0, "Split class %s?", theclasses[c].name ? theclasses[c].name : ""))
                searchsplit(*this, c);
            break;
        }
        case 4:
            if (yesno(0, "Ok for identification of a hidden class?"))
                searchsplit(*this, NOCLASS);
            break;
        case 5: ks2indi::userfunc(); break;
        default: break;
        }
    }
    freemenu(list);
    return 0;
}
