// The command line of the two window programs, painter and flowsketch:
// --help and --version print and exit 0 with no display, an unknown option
// is refused with one line and status 2, and GLUT's own -display still
// reaches GLUT: with no DISPLAY variable, "-display" names the test's
// virtual X server and the window opens there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/painter_window.h"
#include "tests/support/run_program.h"

#ifndef PAINTER_BINARY
#error "PAINTER_BINARY must name the painter executable"
#endif
#ifndef FLOWSKETCH_BINARY
#error "FLOWSKETCH_BINARY must name the flowsketch executable"
#endif
#ifndef VP_VERSION
#error "VP_VERSION must give the programs' version"
#endif

namespace {

// One row for each program, shared by all tests here, so that both are held to the same behaviour
// and differ only in these values.
struct WindowProgramCase {
    const char* name;         // the program's name in its messages
    const char* binary;
    // Also goes into a single-quoted shell word as xdotool's --name pattern, so it must hold no
    // single quote and no character with a special meaning in a regular expression.
    const char* windowName;   // part of its window title
    std::vector<const char*> helpLines;  // lines --help shows, beyond the common ones
    std::vector<const char*> otherOptions;  // options of the other program, not shown
};

const WindowProgramCase programs[] = {
    {"painter", PAINTER_BINARY, "VOLUME PAINTING",
     {"  --recipe ", "  --fit ", "  --zoom F ", "  --turn DX DY "}, {"--curve"}},
    {"flowsketch", FLOWSKETCH_BINARY, "STATIC",
     {"  --curve F ", "listed last in the Functions menu as \"Curve\"", "a formula in x and y"}, {"--recipe"}},
};

TEST(WindowOptions, HelpAndVersionPrintAndExit0)
{
    for (const WindowProgramCase& p : programs) {
        SCOPED_TRACE(p.name);
        const ProgramRun help = run_program({p.binary, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        // Lines both programs must show; the program's own are added below. Each is looked for as
        // a substring, so the column where its description starts is left open.
        std::vector<const char*> lines = {"Usage: ", "  -h,--help ", "  --version ",
                                          "GLUT's options (-display, -geometry, ...) work as usual."};
        lines.insert(lines.end(), p.helpLines.begin(), p.helpLines.end());
        for (const char* line : lines) {
            EXPECT_NE(help.out.find(line), std::string::npos) << line << "\n" << help.out;
        }
        for (const char* other : p.otherOptions) {
            // The other program's option must be absent, so painter's help may not mention
            // --curve, nor flowsketch's --recipe.
            EXPECT_EQ(help.out.find(other), std::string::npos) << other << "\n" << help.out;
        }

        const ProgramRun version = run_program({p.binary, "--version"});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.err, "");
        EXPECT_EQ(version.out, std::string(p.name) + " " + VP_VERSION + "\n");
    }
}

TEST(WindowOptions, UnknownOptionsAreRefusedWithOneLineAndStatus2)
{
    struct Refused {
        const char* program;  // "painter", "flowsketch" or null for both
        std::vector<std::string> args;
        const char* message;  // after "PROGRAM: "
    };
    // A null program makes a row run for both, so these 20 rows give 16 runs of painter and 8 of
    // flowsketch. Control characters in an argument are expected back as escapes, a newline as a
    // backslash and n, which keeps the message on one line. In "1:3" the 3 is the place of the
    // second "*" in x**2. No r.recipe is made here: the clash between options has to be reported
    // whether or not the file exists.
    const Refused cases[] = {
        {nullptr, {"--bogus"}, "unknown option \"--bogus\""},
        {nullptr, {"--bo\ngus"}, "unknown option \"--bo\\ngus\""},
        {nullptr, {"picture\t.png"}, "unexpected argument \"picture\\t.png\""},
        {nullptr, {"-display", ":0", "picture.png"},
         "unexpected argument \"picture.png\""},
        {"painter", {"--recipe"}, "--recipe: 1 required TEXT missing"},
        {"flowsketch", {"--recipe=x.recipe"},
         "unknown option \"--recipe=x.recipe\""},
        {"painter", {"--curve", "x^2+y^2-0.09"}, "unknown option \"--curve\""},
        {"painter", {"--zoom", "0"}, "--zoom: \"0\" is not a number from 0.01 to 100"},
        {"painter", {"--zoom", "101"}, "--zoom: \"101\" is not a number from 0.01 to 100"},
        {"painter", {"--zoom", "2\n"}, "--zoom: \"2\\n\" is not a number from 0.01 to 100"},
        {"painter", {"--fit", "--zoom", "x"}, "--zoom: \"x\" is not a number from 0.01 to 100"},
        {"painter", {"--turn", "10"}, "--turn: At least 2 required but received 1"},
        {"painter", {"--turn", "10", "x"},
         "--turn: \"10 x\" is not two whole numbers from -10000 to 10000"},
        {"painter", {"--turn", "10001", "0"},
         "--turn: \"10001 0\" is not two whole numbers from -10000 to 10000"},
        {"painter", {"--recipe", "r.recipe", "--fit"}, "--fit: cannot be combined with --recipe"},
        {"painter", {"--zoom", "2", "--recipe", "r.recipe"}, "--zoom: cannot be combined with --recipe"},
        {"painter", {"--recipe", "r.recipe", "--turn", "1", "2"},
         "--turn: cannot be combined with --recipe"},
        {"flowsketch", {"--fit"}, "unknown option \"--fit\""},
        {"flowsketch", {"--curve"}, "--curve: 1 required F missing"},
        {"flowsketch", {"--curve=x**2"}, "--curve: 1:3: unexpected operator \"*\""},
    };
    for (const WindowProgramCase& p : programs) {
        for (const Refused& c : cases) {
            // Made a std::string so that the names are compared by their text, not by their
            // addresses.
            if (c.program != nullptr && std::string(c.program) != p.name) {
                continue;
            }
            std::vector<std::string> args = {p.binary};
            args.insert(args.end(), c.args.begin(), c.args.end());
            SCOPED_TRACE(std::string(p.name) + " " + c.args[0]);
            const ProgramRun run = run_program(args);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err, std::string(p.name) + ": " + c.message + "\n");
            EXPECT_EQ(run.out, "");
        }
    }
}

TEST(WindowOptions, WindowFailuresAreOneLineAndStatus1)
{
    const char* display = getenv("DISPLAY");
    // Has to stop the test here, since the null pointer would otherwise be appended to a string
    // below.
    ASSERT_NE(display, nullptr) << "no X display";
    struct Failure {
        std::vector<std::string> args;
        const char* message;  // after "PROGRAM: "
    };
    // The test's X server has no indirect GLX: Xlib's dump of the X error
    // that follows freeglut's message is not printed.
    const Failure cases[] = {
        {{"-indirect"}, "Unable to create OpenGL 1.0 context (flags 0, profile 0)"},
        {{"-display", "nowhere:0"}, "failed to open display 'nowhere:0'"},
        {{"-display", "no\nwhere:0"}, "failed to open display 'no\\nwhere:0'"},
    };
    // The -indirect row names no display of its own and needs this one to get as far as creating a
    // context. In the other rows -display must win over the variable, as their messages name the
    // display given there.
    RunSetting onDisplay;
    onDisplay.environment = std::string("DISPLAY=") + display;
    onDisplay.alarmSeconds = 60;  // a window that opens after all fails the case, not the run
    for (const WindowProgramCase& p : programs) {
        for (const Failure& c : cases) {
            std::vector<std::string> args = {p.binary};
            args.insert(args.end(), c.args.begin(), c.args.end());
            SCOPED_TRACE(joined_args(args));
            const ProgramRun run = run_program(args, onDisplay);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, std::string(p.name) + ": " + c.message + "\n");
            EXPECT_EQ(run.out, "");
        }
    }
}

