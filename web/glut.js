// GLUT for TEZMO in a browser, over one canvas: GLUT's entry points the program calls, on the
// page's state and life (glut_page.js), its renderer (glut_webgl.js) and its menu (glut_menu.js).
mergeInto(LibraryManager.library, {
  // emscripten's own GLUT has entries of these names, and its dependencies with them: each entry
  // here names its own, or none, so that none of emscripten's GLUT comes into tezmo.js.
  glutInit__deps: ['$TEZMO'],
  glutInit: function(argc, argv) {},
  glutInitDisplayMode__deps: [],
  glutInitDisplayMode: function(mode) {},
  glutInitWindowPosition__deps: [],
  glutInitWindowPosition: function(x, y) {},  // the canvas sits at the page's top-left
  glutInitWindowSize__deps: [],
  glutInitWindowSize: function(width, height) {
    TEZMO.maxWidth = width;
    TEZMO.maxHeight = height;
  },
  glutCreateWindow__deps: ['$TEZMO'],
  glutCreateWindow: function(title) {
    document.title = UTF8ToString(title);
    TEZMO.canvas = Module['canvas'];
    TEZMO.gl = TEZMO.canvas.getContext('webgl', { alpha: false, depth: true, stencil: false,
                                                  antialias: false, premultipliedAlpha: false });
    if (!TEZMO.gl) {
      TEZMO.ended = true;
      TEZMO.say('TEZMO needs WebGL, which this browser does not offer, or has turned off.');
      return 0;
    }
    var failed = TEZMO_WEBGL.setUp();
    if (failed) {
      TEZMO_WEBGL.cannotDraw(failed);
      return 0;
    }
    TEZMO.layOut();
    TEZMO.listen();
    TEZMO_MENU.listen();
    return 1;
  },
  glutKeyboardFunc__deps: [],
  glutKeyboardFunc: function(callback) { TEZMO.keyboard = callback; },
  glutIdleFunc__deps: [],
  glutIdleFunc: function(callback) { TEZMO.idle = callback; },
  glutDisplayFunc__deps: [],
  glutDisplayFunc: function(callback) { TEZMO.display = callback; },
  glutReshapeFunc__deps: [],
  glutReshapeFunc: function(callback) { TEZMO.reshape = callback; },
  glutMainLoop__deps: ['$TEZMO'],
  glutMainLoop: function() {
    if (!TEZMO.ended) TEZMO.frameRequest = requestAnimationFrame(TEZMO.frame);
    throw 'unwind';  // GLUT's loop never returns; the browser's event loop takes over
  },

  glutCreateMenu__deps: [],
  glutCreateMenu: function(callback) {
    TEZMO.menu.callback = callback;
    var element = document.getElementById('menu');
    element.textContent = '';
    TEZMO.menu.element = element;
    return 1;
  },
  glutAddMenuEntry__deps: [],
  glutAddMenuEntry: function(label, value) {
    var bytes = HEAPU8.subarray(label, label + HEAPU8.indexOf(0, label) - label);
    var entry = document.createElement('div');
    entry.textContent = new TextDecoder('windows-1250').decode(bytes);
    entry.dataset.value = value;
    var language = (Module['menuLanguages'] || {})[entry.textContent];
    if (language) entry.lang = language;  // spoken by its own language's rules
    entry.setAttribute('role', 'menuitem');
    entry.tabIndex = -1;  // focused from the keyboard, never by Tab
    TEZMO.menu.element.appendChild(entry);
  },
  glutAttachMenu__deps: [],
  glutAttachMenu: function(button) { TEZMO.menu.button = button; },

});
