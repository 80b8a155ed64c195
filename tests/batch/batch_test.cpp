// render-batch.sh driven from outside, with no display: a batch with failing
// jobs among good ones, refused lines (each construct a shell would act on,
// another program, unterminated quotes) with nothing run, the words of a
// line reaching the program exactly, random lines split as bash splits them,
// how failures and warnings are reported, jobs stopped by --timeout (with
// no temporary file left behind), a batch ended by a signal stopping its
// jobs, bad usage, a missing build, and jobs run through a stand-in ssh.
//
// The real renderers paint tiny pictures; where the test needs to see the
// arguments themselves it points the script at a stand-in build whose
// programs print what they were given.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/pictures.h"
#include "tests/support/run_program.h"
#include "tests/support/shell_command.h"
#include "tests/support/signal_while_writing.h"
#include "tests/support/temp_dir_test.h"

#if !defined(RENDER_BATCH_SCRIPT) || !defined(BUILD_DIR) || !defined(PAINTER_RENDER_BINARY) || \
    !defined(FLOWSKETCH_RENDER_BINARY)
#error "the script, the build folder and both renderers must be named"
#endif

namespace {

// The cheapest picture each program makes; a job adds its -o FILE.
const std::string paintJob = "painter-render --size 32 --frames 5 -q";
const std::string flowJob = "flowsketch-render --size 32 --trajectories 5 --quiet";
// The singular closing line, for files with one bad line. A test that refuses more of them spells
// out the plural itself, as in "3 lines refused".
const char refusedOne[] = "render-batch.sh: 1 line refused; nothing was run\n";

// A stand-in renderer: prints its name and its arguments as [a][b]...;
// "--exit N" ends it with status N, "--signal S" kills it with signal S,
// "--say TEXT N" prints TEXT on standard error (\n in it a new line) and
// exits with status N. "--hang TEXT" prints TEXT, writes its process id
// into the file hanging.pid of the working directory and sleeps for ever
// (as far as a test goes); "--deaf" does the same, printing nothing, with
// TERM ignored.
const char standIn[] =
    "#!/bin/sh\n"
    "hang() { echo $$ > hanging.new && mv hanging.new hanging.pid && exec sleep 3600; }\n"
    "case \"$1\" in\n"
    "    --exit) exit \"$2\" ;;\n"
    "    --signal) kill -s \"$2\" $$ ;;\n"
    "    --say) printf '%b\\n' \"$2\" >&2; exit \"$3\" ;;\n"
    "    --hang) printf '%b\\n' \"$2\" >&2; hang ;;\n"
    "    --deaf) trap '' TERM; hang ;;\n"
    "esac\n"
    "printf '%s:' \"${0##*/}\"\n"
    "for a; do printf '[%s]' \"$a\"; done\n"
    "echo\n";

// A stand-in ssh: notes the host, then runs the command here, as ssh would
// run it on the host. A login there always has SHELL set, which parallel's
// remote wrapper needs (without it the wrapper runs nothing and exits 0);
// the test's own environment may not have it.
const char standInSsh[] =
    "#!/bin/sh\n"
    "while [ $# -gt 0 ]; do case \"$1\" in -*) shift ;; *) break ;; esac; done\n"
    "echo \"$1\" >> \"${0%/*}/hosts.log\"\n"
    "export SHELL=/bin/sh\n"
    "shift\n"
    "[ \"$1\" = -- ] && shift\n"
    "exec sh -c \"$*\"\n";

// The lines of text, in order, without their newlines.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Each round takes the text from start up to the next newline and moves start past it. Two
    // newlines in a row give an empty string, so "a\n\nb" becomes "a", "", "b" and blank lines
    // still count when two outputs are compared by size.
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Keeps a last line that has no newline. Text that ends in a newline leaves start at its size,
    // so no empty line is added at the end.
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

// The lines of text, sorted: the order of jobs running side by side is not
// fixed.
std::vector<std::string> sorted_lines(const std::string& text)
{
    // Lines are sorted whole, so a comparison still catches a missing, extra or doubled line; only
    // the order is lost.
    std::vector<std::string> lines = lines_of(text);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The names sorted, as dir_entries gives them.
std::vector<std::string> sorted_names(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The mode is set after the file is written, since chmod needs it to exist and, unlike a mode
// given at creation, is not cut down by the umask. False when either step fails.
bool write_program(const std::string& path, const char* text)
{
    return write_bytes(path, std::string(text)) && chmod(path.c_str(), 0755) == 0;
}

// True once the process is gone: there is none of that number, or it has
// ended and waits to be reaped by whoever took it over.
bool process_gone(pid_t pid)
{
    if (kill(pid, 0) != 0) {
        return true;
    }
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t end = stat.rfind(") ");
    return end == std::string::npos || stat.compare(end + 2, 1, "Z") == 0;
}

// Exit statuses of batch_signalled's own.
const int neverHung = 127;   // the script ended, or the time ran out, before a job hung
const int neverEnded = 126;  // the script did not end after the signal

class BatchTest : public ProgramDirTest {
protected:
    // Runs the script in dir on the test's own build.
    ProgramRun batch(const std::vector<std::string>& args) const { return batch_on(BUILD_DIR, args); }

    // Takes args by value because it puts the script and its build option in front of them before
    // the run.
    ProgramRun batch_on(const std::string& build, std::vector<std::string> args) const
    {
        // The build option has to go before the test's own words: some tests pass "--", and what
        // follows that is meant for parallel, not for the script.
        args.insert(args.begin(), {RENDER_BATCH_SCRIPT, "--build", build});
        return run_program(args, inDir);
    }

    // Runs the script on build with args in a process group of its own, as
    // a shell runs a job; once a stand-in job has written hanging.pid, sends
    // the signal to the script alone or, as a terminal's Ctrl-C does, to the
    // whole group. Gives what the script printed and its exit status (255
    // when it did not exit normally).
    ProgramRun batch_signalled(const std::string& build, std::vector<std::string> args, int signal,
                               bool toGroup) const
    {
        args.insert(args.begin(), {RENDER_BATCH_SCRIPT, "--build", build});
        const std::string pidFile = path("hanging.pid");
        return run_forked([&] {
            const pid_t batch = fork();
            if (batch == 0) {
                setpgid(0, 0);
                exec_child(args, inDir);
            }
            int status = 0;
            bool ended = false;
            const auto end_seen = [&] {
                ended = ended || waitpid(batch, &status, WNOHANG) == batch;
                return ended;
            };
            if (batch < 0 ||
                !wait_for([&] { return end_seen() || !read_file(pidFile).empty(); }, programExitTimeoutMs) ||
                ended) {
                _exit(neverHung);
            }
            kill(toGroup ? -batch : batch, signal);
            if (!wait_for(end_seen, programExitTimeoutMs)) {
                _exit(neverEnded);
            }
            _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 255);
        });
    }

    // The process id the hanging stand-in wrote, its file taken away; -1
    // when there is none.
    pid_t take_hanging_pid() const
    {
        const std::string text = read_file(path("hanging.pid"));
        if (text.empty() || unlink(path("hanging.pid").c_str()) != 0) {
            return -1;
        }
        return static_cast<pid_t>(std::stol(text));
    }

    // Makes a build of stand-ins in dir/fake; false when a step fails.
    bool make_stand_in_build() const
    {
        // mkdir makes one level at a time, so each parent comes before its child, and && stops at
        // the first failure. The layout is the one a real build has, which is where the script
        // looks for the programs. A second call in the same folder returns false, because "fake"
        // is already there.
        return mkdir(path("fake").c_str(), 0755) == 0 && mkdir(path("fake/painter").c_str(), 0755) == 0 &&
               mkdir(path("fake/painter/renderer").c_str(), 0755) == 0 &&
               mkdir(path("fake/flowsketch").c_str(), 0755) == 0 &&
               write_program(path("fake/painter/renderer/painter-render"), standIn) &&
               write_program(path("fake/flowsketch/flowsketch-render"), standIn);
    }
};

TEST_F(BatchTest, TheBuildFolderHoldsTheRenderersTheTestWasGiven)
{
    // The script is told only the build folder, while other tests expect the full program paths in
    // its output. Both must spell the same place the same way, or those tests would fail for a
    // reason that has nothing to do with the script.
    EXPECT_EQ(std::string(BUILD_DIR) + "/painter/renderer/painter-render", PAINTER_RENDER_BINARY);
    EXPECT_EQ(std::string(BUILD_DIR) + "/flowsketch/flowsketch-render", FLOWSKETCH_RENDER_BINARY);
}

TEST_F(BatchTest, TwoFailedJobsAmongTwentyAreReportedAndTheOtherEighteenWritten)
{
    const int badBrushesLine = 7;  // a bad option value: status 2
    const int badOutputLine = 15;  // a folder that is not there: status 1
    std::string jobs;
    std::vector<std::string> expected = {"jobs.txt"};
    for (int line = 1; line <= 20; line++) {
        const std::string name = "job-" + std::to_string(line);
        if (line == badBrushesLine) {
            jobs += paintJob + " --brushes 0 -o bad.png\n";
        } else if (line == badOutputLine) {
            jobs += paintJob + " -o missing/bad.png\n";
        } else if (line % 4 == 0) {
            jobs += flowJob + " -o " + name + ".svg\n";
            expected.push_back(name + ".svg");
        } else {
            jobs += paintJob + " --style paint --seed " + std::to_string(line) + " -o " + name + ".png\n";
            expected.push_back(name + ".png");
        }
    }
    ASSERT_TRUE(write_bytes(path("jobs.txt"), jobs));

    const ProgramRun run = batch({"jobs.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    const std::string summary = "render-batch.sh: 18 done, 2 failed\n";
    const std::string badBrushes = "jobs.txt:" + std::to_string(badBrushesLine) +
                                   ": painter-render: --brushes: \"0\" is not a whole number from 1 to 65536 "
                                   "(exit status 2)\n";
    const std::string badOutput = "jobs.txt:" + std::to_string(badOutputLine) +
                                  ": painter-render: cannot write missing/bad.png: No such file or directory "
                                  "(exit status 1)\n";
    EXPECT_EQ(sorted_lines(run.err), sorted_lines(badBrushes + badOutput + summary));
    EXPECT_EQ(run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1), summary);
    EXPECT_EQ(dir_entries(dir), sorted_names(expected));
    for (const std::string& name : expected) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
            EXPECT_EQ(load_png_picture(path(name)).width, 32) << name;
        }
    }
}

struct RefusedLine {
    const char* line;
    const char* message;  // after "jobs.txt:2: "
};

TEST_F(BatchTest, RefusedLinesAreReportedAndNothingRuns)
{
    const RefusedLine cases[] = {
        {"painter-render -o a.png; rm a.png", "unquoted \";\""},
        {"painter-render -o a.png && painter-render", "unquoted \"&\""},
        {"painter-render -o a.png &", "unquoted \"&\""},
        {"painter-render -o a.png | tee log", "unquoted \"|\""},
        {"painter-render -o a.png > log", "unquoted \">\""},
        {"painter-render -o a.png 2>log", "unquoted \">\""},
        {"painter-render --recipe < r.recipe", "unquoted \"<\""},
        {"painter-render -o $(date).png", "unquoted \"$(\""},
        {"painter-render -o `date`.png", "unquoted \"`\""},
        {"painter-render -o $HOME/a.png", "unquoted \"$\""},
        {"painter-render -o ${HOME}.png", "unquoted \"$\""},
        {"painter-render -o $'a'.png", "unquoted \"$\""},
        {"painter-render -o \"$HOME/a.png\"", "\"$\" inside double quotes"},
        {"painter-render -o \"`date`.png\"", "\"`\" inside double quotes"},
        {"painter-render (-o a.png)", "unquoted \"(\""},
        {"painter-render -o a.png)", "unquoted \")\""},
        {"painter-render -o *.png", "unquoted \"*\""},
        {"painter-render -o a?.png", "unquoted \"?\""},
        {"painter-render -o [ab].png", "unquoted \"[\""},
        {"painter-render -o {a,b}.png", "unquoted \"{\""},
        {"painter-render -o ~/a.png", "unquoted \"~\" at the start of a word"},
        {"painter-render -o 'a.png", "unterminated single quote"},
        {"painter-render --menu \"More Opaque", "unterminated double quote"},
        {"painter-render --menu \"More \\\"Opaque\\\"", "unterminated double quote"},
        {"painter-render -o a.png \\", "backslash at the end of the line"},
        {"painter-render -o a\x1b.png", "control character 0x1b"},
        {"painter-render -o a\x7f.png", "control character 0x7f"},
        {"rm -rf /", "\"rm\" is not painter-render or flowsketch-render"},
        {"/usr/bin/painter-render -o a.png",
         "\"/usr/bin/painter-render\" is not painter-render or flowsketch-render"},
        {"./painter-render", "\"./painter-render\" is not painter-render or flowsketch-render"},
        {"PATH=. painter-render", "\"PATH=.\" is not painter-render or flowsketch-render"},
        {"'' painter-render", "\"\" is not painter-render or flowsketch-render"},
        {"painter", "\"painter\" is not painter-render or flowsketch-render"},
        {"\xef\xbb\xbfpainter-render -o a.png",
         "a byte-order mark (U+FEFF) before \"painter-render\""},
    };
    for (const RefusedLine& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(write_bytes(path("jobs.txt"), paintJob + " -o good.png\n" + c.line + "\n"));
        const ProgramRun run = batch({"jobs.txt"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, std::string("jobs.txt:2: ") + c.message + "\n" + refusedOne);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"jobs.txt"});
    }
}

