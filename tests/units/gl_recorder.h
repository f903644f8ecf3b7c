// A stand-in for the GL, GLU and GLUT entry points the program calls: each call is written down
// as one line of text, arguments included, so a test can compare the whole list.
#pragma once

#include <string>
#include <vector>

// Every call since the last clearCalls(), oldest first, e.g. "glTranslatef(0.1, 3, 2.5)".
// Floating-point arguments are written in the fewest digits that read back as the same value,
// negative zero as -0.
const std::vector<std::string>& recordedCalls();
void clearCalls();

// The argument vector the last glutInit received, to check it is handed on untouched.
char** lastGlutInitArgv();
