// Test main: every test process runs in its own HOME and shared-memory
// namespace and removes them when it ends. Run without a filter naming one
// test, the program runs each selected test in a process of its own, as
// ctest does, so no test sees what an earlier one left behind; it then runs
// only its shard's tests (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX) and merges
// the children's XML reports into the one --gtest_output names.
#include "vyxtestenv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vyxplatform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// True when the filter names a single test (no pattern, no list, no exclusion).
bool NamesOneTest(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a.rfind("--gtest_internal_", 0) == 0) return true;
    }
    std::string filter;
    for (const std::string& a : args)
        if (a.rfind("--gtest_filter=", 0) == 0) filter = a.substr(15);
    return !filter.empty() && filter.find_first_of("*?:-") == std::string::npos;
}

// Runs the program with args plus extra and returns its exit code (or 128 +
// signal); with output set, collects what it prints.
int RunSelf(const std::vector<std::string>& args, const std::vector<std::string>& extra, std::string* output) {
    int out[2] = {-1, -1};
    if (output && pipe(out) != 0) return 127;
    const pid_t pid = fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        if (output) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        for (const std::string& a : extra) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    if (output) {
        close(out[1]);
        char buffer[4096];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) output->append(buffer, size_t(n));
        close(out[0]);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 127;
}

// A test as the program lists it: its suite and its name.
struct TestName {
    std::string suite, name;
    std::string Full() const { return suite + "." + name; }
};

// gtest's mark of a disabled suite or test.
bool Disabled(const std::string& name) {
    return name.rfind("DISABLED_", 0) == 0 || name.find("/DISABLED_") != std::string::npos;
}

// The tests the program's filter selects, from its own test list; disabled
// ones only with --gtest_also_run_disabled_tests.
std::vector<TestName> SelectedTests(const std::vector<std::string>& args, bool* listed) {
    std::string listing;
    std::vector<TestName> names;
    // The list goes to standard output only, never to a report file.
    *listed = RunSelf(args, {"--gtest_list_tests", "--gtest_output="}, &listing) == 0;
    if (!*listed) return names;
    std::string suite;
    size_t pos = 0;
    while (pos < listing.size()) {
        size_t end = listing.find('\n', pos);
        if (end == std::string::npos) end = listing.size();
        std::string line = listing.substr(pos, end - pos);
        pos = end + 1;
        const size_t comment = line.find("  #");
        if (comment != std::string::npos) line.erase(comment);
        if (line.empty()) continue;
        if (line[0] != ' ') {
            suite = line.substr(0, line.size() - (line.back() == '.' ? 1 : 0));
        } else {
            const TestName test{suite, line.substr(line.find_first_not_of(' '))};
            if (GTEST_FLAG_GET(also_run_disabled_tests) || (!Disabled(test.suite) && !Disabled(test.name)))
                names.push_back(test);
        }
    }
    return names;
}

// The shard this run is, from GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX (one
// shard of one when neither is set). False, with gtest's message, for
// values gtest refuses. The variables are then cleared: each test runs alone,
// in a shard of its own.
bool ReadShard(long* shards, long* shard) {
    const char* total = std::getenv("GTEST_TOTAL_SHARDS");
    const char* index = std::getenv("GTEST_SHARD_INDEX");
    *shards = 1, *shard = 0;
    if (!total && !index) return true;
    char* end = nullptr;
    *shards = total ? std::strtol(total, &end, 10) : -1;
    const bool shardsRead = total && *total && !*end;
    *shard = index ? std::strtol(index, &end, 10) : -1;
    const bool shardRead = index && *index && !*end;
    if (!shardsRead || !shardRead || *shards < 1 || *shard < 0 || *shard >= *shards) {
        std::fprintf(stderr, "Invalid environment variables: GTEST_TOTAL_SHARDS=%s, GTEST_SHARD_INDEX=%s\n",
                     total ? total : "", index ? index : "");
        return false;
    }
    unsetenv("GTEST_TOTAL_SHARDS");
    unsetenv("GTEST_SHARD_INDEX");
    return true;
}

// The shard's own tests: those whose place in the list leaves the shard
// index over when divided by the number of shards, as gtest deals them.
void KeepShard(std::vector<TestName>& names, long shards, long shard) {
    std::vector<TestName> own;
    for (size_t i = 0; i < names.size(); ++i)
        if (long(i % size_t(shards)) == shard) own.push_back(names[i]);
    names.swap(own);
}

// --- XML report -----------------------------------------------------------------------