TEST_F(BatchTest, EveryRefusedLineIsReportedWithItsNumber)
{
    const std::string jobs =
        "# a study\n"
        "\n"
        "painter-render -o a.png; ls\n" +
        paintJob + " -o good.png\n" +
        "   # an indented comment\n"
        "cat /etc/passwd\n"
        "flowsketch-render -o \"b.png\n";
    ASSERT_TRUE(write_bytes(path("jobs.txt"), jobs));
    const ProgramRun run = batch({"jobs.txt"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "jobs.txt:3: unquoted \";\"\n"
              "jobs.txt:6: \"cat\" is not painter-render or flowsketch-render\n"
              "jobs.txt:7: unterminated double quote\n"
              "render-batch.sh: 3 lines refused; nothing was run\n");
    EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"jobs.txt"});
}

// A byte-order mark that an editor put at the start of the file is no part
// of the first job, with Unix or DOS line ends.
TEST_F(BatchTest, AByteOrderMarkStartingTheFileIsDropped)
{
    for (const char* end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end[0] == '\r' ? "DOS" : "Unix");
        ASSERT_TRUE(write_bytes(path("jobs.txt"), std::string("\xef\xbb\xbf") + paintJob +
                                                      " -o a.png" + end + "flowsketch-render" + end));
        const ProgramRun run = batch({"--dry-run", "jobs.txt"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, std::string("jobs.txt:1: ") + PAINTER_RENDER_BINARY +
                               " --size 32 --frames 5 -q -o a.png\n"
                               "jobs.txt:2: " +
                               FLOWSKETCH_RENDER_BINARY + "\n");
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(BatchTest, DryRunPrintsEachJobAsItWouldRunAndRunsNothing)
{
    const std::string jobs = "# two jobs\n" + paintJob + " -o 'seed 1.png'\n\nflowsketch-render\n";
    ASSERT_TRUE(write_bytes(path("jobs.txt"), jobs));
    for (const char* option : {"--dry-run", "-n"}) {
        SCOPED_TRACE(option);
        const ProgramRun run = batch({option, "jobs.txt"});
        EXPECT_EQ(run.status, 0);
        // The jobs go to standard output with the program's full path. Words are quoted again so
        // that a shell would read them back as the same words: the single quotes of 'seed 1.png'
        // come out as a backslash before the blank.
        EXPECT_EQ(run.out, std::string("jobs.txt:2: ") + PAINTER_RENDER_BINARY +
                               " --size 32 --frames 5 -q -o seed\\ 1.png\n"
                               "jobs.txt:4: " +
                               FLOWSKETCH_RENDER_BINARY + "\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"jobs.txt"});
    }
}

// Random lines of quotes, backslashes, blanks and shell syntax: each is
// either refused with one of the known reasons, or split into exactly the
// words bash makes of it (bash itself, on the lines accepted, is the
// reference; with only the letters a and b there is no command it could
// run by mistake).
TEST_F(BatchTest, RandomLinesAreRefusedOrSplitAsBashSplitsThem)
{
    const int lineCount = 1000;
    const int longestTail = 16;
    // Characters written more than once are drawn more often: three a's and three blanks among 31
    // keep enough lines acceptable, and doubled quotes and backslashes make them meet more often.
    const char alphabet[] = "aaab-=   \t''\"\"\\\\$();#~*{}|>`![]";
    // The seed is fixed, so a failing line comes up again on the next run with the same standard
    // library.
    std::mt19937 random(19);
    std::uniform_int_distribution<int> length(0, longestTail);
    // sizeof counts the terminating zero as well, so the last usable index is sizeof - 2; with - 1
    // a zero byte could get into a line.
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
    std::vector<std::string> lines;
    std::string jobs;
    for (int i = 0; i < lineCount; i++) {
        // The blank after the name keeps the first word whole whatever follows. The refusal about
        // an unknown program can then not occur, and the pattern below leaves it out.
        std::string line = "painter-render ";
        for (int n = length(random); n > 0; n--) {
            line += alphabet[pick(random)];
        }
        lines.push_back(line);
        jobs += line + "\n";
    }
    ASSERT_TRUE(write_bytes(path("jobs.txt"), jobs));
    // One run covers all the lines. A dry run is expected to print the accepted lines even when
    // others in the file are refused, which the comparison further down depends on.
    const ProgramRun run = batch({"--dry-run", "jobs.txt"});

    // The whole line must match, so a new or reworded reason fails the test instead of passing as
    // a refusal. The first group is the line's number; the reason names one character, or the pair
    // "$(".
    const std::regex refusal(
        "jobs\\.txt:([0-9]+): (unquoted \"(.|\\$\\()\"( at the start of a word)?|\"[$`]\" inside double "
        "quotes|unterminated (single|double) quote|backslash at the end of the line)");
    std::vector<bool> refused(lineCount, false);
    int refusedCount = 0;
    for (const std::string& line : lines_of(run.err)) {
        std::smatch m;
        // The closing count of refused lines has no line number, so it is passed over before the
        // match.
        if (line.rfind("render-batch.sh: ", 0) == 0) {
            continue;
        }
        ASSERT_TRUE(std::regex_match(line, m, refusal)) << line;
        refused[std::stoi(m[1]) - 1] = true;
        refusedCount++;
    }
    EXPECT_EQ(run.status, refusedCount > 0 ? 2 : 0);
    // A script that refused everything would leave nothing to compare, and one that refused
    // nothing would leave the refusals untested. Of the 1000 lines more than 100 and fewer than
    // 900 must be refused.
    ASSERT_GT(refusedCount, lineCount / 10) << "too few lines refused to be a test";
    ASSERT_LT(refusedCount, lineCount * 9 / 10) << "too few lines accepted to be a test";

    // The reference script takes the program's path as its argument, since
    // each line's "set --" takes the place of the arguments.
    std::string reference = "set -u\nprogram=$1\n";
    for (int i = 0; i < lineCount; i++) {
        if (!refused[i]) {
            // "set --" makes the line's words the arguments; the first is the program's name, so
            // printing starts from the second, after the real path. The test on $# is needed
            // because printf with %q and no argument would print ''. The printf starts on a new
            // line since a random line may end in a comment that would swallow it.
            reference += "set -- " + lines[i] + "\nprintf 'jobs.txt:" + std::to_string(i + 1) +
                         ": %s' \"$program\"\n[ $# -gt 1 ] && printf ' %q' \"${@:2}\"\necho\n";
        }
    }
    ASSERT_TRUE(write_bytes(path("reference.sh"), reference));
    const ProgramRun bash = run_program({"/bin/bash", "reference.sh", PAINTER_RENDER_BINARY}, inDir);
    ASSERT_EQ(bash.status, 0) << bash.err;
    EXPECT_EQ(bash.err, "");
    // Line by line, so that a difference names the line it came from.
    const std::vector<std::string> split = lines_of(run.out);
    const std::vector<std::string> bashSplit = lines_of(bash.out);
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(split.size(), bashSplit.size());
    for (size_t i = 0; i < split.size(); i++) {
        // Reads the number between the two colons: stoi gets "12: ..." from "jobs.txt:12: ..." and
        // stops at the colon. It is used to show the random line itself when the two splits
        // differ.
        const int number = std::stoi(bashSplit[i].substr(bashSplit[i].find(':') + 1));
        EXPECT_EQ(split[i], bashSplit[i]) << lines[number - 1];
    }
    // A ">" accepted by mistake would have made bash create a file here, so the listing is a last
    // check on the lines let through.
    EXPECT_EQ(dir_entries(dir), sorted_names({"jobs.txt", "reference.sh"}));
}

// One line of a job file and the exact output it must lead to; the brackets make empty words and
// blanks at the ends of a word visible.
struct Words {
    const char* name;
    const char* line;
    const char* printed;  // what the stand-in prints: its name, then [word]...
};

TEST_F(BatchTest, TheWordsOfALineReachTheProgramExactly)
{
    ASSERT_TRUE(make_stand_in_build());
    // Quotes join with what touches them: 'it'"'"'s' is three quoted pieces and one word, it's. In
    // double quotes a backslash is dropped only before a character it can escape, so \x keeps it,
    // while in single quotes it is an ordinary character. A # starts a comment only at the start
    // of a word, and a carriage return at the end of a line is not part of the last word.
    const Words cases[] = {
        {"no arguments", "painter-render", "painter-render:"},
        {"the other program", "flowsketch-render --field 'Four Circles'",
         "flowsketch-render:[--field][Four Circles]"},
        {"blanks and tabs between words", "painter-render \t a   b\t", "painter-render:[a][b]"},
        {"a name with a space", "painter-render -o 'seed 1.png'", "painter-render:[-o][seed 1.png]"},
        {"a menu label", "painter-render --menu \"More Opaque\"", "painter-render:[--menu][More Opaque]"},
        {"leading dashes and =", "painter-render -x --size=3 -- -", "painter-render:[-x][--size=3][--][-]"},
        {"shell syntax in single quotes", "painter-render '; | & > < $HOME $(id) `id` * ~ {a,b} \\'",
         "painter-render:[; | & > < $HOME $(id) `id` * ~ {a,b} \\]"},
        {"shell syntax in double quotes", "painter-render \"a;b|c&d>e<f *?[ ~ # '\"",
         "painter-render:[a;b|c&d>e<f *?[ ~ # ']"},
        {"escapes in double quotes", "painter-render \"\\\" \\\\ \\$ \\` \\x\"",
         "painter-render:[\" \\ $ ` \\x]"},
        {"backslashes outside quotes", "painter-render a\\ b \\; \\$HOME \\' \\\\",
         "painter-render:[a b][;][$HOME]['][\\]"},
        {"empty words", "painter-render '' \"\" x", "painter-render:[][][x]"},
        {"quotes joined in one word", "painter-render 'it'\"'\"'s' a\"b c\"d",
         "painter-render:[it's][ab cd]"},
        {"blanks kept at the ends", "painter-render ' lead' 'trail '", "painter-render:[ lead][trail ]"},
        {"a tab inside quotes", "painter-render 'a\tb'", "painter-render:[a\tb]"},
        {"a comment at the end", "painter-render -o a.png   # the first", "painter-render:[-o][a.png]"},
        {"a # or ~ inside a word", "painter-render a#b a~b", "painter-render:[a#b][a~b]"},
        {"the program's name quoted", "'painter-render' x", "painter-render:[x]"},
        {"bytes beyond ASCII", "painter-render 'Łódź é.png'", "painter-render:[Łódź é.png]"},
        {"a carriage return at the end", "painter-render -o a.png\r", "painter-render:[-o][a.png]"},
        {"no newline at the end of the file", "painter-render last", "painter-render:[last]"},
    };
    for (const Words& c : cases) {
        SCOPED_TRACE(c.name);
        // This case is picked out by its name, so a change to the name in the table has to be made
        // here too; otherwise a newline would be written and the case would test nothing new.
        const bool lastLine = std::string(c.name) == "no newline at the end of the file";
        ASSERT_TRUE(write_bytes(path("jobs.txt"), std::string(c.line) + (lastLine ? "" : "\n")));
        const ProgramRun run = batch_on(path("fake"), {"jobs.txt"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, std::string(c.printed) + "\n");
        EXPECT_EQ(run.err, "render-batch.sh: 1 done, 0 failed\n");
    }
}

TEST_F(BatchTest, QuotedWordsReachTheRenderer)
{
    const std::string job = paintJob + " --menu \"More Opaque\" --menu 'Wider' -o 'seed one.png'\n";
    ASSERT_TRUE(write_bytes(path("jobs.txt"), job));
    const ProgramRun run = batch({"jobs.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "render-batch.sh: 1 done, 0 failed\n");
    EXPECT_EQ(dir_entries(dir), sorted_names({"jobs.txt", "seed one.png"}));
    // Looks inside the picture: the recipe stored in the PNG must hold both labels in the order
    // given, with "More Opaque" as one label. The newline in front of the sought text makes sure
    // that it begins at the start of a line.
    const std::string recipe = png_recipe(path("seed one.png"));
    EXPECT_NE(recipe.find("\nmenu More Opaque\nmenu Wider\n"), std::string::npos) << recipe;
}

TEST_F(BatchTest, OneJobAtATimeRunsTheLinesInOrderSkippingCommentsAndBlankLines)
{
    ASSERT_TRUE(make_stand_in_build());
    // Each job carries its place as its argument, so the order shows in the output. The lines
    // between them are the ones to skip: an empty line, one of blanks and a tab, an indented
    // comment, and a # that touches the program's name.
    ASSERT_TRUE(write_bytes(path("jobs.txt"),
                            "# three jobs\n"
                            "painter-render 1\n"
                            "\n"
                            "   \t\n"
                            "  # an indented comment\n"
                            "flowsketch-render 2\n"
                            "#painter-render not-a-job\n"
                            "painter-render 3\n"));
    // The option may stand before or after the job file, and its value may be joined to it with
    // "=". "01" must be read as the number 1.
    const std::vector<std::vector<std::string>> ways = {
        {"--jobs", "1", "jobs.txt"},
        {"jobs.txt", "--jobs=1"},
        {"-j", "01", "jobs.txt"},
    };
    for (const std::vector<std::string>& args : ways) {
        SCOPED_TRACE(joined_args(args));
        const ProgramRun run = batch_on(path("fake"), args);
        EXPECT_EQ(run.status, 0) << run.err;
        // Compared without sorting, unlike the batch of twenty: with one job at a time the output
        // must follow the file.
        EXPECT_EQ(run.out, "painter-render:[1]\nflowsketch-render:[2]\npainter-render:[3]\n");
        EXPECT_EQ(run.err, "render-batch.sh: 3 done, 0 failed\n");
    }
}

TEST_F(BatchTest, OneJobAtATimeRendersEveryPicture)
{
    // The second job is written without --quiet, so it prints a line about its picture. That line
    // has to come through on the script's standard output, while the quiet first job adds nothing.
    const std::string jobs = "# two pictures\n" + paintJob + " -o a.png\n\n" +
                             "flowsketch-render --size 32 --trajectories 5 -o b.ppm\n";
    ASSERT_TRUE(write_bytes(path("jobs.txt"), jobs));
    const ProgramRun run = batch({"--jobs", "1", "jobs.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "b.ppm: 32 x 32 PPM, 5 trajectories of Four Circles\n");
    EXPECT_EQ(run.err, "render-batch.sh: 2 done, 0 failed\n");
    EXPECT_EQ(dir_entries(dir), sorted_names({"jobs.txt", "a.png", "b.ppm"}));
}

// The status here is the one the script ends with, not the job's; the job's own status appears in
// the text of err.
struct Report {
    const char* name;
    const char* line;
    int status;
    const char* err;
};

TEST_F(BatchTest, EachJobsEndingIsReportedByItsLine)
{
    ASSERT_TRUE(make_stand_in_build());
    const Report cases[] = {
        {"an error line and a status", "painter-render --say 'painter-render: no luck' 1", 1,
         "jobs.txt:1: painter-render: no luck (exit status 1)\n"
         "render-batch.sh: 0 done, 1 failed\n"},
        {"several lines", "painter-render --say 'first\\nsecond' 2", 1,
         "jobs.txt:1: first\njobs.txt:1: second (exit status 2)\nrender-batch.sh: 0 done, 1 failed\n"},
        {"a status and nothing said", "flowsketch-render --exit 3", 1,
         "jobs.txt:1: flowsketch-render failed with exit status 3\nrender-batch.sh: 0 done, 1 failed\n"},
        {"a signal", "painter-render --signal KILL", 1,
         "jobs.txt:1: painter-render was killed by signal KILL\nrender-batch.sh: 0 done, 1 failed\n"},
        {"a warning from a job that succeeds", "painter-render --say 'just so you know' 0", 0,
         "jobs.txt:1: just so you know\nrender-batch.sh: 1 done, 0 failed\n"},
    };
    for (const Report& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_bytes(path("jobs.txt"), std::string(c.line) + "\n"));
        const ProgramRun run = batch_on(path("fake"), {"jobs.txt"});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

struct Stopped {
    const char* name;
    const char* line;  // the batch's first line, a job that never ends
    std::vector<std::string> timeout;
    const char* err;   // how it is reported
};

// One slot, held by a job that never ends: the job is stopped when its time
// is up, what it printed and a line saying so are reported, and the next
// jobs run in the slot. A job that ignores TERM is killed with its job
// runner, and the batch reports it once parallel has ended.
TEST_F(BatchTest, AJobStillRunningAtItsTimeoutIsStoppedAndTheRestRun)
{
    ASSERT_TRUE(make_stand_in_build());
    const std::vector<Stopped> cases = {
        {"a job that hangs, after a line", "painter-render --hang 'painter-render: painting'",
         {"--timeout", "1"},
         "jobs.txt:1: painter-render: painting\njobs.txt:1: painter-render was stopped after 1 second\n"},
        {"a job that ignores TERM, of the other program, for seconds", "flowsketch-render --deaf",
         {"--timeout=2"}, "jobs.txt:1: flowsketch-render was stopped after 2 seconds\n"},
    };
    for (const Stopped& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            write_bytes(path("jobs.txt"), std::string(c.line) + "\nflowsketch-render 2\npainter-render 3\n"));
        const ProgramRun run = batch_on(path("fake"), joined(c.timeout, {"--jobs", "1", "jobs.txt"}));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "flowsketch-render:[2]\npainter-render:[3]\n");
        EXPECT_EQ(run.err, std::string(c.err) + "render-batch.sh: 2 done, 1 failed\n");
        const pid_t hanging = take_hanging_pid();
        ASSERT_GT(hanging, 0) << "the job never hung";
        EXPECT_TRUE(wait_for([&] { return process_gone(hanging); })) << "the job still runs";
        EXPECT_EQ(dir_entries(dir), sorted_names({"fake", "jobs.txt"}));
    }
}

// A painting that cannot end in time, writing its video as it goes: the
// video's temporary file is there from the first frame, and the renderer
// removes it when it is stopped. Should the renderer be so slow to start on
// a loaded machine that it was stopped before it made the file, the run
// shows nothing and is made again with more time.
TEST_F(BatchTest, ARendererStoppedAtItsTimeoutLeavesNoTemporaryFileBehind)
{
    const std::string endless = "painter-render --size 32 --frames 100000000 -q --video v.gif -o a.png\n";
    ASSERT_TRUE(write_bytes(path("jobs.txt"), endless + flowJob + " -o b.svg\n"));
    bool stoppedWriting = false;
    for (int seconds = 2; seconds <= 16 && !stoppedWriting; seconds *= 2) {
        SCOPED_TRACE(seconds);
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_CREATE), 0);
        const ProgramRun run = batch({"--jobs", "1", "--timeout", std::to_string(seconds), "jobs.txt"});
        alignas(inotify_event) char events[16384];
        for (ssize_t got = 0; (got = read(watch, events, sizeof events)) > 0;) {
            stoppedWriting = stoppedWriting || created_with_prefix(events, got, "v.gif.");
        }
        close(watch);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "jobs.txt:1: painter-render was stopped after " + std::to_string(seconds) +
                               " seconds\nrender-batch.sh: 1 done, 1 failed\n");
        EXPECT_EQ(dir_entries(dir), sorted_names({"b.svg", "jobs.txt"}));
        ASSERT_EQ(unlink(path("b.svg").c_str()), 0);
    }
    EXPECT_TRUE(stoppedWriting) << "the renderer was never stopped while writing its video";
}

struct Ending {
    const char* name;
    int signal;
    bool toGroup;  // to the script's process group, as a terminal sends it
};

// The batch ended while a job runs: parallel is told, stops the job, and the
// script ends after it, with 128 + the signal's number; no job is left
// running without a batch.
TEST_F(BatchTest, ABatchEndedByASignalStopsTheJobsItRuns)
{
    ASSERT_TRUE(make_stand_in_build());
    ASSERT_TRUE(write_bytes(path("jobs.txt"), "painter-render --hang ''\npainter-render 2\n"));
    const Ending cases[] = {
        {"Ctrl-C", SIGINT, true},
        {"TERM to the script", SIGTERM, false},
        {"HUP to the script", SIGHUP, false},
    };
    for (const Ending& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = batch_signalled(path("fake"), {"--jobs", "1", "jobs.txt"}, c.signal, c.toGroup);
        EXPECT_EQ(run.status, 128 + c.signal);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string("render-batch.sh: stopped by SIG") + sigabbrev_np(c.signal) +
                               ": 0 done, 0 failed, 2 not finished\n");
        const pid_t hanging = take_hanging_pid();
        ASSERT_GT(hanging, 0) << "the job never hung";
        EXPECT_TRUE(wait_for([&] { return process_gone(hanging); })) << "the job still runs";
    }
}

struct BadUsage {
    std::vector<std::string> args;
    std::string message;  // after "render-batch.sh: "
};

TEST_F(BatchTest, BadUsageGivesOneLineStatus2AndRunsNothing)
{
    ASSERT_TRUE(write_bytes(path("jobs.txt"), paintJob + " -o a.png\n"));
    ASSERT_EQ(mkdir(path("folder").c_str(), 0755), 0);
    const std::string range = "\" is not a whole number from 1 to 1000";
    const std::string seconds = "\" is not a whole number of seconds from 1 to 1000000";
    const std::vector<BadUsage> cases = {
        {{}, "no job file given (see --help)"},
        {{"--jobs", "0", "jobs.txt"}, "--jobs: \"0" + range},
        {{"--jobs", "1001", "jobs.txt"}, "--jobs: \"1001" + range},
        {{"--jobs", "x", "jobs.txt"}, "--jobs: \"x" + range},
        {{"--jobs=-2", "jobs.txt"}, "--jobs: \"-2" + range},
        {{"-j", "99999999999999999999", "jobs.txt"}, "--jobs: \"99999999999999999999" + range},
        {{"jobs.txt", "--jobs"}, "--jobs: missing its value"},
        {{"jobs.txt", "--sshlogin"}, "--sshlogin: missing its value"},
        {{"--timeout", "0", "jobs.txt"}, "--timeout: \"0" + seconds},
        {{"--timeout", "1000001", "jobs.txt"}, "--timeout: \"1000001" + seconds},
        {{"--timeout", "2.5", "jobs.txt"}, "--timeout: \"2.5" + seconds},
        {{"--timeout", "10s", "jobs.txt"}, "--timeout: \"10s" + seconds},
        {{"--timeout", "1e3", "jobs.txt"}, "--timeout: \"1e3" + seconds},
        {{"--timeout", "", "jobs.txt"}, "--timeout: \"" + seconds},
        {{"--timeout", " 5", "jobs.txt"}, "--timeout: \" 5" + seconds},
        {{"--timeout=-1", "jobs.txt"}, "--timeout: \"-1" + seconds},
        {{"--timeout", "99999999999999999999", "jobs.txt"}, "--timeout: \"99999999999999999999" + seconds},
        {{"jobs.txt", "--timeout"}, "--timeout: missing its value"},
        {{"--bogus", "jobs.txt"}, "unknown option \"--bogus\""},
        {{"jobs.txt", "other.txt"}, "unexpected argument \"other.txt\""},
        {{"missing.txt"}, "missing.txt: No such file or directory"},
        {{"folder"}, "folder: Is a directory"},
    };
    for (const BadUsage& c : cases) {
        SCOPED_TRACE(joined_args(c.args));
        const ProgramRun run = batch(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "render-batch.sh: " + c.message + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(dir_entries(dir), sorted_names({"folder", "jobs.txt"}));
    }
}

TEST_F(BatchTest, HelpTellsTheRulesAndOptions)
{
    const ProgramRun run = batch({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const char* text : {"Usage: render-batch.sh [OPTIONS] JOBS [-- PARALLEL-OPTIONS...]", "--jobs N",
                             "--timeout S", "--build DIR", "--sshlogin", "JOBS:LINE: reason", "Exit status"}) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
    }
}

TEST_F(BatchTest, AMissingProgramInAGivenBuildIsNamedAndNothingRuns)
{
    ASSERT_EQ(mkdir(path("empty").c_str(), 0755), 0);
    ASSERT_TRUE(write_bytes(path("jobs.txt"), "flowsketch-render -o a.png\n"));
    // The build folder exists but holds neither program. Only the one the job asks for is named,
    // with the command that builds it, and the status is 1 because the command line and the job
    // file are both in order.
    const ProgramRun run = batch_on(path("empty"), {"jobs.txt"});
    EXPECT_EQ(run.status, 1);
    const std::string program = path("empty") + "/flowsketch/flowsketch-render";
    EXPECT_EQ(run.err, "render-batch.sh: " + program + " is missing (scripts/build.sh " + path("empty") +
                           " builds it)\n");
    EXPECT_EQ(dir_entries(dir), sorted_names({"empty", "jobs.txt"}));
}

TEST_F(BatchTest, JobsRunThroughParallelsSshOptionsOnTheNamedMachine)
{
    ASSERT_TRUE(write_program(path("ssh"), standInSsh));
    // The outputs are full paths, so where the pictures land does not depend on the folder in
    // which the remote command starts.
    const std::string jobs =
        paintJob + " -o " + path("a.png") + "\n" + flowJob + " -o " + path("b.svg") + "\n";
    ASSERT_TRUE(write_bytes(path("jobs.txt"), jobs));
    // The same request made with the script's own options and with parallel's after "--". In
    // 1/far-away the number tells parallel how many CPUs the host has, so it need not log in to
    // count them, and the log holds the jobs' logins alone.
    const std::vector<std::vector<std::string>> ways = {
        {"-S", "1/far-away", "--ssh", path("ssh"), "jobs.txt"},
        {"jobs.txt", "--", "--sshlogin", "1/far-away", "--ssh", path("ssh")},
    };
    for (const std::vector<std::string>& args : ways) {
        SCOPED_TRACE(joined_args(args));
        const ProgramRun run = batch(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "render-batch.sh: 2 done, 0 failed\n");
        EXPECT_EQ(read_file(path("hosts.log")), "far-away\nfar-away\n");
        EXPECT_EQ(dir_entries(dir), sorted_names({"a.png", "b.svg", "hosts.log", "jobs.txt", "ssh"}));
        ASSERT_EQ(unlink(path("a.png").c_str()), 0);
        ASSERT_EQ(unlink(path("b.svg").c_str()), 0);
        ASSERT_EQ(unlink(path("hosts.log").c_str()), 0);
    }
}

}  // namespace
