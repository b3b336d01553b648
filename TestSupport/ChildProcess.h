#pragma once
// Runs one of the project's programs as a child process, the way a user runs it: its own
// arguments and current folder, standard output and error caught apart. The waits are bounds for
// a child that misbehaves, never a pause the test relies on: each returns as soon as the child has
// done what is waited for.
//
// Main thread of the test only.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vemro_test
{

struct ChildExit
{
    int status = -1; // the exit status; -1 when the child was killed by a signal or never ran
    int signal = 0;  // the signal that killed it
    std::string out;
    std::string err;
};

class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess()
    {
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        CloseAll();
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program with args (args[0] included) in folder (empty: the test's own). False when it
    // could not start; a program that cannot be run shows as exit status 127 (126: no such folder).
    bool Start(const std::vector<std::string>& args, const std::string& folder = std::string())
    {
        int out[2];
        int err[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return false;
        if (pipe2(err, O_CLOEXEC) != 0)
        {
            close(out[0]);
            close(out[1]);
            return false;
        }
        // Built before the fork: the child only calls what is safe after forking a threaded process.
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0)
        {
            dup2(out[1], 1);
            dup2(err[1], 2);
            if (!folder.empty() && chdir(folder.c_str()) != 0)
                _exit(126);
            execv(argv[0], argv.data());
            static const char kFailed[] = "cannot start the program\n";
            (void)!write(2, kFailed, sizeof(kFailed) - 1);
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        m_Pid = pid;
        m_Out = out[0];
        m_Err = err[0];
        return true;
    }

    // Reads the child's output until its standard output holds text or the bound passes; whether
    // it does.
    bool WaitForOutput(const std::string& text, double boundSeconds)
    {
        const auto until = Deadline(boundSeconds);
        while (m_OutText.find(text) == std::string::npos)
            if (!ReadSome(until))
                return m_OutText.find(text) != std::string::npos;
        return true;
    }

    void Signal(int signal) const
    {
        if (m_Pid > 0)
            kill(m_Pid, signal);
    }

    // Reads everything and reaps the child; a child still running at the bound is killed (and its
    // result says so).
    ChildExit Wait(double boundSeconds)
    {
        const auto until = Deadline(boundSeconds);
        while (ReadSome(until))
        {
        }
        ChildExit result;
        if (m_Pid > 0)
        {
            int status = 0;
            if (m_Out >= 0 || m_Err >= 0)
                kill(m_Pid, SIGKILL); // the bound passed with the pipes still open
            waitpid(m_Pid, &status, 0);
            m_Pid = -1;
            if (WIFEXITED(status))
                result.status = WEXITSTATUS(status);
            else if (WIFSIGNALED(status))
                result.signal = WTERMSIG(status);
        }
        CloseAll();
        result.out = m_OutText;
        result.err = m_ErrText;
        return result;
    }

    // Runs to the end in one call.
    static ChildExit Run(const std::vector<std::string>& args, const std::string& folder = std::string(),
                         double boundSeconds = 60.0)
    {
        ChildProcess child;
        if (!child.Start(args, folder))
            return ChildExit();
        return child.Wait(boundSeconds);
    }

private:
    using TimePoint = std::chrono::steady_clock::time_point;

    static TimePoint Deadline(double seconds)
    {
        return std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(seconds));
    }

    // One read from whichever pipe has data; false once both are closed or the deadline has passed.
    bool ReadSome(TimePoint until)
    {
        if (m_Out < 0 && m_Err < 0)
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fds[2] = {{m_Out, POLLIN, 0}, {m_Err, POLLIN, 0}};
        const int ready = poll(fds, 2, int(left.count()));
        if (ready < 0)
            return errno == EINTR;
        if (ready == 0)
            return false;
        ReadInto(fds[0], m_Out, m_OutText);
        ReadInto(fds[1], m_Err, m_ErrText);
        return true;
    }

    static void ReadInto(const pollfd& fd, int& end, std::string& text)
    {
        if (end < 0 || fd.revents == 0)
            return;
        char buffer[4096];
        const ssize_t got = read(end, buffer, sizeof(buffer));
        if (got > 0)
        {
            text.append(buffer, size_t(got));
            return;
        }
        if (got < 0 && errno == EINTR)
            return;
        close(end);
        end = -1;
    }

    void CloseAll()
    {
        for (int* end : {&m_Out, &m_Err})
        {
            if (*end >= 0)
                close(*end);
            *end = -1;
        }
    }

    pid_t m_Pid = -1;
    int m_Out = -1;
    int m_Err = -1;
    std::string m_OutText;
    std::string m_ErrText;
};

} // namespace vemro_test