// A private X server, started with -displayfd: its pid and display name.
struct PrivateXServer {
    // Stays -1 until the server is forked; after a successful start the caller has to end the
    // process and reap it.
    pid_t pid = -1;
    std::string name;
};

// With -displayfd the server picks a free display number itself and writes it, followed by a
// newline, once it accepts connections. Reading that line therefore both gives the name and waits
// until the server is ready: "7" and a newline become ":7".
bool start_private_x_server(PrivateXServer& server)
{
    int numberPipe[2];
    if (pipe(numberPipe) != 0) {
        return false;
    }
    server.pid = fork();
    if (server.pid == 0) {
        close(numberPipe[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDERR_FILENO);
        exec_program({"/usr/bin/Xvfb", "-displayfd", std::to_string(numberPipe[1]), "-noreset",
                      "-nolisten", "tcp", "-screen", "0", "1024x1024x24"});
        // Reached only when the exec fails; _exit leaves without running the test process's exit
        // handlers or flushing its copied buffers a second time.
        _exit(127);
    }
    // The parent's copy of the write end must go, or a server that died early would not show as
    // end of file and the loop would wait out its timeout.
    close(numberPipe[1]);
    std::string number;
    pollfd ready = {numberPipe[0], POLLIN, 0};
    char c = 0;
    // Reads a byte at a time and ends at the newline, at end of file, on an error or when no byte
    // comes in time. The timeout applies to each byte, not to the whole number.
    while (poll(&ready, 1, defaultTimeoutMs) == 1 && read(numberPipe[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(numberPipe[0]);
    server.name = ":" + number;
    // A failed fork leaves pid at -1, and a server that never wrote its number leaves number
    // empty; both count as not started.
    return server.pid > 0 && !number.empty();
}

TEST(WindowOptions, ALostXServerIsOneLineAndStatus1)
{
    for (const WindowProgramCase& p : programs) {
        SCOPED_TRACE(p.name);
        PrivateXServer server;
        ASSERT_TRUE(start_private_x_server(server)) << "no private Xvfb";
        // Made after the server was forked, so the server holds no copy of the write end that
        // could keep the reading below from ending.
        int errPipe[2];
        ASSERT_EQ(pipe(errPipe), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(errPipe[0]);
            dup2(errPipe[1], STDERR_FILENO);
            exec_program({p.binary, "-display", server.name});
            _exit(127);
        }
        close(errPipe[1]);
        // Running: its window shows and has been drawn (its corner is not
        // black), so the connection is lost in the main loop.
        const std::string search = "DISPLAY=" + server.name +
                                   " xdotool search --onlyvisible --name '" + p.windowName +
                                   "' 2>/dev/null | head -n 1";
        // Only carries the display and window for grab_window; the program itself was forked
        // above, to have its standard error on the pipe.
        WindowProgram view;
        view.display = XOpenDisplay(server.name.c_str());
        ASSERT_NE(view.display, nullptr);
        EXPECT_TRUE(wait_for([&] {
            const std::string id = shell_output(search);
            // xdotool prints nothing until the window shows, and std::stoul would throw on an
            // empty string; 0 stands for no window yet, and the next poll looks again.
            view.window = id.empty() ? 0 : std::stoul(id);
            const std::vector<Rgb> corner = view.window != 0 ? grab_window(view, 1, 1) : std::vector<Rgb>();
            return !corner.empty() && (corner[0].r != 0 || corner[0].g != 0 || corner[0].b != 0);
        })) << "no window drawn";
        // The test's own connection is closed before the server is stopped: Xlib ends a process
        // that uses a connection whose server has gone, and here that would be the test.
        XCloseDisplay(view.display);
        kill(server.pid, SIGTERM);
        // Waits until the server has really ended, which also reaps it.
        waitpid(server.pid, nullptr, 0);
        std::string err;
        char buffer[4096];
        ssize_t got = 0;
        // Ends once the program has exited and its end of the pipe is closed. Emptying the pipe
        // before waitpid means that a long message cannot fill it and block the program for ever.
        while ((got = read(errPipe[0], buffer, sizeof buffer)) > 0) {
            err.append(buffer, static_cast<size_t>(got));
        }
        close(errPipe[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // WIFEXITED is checked first, as a program killed by a signal has no exit status to
        // compare.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_EQ(err, std::string(p.name) + ": lost the connection to the X server " +
                           server.name + "\n");
    }
}

TEST(WindowOptions, DisplayOptionOpensTheWindowOnThatDisplay)
{
    const char* display = getenv("DISPLAY");
    ASSERT_NE(display, nullptr) << "no X display";
    for (const WindowProgramCase& p : programs) {
        SCOPED_TRACE(p.name);
        WindowProgram program;
        // An empty string means success; otherwise the text returned appears in the failure.
        ASSERT_EQ(prepare_window_program(program, "window_options_test"), "");
        EXPECT_TRUE(start_window_program(program, {p.binary, "-display", display}, p.windowName,
                                         true))
            << "no window on " << display;
        int width = 0;
        int height = 0;
        EXPECT_TRUE(window_size(program, width, height));
        EXPECT_GT(width, 0);
        EXPECT_TRUE(press_key(program, "Escape"));
        // The status is taken before close_window_program, so 0 is the program's own answer to
        // Escape.
        EXPECT_EQ(wait_exit_status(program), 0);
        close_window_program(program);
    }
}

}  // namespace
