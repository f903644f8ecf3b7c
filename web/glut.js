// GLUT for TEZMO in a browser, over one canvas: the window, one frame per picture the display
// shows (requestAnimationFrame), keys, reshape, the right-button menu as HTML (also opened by a
// long press on a touch screen), the end of the program, and the WebGL side of gl11.cpp: the
// buffers it hands each geometry to once, and the vertex shader that transforms and lights it.
mergeInto(LibraryManager.library, {
  $TEZMO: {
    canvas: null, gl: null, uniforms: null, position: 0, normal: 0, wideIndices: false, geometries: {},
    maxWidth: 800, maxHeight: 600,  // CSS pixels: the window's size, shrunk to fit the page
    width: 0, height: 0,            // the drawing buffer, device pixels
    keyboard: 0, idle: 0, display: 0, reshape: 0,
    pointerX: 0, pointerY: 0,
    ended: false, lost: false, needsReshape: true, frameRequest: 0, ratio: 1,
    menu: { callback: 0, entries: [], element: null, open: false, button: -1,
            pressX: 0, pressY: 0, dragging: false, pressTimer: 0, tapping: false, fromKeyboard: false },
    longPress: 500,  // ms
    touchSlop: 10,   // CSS pixels a finger may move and still be pressing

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
      TEZMO.closeMenu();
      TEZMO.say(why);
    },
    // The message is a status in the accessibility tree from the start, empty until it has
    // something to say, so that screen readers announce what it comes to say.
    say: function(text) {
      var message = document.getElementById('message');
      if (message) message.textContent = text;
    },
    lostTimer: 0,
    lostPatience: 3000,  // ms a lost context may take to come back before the page says so

    // Transform and lighting for each vertex, by OpenGL 1.1's equation as gl11.cpp states it: the
    // lights' products with the material come in the draw's block (gl11.h), positional or
    // directional lights, a non-local viewer, single-sided, each channel clamped.
    vertexShader: [
      'precision highp float;',
      'attribute vec4 position; attribute vec3 normal;',
      'uniform mat4 modelview, projection; uniform mat3 normalMatrix;',
      'uniform vec4 base; uniform float shininess; uniform int lightCount; uniform vec4 lights[32];',
      'varying vec4 colour;',
      'void main() {',
      '  vec4 eye = modelview * position;',
      '  gl_Position = projection * eye;',
      '  vec3 n = normalMatrix * normal;',  // not made unit length, as OpenGL leaves it
      '  vec3 sum = base.rgb;',
      '  for (int i = 0; i < 8; ++i) {',
      '    if (i >= lightCount) break;',
      '    vec4 p = lights[4 * i];',
      '    vec3 l = p.w != 0.0 ? p.xyz / p.w - eye.xyz / eye.w : p.xyz;',
      '    float lLength = length(l);',
      '    if (lLength > 0.0) l /= lLength;',
      '    sum += lights[4 * i + 1].rgb;',
      '    float diffuse = dot(n, l);',
      '    if (diffuse > 0.0) {',
      '      sum += diffuse * lights[4 * i + 2].rgb;',
      '      vec3 h = l + vec3(0.0, 0.0, 1.0);',  // toward the light and toward a viewer at +Z
      '      float hLength = length(h);',
      '      if (hLength > 0.0) h /= hLength;',
      '      float specular = dot(n, h);',
      '      if (specular > 0.0) sum += pow(specular, shininess) * lights[4 * i + 3].rgb;',
      '    }',
      '  }',
      '  colour = clamp(vec4(sum, base.a), 0.0, 1.0);',
      '}'].join('\n'),
    fragmentShader: 'precision mediump float; varying vec4 colour; void main() { gl_FragColor = colour; }',

    // The shaders and buffers of a new context; what failed, when the driver rejects a shader
    // (its log goes to the console), or '' when all is ready.
    setUpWebgl: function() {
      var gl = TEZMO.gl, failed = '';
      var check = function(what, object, status, log) {
        if (failed || gl.isContextLost() || gl[status](object, gl[status === 'getShaderParameter' ?
                                                                   'COMPILE_STATUS' : 'LINK_STATUS'])) return;
        failed = what;
        console.error('TEZMO: WebGL rejected its ' + what + ': ' + gl[log](object));
      };
      var shader = function(type, source, what) {
        var s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        check(what, s, 'getShaderParameter', 'getShaderInfoLog');
        return s;
      };
      var program = gl.createProgram();
      gl.attachShader(program, shader(gl.VERTEX_SHADER, TEZMO.vertexShader, 'vertex shader'));
      gl.attachShader(program, shader(gl.FRAGMENT_SHADER, TEZMO.fragmentShader, 'fragment shader'));
      gl.linkProgram(program);
      check('shader program', program, 'getProgramParameter', 'getProgramInfoLog');
      if (failed) return failed;
      gl.useProgram(program);
      TEZMO.uniforms = {};
      ['modelview', 'projection', 'normalMatrix', 'base', 'shininess', 'lightCount', 'lights'].forEach(
        function(name) { TEZMO.uniforms[name] = gl.getUniformLocation(program, name); });
      TEZMO.position = gl.getAttribLocation(program, 'position');
      TEZMO.normal = gl.getAttribLocation(program, 'normal');
      gl.enableVertexAttribArray(TEZMO.position);
      gl.enableVertexAttribArray(TEZMO.normal);
      TEZMO.wideIndices = !!gl.getExtension('OES_element_index_uint');
      TEZMO.arrays = gl.getExtension('OES_vertex_array_object');  // one call to bind a geometry
      TEZMO.geometries = {};  // a new context holds none of the old one's buffers
      TEZMO.block = null;
      TEZMO.sent = { projection: new Float32Array(16).fill(NaN), lightCount: -1, depthTest: -1, clear: [] };
      return '';
    },
    // Nothing is drawn on a pipeline the driver would not build: the program stops, saying why.
    cannotDraw: function(failed) {
      TEZMO.gl = null;
      TEZMO.end('TEZMO cannot draw here: the browser\'s WebGL rejected its ' + failed + '.');
    },
    same: function(a, b) {
      if (a.length !== b.length) return false;
      for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
      return true;
    },
    // Binds a geometry's buffers to the shader's attributes.
    bindGeometry: function(geometry) {
      var gl = TEZMO.gl;
      gl.bindBuffer(gl.ARRAY_BUFFER, geometry.vertices);
      gl.vertexAttribPointer(TEZMO.position, 4, gl.FLOAT, false, 28, 0);
      gl.vertexAttribPointer(TEZMO.normal, 3, gl.FLOAT, false, 28, 16);
      if (geometry.indexed) gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, geometry.corners);
    },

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
      if (TEZMO.menu.open) TEZMO.keepMenuInView();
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

    // The character GLUT hands its keyboard routine, or -1 for a key it hands to none.
    characterOf: function(event) {
      var named = { Escape: 27, Enter: 13, Tab: 9, Backspace: 8, Delete: 127 };
      if (event.key in named) return named[event.key];
      if (event.key.length === 1 && event.key.charCodeAt(0) < 256) return event.key.charCodeAt(0);
      return -1;
    },

    // At the pointer; near the right or bottom edge it opens leftwards or upwards instead, so
    // that every entry is within the view.
    openMenu: function(x, y) {
      var menu = TEZMO.menu, view = document.documentElement;
      if (!menu.element) return;
      menu.element.hidden = false;
      var width = menu.element.offsetWidth, height = menu.element.offsetHeight;
      if (x + width > view.clientWidth) x = Math.max(0, x - width);
      if (y + height > view.clientHeight) y = Math.max(0, y - height);
      menu.element.style.left = x + 'px';
      menu.element.style.top = y + 'px';
      menu.open = true;
    },
    // After a resize or a turn of the phone, the open menu moves as little as brings it into view.
    keepMenuInView: function() {
      var element = TEZMO.menu.element, view = document.documentElement;
      var x = Math.max(0, Math.min(element.offsetLeft, view.clientWidth - element.offsetWidth));
      var y = Math.max(0, Math.min(element.offsetTop, view.clientHeight - element.offsetHeight));
      element.style.left = x + 'px';
      element.style.top = y + 'px';
    },
    closeMenu: function() {
      var menu = TEZMO.menu;
      if (menu.element) {
        if (menu.element.contains(document.activeElement)) document.activeElement.blur();
        TEZMO.light(null);
        menu.element.hidden = true;
      }
      menu.open = false;
      menu.dragging = false;
      menu.fromKeyboard = false;
    },
    // From the keyboard the menu opens in the picture's middle, its first entry lit and focused.
    openMenuFromKeyboard: function() {
      var menu = TEZMO.menu, box = TEZMO.canvas.getBoundingClientRect();
      if (!menu.element || !menu.element.children.length) return;
      TEZMO.openMenu(box.left + box.width / 2, box.top + box.height / 2);
      menu.fromKeyboard = true;
      TEZMO.moveInMenu(0);
    },
    // Lights the entry `step` after the one lit (the first when none is), round the end.
    moveInMenu: function(step) {
      var entries = Array.prototype.slice.call(TEZMO.menu.element.children);
      var at = entries.indexOf(TEZMO.menu.element.querySelector('.lit'));
      var next = at < 0 ? 0 : (at + step + entries.length) % entries.length;
      TEZMO.light(entries[next]);
      entries[next].focus();
    },
    entryAt: function(x, y) {
      var hit = document.elementFromPoint(x, y);
      return hit && hit.parentNode === TEZMO.menu.element ? hit : null;
    },
    choose: function(entry) {
      var value = Number(entry.dataset.value), callback = TEZMO.menu.callback;
      TEZMO.closeMenu();
      TEZMO.call(function() { {{{ makeDynCall('vi', 'callback') }}}(value); });
    },
    light: function(entry) {
      var entries = TEZMO.menu.element.children;
      for (var i = 0; i < entries.length; ++i) entries[i].classList.toggle('lit', entries[i] === entry);
    },

    listen: function() {
      var canvas = TEZMO.canvas, menu = TEZMO.menu;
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
        var failed = TEZMO.setUpWebgl();
        if (failed) return TEZMO.cannotDraw(failed);
        TEZMO.lost = false;
        TEZMO.needsReshape = true;
      });
      // Keys are the program's, but for a context menu's own: the context-menu key or Shift+F10
      // opens the menu, and while it is open the arrows move between its entries and Enter
      // chooses the one lit. Escape keeps its meaning, the end of TEZMO.
      window.addEventListener('keydown', function(event) {
        if (TEZMO.ended) return;
        if (event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey)) {
          event.preventDefault();
          if (!menu.open) TEZMO.openMenuFromKeyboard();
          return;
        }
        if (menu.open && (event.key === 'ArrowDown' || event.key === 'ArrowUp')) {
          event.preventDefault();
          TEZMO.moveInMenu(event.key === 'ArrowDown' ? 1 : -1);
          return;
        }
        var lit = menu.open && menu.element.querySelector('.lit');
        if (lit && event.key === 'Enter') {
          event.preventDefault();
          TEZMO.choose(lit);
          return;
        }
        var key = TEZMO.characterOf(event);
        if (key < 0 || !TEZMO.keyboard) return;  // the browser's own shortcuts stay the browser's
        TEZMO.call(function() {
          {{{ makeDynCall('viii', 'TEZMO.keyboard') }}}(key, TEZMO.pointerX, TEZMO.pointerY);
        });
      });
      canvas.addEventListener('mousemove', function(event) {  // in the window's device pixels
        TEZMO.pointerX = Math.floor(event.offsetX * TEZMO.ratio);
        TEZMO.pointerY = Math.floor(event.offsetY * TEZMO.ratio);
      });
      document.addEventListener('contextmenu', function(event) {
        if (event.target === canvas || menu.element.contains(event.target) || menu.fromKeyboard)
          event.preventDefault();
      });
      // The mouse: press to open, then let go on an entry, or click to open and click one.
      canvas.addEventListener('mousedown', function(event) {
        if (menu.open || event.button !== menu.button || TEZMO.ended) return;
        TEZMO.openMenu(event.clientX, event.clientY);
        menu.pressX = event.clientX;
        menu.pressY = event.clientY;
        menu.dragging = true;
        event.preventDefault();
      });
      document.addEventListener('mousedown', function(event) {
        if (menu.open && !menu.dragging && !menu.element.contains(event.target)) {
          TEZMO.closeMenu();  // a click elsewhere closes it and does nothing more
          event.stopPropagation();
        }
      }, true);
      document.addEventListener('mousemove', function(event) {
        if (menu.open) TEZMO.light(TEZMO.entryAt(event.clientX, event.clientY));
      });
      document.addEventListener('mouseup', function(event) {
        if (!menu.open) return;
        var entry = TEZMO.entryAt(event.clientX, event.clientY);
        var moved = Math.abs(event.clientX - menu.pressX) + Math.abs(event.clientY - menu.pressY) > 4;
        if (menu.dragging) {
          menu.dragging = false;
          if (moved && entry) TEZMO.choose(entry);  // a press, drag and release
          return;                                    // a click: it stays open
        }
        if (entry) TEZMO.choose(entry);
      });
      // Touch: a long press of one finger that stays put opens the menu; a tap on an entry chooses
      // it, and a tap anywhere else closes it. A second finger, a move of more than a few pixels
      // or a touch the browser cancels is no long press. The page neither scrolls nor zooms.
      canvas.addEventListener('touchstart', function(event) {
        event.preventDefault();
        clearTimeout(menu.pressTimer);
        if (TEZMO.ended) return;
        if (menu.open) {
          menu.tapping = true;  // on the picture, beside the menu
          return;
        }
        if (event.touches.length !== 1) return;
        menu.pressX = event.touches[0].clientX;
        menu.pressY = event.touches[0].clientY;
        menu.pressTimer = setTimeout(function() { TEZMO.openMenu(menu.pressX, menu.pressY); }, TEZMO.longPress);
      }, { passive: false });
      canvas.addEventListener('touchmove', function(event) {
        event.preventDefault();
        var touch = event.touches[0];
        if (Math.abs(touch.clientX - menu.pressX) + Math.abs(touch.clientY - menu.pressY) > TEZMO.touchSlop)
          clearTimeout(menu.pressTimer);
      }, { passive: false });
      canvas.addEventListener('touchend', function(event) {
        event.preventDefault();
        clearTimeout(menu.pressTimer);
        if (menu.open && menu.tapping) TEZMO.closeMenu();
        menu.tapping = false;
      }, { passive: false });
      canvas.addEventListener('touchcancel', function() {
        clearTimeout(menu.pressTimer);
        menu.tapping = false;
      });
      document.addEventListener('touchend', function(event) {
        if (!menu.open || event.target === canvas) return;
        event.preventDefault();
        var touch = event.changedTouches[0];
        var entry = TEZMO.entryAt(touch.clientX, touch.clientY);
        if (entry) TEZMO.choose(entry);
        else TEZMO.closeMenu();
      }, { passive: false });
    },
  },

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
    var failed = TEZMO.setUpWebgl();
    if (failed) {
      TEZMO.cannotDraw(failed);
      return 0;
    }
    TEZMO.layOut();
    TEZMO.listen();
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

  tezmoWebglClear__deps: ['$TEZMO'],
  tezmoWebglClear: function(red, green, blue, alpha, colour, depth) {
    var gl = TEZMO.gl;
    if (!gl || TEZMO.lost) return;
    var rgba = [red, green, blue, alpha];
    if (!TEZMO.same(TEZMO.sent.clear, rgba)) {
      gl.clearColor(red, green, blue, alpha);
      TEZMO.sent.clear = rgba;
    }
    gl.clear((colour ? gl.COLOR_BUFFER_BIT : 0) | (depth ? gl.DEPTH_BUFFER_BIT : 0));
  },
  tezmoWebglViewport: function(x, y, width, height) {
    if (TEZMO.gl && !TEZMO.lost) TEZMO.gl.viewport(x, y, width, height);
  },
  // A geometry gl11.cpp hands over once: 7 floats a vertex (x, y, z, w, then the normal), and the
  // corners of its triangles. Without 32-bit indices in WebGL 1, a geometry of more vertices
  // than 16 bits count is kept corner by corner instead.
  tezmoWebglGeometry: function(id, vertices, vertexCount, corners, cornerCount, wideCorners) {
    var gl = TEZMO.gl;
    if (!gl || TEZMO.lost) return;
    var data = HEAPF32.subarray(vertices >> 2, (vertices >> 2) + vertexCount * 7);
    var list = wideCorners ? HEAPU32.subarray(corners >> 2, (corners >> 2) + cornerCount)
                           : HEAPU16.subarray(corners >> 1, (corners >> 1) + cornerCount);
    var geometry = TEZMO.geometries[id] || { vertices: gl.createBuffer(), corners: gl.createBuffer(), array: null };
    geometry.count = cornerCount;
    geometry.type = wideCorners ? gl.UNSIGNED_INT : gl.UNSIGNED_SHORT;
    geometry.indexed = !wideCorners || TEZMO.wideIndices;
    if (!geometry.indexed) {
      var expanded = new Float32Array(cornerCount * 7);
      for (var i = 0; i < cornerCount; ++i) expanded.set(data.subarray(list[i] * 7, list[i] * 7 + 7), i * 7);
      data = expanded;
    }
    gl.bindBuffer(gl.ARRAY_BUFFER, geometry.vertices);
    gl.bufferData(gl.ARRAY_BUFFER, data, gl.STATIC_DRAW);
    if (TEZMO.arrays) {
      geometry.array = geometry.array || TEZMO.arrays.createVertexArrayOES();
      TEZMO.arrays.bindVertexArrayOES(geometry.array);
      gl.enableVertexAttribArray(TEZMO.position);
      gl.enableVertexAttribArray(TEZMO.normal);
      TEZMO.bindGeometry(geometry);
    }
    if (geometry.indexed) {
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, geometry.corners);
      gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, list, gl.STATIC_DRAW);
    }
    if (TEZMO.arrays) TEZMO.arrays.bindVertexArrayOES(null);
    TEZMO.geometries[id] = geometry;
  },
  tezmoWebglForget: function(id) {
    var geometry = TEZMO.geometries[id], gl = TEZMO.gl;
    if (!geometry) return;
    delete TEZMO.geometries[id];
    if (gl && !TEZMO.lost) {
      gl.deleteBuffer(geometry.vertices);
      gl.deleteBuffer(geometry.corners);
      if (geometry.array) TEZMO.arrays.deleteVertexArrayOES(geometry.array);
    }
  },
  // One geometry drawn with the block of matrices, lights and material laid out in gl11.h:
  // model-view at 0, projection at 16, normal matrix at 32, base colour at 41, shininess at 45,
  // the number of lights at 46 and the lights, 16 floats each, from 47.
  tezmoWebglDraw: function(id, block, depthTest) {
    var gl = TEZMO.gl;
    if (!gl || TEZMO.lost) return 1;
    var geometry = TEZMO.geometries[id];
    if (!geometry) return 0;
    var u = TEZMO.uniforms, b = block >> 2, views = TEZMO.block;
    if (!views || views.at !== b)  // the layer keeps its block in one place: views of it are made once
      views = TEZMO.block = { at: b, modelview: HEAPF32.subarray(b, b + 16), projection: HEAPF32.subarray(b + 16, b + 32),
                              normalMatrix: HEAPF32.subarray(b + 32, b + 41), base: HEAPF32.subarray(b + 41, b + 45) };
    var lights = HEAPF32[b + 46], sent = TEZMO.sent;
    // What stays the same from draw to draw (the projection, the number of lights, the depth
    // test) is sent when it changes; each WebGL call costs the main thread more than comparing.
    if (sent.depthTest !== depthTest) {
      if (depthTest) gl.enable(gl.DEPTH_TEST); else gl.disable(gl.DEPTH_TEST);
      sent.depthTest = depthTest;
    }
    if (!TEZMO.same(sent.projection, views.projection)) {
      gl.uniformMatrix4fv(u.projection, false, views.projection);
      sent.projection.set(views.projection);
    }
    if (sent.lightCount !== lights) {
      gl.uniform1i(u.lightCount, lights);
      sent.lightCount = lights;
    }
    gl.uniformMatrix4fv(u.modelview, false, views.modelview);
    gl.uniformMatrix3fv(u.normalMatrix, false, views.normalMatrix);
    gl.uniform4fv(u.base, views.base);
    gl.uniform1f(u.shininess, HEAPF32[b + 45]);
    if (lights) gl.uniform4fv(u.lights, HEAPF32.subarray(b + 47, b + 47 + 16 * lights));
    if (geometry.array) TEZMO.arrays.bindVertexArrayOES(geometry.array);
    else TEZMO.bindGeometry(geometry);
    if (geometry.indexed) gl.drawElements(gl.TRIANGLES, geometry.count, geometry.type, 0);
    else gl.drawArrays(gl.TRIANGLES, 0, geometry.count);
    return 1;
  },
});
