// The report of a benchmark whose work prints on standard output (the
// painter's numeric diagnostic lines). report_to_standard_output keeps the
// standard output the program was given for the report, on a descriptor of
// its own, and points descriptor 1 at /dev/null for the painting's lines.
// The report is written through that descriptor as it is, never opened
// again by name: a report redirected into a file (`bench > file`, or
// scripts/bench.sh's several programs into one) is appended where the
// redirection left it, and nothing before it is lost.
#ifndef BENCH_REPORT_STREAM_H
#define BENCH_REPORT_STREAM_H

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <streambuf>

// An output stream buffer over a file descriptor it does not own.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd_(fd)
    {
        setp(buffer_, buffer_ + sizeof buffer_);
    }
    ~DescriptorBuffer() override
    {
        sync();
    }

protected:
    int overflow(int c) override
    {
        if (sync() != 0) {
            return traits_type::eof();
        }
        if (c != traits_type::eof()) {
            *pptr() = static_cast<char>(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override
    {
        const char* from = pbase();
        while (from < pptr()) {
            const ssize_t n = write(fd_, from, static_cast<size_t>(pptr() - from));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return -1;
            }
            from += n;
        }
        setp(buffer_, buffer_ + sizeof buffer_);
        return 0;
    }

private:
    int fd_;
    char buffer_[4096];
};

// Moves standard output to a new descriptor for the report and silences
// descriptor 1; the descriptor of the report, or -1 after a line on
// standard error.
inline int report_to_standard_output(const char* program)
{
    fflush(stdout);
    const int reportFd = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (reportFd < 0 || devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0) {
        fprintf(stderr, "%s: cannot keep standard output for the report\n", program);
        return -1;
    }
    close(devNull);
    return reportFd;
}

#endif
