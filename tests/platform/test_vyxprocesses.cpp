// Finding processes by name in /proc and asking them to quit, on child
// processes this test starts itself (the quitter's scope keeps every other
// process out of reach).
#include "namedchild.h"
#include "vyxprocesses.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

using vyxplatform::NamedProcessQuitter;
using vyxplatform::ProcessEntry;
using vyxtest::NamedChild;

namespace {

// Compares against the direct parent only, so a grandchild of the test would be out of scope as
// well.
bool MyChild(const ProcessEntry& p) { return p.parentPid == int(getpid()); }

bool Has(const std::vector<ProcessEntry>& list, int pid) {
    return std::any_of(list.begin(), list.end(), [pid](const ProcessEntry& p) { return p.pid == pid; });
}

// Each row pairs one stat line with the expected verdict and fields. The pid must be above zero,
// while a parent of 0 is accepted and -1 is not. The ten-digit pid 1234567890 is refused although
// it would fit in an int.
TEST(ProcStat, ParsesTheLineAroundTheName) {
    struct Case {
        const char* line;
        bool ok;
        int pid, parent;
        char state;
        const char* name;
    } cases[] = {
        {"4242 (Skelvo) S 1 4242 4242 0 -1", true, 4242, 1, 'S', "Skelvo"},
        {"17 (a) b (c)) R 3 17", true, 17, 3, 'R', "a) b (c)"},  // the name runs to the last ')'
        {"9 ( ) Z 2", true, 9, 2, 'Z', " "},
        {"9 () S 2", true, 9, 2, 'S', ""},
        {"12 (x) S 0\n", true, 12, 0, 'S', "x"},
        {"", false, 0, 0, '?', ""},
        {"12 x S 1", false, 0, 0, '?', ""},
        {"-12 (x) S 1", false, 0, 0, '?', ""},
        {"0 (x) S 1", false, 0, 0, '?', ""},
        {"12 (x) S", false, 0, 0, '?', ""},
        {"12 (x) S -1", false, 0, 0, '?', ""},
        {"12 (x)S 1", false, 0, 0, '?', ""},
        {"1234567890 (x) S 1", false, 0, 0, '?', ""},
    };
    for (const Case& c : cases) {
        ProcessEntry e;
        EXPECT_EQ(vyxplatform::ParseProcStat(c.line, e), c.ok) << c.line;
        // A refused line is checked by its return value alone; the fields in those rows are
        // fillers, and what the parser leaves in the entry is not pinned down.
        if (!c.ok)
            continue;
        EXPECT_EQ(e.pid, c.pid) << c.line;
        EXPECT_EQ(e.parentPid, c.parent) << c.line;
        EXPECT_EQ(e.state, c.state) << c.line;
        EXPECT_EQ(e.name, c.name) << c.line;
    }
}

TEST(UserProcesses, ListsThisProcessAndItsChildren) {
    NamedChild child("vyxListed", false);
    ASSERT_TRUE(child.started());
    const std::vector<ProcessEntry> all = vyxplatform::ListUserProcesses();
    auto self = std::find_if(all.begin(), all.end(), [](const ProcessEntry& p) { return p.pid == int(getpid()); });
    // Asserted, not expected, because the iterator is dereferenced next.
    ASSERT_NE(self, all.end());
    EXPECT_EQ(self->parentPid, int(getppid()));
    auto kid = std::find_if(all.begin(), all.end(), [&](const ProcessEntry& p) { return p.pid == child.pid(); });
    ASSERT_NE(kid, all.end());
    EXPECT_EQ(kid->name, "vyxListed");
    EXPECT_EQ(kid->parentPid, int(getpid()));
}

TEST(NamedQuit, FindsByTheBeginningOfTheNameOnly) {
    NamedChild child("vyxToolA1", false);
    ASSERT_TRUE(child.started());
    // This test only looks up names and never calls Quit, so the child stays alive through all the
    // checks.
    NamedProcessQuitter quitter(MyChild, 2, 50);
    EXPECT_TRUE(Has(quitter.Find("vyxToolA"), child.pid()));
    EXPECT_TRUE(Has(quitter.Find("vyxToolA1"), child.pid()));
    EXPECT_FALSE(quitter.IsRunning("ToolA"));      // contained, not at the start
    EXPECT_FALSE(quitter.IsRunning("vyxtoola"));   // case counts
    // The match runs one way: the process name must begin with the text asked for, so a text one
    // character longer than the name finds nothing.
    EXPECT_FALSE(quitter.IsRunning("vyxToolA12"));
    EXPECT_FALSE(quitter.IsRunning(""));
}

TEST(NamedQuit, AToolThatQuitsIsGoneAfterOneRequest) {
    NamedChild child("vyxToolB", false);
    ASSERT_TRUE(child.started());
    NamedProcessQuitter quitter(MyChild, 3, 2000);
    // Quit returns the processes still running after its attempts, so an empty list means that
    // none is left.
    EXPECT_TRUE(quitter.Quit("vyxToolB").empty());
    EXPECT_FALSE(quitter.IsRunning("vyxToolB"));
    // Has to stay after the IsRunning check: waiting reaps the child, and the check above would
    // then no longer meet a zombie.
    EXPECT_EQ(child.WaitForEnd(), SIGTERM);  // a zombie until reaped, and not listed as running
}

TEST(NamedQuit, AToolThatIgnoresTheRequestIsReportedAfterTheLastAttempt) {
    NamedChild stubborn("vyxToolC", true);
    // Its name also begins with "vyxToolC", so the same Quit reaches both children, and only the
    // one ignoring SIGTERM may remain in the result.
    NamedChild other("vyxToolCx", false);
    ASSERT_TRUE(stubborn.started());
    ASSERT_TRUE(other.started());
    NamedProcessQuitter quitter(MyChild, 3, 30);
    const std::vector<ProcessEntry> left = quitter.Quit("vyxToolC");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].pid, stubborn.pid());
    EXPECT_EQ(left[0].name, "vyxToolC");
    // Still alive after the last attempt, which shows that Quit does not go on to a forced kill.
    EXPECT_FALSE(stubborn.Ended());
    EXPECT_EQ(other.WaitForEnd(), SIGTERM);
    // Counts rounds, not signals: 3, although two processes matched at first.
    EXPECT_EQ(quitter.attempts(), 3);
}