// Where gtest writes an XML report for the output flag, or "" for none or
// another format: "xml" is test_detail.xml, "xml:dir/" the program's name in
// dir (with _1, _2 ... when taken), "xml:file" the file; relative to the
// working folder.
std::string XmlReportPath(const std::string& flag, const std::string& program) {
    if (flag.rfind("xml", 0) != 0 || (flag.size() > 3 && flag[3] != ':')) return {};
    std::string path = flag.size() > 4 ? flag.substr(4) : "test_detail.xml";
    if (path[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + path;
    }
    if (path.back() != '/') return path;
    const std::string base = path + program.substr(program.rfind('/') + 1);
    std::string candidate = base + ".xml";
    struct stat st {};
    for (int n = 1; stat(candidate.c_str(), &st) == 0; ++n) candidate = base + "_" + std::to_string(n) + ".xml";
    return candidate;
}

std::string ReadFile(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// The value of attribute name in the tag, or "".
std::string Attribute(const std::string& tag, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string::npos) return {};
    const size_t from = at + key.size(), to = tag.find('"', from);
    return to == std::string::npos ? std::string() : tag.substr(from, to - from);
}

// One suite of the merged report: its counts and its test cases as the
// children wrote them.
struct SuiteReport {
    std::string name, timestamp, cases;
    long tests = 0, failures = 0, disabled = 0, skipped = 0, errors = 0;
    double time = 0;
};

// Adds one child's report (its one test suite) to the suites; a report that
// is missing or cut short becomes a failed case that says how the child ended
// (test names, made of C++ names, need no escaping in XML).
void AddReport(std::vector<SuiteReport>& suites, const TestName& test, const std::string& xml, int rc) {
    std::string tag, cases;
    const size_t open = xml.find("<testsuite ");
    const size_t tagEnd = open == std::string::npos ? open : xml.find('>', open);
    const size_t close = tagEnd == std::string::npos ? tagEnd : xml.find("</testsuite>", tagEnd);
    if (close != std::string::npos) {
        tag = xml.substr(open, tagEnd - open);
        cases = xml.substr(tagEnd + 1, close - tagEnd - 1);
        while (!cases.empty() && (cases.back() == ' ' || cases.back() == '\n')) cases.pop_back();
        if (!cases.empty() && cases[0] == '\n') cases.erase(0, 1);
    } else {
        const std::string how = rc > 128 ? "was killed by signal " + std::to_string(rc - 128)
                                         : "ended with exit code " + std::to_string(rc);
        const std::string message = "the test process " + how + " before it wrote its report";
        cases = "    <testcase name=\"" + test.name + "\" status=\"run\" result=\"completed\" time=\"0\" classname=\"" +
                test.suite + "\">\n      <failure message=\"" + message + "\" type=\"\"><![CDATA[" +
                message + "]]></failure>\n    </testcase>";
        tag = " tests=\"1\" failures=\"1\"";
    }
    auto it = std::find_if(suites.begin(), suites.end(), [&](const SuiteReport& s) { return s.name == test.suite; });
    if (it == suites.end()) {
        suites.push_back({});
        it = suites.end() - 1;
        it->name = test.suite;
        it->timestamp = Attribute(tag, "timestamp");
    }
    it->tests += std::atol(Attribute(tag, "tests").c_str());
    it->failures += std::atol(Attribute(tag, "failures").c_str());
    it->disabled += std::atol(Attribute(tag, "disabled").c_str());
    it->skipped += std::atol(Attribute(tag, "skipped").c_str());
    it->errors += std::atol(Attribute(tag, "errors").c_str());
    it->time += std::atof(Attribute(tag, "time").c_str());
    if (!it->cases.empty()) it->cases += "\n";
    it->cases += cases;
}

// Writes the merged report to path through a file beside it.
bool WriteReport(const std::string& path, const std::vector<SuiteReport>& suites, const std::string& timestamp) {
    long tests = 0, failures = 0, disabled = 0, errors = 0;
    double time = 0;
    for (const SuiteReport& s : suites) {
        tests += s.tests, failures += s.failures, disabled += s.disabled, errors += s.errors;
        time += s.time;
    }
    char number[64];
    auto seconds = [&number](double t) {
        std::snprintf(number, sizeof number, "%.3f", t);
        return std::string(number);
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites tests=\"" + std::to_string(tests) +
                      "\" failures=\"" + std::to_string(failures) + "\" disabled=\"" + std::to_string(disabled) +
                      "\" errors=\"" + std::to_string(errors) + "\" time=\"" + seconds(time) + "\" timestamp=\"" +
                      timestamp + "\" name=\"AllTests\">\n";
    for (const SuiteReport& s : suites) {
        xml += "  <testsuite name=\"" + s.name + "\" tests=\"" + std::to_string(s.tests) + "\" failures=\"" +
               std::to_string(s.failures) + "\" disabled=\"" + std::to_string(s.disabled) + "\" skipped=\"" +
               std::to_string(s.skipped) + "\" errors=\"" + std::to_string(s.errors) + "\" time=\"" +
               seconds(s.time) + "\" timestamp=\"" + s.timestamp + "\">\n" + s.cases + "\n  </testsuite>\n";
    }
    xml += "</testsuites>\n";
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) vyxplatform::MakeFolders(path.substr(0, slash), 0755);
    const std::string temporary = path + ".part";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(xml.data(), 1, xml.size(), f) == xml.size();
    if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// A folder for the children's reports that a later test process removes
// should this one die first (it records the process id, as a test root does).
std::string ReportFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string folder = std::string(base && *base ? base : "/tmp") + "/vyxtest-XXXXXX";
    if (!mkdtemp(folder.data())) return {};
    if (FILE* f = std::fopen((folder + "/pid").c_str(), "w")) {
        std::fprintf(f, "%ld\n", long(getpid()));
        std::fclose(f);
    }
    return folder;
}

std::string Now() {
    char text[32];
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// ---------------------------------------------------------------------------------------

int RunEachInItsOwnProcess(const std::vector<std::string>& args) {
    long shards = 1, shard = 0;
    if (!ReadShard(&shards, &shard)) return 1;
    bool listed = false;
    std::vector<TestName> names = SelectedTests(args, &listed);
    if (!listed) {
        std::fprintf(stderr, "the program could not list its tests\n");
        return 1;
    }
    KeepShard(names, shards, shard);
    const std::string report = XmlReportPath(GTEST_FLAG_GET(output), args[0]);
    // Each child writes its report, which says whether its test was skipped.
    const std::string reports = ReportFolder();
    if (reports.empty()) {
        std::fprintf(stderr, "no folder for the test reports: %s\n", std::strerror(errno));
        return 1;
    }
    const std::string started = Now();
    std::vector<SuiteReport> suites;
    std::vector<std::string> failed, skipped;
    for (size_t i = 0; i < names.size(); ++i) {
        std::fflush(stdout);
        const std::string child = reports + "/" + std::to_string(i) + ".xml";
        const int rc = RunSelf(args, {"--gtest_filter=" + names[i].Full(), "--gtest_output=xml:" + child}, nullptr);
        const std::string xml = ReadFile(child);
        if (rc != 0)
            failed.push_back(names[i].Full());
        else if (xml.find("result=\"skipped\"") != std::string::npos)
            skipped.push_back(names[i].Full());
        if (!report.empty()) AddReport(suites, names[i], xml, rc);
    }
    vyxtest::RemoveTree(reports);
    const auto tests = [](size_t n) { return n == 1 ? "test" : "tests"; };
    std::printf("[==========] %zu %s, each in its own process.\n", names.size(), tests(names.size()));
    const size_t passed = names.size() - failed.size() - skipped.size();
    std::printf("[  PASSED  ] %zu %s.\n", passed, tests(passed));
    if (!skipped.empty()) std::printf("[  SKIPPED ] %zu %s, listed below:\n", skipped.size(), tests(skipped.size()));
    for (const std::string& name : skipped) std::printf("[  SKIPPED ] %s\n", name.c_str());
    for (const std::string& name : failed) std::printf("[  FAILED  ] %s\n", name.c_str());
    std::fflush(stdout);
    bool reported = true;
    if (!report.empty()) {
        reported = WriteReport(report, suites, started);
        if (!reported) std::fprintf(stderr, "could not write the test report %s: %s\n", report.c_str(), std::strerror(errno));
    }
    return failed.empty() && reported ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Test discovery and help only print; they need no environment.
    bool listing = false;
    std::vector<std::string> args(argv, argv + argc);
    for (int i = 1; i < argc; ++i)
        for (const char* flag : {"--gtest_list_tests", "--help", "-h", "-?", "--gtest_help"})
            if (std::strcmp(argv[i], flag) == 0) listing = true;
    testing::InitGoogleMock(&argc, argv);
    if (listing) return RUN_ALL_TESTS();
    if (!NamesOneTest(args)) return RunEachInItsOwnProcess(args);
    vyxtest::SetUpEnvironment();
    std::atexit(vyxtest::TearDownEnvironment);
    const int rc = RUN_ALL_TESTS();
    vyxtest::TearDownEnvironment();
    return rc;
}
