// The application shell: the window's fixed OpenGL state, the projection and the user's controls.
#pragma once

#include <cstddef>

// The fixed OpenGL state, set once after the window exists; ends by building the menu.
void initScene();

// GLUT's reshape routine: the viewport covers the window and the projection takes its aspect.
void reshapeWindow(int width, int height);

// GLUT's keyboard routine: Escape ends the program with status 0.
void handleKey(unsigned char key, int x, int y);

// GLUT's menu routine: chooses the camera or ends the program.
void handleMenu(int value);

// Creates the right-button menu of the current window.
void buildMenu();

// The values the menu hands to handleMenu.
constexpr int menuOverview = 0;
constexpr int menuFollowTorus = 1;
constexpr int menuExit = 2;

// Copies Windows-1250 text into shown (capacity bytes, always terminated), writing each Czech
// letter without its diacritic mark: "Pohyb t\xECles" becomes "Pohyb teles".
void removeCzechMarks(const char* text, char* shown, std::size_t capacity);