TEST(NamedQuit, ProcessesOutsideTheScopeAreNeitherFoundNorSignalled) {
    NamedChild child("vyxToolD", false);
    ASSERT_TRUE(child.started());
    NamedProcessQuitter none([](const ProcessEntry&) { return false; }, 2, 30);
    EXPECT_FALSE(none.IsRunning("vyxToolD"));
    // Empty here because nothing was in scope, not because the child ended; the next check tells
    // the two apart.
    EXPECT_TRUE(none.Quit("vyxToolD").empty());
    EXPECT_FALSE(child.Ended());
    // A listed process that has since changed is not signalled either.
    ProcessEntry renamed{child.pid(), int(getpid()), 'S', "vyxOther"};
    // The pid is right but the name differs from the live process, as when a pid has been reused
    // since the listing.
    EXPECT_FALSE(vyxplatform::RequestProcessQuit(renamed));
    ProcessEntry reparented{child.pid(), 1, 'S', "vyxToolD"};
    EXPECT_FALSE(vyxplatform::RequestProcessQuit(reparented));
    EXPECT_FALSE(child.Ended());
    ProcessEntry same{child.pid(), int(getpid()), 'S', "vyxToolD"};
    // The counterpart to both refusals: with name and parent matching, the same pid is signalled.
    EXPECT_TRUE(vyxplatform::RequestProcessQuit(same));
    EXPECT_EQ(child.WaitForEnd(), SIGTERM);
}

}  // namespace
