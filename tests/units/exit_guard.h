// Unit tests call the program's callbacks, and some of those may end the process: an end that a
// test did not ask for would otherwise look like a clean finish of the whole test program, with
// status 0. Linked into a test program, this makes such an end a failure.
#pragma once

#include <string>

// Said inside a death test's statement: the process is meant to end there. What it writes to
// standard output goes to standard error from then on, so the death test's pattern, which reads
// standard error, sees both streams.
void expectProcessEnd();

// Catches what the code under test writes to standard output and standard error, both streams
// together, until endCapture() hands it back.
void startCapture();
std::string endCapture();
