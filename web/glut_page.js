// GLUT for TEZMO in a browser: the one record of its state, and the program's life on the page:
// its callbacks run, one frame per picture the display shows (requestAnimationFrame), the canvas
// laid out in the view, a lost WebGL context, and the end, said on the page. The renderer is in
// glut_webgl.js, the menu and input in glut_menu.js, GLUT's entry points in glut.js.
mergeInto(LibraryManager.library, {
  $TEZMO__deps: ['$TEZMO_WEBGL', '$TEZMO_MENU'],
  $TEZMO: {
    // The program's callbacks and the window.
    keyboard: 0, idle: 0, display: 0, reshape: 0,
    canvas: null,
    maxWidth: 800, maxHeight: 600,  // CSS pixels: the window's size, shrunk to fit the page
    width: 0, height: 0,            // the drawing buffer, device pixels
    ratio: 1,                       // device pixels a CSS pixel, as the buffer was sized for
    pointerX: 0, pointerY: 0,       // device pixels, as the window's size
    ended: false, needsReshape: true, frameRequest: 0,
    lost: false, lostTimer: 0,
    // WebGL: the context, the shader's locations, the extensions found, the geometries resident,
    // the shader's layout and views of the layer's uniforms, and what was last sent.
    gl: null, locations: null, uintIndices: false, arrays: null, geometries: {},
    layout: null, views: null, sent: null,
    menu: { callback: 0, element: null, open: false, button: -1,
            pressX: 0, pressY: 0, dragging: false, pressTimer: 0, tapping: false, fromKeyboard: false },

    // Runs a callback of the program's; exit() inside it ends the page's program. Any other
    // exception ends it too, once, and goes on to the browser as the uncaught error it is.
    call: function(run) {
      if (TEZMO.ended) return;
      try {
        run();
      } catch (e) {
        if (e instanceof ExitStatus || e === 'unwind') {
          TEZMO.end('TEZMO has ended. Reload the page to start it again.');
        } else {
          TEZMO.end('TEZMO stopped on an error. Reload the page to start it again.');
          throw e;
        }
      }
    },
    end: function(why) {
      TEZMO.ended = true;
      cancelAnimationFrame(TEZMO.frameRequest);
      clearTimeout(TEZMO.lostTimer);
      TEZMO_MENU.close();
      TEZMO.say(why);
    },
    // The message is a status in the accessibility tree from the start, empty until it has
    // something to say, so that screen readers announce what it comes to say.
    say: function(text) {
      var message = document.getElementById('message');
      if (message) message.textContent = text;
    },
    lostPatience: 3000,  // ms a lost context may take to come back before the page says so

    // The canvas at the page's top-left, at most the window's size, in device pixels inside. The
    // view's size is the layout viewport's, which on a phone stays the screen's when content is
    // wider, where innerWidth grows to fit it and would keep a picture left from landscape.
    layOut: function() {
      var canvas = TEZMO.canvas, view = document.documentElement;
      var cssWidth = Math.max(1, Math.min(TEZMO.maxWidth, view.clientWidth));
      var cssHeight = Math.max(1, Math.min(TEZMO.maxHeight, view.clientHeight));
      var ratio = TEZMO.ratio = window.devicePixelRatio || 1;
      canvas.style.width = cssWidth + 'px';
      canvas.style.height = cssHeight + 'px';
      var width = Math.round(cssWidth * ratio), height = Math.round(cssHeight * ratio);
      if (width !== TEZMO.width || height !== TEZMO.height) {
        canvas.width = TEZMO.width = width;
        canvas.height = TEZMO.height = height;
        TEZMO.needsReshape = true;
      }
      if (TEZMO.menu.open) TEZMO_MENU.keepInView();
    },

    frame: function() {
      if (TEZMO.ended) return;
      TEZMO.frameRequest = requestAnimationFrame(TEZMO.frame);
      if (TEZMO.lost) return;
      // Moved to a screen of another scale, or zoomed: browsers differ in the events, if any,
      // that come with a new ratio alone, so each frame looks.
      if ((window.devicePixelRatio || 1) !== TEZMO.ratio) TEZMO.layOut();
      if (TEZMO.needsReshape) {
        TEZMO.needsReshape = false;
        if (TEZMO.reshape) TEZMO.call(function() { {{{ makeDynCall('vii', 'TEZMO.reshape') }}}(TEZMO.width, TEZMO.height); });
      }
      var draw = TEZMO.idle || TEZMO.display;
      if (draw) TEZMO.call(function() { {{{ makeDynCall('v', 'draw') }}}(); });
    },

    listen: function() {
      var canvas = TEZMO.canvas;
      window.addEventListener('resize', TEZMO.layOut);
      canvas.addEventListener('webglcontextlost', function(event) {
        event.preventDefault();  // so that the browser gives it back
        TEZMO.lost = true;
        TEZMO.lostTimer = setTimeout(function() {
          TEZMO.say('The browser has taken the drawing away (its WebGL context is lost); ' +
                    'TEZMO draws again as soon as it gives it back.');
        }, TEZMO.lostPatience);
      });
      canvas.addEventListener('webglcontextrestored', function() {
        clearTimeout(TEZMO.lostTimer);
        if (!TEZMO.ended) TEZMO.say('');
        var failed = TEZMO_WEBGL.setUp();
        if (failed) return TEZMO_WEBGL.cannotDraw(failed);
        TEZMO.lost = false;
        TEZMO.needsReshape = true;
      });
    },
  },
});
