// A program on the page's GLUT that runs out of its WebAssembly memory when told, by a key: 'h'
// takes the heap 64 KiB at a time and never gives it back, 's' calls itself 80 times deep, a
// kilobyte of stack a call, more than the 64 KiB of stack web/web.cmake gives the page. Its
// frames are counted in `tezmoFrames` (case_window.h), so that a test sees them stop.
#include <GL/glut.h>

#include <cstdlib>
#include <cstring>

#include "case_window.h"

namespace {

constexpr std::size_t heapBite = 64 * 1024;  // bytes taken from the heap at a time
constexpr std::size_t stackBite = 1024;      // bytes of stack each call of deeper() takes
constexpr int deepest = 80;                  // calls: 80 KiB of stack

void* volatile taken = nullptr;  // the last block taken, where the compiler must leave it


// Filled and read, so that the compiler cannot leave the call out.
int deeper(int depth)
{
    if (depth == deepest)
        return 0;
    volatile char frame[stackBite];
    std::memset(const_cast<char*>(frame), depth & 0xff, sizeof frame);
    return deeper(depth + 1) + frame[depth % stackBite];
}

void pressed(unsigned char key, int, int)
{
    if (key == 'h')
        for (;;) {
            void* block = std::malloc(heapBite);
            if (!block)
                return;  // malloc's null, which no one is told of: the test sees the program go on
            std::memset(block, 1, heapBite);
            taken = block;
        }
    if (key == 's')
        deeper(0);
}

}  // namespace

int main(int argc, char** argv)
{
    openCaseWindow(&argc, argv, GLUT_DOUBLE | GLUT_RGB, "memory cases");
    glutKeyboardFunc(pressed);
    glutMainLoop();
    return 0;
}
