// The user's controls: Escape, and the right-button menu that picks the camera or exits.
#include "scene/glut_headers.h"

#include <cstdlib>

#include "app_shell.h"
#include "scene/scene_state.h"

namespace {

constexpr unsigned char escapeKey = 27;

struct MenuEntry {
    const char* label;  // Windows-1250
    int value;
};

constexpr MenuEntry viewMenu[] = {
    {"Pohyb t\xECles", menuOverview},  // "motion of the bodies"; 0xEC is the letter e with caron
    {"Sleduj torus", menuFollowTorus}, // "follow the torus"
    {"Exit", menuExit},
};

// Each Czech letter of Windows-1250 that carries a mark, and the plain letter it is written as.
struct PlainLetter {
    unsigned char marked;
    char plain;
};

constexpr PlainLetter czechLetters[] = {
    {0xE1, 'a'}, {0xE8, 'c'}, {0xEF, 'd'}, {0xE9, 'e'}, {0xEC, 'e'}, {0xED, 'i'},
    {0xF2, 'n'}, {0xF3, 'o'}, {0xF8, 'r'}, {0x9A, 's'}, {0x9D, 't'}, {0xFA, 'u'},
    {0xF9, 'u'}, {0xFD, 'y'}, {0x9E, 'z'},
    {0xC1, 'A'}, {0xC8, 'C'}, {0xCF, 'D'}, {0xC9, 'E'}, {0xCC, 'E'}, {0xCD, 'I'},
    {0xD2, 'N'}, {0xD3, 'O'}, {0xD8, 'R'}, {0x8A, 'S'}, {0x8D, 'T'}, {0xDA, 'U'},
    {0xD9, 'U'}, {0xDD, 'Y'}, {0x8E, 'Z'},
};

char plainLetter(char letter)
{
    for (const PlainLetter& czech : czechLetters)
        if (static_cast<unsigned char>(letter) == czech.marked)
            return czech.plain;
    return letter;
}

// freeglut draws menu labels itself from a Latin-1 bitmap font, where the Windows-1250 byte of
// "e with caron" would show as "i with grave", a wrong letter; Czech written without its marks
// reads right. Any other GLUT gets the label's bytes as they are.
void addMenuEntry(const MenuEntry& entry)
{
#ifdef FREEGLUT
    constexpr std::size_t menuLabelCapacity = 32;  // bytes, terminator included
    char shown[menuLabelCapacity];
    removeCzechMarks(entry.label, shown, sizeof shown);
    glutAddMenuEntry(shown, entry.value);
#else
    glutAddMenuEntry(entry.label, entry.value);
#endif
}

}  // namespace

void removeCzechMarks(const char* text, char* shown, std::size_t capacity)
{
    if (capacity == 0)
        return;
    std::size_t length = 0;
    for (; text[length] != '\0' && length + 1 < capacity; ++length)
        shown[length] = plainLetter(text[length]);
    shown[length] = '\0';
}

void handleKey(unsigned char key, int /*x*/, int /*y*/)
{
    if (key == escapeKey)
        std::exit(0);
}

void handleMenu(int value)
{
    switch (value) {
    case menuOverview:
        scene_state.followTorus = false;
        break;
    case menuFollowTorus:
        scene_state.followTorus = true;
        break;
    case menuExit:
        std::exit(0);
    default:
        break;  // GLUT hands only the values above; anything else changes nothing
    }
}

void buildMenu()
{
    glutCreateMenu(handleMenu);
    for (const MenuEntry& entry : viewMenu)
        addMenuEntry(entry);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
}
