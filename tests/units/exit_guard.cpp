// Fails a test program whose code under test ends the process in the middle of a test.
#include "exit_guard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

bool endExpected = false;
int realStderr = -1;  // while a capture runs
int realStdout = -1;
std::FILE* captured = nullptr;

void failUnexpectedEnd()
{
    // This is null outside a running test, so the ordinary exit after the last test passes
    // through.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (endExpected || test == nullptr)
        return;
    // During a capture descriptor 2 leads to the temporary file, so the message goes to the saved
    // copy.
    const int err = realStderr >= 0 ? realStderr : STDERR_FILENO;
    const std::string message = std::string("\n") + test->test_suite_name() + "." + test->name() +
                                ": the code under test ended the process\n";
    (void)!write(err, message.data(), message.size());
    // Replaces the caller's status, even 0, with 1; calling exit() again inside an exit handler is
    // undefined.
    _exit(1);
}

const bool guarding = std::atexit(failUnexpectedEnd) == 0;

}  // namespace

void expectProcessEnd()
{
    endExpected = guarding;
    // Text buffered so far must leave before descriptor 1 is redirected, or it would come out on
    // standard error.
    std::cout.flush();
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

void startCapture()
{
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    captured = std::tmpfile();
    realStdout = dup(STDOUT_FILENO);
    realStderr = dup(STDERR_FILENO);
    // Both descriptors share one file offset, so the streams append in turn instead of overwriting
    // each other.
    dup2(fileno(captured), STDOUT_FILENO);
    dup2(fileno(captured), STDERR_FILENO);
}

std::string endCapture()
{
    // Buffered output must reach the file before the descriptors are switched back.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(realStdout, STDOUT_FILENO);
    dup2(realStderr, STDERR_FILENO);
    close(realStdout);
    close(realStderr);
    realStdout = realStderr = -1;
    std::string text;
    std::rewind(captured);
    for (int c; (c = std::fgetc(captured)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(captured);
    captured = nullptr;
    return text;
}
