// GLUT for TEZMO in a browser, the program's life on the page: the window (the canvas, which is
// the browser's whole view, as a maximised window is the screen's), the program's callbacks run
// one frame per picture the display shows (requestAnimationFrame), a lost WebGL context, and the
// end, said on the page with a button that starts the program again. It draws through the
// renderer (glut_webgl.js) and knows nothing of the menu and input (glut_menu.js), which call it.
mergeInto(LibraryManager.library, {
  $TEZMO__deps: ['$TEZMO_WEBGL'],
  $TEZMO: {
    // The program's callbacks of the window and its frames.
    idle: 0, display: 0, reshape: 0,
    canvas: null,
    width: 0, height: 0,  // the drawing buffer, device pixels: the window's size as GLUT gives it
    ratio: 1,             // device pixels a CSS pixel, as the buffer was sized for
    stopWatchingRatio: null,
    framesToRatioCheck: 0,
    ratioCheckFrames: 30,  // frames between looks at the ratio where no change is told: 0.5 s at 60 Hz
    ended: false, needsReshape: true, frameRequest: 0,
    lostTimer: 0,
    whenEnded: [],        // what others on the page undo when the program ends (an open menu)
    lostPatience: 3000,   // ms a lost context may take to come back before the page says so

    // The window of the title given, on the page's canvas; false where nothing can be drawn.
    createWindow: function(title) {
      document.title = title;
      var canvas = TEZMO.canvas = Module['canvas'];
      if (!TEZMO_WEBGL.start(canvas)) {
        TEZMO.end('no webgl');
        return false;
      }
      if (!TEZMO.setUpRenderer(TEZMO_WEBGL.setUp)) return false;
      TEZMO.layOut();
      window.addEventListener('resize', TEZMO.layOut);
      canvas.addEventListener('webglcontextlost', TEZMO.contextLost);
      canvas.addEventListener('webglcontextrestored', TEZMO.contextRestored);
      var restart = document.getElementById('restart');  // a page without one ends for good
      if (restart) restart.addEventListener('click', TEZMO.startAgain);
      return true;
    },
    // Nothing is drawn on a pipeline the driver would not build: the program stops, saying why.
    // `setUp` is the renderer's, for the first context or for one given back.
    setUpRenderer: function(setUp) {
      var failed = setUp();
      if (failed) TEZMO.end('rejected ' + failed);  // 'rejected vertex shader', ...
      return !failed;
    },

    // Runs a callback of the program's with its arguments (GLUT's take at most three ints);
    // exit() inside it ends the page's program. Any other exception ends it too, once, and goes
    // on to the browser as the uncaught error it is. Each frame calls one, so it makes nothing
    // a frame would have to collect.
    call: function(callback, a, b, c) {
      if (TEZMO.ended) return;
      try {
        {{{ makeDynCall('viii', 'callback') }}}(a, b, c);
      } catch (e) {
        if (e instanceof ExitStatus || e === 'unwind') {
          TEZMO.end('ended', true);
        } else {
          TEZMO.end('error', true);
          throw e;
        }
      }
    },
    // The end of the program, with the message that says why; where starting it again can help,
    // the page offers to, and the keyboard is put on the button, as a dialog's first control takes it.
    end: function(why, canStartAgain) {
      TEZMO.ended = true;
      cancelAnimationFrame(TEZMO.frameRequest);
      clearTimeout(TEZMO.lostTimer);
      TEZMO.whenEnded.forEach(function(undo) { undo(); });
      TEZMO.say(why);
      var restart = document.getElementById('restart');
      if (restart && canStartAgain) {
        restart.hidden = false;
        restart.focus();
      }
    },
    // A new run of the program from its first frame, as starting the desktop program again is:
    // the page loads again, the program with it, from wherever the page came (the app's copy
    // when offline).
    startAgain: function() {
      location.reload();
    },
    // The message is a status in the accessibility tree from the start, empty until it has
    // something to say, so that screen readers announce what it comes to say. GLUT names it
    // ('ended', 'lost', ... or '' for none), and the page puts it into words, in its language
    // now and in any it switches to (Module.words, the page's words.js): GLUT has no words.
    say: function(name) {
      var message = document.getElementById('message');
      if (message && Module['words']) Module['words'](message, name);
    },

    // The canvas is the view, in device pixels inside. The view's size is the layout
    // viewport's, which on a phone stays the screen's when content is wider, where innerWidth
    // grows to fit it and would keep a picture left from landscape.
    layOut: function() {
      var canvas = TEZMO.canvas, view = document.documentElement;
      var cssWidth = Math.max(1, view.clientWidth), cssHeight = Math.max(1, view.clientHeight);
      var ratio = TEZMO.ratio = window.devicePixelRatio || 1;
      canvas.style.width = cssWidth + 'px';
      canvas.style.height = cssHeight + 'px';
      var width = Math.round(cssWidth * ratio), height = Math.round(cssHeight * ratio);
      if (width !== TEZMO.width || height !== TEZMO.height) {
        canvas.width = TEZMO.width = width;
        canvas.height = TEZMO.height = height;
        TEZMO.needsReshape = true;
      }
      TEZMO.watchRatio(ratio);
    },
    // Moved to a screen of another scale, or zoomed: a new ratio alone comes with no resize
    // event, but it changes whether the view matches its present resolution, which the browser
    // tells a listener of that query, once; so each lay-out listens anew for its own ratio.
    // Not every browser tells (Chromium's own emulation of another screen does not), so the
    // frames look at the ratio now and then as well.
    watchRatio: function(ratio) {
      if (TEZMO.stopWatchingRatio) TEZMO.stopWatchingRatio();
      var query = window.matchMedia('(resolution: ' + ratio + 'dppx)');
      query.addEventListener('change', TEZMO.layOut);
      TEZMO.stopWatchingRatio = function() { query.removeEventListener('change', TEZMO.layOut); };
    },

    run: function() {
      if (!TEZMO.ended) TEZMO.frameRequest = requestAnimationFrame(TEZMO.frame);
    },
    // GLUT's reshape before the first frame and before the first after each change of size, as
    // the window system's comes before the window's next picture.
    frame: function() {
      if (TEZMO.ended) return;
      TEZMO.frameRequest = requestAnimationFrame(TEZMO.frame);
      if (TEZMO_WEBGL.lost) return;
      if (--TEZMO.framesToRatioCheck <= 0) {
        TEZMO.framesToRatioCheck = TEZMO.ratioCheckFrames;
        if ((window.devicePixelRatio || 1) !== TEZMO.ratio) TEZMO.layOut();
      }
      if (TEZMO.needsReshape) {
        TEZMO.needsReshape = false;
        if (TEZMO.reshape) TEZMO.call(TEZMO.reshape, TEZMO.width, TEZMO.height);
      }
      var draw = TEZMO.idle || TEZMO.display;
      if (draw) TEZMO.call(draw);
    },

    contextLost: function(event) {
      event.preventDefault();  // so that the browser gives it back
      TEZMO_WEBGL.lose();
      TEZMO.lostTimer = setTimeout(function() {
        TEZMO.say('lost');
      }, TEZMO.lostPatience);
    },
    contextRestored: function() {
      clearTimeout(TEZMO.lostTimer);
      if (TEZMO.ended) return;
      TEZMO.say('');
      if (TEZMO.setUpRenderer(TEZMO_WEBGL.restored)) TEZMO.needsReshape = true;
    },
  },
});
