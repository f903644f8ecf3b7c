// GLUT for TEZMO in a browser, over one canvas: GLUT's entry points the program calls, each
// handing its arguments on to the part of the page that owns what it sets: the menu and input
// (glut_menu.js), the page's life and window (glut_page.js), which draws through the renderer
// (glut_webgl.js). Calls run that way alone: entry points, menu and input, page, renderer.
var LibraryTezmoGlut = {
  glutInit: function(argc, argv) {},
  glutInitDisplayMode: function(mode) {},
  // The window is the browser's view, as a maximised window is the screen: it has no place of
  // its own, and its size is the view's, which GLUT hands the reshape callback.
  glutInitWindowPosition: function(x, y) {},
  glutInitWindowSize: function(width, height) {},
  glutCreateWindow: function(title) {
    if (!TEZMO.createWindow(UTF8ToString(title))) return 0;
    TEZMO_MENU.listen();
    return 1;
  },
  glutKeyboardFunc: function(callback) { TEZMO_MENU.keyboard = callback; },
  glutIdleFunc: function(callback) { TEZMO.idle = callback; },
  glutDisplayFunc: function(callback) { TEZMO.display = callback; },
  glutReshapeFunc: function(callback) { TEZMO.reshape = callback; },
  glutMainLoop: function() {
    TEZMO.run();
    throw 'unwind';  // GLUT's loop never returns; the browser's event loop takes over
  },

  glutCreateMenu: function(callback) {
    TEZMO_MENU.create(callback);
    return 1;
  },
  // The program's labels are in its own 8-bit code page, Windows' Central European one.
  glutAddMenuEntry: function(label, value) {
    var bytes = HEAPU8.subarray(label, HEAPU8.indexOf(0, label));
    TEZMO_MENU.addEntry(new TextDecoder('windows-1250').decode(bytes), value);
  },
  glutAttachMenu: function(button) { TEZMO_MENU.button = button; },
};
// As emscripten's own libraries do it: every entry depends on the menu and input, and through
// it on the rest. Each entry so has dependencies of its own, which take the place of those of
// emscripten's GLUT entries of the same names: none of emscripten's GLUT comes into tezmo.js.
autoAddDeps(LibraryTezmoGlut, '$TEZMO_MENU');
mergeInto(LibraryManager.library, LibraryTezmoGlut);
